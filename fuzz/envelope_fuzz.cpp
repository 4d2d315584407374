// Fuzz target: envelopes arrive in settings, presets and generator files.
// The first byte holds options (bit 0: normalize after reading, bit 1: the
// document carries the preset mark, bit 2: Bells mode before reading); the
// rest is a document in any stored form, read as an envelope, compiled and
// rendered over its range, then written and read back. The document's
// "Zoom" sub-item, the zoom window saved beside envelopes, is read too.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/ZException.h"
#include "envelope/ZCompiledEnvelope.h"
#include "envelope/ZEnvelope.h"
#include "envelope/ZGraphZoom.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

namespace {

void Render(const ZEnvelope& envelope) {
    ZCompiledEnvelope compiled(envelope);
    constexpr int32_t kCount = 97;
    float f[kCount];
    double d[kCount];
    const double step = (envelope.MaxX - envelope.MinX) / (kCount - 5);
    compiled.RenderF(f, envelope.MinX - 2 * step, step, kCount);
    compiled.RenderD(d, envelope.MinX - 2 * step, step, kCount);
    for (int32_t i = 0; i < kCount; i += 3)
        f[i] = (float)d[kCount - 1 - i];
    compiled.MapF(f, f, kCount);
    compiled.Build(envelope);
    for (int32_t i = 0; i < kCount; ++i)
        (void)compiled.GetValue(envelope.MinX + i * step);
    for (int32_t i = 0; i < envelope.Count(); ++i)
        (void)GetShapeText(envelope[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    ZMemoryStream input;
    input.Attach(data + 1, (int64_t)size - 1);
    ZXMLItem item;
    try {
        item.Load(input);
    } catch (const ZException&) {
        return 0;
    }
    if (options & 2) item.marks |= ZXMLItem::kMark0;
    ZEnvelope envelope;
    envelope.MinY = -1;
    if (options & 4) envelope.mode = ZEnvelope::kModeBells;
    ZXMLSerializeContext reading{0, &item};
    envelope.Serialize(reading, (options & 1) != 0);
    for (int32_t i = 0; i < envelope.Count(); ++i) {
        const ZEnvelopePoint& p = envelope[i];
        // Nothing that is not a number reaches the points from a document.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.c) || !std::isfinite(p.cx) ||
            !std::isfinite(p.SmoothX1) || !std::isfinite(p.SmoothX2) || p.flags > 0xFF || p.type < 0 ||
            p.type > 12)
            __builtin_trap();
    }
    Render(envelope);

    ZXMLItem written(ZString("envelope"));
    ZXMLSerializeContext writing{ZXMLSerializeContext::kWriting, &written};
    envelope.Serialize(writing);
    ZEnvelope back;
    back.MinY = -1;
    ZXMLSerializeContext again{0, &written};
    back.Serialize(again, false);
    if (back.Count() > envelope.Count()) __builtin_trap();

    // Whatever the document says, each zoom window stays inside 0..1.
    ZGraphZoom zoom;
    zoom.Serialize(reading, ZString("Zoom"));
    for (auto [low, high] : {std::pair{zoom.MinX, zoom.MaxX}, {zoom.MinY, zoom.MaxY}}) {
        if (!std::isfinite(low) || !std::isfinite(high) || !(low < 1) || !(high <= 1) || !(high > low))
            __builtin_trap();
    }
    zoom.Serialize(writing, ZString("Zoom"));
    return 0;
}
