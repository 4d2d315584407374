# The demo catalogue generator makes the served packages; the serving script
# is found in the source tree; tzinstall is the program timed.
target_link_libraries(${name} PRIVATE tz_democatalogue)
target_compile_definitions(${name} PRIVATE TESSARAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(${name} tzinstall tzcatalogue)
