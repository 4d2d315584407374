# The program is run as it ships, beside curl, md5sum and tzpack on the same
# packages; the demo catalogue generator makes them.
target_link_libraries(${name} PRIVATE tz_democatalogue)
target_compile_definitions(${name} PRIVATE TESSARAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TESSARAY_PROGRAM="$<TARGET_FILE:tessaray>" TZPACK_PROGRAM="$<TARGET_FILE:tzpack>")
add_dependencies(${name} tessaray tzpack)
