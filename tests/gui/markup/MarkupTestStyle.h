#pragma once
// A drawer style for the caption and markup tests: the eight standard fonts
// are DejaVu Sans from Debian at fixed pixel sizes, colours and metrics are
// plain numbers the tests can reason about, the bullet icons are small
// discs and the standard bitmaps small gradients. Pixels go into a ZBitmap
// through the software drawer and are compared with golden PNGs in
// tests/fixtures/markup (tests/support/GoldenImage.h).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawerServices.h"
#include "graphics/ZFont.h"
#include "graphics/ZFontLibrary.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "io/ZFileStream.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ZRecordingDrawer.h"

namespace markuptest {

inline const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

inline std::unique_ptr<ZFont> LoadFont(const char* file, double height) {
    auto font = std::make_unique<ZFont>();
    ZFileStream stream(ZString::FromUTF8(std::string(kDejaVu) + file), kZFileRead);
    font->LoadFromData(stream, false, false, height, 0);
    return font;
}

class MarkupStyle : public ZDrawerStyle {
public:
    MarkupStyle() {
        static const char* files[8] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf",
                                       "DejaVuSans.ttf", "DejaVuSans.ttf"};
        static const double sizes[8] = {12, 12, 12, 9, 16, 14, 18, 20};
        for (int32_t i = 0; i < 8; ++i)
            fonts[i] = LoadFont(files[i], sizes[i]);
        for (int32_t i = 0; i < 3; ++i) {
            bullets[i] = std::make_unique<ZAlphaMask>();
            const int32_t d = 4 + 2 * i;
            bullets[i]->SetSize(ZSize{d, d});
            for (int32_t y = 0; y < d; ++y)
                for (int32_t x = 0; x < d; ++x) {
                    const double dx = x + 0.5 - d / 2.0, dy = y + 0.5 - d / 2.0;
                    bullets[i]->At(x, y) = std::sqrt(dx * dx + dy * dy) <= d / 2.0 ? 255 : 0;
                }
        }
        for (int32_t i = 0; i < 5; ++i) {
            bitmaps[i] = std::make_unique<ZBitmap>(ZSize{8 + 2 * i, 6 + i});
            for (int32_t y = 0; y < bitmaps[i]->GetHeight(); ++y)
                for (int32_t x = 0; x < bitmaps[i]->GetWidth(); ++x)
                    bitmaps[i]->At(x, y) = ZColor(0xFF000000u | (uint32_t)(x * 24) << 16 |
                                                  (uint32_t)(y * 30) << 8 | (uint32_t)(40 * i));
        }
    }

    ZAlphaMask* GetStdIcon(int32_t index, ZDrawerControl*, uint8_t) override {
        return index >= 89 && index <= 91 ? bullets[index - 89].get() : nullptr;
    }
    ZBitmap* GetStdBitmap(int32_t index, ZDrawerControl*, uint8_t) override {
        return index >= 0 && index < 5 ? bitmaps[index].get() : nullptr;
    }
    ZFont* GetFont(int32_t index, ZDrawerControl*) override {
        return index >= 0 && index < 8 ? fonts[index].get() : nullptr;
    }
    ZColor GetColor(int32_t index, ZDrawerControl*, uint8_t) override {
        static const uint32_t colors[5] = {0xFFE8ECF0u, 0xFF90A0B0u, 0xFFF04030u, 0xFF40D060u, 0xFF4080F0u};
        return ZColor(index >= 0 && index < 5 ? colors[index] : 0xFF808080u);
    }
    int32_t GetMetric(int32_t index) override { return index >= 0 && index < 8 ? metrics[index] : 0; }

    int32_t metrics[8] = {4, 2, 3, 2, 0, 0, 0, 0};
    std::unique_ptr<ZFont> fonts[8];
    std::unique_ptr<ZAlphaMask> bullets[3];
    std::unique_ptr<ZBitmap> bitmaps[5];
};

// The font library open for the fixture's life, a style and a scene to
// draw into.
class MarkupTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitFontLibrary();
        style = std::make_unique<MarkupStyle>();
    }
    void TearDown() override {
        style.reset();
        DoneFontLibrary();
    }

    // A dark scene of the size, with a drawer of the style into it.
    void NewScene(int32_t w, int32_t h) {
        drawer = std::make_unique<ZDrawerToZBitmap>(nullptr, style.get());
        target = std::make_unique<ZBitmap>(ZSize{w, h});
        target->Fill(ZColor(0xFF202830u));
        drawer->SetTarget(target.get());
    }

    std::unique_ptr<MarkupStyle> style;
    std::unique_ptr<ZBitmap> target;
    std::unique_ptr<ZDrawerToZBitmap> drawer;
};

// Records text calls with their colours.
struct TextRecorder : ZRecordingDrawer {
    using ZRecordingDrawer::ZRecordingDrawer;
    void AlignedTextOut(const ZFont&, ZRect r, const ZString&, uint8_t, ZColor color, ZBlendMode) override {
        char c[16];
        std::snprintf(c, sizeof c, "%08X", color.value);
        calls.push_back("Text " + Text(r) + " " + c);
    }
};

// The markup scenes' golden PNGs are in tests/fixtures/markup.
inline void ExpectGolden(ZBitmap& scene, const std::string& name) {
    testsupport::ExpectGolden(scene, "markup", name);
}

} // namespace markuptest
