// A measuring pass keeps the scaled style it looked up for a window. A
// change in the middle of the pass (the window's scale, the style read again
// and its scaled copies dropped) reaches the controls measured after it:
// they get the sizes a pass begun after the change gives them. Taking a
// tree down keeps the answer the same way.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/styles/ZCaptionBar.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/gui/controls/DefaultStyleFixture.h"

namespace controltest {
namespace {

// Runs the change once, as it adjusts its own minimum size.
class ChangingButton : public ZButton {
public:
    ChangingButton(ZControl* parent, std::function<void()> change)
        : ZButton(parent, ZString("changer"), ZCaptionPtr(ZString("Changer"))), change_(std::move(change)) {}
    void AdjustMinimumSize(ZSize* size) override {
        ZButton::AdjustMinimumSize(size);
        if (!change_) return;
        const std::function<void()> change = std::move(change_);
        change_ = nullptr;
        change();
    }

private:
    std::function<void()> change_;
};

// Runs the change as it is taken down, before the controls made after it.
class ChangingAsItGoes : public ZButton {
public:
    ChangingAsItGoes(ZControl* parent, std::function<void()> change)
        : ZButton(parent, ZString("going"), ZCaptionPtr(ZString("Going"))), change_(std::move(change)) {}
    ~ChangingAsItGoes() override { change_(); }

private:
    std::function<void()> change_;
};

class MeasureScaledStyle : public DefaultStyleTest {
protected:
    void TearDown() override {
        headless->SetSystemScale(1);
        DefaultStyleTest::TearDown();
    }

public:
    // The changes the cases make, as they measure.
    void SetScale(double scale) {
        headless->SetSystemScale(scale);
        headless->UpdateMonitorScale(window.get(), true);
    }
    // The window holds the changer, then a button measured after it.
    ZButton* Build(std::function<void()> change) {
        while (!window->Children.empty())
            delete window->Children.back();
        window->Layouts.clear();
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        window->Layouts.back()->InsertControl(new ChangingButton(window.get(), std::move(change)));
        auto* after = new ZButton(window.get(), ZString("after"), ZCaptionPtr(ZString("Measured after")));
        after->MinClientSize.y = 20;
        window->Layouts.back()->InsertControl(after);
        return after;
    }
    void SetSystemScaleOnly(double scale) { headless->SetSystemScale(scale); }
    ZStyle* Style() { return window->GetStyle(); }
};

TEST_F(MeasureScaledStyle, AChangeInThePassReachesTheControlsMeasuredAfterIt) {
    SetScale(1);
    ZButton* plain = Build(nullptr);
    window->UpdateMinimumSize();
    const ZControl::Pair atOne = plain->MinimumSize;
    SetScale(2);
    window->UpdateMinimumSize();
    const ZControl::Pair atTwo = plain->MinimumSize;
    ASSERT_NE(atOne, atTwo) << "the scale changes the button's size";

    struct Case {
        const char* what;
        double start;
        std::function<void(MeasureScaledStyle&)> change;
        ZControl::Pair expected;
    } cases[] = {
        {"the window's scale raised", 1, [](MeasureScaledStyle& t) { t.SetScale(2); }, atTwo},
        {"the window's scale lowered", 2, [](MeasureScaledStyle& t) { t.SetScale(1); }, atOne},
        // The scaled copy the pass holds is deleted: reading it would be a
        // use after free.
        {"the style read again at scale 2", 2,
         [](MeasureScaledStyle& t) { t.Style()->ReadDefinition(t.Style()->GetOwner()); }, atTwo},
        {"the system's scale alone changed, the window's kept", 2,
         [](MeasureScaledStyle& t) { t.SetSystemScaleOnly(1); }, atTwo},
    };
    for (const Case& k : cases) {
        SetScale(k.start);
        ZButton* after = Build([this, &k] { k.change(*this); });
        window->UpdateMinimumSize();
        EXPECT_EQ(after->MinimumSize, k.expected) << k.what;
        // A pass begun after the change agrees.
        window->UpdateMinimumSize();
        EXPECT_EQ(after->MinimumSize, k.expected) << k.what << ", measured again";
    }
}

// Taking a tree down keeps the scaled style its first control found, as a
// measuring pass does: a change while its controls go reaches those taken
// down after it, which let go of their caption bars through the style in
// use, not through a scaled copy already deleted (which the address
// sanitizer would report).
TEST_F(MeasureScaledStyle, AChangeWhileATreeIsTakenDownReachesTheControlsAfterIt) {
    struct Case {
        const char* what;
        double start;
        std::function<void(MeasureScaledStyle&)> change;
    } cases[] = {
        {"the style read again at scale 2", 2,
         [](MeasureScaledStyle& t) { t.Style()->ReadDefinition(t.Style()->GetOwner()); }},
        {"the window's scale lowered", 2, [](MeasureScaledStyle& t) { t.SetScale(1); }},
        {"the window's scale raised", 1, [](MeasureScaledStyle& t) { t.SetScale(2); }},
    };
    for (const Case& k : cases) {
        SetScale(k.start);
        auto* panel = new ZGenericControl(window.get(), ZString("panel"));
        window->Layouts.back()->InsertControl(panel);
        ZLayout::Make<ZLinearLayout>(panel, ZLinearLayout::kVertical);
        panel->Layouts.back()->InsertControl(new ChangingAsItGoes(panel, [this, &k] { k.change(*this); }));
        // Captioned panels: each has a caption bar to let go of.
        std::vector<ZControl*> after;
        for (int32_t i = 0; i < 3; ++i) {
            auto* captioned = new ZGenericControl(panel, ZString("after"));
            captioned->ControlType = 3;
            captioned->CaptionType = 1;
            captioned->MinClientSize = ZControl::Pair{60, 30};
            panel->Layouts.back()->InsertControl(captioned);
            after.push_back(captioned);
        }
        window->UpdateMinimumSize();
        for (ZControl* c : after)
            EXPECT_NE(ZCaptionBar::Of(c), nullptr) << k.what;
        delete panel;
        EXPECT_TRUE(window->Children.empty()) << k.what;
    }
}

} // namespace
} // namespace controltest
