# The AVX-512 bodies built on the emulation layer (*_testlib.cpp) hand 512-bit
# vectors between inline functions of one unit, which needs no ABI warning.
set_property(SOURCE ${_extra} APPEND PROPERTY COMPILE_OPTIONS -Wno-psabi)
# The shaping entries of every body through the probe command against the
# curve formulas and quad means (exit 77: numpy or scipy missing).
if(EXISTS /usr/bin/python3)
  set(_python /usr/bin/python3)
else()
  set(_python python3)
endif()
# Each starts the sanitised probe many times, slow on a small or busy machine:
# they start first and have a long limit.
add_test(NAME filters.ShapingMatchesNumpyThroughTheProbe
  COMMAND ${_python} ${PROJECT_SOURCE_DIR}/tests/dsp/filters/shaping_probe_check.py $<TARGET_FILE:dsp_probe>)
set_tests_properties(filters.ShapingMatchesNumpyThroughTheProbe PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 COST 10000)
add_dependencies(${_exe} dsp_probe)
