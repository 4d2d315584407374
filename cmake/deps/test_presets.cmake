# The demo catalogue the silent install tests serve.
target_link_libraries(${_exe} PRIVATE tz_democatalogue)
