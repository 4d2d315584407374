# The kernels' formulas as plain loops at -O3 with AVX2 and FMA: the
# compiler's vectorisation as a second peer of the AVX2 bodies. Contraction
# stays off, as in the kernel units.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/kernels_bench_o3.cpp)
set_source_files_properties(${PROJECT_SOURCE_DIR}/bench/kernels_bench_o3.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON
  COMPILE_OPTIONS "-O3;-mavx2;-mfma;-mf16c;-mbmi;-mbmi2;-mlzcnt;-mpopcnt;-ffp-contract=off;-fno-fast-math")
