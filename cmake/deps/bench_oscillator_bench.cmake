# SLEEF, the vector maths library the approximations compare with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SLEEF REQUIRED IMPORTED_TARGET sleef)
target_link_libraries(${name} PRIVATE PkgConfig::SLEEF)
