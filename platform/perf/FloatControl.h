#pragma once
// The calling thread's handling of denormal floating-point numbers. Audio and
// drawing threads flush them to zero: denormal arithmetic is very slow.

namespace platform {

// Results too small to be normal become zero (MXCSR FZ).
void SetFlushToZero(bool on);
bool IsFlushToZero();

// Denormal inputs are read as zero (MXCSR DAZ).
void SetDenormalsAreZero(bool on);
bool AreDenormalsZero();

} // namespace platform
