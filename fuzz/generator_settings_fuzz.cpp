// Fuzz target: signal generator settings arrive in presets, editor states and
// documents of other programs. The input is a settings document in any
// stored form (text XML, ZBX, compressed), read into a generator, rendered in
// both modes (table and preview), then written and read back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    ZXMLItem item;
    try {
        item.Load(input);
    } catch (const ZException&) {
        return 0;
    }
    ZSignalGenerator g;
    try {
        ZXMLSerializeContext reading{0, &item};
        g.Serialize(reading);
    } catch (const ZException&) {
        SetShowHighlightPosition(true);
        return 0;
    }
    std::vector<float> preview(kSignalLength);
    const int32_t loadedMode = g.mode;
    for (int32_t mode : {ZSignalGenerator::kModeNormal, ZSignalGenerator::kModeHarmonics}) {
        g.mode = mode;
        g.harmonicsDirty = true;
        g.RenderTable();
        g.harmonicsDirty = true;
        g.RenderPreview(preview.data());
    }
    g.mode = loadedMode;
    ZXMLItem written(ZString("Generator"));
    ZXMLSerializeContext writing{ZXMLSerializeContext::kWriting, &written};
    g.Serialize(writing);
    ZSignalGenerator again;
    ZXMLSerializeContext reading{0, &written};
    again.Serialize(reading);
    SetShowHighlightPosition(true);
    return 0;
}
