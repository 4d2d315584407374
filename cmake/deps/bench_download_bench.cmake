# The demo catalogue generator makes the served package; the serving script
# is found in the source tree.
target_link_libraries(${name} PRIVATE tz_democatalogue)
target_compile_definitions(${name} PRIVATE TESSARAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
