// A measuring pass keeps the scaled style it looked up for a window. A
// change in the middle of the pass (the window's scale, the style read again
// and its scaled copies dropped) reaches the controls measured after it:
// they get the sizes a pass begun after the change gives them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/controls/ZButton.h"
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

} // namespace
} // namespace controltest
