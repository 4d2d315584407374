# The AVX-512 bodies built on the emulation layer (*_testlib.cpp) hand 512-bit
# vectors between inline functions of one unit, which needs no ABI warning.
set_property(SOURCE ${_extra} APPEND PROPERTY COMPILE_OPTIONS -Wno-psabi)
