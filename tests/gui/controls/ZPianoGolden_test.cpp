// Pictures of the piano keyboard and the zoomer in the default style, kept
// as golden images: the keyboard at zooms 1 and 4 with marked, highlighted
// and hot keys, and a horizontal zoomer scrolled into its range.

#include <gtest/gtest.h>

#include "gui/controls/ZPianoControl.h"
#include "gui/controls/ZZoomer.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"

namespace pianogolden {

using testsupport::N;

class PianoGolden : public controltest::DefaultStyleTest {
protected:
    ZPianoControl* Piano(int32_t zoom) {
        auto* piano = new ZPianoControl(window.get(), N("Piano"), ZPianoControl::kZoomerWithButtons);
        window->Layouts.back()->InsertControl(piano);
        piano->zoom.Set(zoom);
        uint8_t* marks = piano->CreateMarks();
        uint8_t* lit = piano->CreateHighlights();
        for (int32_t key : {60, 62, 64, 66, 73})
            marks[key] = 1;
        for (int32_t key : {64, 65, 66, 70})
            lit[key] = 1;
        piano->hotKey = 67;
        return piano;
    }
};

TEST_F(PianoGolden, KeyboardAtZoomOne) {
    ZPianoControl* piano = Piano(1);
    piano->ScrollTo(112 * 4);
    ZBitmap picture = Picture(ZPoint{480, 110});
    testsupport::ExpectGolden(picture, "gui", "piano-zoom1");
}

TEST_F(PianoGolden, KeyboardAtZoomFour) {
    ZPianoControl* piano = Piano(4);
    Picture(ZPoint{480, 110});
    piano->EnsureKeyVisible(64);
    ZBitmap picture = Picture(ZPoint{480, 110});
    testsupport::ExpectGolden(picture, "gui", "piano-zoom4");
}

TEST_F(PianoGolden, HorizontalZoomer) {
    const int32_t all = ZZoomer::kZoomIn | ZZoomer::kZoomOut | ZZoomer::kZoomDefault | ZZoomer::kZoomLock;
    auto* zoomer = new ZZoomer(window.get(), N("Zoomer"), ZZoomer::kHorizontal, 0, 100, all, 1);
    window->Layouts.back()->InsertControl(zoomer);
    zoomer->SetView(0, 100, 30, 25, false);
    ZBitmap picture = Picture(ZPoint{320, 30});
    testsupport::ExpectGolden(picture, "gui", "zoomer");
}

} // namespace pianogolden
