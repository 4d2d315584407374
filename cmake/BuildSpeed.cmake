# What keeps a cold build short: libraries and test programs compile in
# batches (unity build), the standard and GoogleTest headers are parsed once
# into precompiled headers, and the fast linker is used where it is installed.
#
# -DTESSARAY_UNITY=OFF gives the plain build, one object per source file and
# no precompiled headers; CI compiles it too (scripts/test.sh --check-plain) so
# that every file still includes what it uses.

option(TESSARAY_UNITY "Compile sources in batches with precompiled headers" ON)
# Small batches: a change to one file recompiles its batch, so more files per
# batch save little more on a cold build and cost on every edit. A new file
# moves the batch borders, so file-local names must differ across a folder:
# -DTESSARAY_UNITY_BATCH_SIZE=0 compiles each target as one unit and shows
# every clash at once.
set(TESSARAY_UNITY_BATCH_SIZE 6 CACHE STRING "Sources per unity batch")

# GCC warns of a type with a member from an anonymous namespace when the
# type is defined in an included file, which in a batch every source is.
if(TESSARAY_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# lld links the sanitizer test programs in a fraction of the time of ld.bfd.
include(CheckLinkerFlag)
find_program(TESSARAY_LLD ld.lld)
if(TESSARAY_LLD)
  check_linker_flag(CXX -fuse-ld=lld TESSARAY_HAS_LLD)
  if(TESSARAY_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# ccache can serve compilations that use a precompiled header only when told
# that the header's macros and time stamps do not change its results.
if(CCACHE_PROGRAM AND TESSARAY_UNITY)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
endif()

# Headers nearly every unit includes and that cost the most to parse. Shared
# by all targets through one precompiled copy each (GCC only: clang refuses a
# precompiled header whose command-line macros differ from the user's).
set(TESSARAY_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory>
  <mutex> <set> <sstream> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
set(TESSARAY_PCH_TEST ${TESSARAY_PCH_STD} <gtest/gtest.h>)

if(TESSARAY_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TESSARAY_USE_PCH ON)
else()
  set(TESSARAY_USE_PCH OFF)
endif()

# One holder target per header set; other targets reuse its compiled header.
function(tessaray_pch_holder name)
  set(_src ${PROJECT_BINARY_DIR}/generated/${name}.cpp)
  if(NOT EXISTS ${_src})
    file(WRITE ${_src} "// Holds the shared precompiled header.\n")
  endif()
  add_library(${name} OBJECT ${_src})
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

if(TESSARAY_USE_PCH)
  tessaray_pch_holder(tz_pch_std ${TESSARAY_PCH_STD})
endif()

# Batches a target's sources and gives it a shared precompiled header
# (kind: LIB or TEST).
function(tessaray_speed_up target kind)
  # Sanitizer builds compile the test programs at -Og: about 40% less time
  # than -O1 for test code full of assertion macros, and still quick loops in
  # the kernel comparisons. The libraries under test keep -O1.
  if(kind STREQUAL "TEST" AND TESSARAY_SANITIZE)
    target_compile_options(${target} PRIVATE -Og)
  endif()
  if(NOT TESSARAY_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TESSARAY_UNITY_BATCH_SIZE})
  if(NOT TESSARAY_USE_PCH)
    return()
  endif()
  if(kind STREQUAL "TEST")
    if(NOT TARGET tz_pch_test)
      tessaray_pch_holder(tz_pch_test ${TESSARAY_PCH_TEST})
      if(TESSARAY_SANITIZE)
        target_compile_options(tz_pch_test PRIVATE -Og)
      endif()
      target_link_libraries(tz_pch_test PRIVATE GTest::gtest)
    endif()
    target_precompile_headers(${target} REUSE_FROM tz_pch_test)
  else()
    target_precompile_headers(${target} REUSE_FROM tz_pch_std)
  endif()
endfunction()
