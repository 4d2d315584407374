#include "dsp/oscillators/ZOscillatorBlock.h"

#include <algorithm>

#include "base/ZBlockPool.h"
#include "dsp/ZRamps.h"
#include "dsp/oscillators/ZWavetableScalar.h"

namespace {

constexpr int32_t kOnStack = 1024;
// The longest piece rendered at once: its scratch blocks (64 MiB) stay far
// inside the block pool's 32-bit sizes.
constexpr int32_t kLongestPiece = 1 << 24;

// n floats: the caller's stack array up to kOnStack, else a pool block, given
// back when this goes (also when an exception passes).
class ScratchFloats {
public:
    ScratchFloats(float* onStack, int32_t n) : data_(onStack) {
        if (n <= kOnStack) return;
        const int64_t bytes = (int64_t)n * (int64_t)sizeof(float);
        block_ = ZBlockPool::Allocate((int32_t)bytes);
        data_ = static_cast<float*>(block_->data);
    }
    ~ScratchFloats() { ZBlockPool::Free(block_); }
    ScratchFloats(const ScratchFloats&) = delete;
    ScratchFloats& operator=(const ScratchFloats&) = delete;

    float* Data() const { return data_; }

private:
    float* data_;
    ZPoolBlock* block_ = nullptr;
};

void ClampToUnit(float* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        float v = values[i];
        v = v > 1.0f ? 1.0f : v;
        values[i] = v < 0.0f ? 0.0f : v;
    }
}

} // namespace

double PhaseOfExactCounter(uint32_t counter) {
    // Half a step past the counter, so the truncation lands on it; counters
    // of the upper half count down from the period's end, since a phase
    // just below 1 would have no room for the half step.
    const double c = counter < 0x80000000u ? (double)counter : (double)counter - 4294967296.0;
    return (c + (counter < 0x80000000u ? 0.5 : -0.5)) / 4294967295.0;
}

void RenderOscillatorType(const ZOscillatorState& state, uint32_t type, float* out, const float* phases,
                          const float* shape, int32_t shift, int32_t count, bool cubic) {
    if (type == 0) {
        cubic ? OscillatorType0B(state, out, phases, count) : OscillatorType0(state, out, phases, count);
        return;
    }
    if (ZKernel<ZOscillatorTypeKernel>* kernel = OscillatorTypeKernel(type))
        (*kernel)(state, out, phases, shape, shift, count, cubic);
}

double RenderOscillatorBlock(const ZOscillatorState& state, int32_t type, float* out, double phase,
                             double phaseStep, double shapeStart, double shapeStep, int32_t count,
                             bool cubic) {
    return RenderOscillatorBlockThrough(&RenderOscillatorType, state, type, out, phase, phaseStep, shapeStart,
                                        shapeStep, count, cubic);
}

namespace {

// Every type but 0, through the phase and shape arrays; apart from type 0's
// road so that its calls skip this frame (two stack arrays of 1,024 floats).
[[gnu::noinline]] double RenderThroughArrays(ZOscillatorTypeRenderer* render, const ZOscillatorState& state,
                                             int32_t type, float* out, double phase, double phaseStep,
                                             double shapeStart, double shapeStep, int32_t count, bool cubic) {
    // A NaN step counts as constant.
    const bool perSample = shapeStep >= 1e-10 || shapeStep <= -1e-10;
    const int32_t shift = perSample ? 0 : 30;
    const bool ramped = perSample && count >= 2;
    const int32_t piece = std::clamp(count, 0, kLongestPiece);
    alignas(32) float phasesOnStack[kOnStack];
    alignas(32) float shapeOnStack[kOnStack];
    const ScratchFloats phases(phasesOnStack, piece);
    const ScratchFloats shape(shapeOnStack, perSample ? piece : 1);
    if (!ramped) shape.Data()[0] = (float)shapeStart;

    double result = PhaseRampF(phases.Data(), phase, phaseStep, 0);
    uint32_t counter = kernels::PhaseCounter(phase);
    const uint32_t step = kernels::PhaseCounter(phaseStep);
    double v = shapeStart;
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min(piece, count - done);
        const double start = done == 0 ? phase : PhaseOfExactCounter(counter);
        result = PhaseRampF(phases.Data(), start, phaseStep, n);
        counter += (uint32_t)n * step;
        if (ramped) {
            v = RampF(shape.Data(), n, v, shapeStep);
            ClampToUnit(shape.Data(), n);
        }
        render(state, (uint32_t)type, out + done, phases.Data(), shape.Data(), shift, n, cubic);
        done += n;
    }
    return result;
}

} // namespace

double RenderOscillatorBlockThrough(ZOscillatorTypeRenderer* render, const ZOscillatorState& state,
                                    int32_t type, float* out, double phase, double phaseStep,
                                    double shapeStart, double shapeStep, int32_t count, bool cubic) {
    if (type == 0) {
        return cubic ? WavetableOscillatorCubicF(state, out, phase, phaseStep, count)
                     : WavetableOscillatorLinearF(state, out, phase, phaseStep, count);
    }
    return RenderThroughArrays(render, state, type, out, phase, phaseStep, shapeStart, shapeStep, count,
                               cubic);
}
