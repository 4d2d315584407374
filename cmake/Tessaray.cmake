# Helpers that turn a folder into a library and a test executable.

include(${CMAKE_CURRENT_LIST_DIR}/BuildSpeed.cmake)

set(TESSARAY_LIBS "")
set(TESSARAY_FOLDER_DEPENDENCIES "")

# Per-folder extra link dependencies (Debian libraries): set
# TESSARAY_DEPS_<name> in cmake/deps/<name>.cmake, where <name> is the folder
# with '/' replaced by '_'. Keeping them in separate files lets parallel work
# add dependencies without touching shared lines.
function(tessaray_folder_name folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Kernel bodies for an instruction set live in files named *_avx2.cpp and
# *_avx512.cpp and get that set's target flags; nothing else does. Each stays
# its own unit outside the unity batches and the precompiled header: sharing a
# unit with generic code would let the wide flags reach the generic bodies (or
# their inline copies), and a header precompiled without those flags cannot
# serve a unit compiled with them.
function(tessaray_apply_isa_flags)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "_avx(2|512)\\.cpp$")
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    endif()
    # Test-only AVX2 units (*_avx2_testlib.cpp) take the flags as well.
    if(src MATCHES "_avx2(_testlib)?\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma;-mf16c;-mbmi;-mbmi2;-mlzcnt;-mpopcnt")
    elseif(src MATCHES "_avx512\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512dq;-mavx512bw;-mavx512vl;-mavx2;-mfma;-mf16c;-mbmi;-mbmi2;-mlzcnt;-mpopcnt")
    endif()
  endforeach()
endfunction()

macro(tessaray_add_folder folder)
  tessaray_folder_name(${folder} _name)
  file(GLOB _srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(_srcs)
    set(_lib tz_${_name})
    add_library(${_lib} STATIC ${_srcs})
    tessaray_apply_isa_flags(${_srcs})
    tessaray_speed_up(${_lib} LIB)
    target_include_directories(${_lib} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    set(TESSARAY_DEPS_${_name} "")
    if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/deps/${_name}.cmake)
      include(${CMAKE_SOURCE_DIR}/cmake/deps/${_name}.cmake)
    endif()
    # Lower folders first in the list: link against every one of them.
    target_link_libraries(${_lib} PUBLIC ${TESSARAY_LIBS} ${TESSARAY_DEPS_${_name}} Threads::Threads)
    list(PREPEND TESSARAY_LIBS ${_lib})
  endif()
endmacro()

function(tessaray_add_test_support)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  if(_srcs)
    add_library(tz_testsupport STATIC ${_srcs})
    tessaray_speed_up(tz_testsupport TEST)
    target_include_directories(tz_testsupport PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(tz_testsupport PUBLIC ${TESSARAY_LIBS} GTest::gtest Threads::Threads)
  endif()
endfunction()

function(tessaray_add_folder_tests folder)
  tessaray_folder_name(${folder} _name)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  if(NOT _tests)
    return()
  endif()
  # Test-only sources of a folder (such as kernels built a second time
  # against an emulation layer) live beside the tests as *_testlib.cpp.
  file(GLOB _extra CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_testlib.cpp)
  set(_exe test_${_name})
  add_executable(${_exe} ${_tests} ${_extra})
  tessaray_apply_isa_flags(${_tests} ${_extra})
  tessaray_speed_up(${_exe} TEST)
  # A test-only source defines macros before it includes a folder's source
  # again, which must not reach the tests batched after it.
  # They are library code (kernel bodies on an emulation layer), optimised as
  # the libraries are.
  if(_extra)
    set_source_files_properties(${_extra} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    if(TESSARAY_SANITIZE)
      set_property(SOURCE ${_extra} APPEND PROPERTY COMPILE_OPTIONS -O1)
    endif()
  endif()
  target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${_exe} PRIVATE ${TESSARAY_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(TARGET tz_testsupport)
    target_link_libraries(${_exe} PRIVATE tz_testsupport)
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/deps/test_${_name}.cmake)
    include(${CMAKE_SOURCE_DIR}/cmake/deps/test_${_name}.cmake)
  endif()
  target_compile_definitions(${_exe} PRIVATE TESSARAY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${_exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
