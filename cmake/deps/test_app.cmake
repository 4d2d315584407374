# The demo catalogue the application tests serve, and the program itself,
# which the tests start as a process of its own.
target_link_libraries(${_exe} PRIVATE tz_democatalogue)
if(TARGET tessaray)
  add_dependencies(${_exe} tessaray)
  target_compile_definitions(${_exe} PRIVATE TESSARAY_PROGRAM="$<TARGET_FILE:tessaray>")
endif()
