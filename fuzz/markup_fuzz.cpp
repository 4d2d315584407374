// Fuzz target: stml markup parsed into a document, measured, laid out and
// painted into a small bitmap with DejaVu Sans (when installed), then copied
// and painted inverted. Malformed markup is reported; what was built before
// the error is still measured and painted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/ZException.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZStmlDocument.h"
#include "io/ZFileStream.h"

namespace {

class FuzzStyle : public ZDrawerStyle {
public:
    FuzzStyle() {
        for (int32_t i = 0; i < 2; ++i) {
            fonts[i] = std::make_unique<ZFont>();
            try {
                ZFileStream file(ZString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), kZFileRead);
                fonts[i]->LoadFromData(file, i == 1, false, i == 0 ? 11 : 15, 0);
            } catch (const ZException&) {
                // Without the font the text has no face and measures 0.
            }
        }
        icon.SetSize(ZSize{5, 5});
        icon.Fill(200);
        bitmap = std::make_unique<ZBitmap>(ZSize{6, 4});
        bitmap->Fill(ZColor(0xFF8040C0u));
    }
    ZAlphaMask* GetStdIcon(int32_t index, ZDrawerControl*, uint8_t) override {
        return index % 2 ? &icon : nullptr;
    }
    ZBitmap* GetStdBitmap(int32_t index, ZDrawerControl*, uint8_t) override {
        return index == 2 ? bitmap.get() : nullptr;
    }
    ZFont* GetFont(int32_t index, ZDrawerControl*) override {
        return index >= 0 && index < 8 ? fonts[index % 2].get() : nullptr;
    }
    ZColor GetColor(int32_t index, ZDrawerControl*, uint8_t) override {
        return ZColor(index == 1 ? 0x80A0B0C0u : 0xFFE0E0E0u);
    }
    int32_t GetMetric(int32_t index) override { return index & 7; }

    std::unique_ptr<ZFont> fonts[2];
    ZAlphaMask icon;
    std::unique_ptr<ZBitmap> bitmap;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = (InitFontLibrary(), true);
    (void)opened;
    static FuzzStyle style;
    if (size > 8192) return 0;
    ZStmlDocument doc;
    doc.RegisterImage(0x474F4C, std::shared_ptr<const ZBitmap>(style.bitmap.get(), [](const ZBitmap*) {}));
    try {
        doc.Parse(ZString::FromUTF8(std::string_view((const char*)data, size)));
    } catch (const ZException&) {
    }
    ZBitmap target(ZSize{64, 48});
    ZDrawerToZBitmap drawer(nullptr, &style);
    drawer.SetTarget(&target);
    int32_t widest = 0;
    doc.GetHeightForWidth(drawer, 120, &widest, -1);
    doc.GetMinimumWidth(drawer, 1);
    doc.GetWidthForHeight(drawer, doc.GetNaturalHeight(drawer, -1), -1);
    doc.PaintInRect(drawer, {0, 0, 63, 47}, false, -1, ZColor(0));
    ZStmlDocument copy(doc);
    copy.PaintInRect(drawer, {-8, 4, 40, 30}, true, 0, ZColor(0x80FF0000u));
    return 0;
}
