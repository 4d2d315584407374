# pixman, the rasteriser the drawing benchmark compares with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${name} PRIVATE PkgConfig::PIXMAN)
# cairo, the vector rasteriser the line and graph rows compare with.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(${name} PRIVATE PkgConfig::CAIRO)
