// A button's caption is never cut inside a word: its least width holds the
// widest word plus its borders, a caption given room for more lines wraps to
// become narrower, and a row squeezed below its minimum keeps its buttons at
// their least widths while a wider neighbour can give the room.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/gui/controls/DefaultStyleFixture.h"

namespace controltest {
namespace {

class CaptionFit : public DefaultStyleTest {
protected:
    void TearDown() override {
        headless->SetSystemScale(1);
        DefaultStyleTest::TearDown();
    }
    void Clear() {
        while (!window->Children.empty())
            delete window->Children.back();
        window->Layouts.clear();
    }
    // The widest word of the text in the button's font.
    static int32_t WidestWord(ZButton* button, const std::string& text) {
        ZFont* font = button->GetFont();
        int32_t widest = 0;
        size_t start = 0;
        while (start <= text.size()) {
            const size_t end = std::min(text.find(' ', start), text.size());
            widest =
                std::max(widest, font->GetTextSize(ZString::FromUTF8(text.substr(start, end - start))).width);
            start = end + 1;
        }
        return widest;
    }
    // The caption laid out in the button's client area: its width holds the
    // widest word with the caption's borders and every line fits the height.
    void ExpectWhole(ZButton* button, const std::string& text, const std::string& what) {
        const ZCaptionPtr caption = button->GetCaption();
        std::unique_ptr<ZDrawer> drawer = CreateMeasuringDrawer(button);
        const int32_t bx = ZCaptions::GetBorderX(caption.Get(), *drawer);
        const int32_t cw = button->ClientRect.Width(), ch = button->ClientRect.Height();
        EXPECT_GE(cw, WidestWord(button, text) + 2 * bx) << what;
        EXPECT_LE(ZCaptions::GetHeightForWidth(caption, *drawer, cw), ch) << what;
    }
};

TEST_F(CaptionFit, LeastWidthsHoldTheWidestWordAndWrapWhenGivenRoom) {
    struct Case {
        const char* text;
        int32_t font;
        double scale;
        int32_t lines; // room given to the caption, in lines of its font
    } cases[] = {
        {"Repair installation", 0, 1, 1},
        {"Repair installation", 0, 1, 2},
        {"Repair installation", 0, 1.5, 2},
        {"Repair installation", 0, 2, 2},
        {"Uninstall all", 3, 1, 2},
        {"Close all", 3, 1.5, 1},
        {"Rename", 0, 1, 2},
        {"INSTALL / CHANGE", 5, 1, 2},
        {"Download installation packages now", 1, 1, 3},
        {"Download installation packages now", 1, 2, 2},
        {"A", 0, 1, 3},
    };
    for (const Case& k : cases) {
        const std::string what = std::string(k.text) + " font " + std::to_string(k.font) + " scale " +
                                 std::to_string(k.scale) + " lines " + std::to_string(k.lines);
        Clear();
        headless->SetSystemScale(k.scale);
        headless->UpdateMonitorScale(window.get(), true);
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        auto* button = new ZButton(window.get(), ZString("b"), ZCaptionPtr(ZString::FromUTF8(k.text)));
        button->SetFont(k.font);
        button->LayoutRatio = ZControl::Pair{0, 0};
        ZFont* font = button->GetFont();
        ASSERT_TRUE(font && font->GetFace()) << what;
        // MinClientSize is in style units: the lines' height back at scale 1.
        const int32_t line = font->GetFace()->GetLineHeight();
        button->MinClientSize.y = (int32_t)((line * k.lines + 6) / k.scale) + 1;
        window->flags.minimumSizeValid = false;
        window->UpdateMinimumSize();
        const int32_t oneLine = font->GetTextSize(ZString::FromUTF8(k.text)).width;
        window->Size = ZPoint{std::max(window->MinimumSize.x, 10), std::max(window->MinimumSize.y, 10)};
        window->ShowWindow();
        window->RelayoutWindow();
        EXPECT_EQ(button->Size.x, button->MinimumSize.x) << what;
        ExpectWhole(button, k.text, what);
        const bool words = std::string(k.text).find(' ') != std::string::npos;
        if (k.lines >= 2 && words)
            EXPECT_LT(button->ClientRect.Width(), oneLine) << what; // wrapped
        else
            EXPECT_GE(button->ClientRect.Width(), oneLine) << what; // one line
    }
}

TEST_F(CaptionFit, ASqueezedRowKeepsItsButtonsWholeWhileTheWideOneGives) {
    struct Case {
        int32_t width;
        bool whole; // room for every least width
    } cases[] = {{1400, true}, {1000, true}, {700, true}, {420, true}, {200, false}};
    const char* texts[] = {"INSTALL / CHANGE", "Repair installation", "Uninstall all"};
    const int32_t shares[] = {76, 12, 12};
    for (const Case& k : cases) {
        Clear();
        auto* row = ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kBottom);
        ZButton* buttons[3];
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new ZButton(window.get(), ZString(), ZCaptionPtr(ZString::FromNarrow(texts[i])));
            buttons[i]->LayoutRatio.x = shares[i];
            buttons[i]->LayoutBorder = ZPoint{8, 8};
            buttons[i]->MinClientSize.y = 40;
            row->InsertControl(buttons[i]);
        }
        window->Size = ZPoint{k.width, 200};
        window->ShowWindow();
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
        const std::string what = "width " + std::to_string(k.width);
        for (ZButton* b : buttons)
            if (k.whole) {
                EXPECT_GE(b->Size.x, b->MinimumSize.x) << what;
                ExpectWhole(b, ZCaptions::GetText(b->GetCaption()).ToStdString(), what);
            }
        // Above the minimum the ratios alone decide.
        if (k.width >= window->MinimumSize.x) {
            EXPECT_NEAR(buttons[1]->Size.x + 16, (buttons[0]->Size.x + 16) * 12 / 76, 2) << what;
        }
        // Squeezed, the wide button gives: it is never narrower than a share.
        EXPECT_GE(buttons[0]->Size.x, buttons[1]->Size.x) << what;
    }
}

} // namespace
} // namespace controltest
