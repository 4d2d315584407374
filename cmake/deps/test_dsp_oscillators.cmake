# The AVX-512 bodies built on the emulation layer (*_testlib.cpp) hand 512-bit
# vectors between inline functions of one unit, which needs no ABI warning.
set_property(SOURCE ${_extra} APPEND PROPERTY COMPILE_OPTIONS -Wno-psabi)
# The numpy models of the kernels and the sox measurement of a rendered sine,
# through the probe command (exit 77: numpy or sox missing).
if(EXISTS /usr/bin/python3)
  set(_python /usr/bin/python3)
else()
  set(_python python3)
endif()
# Each starts the sanitised probe many times, slow on a small or busy machine:
# they start first and have a long limit.
add_test(NAME oscillators.KernelsMatchNumpyModels
  COMMAND ${_python} ${PROJECT_SOURCE_DIR}/tests/dsp/oscillators/oscillator_check.py $<TARGET_FILE:dsp_probe>)
set_tests_properties(oscillators.KernelsMatchNumpyModels PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 COST 10000)
add_dependencies(${_exe} dsp_probe)
add_test(NAME oscillators.PhaseBendsMatchNumpyModels
  COMMAND ${_python} ${PROJECT_SOURCE_DIR}/tests/dsp/oscillators/phase_bend_check.py $<TARGET_FILE:dsp_probe>)
set_tests_properties(oscillators.PhaseBendsMatchNumpyModels PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 COST 10000)
add_test(NAME oscillators.WaveTransformsMatchNumpyModels
  COMMAND ${_python} ${PROJECT_SOURCE_DIR}/tests/dsp/oscillators/wave_transform_check.py $<TARGET_FILE:dsp_probe>)
set_tests_properties(oscillators.WaveTransformsMatchNumpyModels PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 COST 10000)
