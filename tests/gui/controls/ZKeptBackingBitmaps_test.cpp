// The software paint context keeps a control's backing bitmap when its paint
// caches are released. Two windows alike, one keeping its bitmaps and one
// whose bitmaps are taken away (as a release did before), must show the same
// pixels through partial repaints that copy backgrounds from released
// parents, repaint part of a control, and the whole window.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/ZCaption.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZPanel.h"
#include "gui/tree/ZGridLayout.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::N;

class KeptBackingBitmaps : public controltest::DefaultStyleTest {
protected:
    void TearDown() override {
        other.reset();
        controltest::DefaultStyleTest::TearDown();
    }
    // A panel holding buttons and labels, and a button beside it.
    static void Fill(ZControl* target) {
        target->ClearLayouts();
        ZLayout::Make<ZGridLayout>(target, 2);
        auto* panel = new ZPanel(target, N("Panel"), true);
        ZLayout::Make<ZGridLayout>(panel, 2);
        for (int32_t i = 0; i < 4; ++i) {
            const ZString text = N((i % 2 ? "Button " : "Label ") + std::to_string(i));
            ZCaptionControl* c = i % 2 ? static_cast<ZCaptionControl*>(new ZButton(panel, ZString(), text))
                                       : new ZLabel(panel, ZString(), ZCaptionPtr(text));
            panel->Layouts.back()->InsertControl(c);
        }
        target->Layouts.back()->InsertControl(panel);
        target->Layouts.back()->InsertControl(new ZButton(target, ZString(), N("Alone")));
        target->Size = ZPoint{360, 160};
    }
    ZBitmap Shot(ZControl* target) {
        target->FlushInvalidRect();
        headless->ProcessPendingMessages();
        ZBitmap shot;
        EXPECT_TRUE(headless->GetScreenShot(target, shot));
        return shot;
    }
    static void ForEach(ZControl* control, void (*visit)(ZControl*)) {
        visit(control);
        for (ZControl* child : control->GetChildren())
            ForEach(child, visit);
    }
    static ZControl* Nth(ZControl* root, int32_t n) {
        ZControl* found = nullptr;
        int32_t seen = 0;
        const auto walk = [&](auto& self, ZControl* c) -> void {
            if (seen++ == n) found = c;
            for (ZControl* child : c->GetChildren())
                self(self, child);
        };
        walk(walk, root);
        return found;
    }

    std::unique_ptr<ZControl> other;
};

TEST_F(KeptBackingBitmaps, ReleasedBitmapsPaintAsBitmapsMadeAnew) {
    other = CreateWindowControl(module->GetRootControl(), ZString("Other"), ZString("Other"), 0);
    other->CaptionType = 0;
    other->flags.sizeFollowsMinimum = false;
    other->flags.autoSaveState = false;
    ZControl* windows[] = {window.get(), other.get()};
    for (ZControl* w : windows) {
        Fill(w);
        w->ShowWindow();
        w->RelayoutWindow();
        Shot(w);
    }

    // Each step releases every cache, takes the second window's bitmaps
    // away, and repaints the same part of both.
    const struct Step {
        const char* what;
        int32_t control; // in tree order
        ZRect rect;      // in the control; empty for all of it
    } steps[] = {
        {"a button inside the panel", -1, {}},
        {"the whole window", 0, {}},
        {"part of the panel's first button", -1, {3, 2, 20, 9}},
        {"the button beside the panel", -2, {}},
        {"a strip of the panel", -3, {0, 10, 40, 30}},
        {"a corner of the window", 0, {0, 0, 50, 20}},
    };
    const auto find = [&](ZControl* w, int32_t which) -> ZControl* {
        if (which == 0) return w;
        ZControl* found = nullptr;
        for (int32_t i = 0; ZControl* c = Nth(w, i); ++i) {
            if (which == -1 && dynamic_cast<ZButton*>(c) && c->GetParent() != w) return c;
            if (which == -2 && dynamic_cast<ZButton*>(c) && c->GetParent() == w) found = c;
            if (which == -3 && dynamic_cast<ZPanel*>(c)) return c;
        }
        return found;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ZBitmap shots[2];
        for (int32_t k = 0; k < 2; ++k) {
            ZControl* w = windows[k];
            w->ReleasePaintCache();
            if (k == 1)
                ForEach(w, [](ZControl* c) {
                    ZControl* in = c->GetWindow();
                    if (in && in->PaintContext) in->PaintContext->OnControlHidden(c);
                });
            ZControl* target = find(w, step.control);
            ASSERT_NE(target, nullptr);
            if (step.rect.IsEmpty()) {
                target->Invalidate();
            } else {
                ZRect r = step.rect;
                target->InvalidateRect(r);
            }
            shots[k] = Shot(w);
        }
        ASSERT_EQ(shots[0].GetSize(), shots[1].GetSize());
        int64_t differing = 0;
        for (int32_t y = 0; y < shots[0].GetHeight(); ++y)
            for (int32_t x = 0; x < shots[0].GetWidth(); ++x)
                differing += !(shots[0].At(x, y) == shots[1].At(x, y));
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
