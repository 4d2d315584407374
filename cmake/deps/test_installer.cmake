# The demo catalogue generator the catalogue tests load.
target_link_libraries(${_exe} PRIVATE tz_democatalogue)
