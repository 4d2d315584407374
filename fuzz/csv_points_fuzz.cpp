// Fuzz target: CSV files of graph points come from anywhere. The first
// byte holds options (bit 0: replace the points, bit 1: a y range of -1..1
// and an x range of 2..5); the rest is the file, read line by line into an
// envelope of three points. Every point must land inside the ranges as a
// number, in x order; each line that parses must parse again from its
// written form to the same clamped point.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/ZException.h"
#include "editors/graph/ZEnvelopeGraphMenu.h"
#include "envelope/ZEnvelope.h"
#include "io/ZMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    ZEnvelope envelope;
    if (options & 2) envelope.MinX = 2, envelope.MaxX = 5, envelope.MinY = -1, envelope.MaxY = 1;
    for (int32_t i = 0; i < 3; ++i)
        envelope.InsertPoint(i, ZEnvelopePoint(envelope.MinX + i * 0.5, envelope.MinY, 0));
    const int32_t before = envelope.Count();
    ZMemoryStream input;
    input.Attach(data + 1, (int64_t)size - 1);
    int32_t added = 0;
    try {
        added = ReadCSVPoints(envelope, input, (options & 1) != 0);
    } catch (const ZException&) {
        return 0;
    }
    if (added < 0 || envelope.Count() > ((options & 1) ? added : before + added)) __builtin_trap();
    for (int32_t i = 0; i < envelope.Count(); ++i) {
        const ZEnvelopePoint& p = envelope[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < envelope.MinX || p.x > envelope.MaxX ||
            p.y < envelope.MinY || p.y > envelope.MaxY)
            __builtin_trap();
        if (i > 0 && p.x < envelope[i - 1].x - 1e-10) __builtin_trap();
    }
    // Every line on its own, and its written form back.
    input.Seek(0, 0);
    ZString line;
    while (ZStream::ReadTextLine(input, line)) {
        double x, y;
        if (!ParseCSVPoint(line, x, y)) continue;
        if (std::isnan(x) || std::isnan(y)) __builtin_trap();
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) continue;
        double x2, y2;
        if (!ParseCSVPoint(FormatCSVPoint(x, y), x2, y2)) __builtin_trap();
        if (std::fabs(x2 - x) > 1e-6 || std::fabs(y2 - y) > 1e-6) __builtin_trap();
    }
    return 0;
}
