/*
 * Reads and changes two flag bits in the MXCSR register, which each thread has for itself, so a
 * setting affects only the calling thread.
 */
#include "platform/perf/FloatControl.h"

#include <xmmintrin.h>

namespace platform {

namespace {

constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;

// Reads the register first so that the rounding mode, the exception masks and the other flag keep
// their values.
void SetControlBit(unsigned bit, bool on) {
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(on ? (csr | bit) : (csr & ~bit));
}

} // namespace

void SetFlushToZero(bool on) {
    SetControlBit(kFlushToZero, on);
}
bool IsFlushToZero() {
    return (_mm_getcsr() & kFlushToZero) != 0;
}

void SetDenormalsAreZero(bool on) {
    SetControlBit(kDenormalsAreZero, on);
}
bool AreDenormalsZero() {
    return (_mm_getcsr() & kDenormalsAreZero) != 0;
}

} // namespace platform
