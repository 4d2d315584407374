# SLEEF, the vector maths library the approximations compare with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SLEEF REQUIRED IMPORTED_TARGET sleef)
target_link_libraries(${name} PRIVATE PkgConfig::SLEEF)
# The shaping kernels' AVX2 approximations, built with their instruction set.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/filter_bench_avx2.cpp)
tessaray_apply_isa_flags(${PROJECT_SOURCE_DIR}/bench/filter_bench_avx2.cpp)
