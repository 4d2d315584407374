# The program's start-up as it ships, driven under the display (the tests'
# driver), beside a bare SDL2 program that presents one cleared frame.
add_executable(tessaray_bench_driven ${PROJECT_SOURCE_DIR}/tests/e2e/driven/ProgramDriver.cpp)
target_include_directories(tessaray_bench_driven PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tessaray_bench_driven PRIVATE ${TESSARAY_LIBS})
add_executable(bench_bare_sdl_frame ${PROJECT_SOURCE_DIR}/bench/peers/BareSdlFrame.cpp)
target_link_libraries(bench_bare_sdl_frame PRIVATE SDL2::SDL2 OpenGL::GL)
target_link_libraries(${name} PRIVATE tz_democatalogue)
target_compile_definitions(${name} PRIVATE TESSARAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  DRIVEN_PROGRAM="$<TARGET_FILE:tessaray_bench_driven>" BARE_SDL_PROGRAM="$<TARGET_FILE:bench_bare_sdl_frame>")
add_dependencies(${name} tessaray_bench_driven bench_bare_sdl_frame)
