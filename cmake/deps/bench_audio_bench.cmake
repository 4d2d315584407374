# FFTW's single-precision real transforms, the peer of ZFFT's row.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(${name} PRIVATE PkgConfig::FFTW3F)
# The program the loads are timed with as fresh processes: it loads only the
# shared libraries its code uses, as a program that reads audio files would,
# not every image and font library the lower folders link for their users.
add_executable(audio_load ${PROJECT_SOURCE_DIR}/bench/audio_load.cpp)
target_include_directories(audio_load PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(audio_load PRIVATE ${TESSARAY_LIBS})
target_link_options(audio_load PRIVATE "LINKER:--as-needed")
add_dependencies(${name} audio_load)
