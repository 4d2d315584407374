# The demo catalogue a silent run serves while the window manager waits.
target_link_libraries(${_exe} PRIVATE tz_democatalogue)
