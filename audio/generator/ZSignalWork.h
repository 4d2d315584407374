#pragma once
// Scratch memory of the generator's transforms: a pooled block of floats for
// the length of one operation, and a work cell of the shared FFT pool whose
// buffer is allocated by its first user and kept with the cell.

#include <cstdint>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZBlockPool.h"
#include "base/ZFFT.h"

class ZSignalScratch {
public:
    explicit ZSignalScratch(int32_t floats) : block_(ZBlockPool::Allocate(floats * (int32_t)sizeof(float))) {}
    ~ZSignalScratch() { ZBlockPool::Free(block_); }
    ZSignalScratch(const ZSignalScratch&) = delete;
    ZSignalScratch& operator=(const ZSignalScratch&) = delete;
    float* Data() { return static_cast<float*>(block_->data); }

private:
    ZPoolBlock* block_;
};

class ZFFTWork {
public:
    explicit ZFFTWork(const ZFFT& fft) : cell_(AcquireFFTWorkCell()) {
        const int32_t need = fft.GetWorkSize();
        if (cell_->size < need) {
            cell_->buffer.reset(new double[need]());
            cell_->size = need;
        }
    }
    ~ZFFTWork() { ReleaseFFTWorkCell(cell_); }
    ZFFTWork(const ZFFTWork&) = delete;
    ZFFTWork& operator=(const ZFFTWork&) = delete;
    double* Data() { return cell_->buffer.get(); }

private:
    ZFFTWorkCell* cell_;
};
