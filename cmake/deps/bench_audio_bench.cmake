# FFTW's single-precision real transforms, the peer of ZFFT's row.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(${name} PRIVATE PkgConfig::FFTW3F)
