# The AVX-512 body built on the emulation layer (*_testlib.cpp) hands 512-bit
# vectors between inline functions of one unit, which needs no ABI warning.
# The layer adds 16-bit lanes as signed shorts; the blend rows let them wrap,
# as the processor's lanes do.
set_property(SOURCE ${_extra} APPEND PROPERTY COMPILE_OPTIONS -Wno-psabi -fwrapv)
if(TESSARAY_SANITIZE)
  set_property(SOURCE ${_extra} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=signed-integer-overflow)
endif()
