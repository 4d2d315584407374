# The AVX-512 bodies built on the emulation layer (*_testlib.cpp) hand 512-bit
# vectors between inline functions of one unit, which needs no ABI warning.
set_property(SOURCE ${_extra} APPEND PROPERTY COMPILE_OPTIONS -Wno-psabi)
# The kernel library, whose objects a test inspects.
target_compile_definitions(${_exe} PRIVATE TZ_DSP_LIBRARY="$<TARGET_FILE:tz_dsp>")
target_compile_definitions(${_exe} PRIVATE TZ_PERF_LIBRARY="$<TARGET_FILE:tz_platform_perf>")
# The software drawer's library: its blend rows are SSE2 in generic units.
if(TARGET tz_graphics_software)
  target_compile_definitions(${_exe} PRIVATE TZ_GRAPHICS_SOFTWARE_LIBRARY="$<TARGET_FILE:tz_graphics_software>")
  add_dependencies(${_exe} tz_graphics_software)
endif()
# The filter kernels' library (dsp/filters), checked the same way.
if(TARGET tz_dsp_filters)
  target_compile_definitions(${_exe} PRIVATE TZ_DSP_FILTERS_LIBRARY="$<TARGET_FILE:tz_dsp_filters>")
  add_dependencies(${_exe} tz_dsp_filters)
endif()
# The oscillator kernels' library (dsp/oscillators), checked the same way.
if(TARGET tz_dsp_oscillators)
  target_compile_definitions(${_exe} PRIVATE TZ_DSP_OSCILLATORS_LIBRARY="$<TARGET_FILE:tz_dsp_oscillators>")
  add_dependencies(${_exe} tz_dsp_oscillators)
endif()
