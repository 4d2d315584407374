#pragma once
// Real FFT plans.
//
// Packed spectrum layout of the forward transform of n = 2^order real
// samples (n >= 2), in n floats, as every reader of a spectrum expects it:
//   [0] = Re X[0]          (DC; its imaginary part is 0)
//   [1] = Re X[n/2]        (Nyquist; its imaginary part is 0)
//   [2k], [2k+1] = Re X[k], Im X[k]   for k = 1 .. n/2 - 1
// with X[k] = sum_j x[j] e^(-2 pi i j k / n), unscaled. For n = 1 the
// spectrum is the sample itself. The inverse reads the same layout.

#include <cstdint>
#include <memory>
#include <vector>

class ZFFT {
public:
    // With normalizeInverse set the inverse transform divides by the
    // transform length; otherwise no transform scales.
    explicit ZFFT(bool normalizeInverse = false);
    ~ZFFT();
    ZFFT(const ZFFT&) = delete;
    ZFFT& operator=(const ZFFT&) = delete;

    // Plans for 2^floor(log2 n) points (order 0 below 2); nothing when n is
    // the current size.
    void SetSize(int32_t n);
    void Release();

    int32_t GetSize() const { return size; }
    int32_t GetOrder() const { return order; }
    // Points one transform reads and writes: 2^order, or 0 without a plan.
    int32_t GetLength() const { return plan ? 1 << order : 0; }
    bool NormalizesInverse() const { return normalizeInverse; }

    // Both may run in place (src == dst); each reads and writes GetLength()
    // floats. Without a plan they do nothing.
    void Forward(const float* src, float* dst);
    void Inverse(const float* src, float* dst);
    // The same with the caller's work buffer of GetWorkSize() doubles, so
    // one plan serves several threads at once.
    void Forward(const float* src, float* dst, double* work) const;
    void Inverse(const float* src, float* dst, double* work) const;
    int32_t GetWorkSize() const { return workSize; }

private:
    struct Plan;
    void EnsureWork();

    int32_t size = 0;
    int32_t order = 0;
    bool normalizeInverse;
    std::unique_ptr<Plan> plan;
    int32_t workSize = 0;     // doubles the work buffer needs
    std::vector<double> work; // allocated at the first transform
};
