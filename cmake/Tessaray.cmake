# Helpers that turn a folder into a library and a test executable.

include(${CMAKE_CURRENT_LIST_DIR}/BuildSpeed.cmake)

# The libraries made so far, highest first. A folder's library links the
# list as it stands when the folder comes, so it links only the folders below
# it; TESSARAY_LIBS_UPTO_<name> keeps that folder's own list for its tests.
set(TESSARAY_LIBS "")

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
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  # The program's entry point is its own target, never part of a library.
  list(REMOVE_ITEM _srcs ${PROJECT_SOURCE_DIR}/app/main.cpp)
  set(_lib "")
  if(_srcs)
    set(_lib tz_${_name})
    add_library(${_lib} STATIC ${_srcs})
    tessaray_apply_isa_flags(${_srcs})
    tessaray_speed_up(${_lib} LIB)
    target_include_directories(${_lib} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    # The headers need C++20, also in a program that embeds the libraries.
    target_compile_features(${_lib} PUBLIC cxx_std_20)
    set(TESSARAY_DEPS_${_name} "")
    if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/deps/${_name}.cmake)
      include(${PROJECT_SOURCE_DIR}/cmake/deps/${_name}.cmake)
    endif()
    # Lower folders first in the list: link against every one of them.
    target_link_libraries(${_lib} PUBLIC ${TESSARAY_LIBS} ${TESSARAY_DEPS_${_name}} Threads::Threads)
    list(PREPEND TESSARAY_LIBS ${_lib})
  endif()
  set(TESSARAY_LIB_${_name} ${_lib})
  set(TESSARAY_LIBS_UPTO_${_name} ${TESSARAY_LIBS})
endmacro()

# Links every object of a folder's library into target, so that a call from
# the folder into a higher one fails the link even where nothing the target
# uses would have pulled that object in.
function(tessaray_link_whole_folder target lib)
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:${lib}>" "LINKER:--no-whole-archive")
  add_dependencies(${target} ${lib})
endfunction()

# The layer of a test support source: the index in TESSARAY_FOLDERS of the
# highest folder that it or the support headers it includes name (-1 when
# none).
function(tessaray_support_layer src out)
  set(_rank -1)
  set(_todo ${src})
  get_filename_component(_stem ${src} NAME_WE)
  if(EXISTS ${PROJECT_SOURCE_DIR}/tests/support/${_stem}.h)
    list(APPEND _todo ${PROJECT_SOURCE_DIR}/tests/support/${_stem}.h)
  endif()
  set(_seen "")
  while(_todo)
    list(POP_FRONT _todo _file)
    if(_file IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_file})
    file(STRINGS ${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^/\"]+\"")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^[^\"]*\"(([^\"]+)/[^/\"]+)\".*" "\\1;\\2" _parts "${_line}")
      list(GET _parts 0 _header)
      list(GET _parts 1 _folder)
      if(_folder STREQUAL "tests/support")
        list(APPEND _todo ${PROJECT_SOURCE_DIR}/${_header})
      else()
        list(FIND TESSARAY_FOLDERS ${_folder} _index)
        if(_index GREATER _rank)
          set(_rank ${_index})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${_rank} PARENT_SCOPE)
endfunction()

# Test support (tests/support) is one library per layer its sources stand on
# (tz_testsupport for those that use no folder, tz_testsupport_<name> above),
# so a folder's tests link only the support of their layer and below.
# TESSARAY_TESTSUPPORT lists "<layer index>:<library>" pairs, lowest first.
macro(tessaray_add_test_support)
  file(GLOB _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  set(_ranks "")
  foreach(_src IN LISTS _srcs)
    tessaray_support_layer(${_src} _rank)
    list(APPEND _ranks ${_rank})
    list(APPEND _support_srcs_${_rank} ${_src})
  endforeach()
  list(REMOVE_DUPLICATES _ranks)
  list(SORT _ranks COMPARE NATURAL)
  set(TESSARAY_TESTSUPPORT "")
  set(_support_below "")
  foreach(_rank IN LISTS _ranks)
    if(_rank EQUAL -1)
      set(_support tz_testsupport)
      set(_support_libs "")
    else()
      list(GET TESSARAY_FOLDERS ${_rank} _folder)
      tessaray_folder_name(${_folder} _name)
      set(_support tz_testsupport_${_name})
      set(_support_libs ${TESSARAY_LIBS_UPTO_${_name}})
    endif()
    add_library(${_support} STATIC ${_support_srcs_${_rank}})
    tessaray_speed_up(${_support} TEST)
    target_include_directories(${_support} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${_support} PUBLIC ${_support_libs} ${_support_below} GTest::gtest Threads::Threads)
    list(APPEND _support_below ${_support})
    list(APPEND TESSARAY_TESTSUPPORT "${_rank}:${_support}")
  endforeach()
endmacro()

# A program with an empty main that links the whole library of a folder
# without tests, so that its layer is checked by the link as well.
function(tessaray_check_folder_link folder)
  tessaray_folder_name(${folder} _name)
  set(_lib ${TESSARAY_LIB_${_name}})
  if(NOT _lib OR TARGET test_${_name})
    return()
  endif()
  set(_main ${PROJECT_BINARY_DIR}/generated/layer_check_main.cpp)
  if(NOT EXISTS ${_main})
    file(WRITE ${_main} "int main() { return 0; }\n")
  endif()
  add_executable(layer_check_${_name} ${_main})
  target_link_libraries(layer_check_${_name} PRIVATE ${_lib})
  tessaray_link_whole_folder(layer_check_${_name} ${_lib})
endfunction()

function(tessaray_add_folder_tests folder)
  tessaray_folder_name(${folder} _name)
  file(GLOB _tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  if(NOT _tests)
    return()
  endif()
  # Test-only sources of a folder (such as kernels built a second time
  # against an emulation layer) live beside the tests as *_testlib.cpp.
  file(GLOB _extra CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*_testlib.cpp)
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
  target_include_directories(${_exe} PRIVATE ${PROJECT_SOURCE_DIR})
  # A folder's tests link its library (whole, see above) and what that links,
  # and the test support of its layer and below: never a higher folder.
  target_link_libraries(${_exe} PRIVATE ${TESSARAY_LIBS_UPTO_${_name}} GTest::gtest GTest::gtest_main Threads::Threads)
  if(TESSARAY_LIB_${_name})
    tessaray_link_whole_folder(${_exe} ${TESSARAY_LIB_${_name}})
  endif()
  list(FIND TESSARAY_FOLDERS ${folder} _own_rank)
  foreach(_pair IN LISTS TESSARAY_TESTSUPPORT)
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _rank)
    list(GET _pair 1 _support)
    if(NOT _rank GREATER _own_rank)
      target_link_libraries(${_exe} PRIVATE ${_support})
    endif()
  endforeach()
  if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/deps/test_${_name}.cmake)
    include(${PROJECT_SOURCE_DIR}/cmake/deps/test_${_name}.cmake)
  endif()
  target_compile_definitions(${_exe} PRIVATE TESSARAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${_exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${TESSARAY_TEST_ENVIRONMENT})
endfunction()
