# muParser, the formula evaluator the expression rows compare with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
target_link_libraries(${name} PRIVATE PkgConfig::MUPARSER)
