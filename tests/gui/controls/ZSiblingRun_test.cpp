// Siblings measured one after another read the answers around their content
// from the one before them (gui/tree/ZSiblingMeasure.h): every control of a
// run must come out as it does measured alone, whatever the one before it
// differs in.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/ZCaption.h"
#include "gui/controls/ZButton.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/gui/controls/DefaultStyleFixture.h"

namespace controltest {
namespace {

// Measured as a ZButton: a class that only places its buttons in memory.
class PlacedButton final : public ZButton {
public:
    using ZButton::ZButton;
    const std::type_info& MeasureClass() const override { return typeid(ZButton); }
};

// Its own adjustment: never measured by a button's kept answers.
class WiderButton final : public ZButton {
public:
    using ZButton::ZButton;
    void AdjustMinimumSize(ZSize* size) override { size->width += 7; }
};

// Its own metrics.
class BorderedButton final : public ZButton {
public:
    using ZButton::ZButton;
    void UpdateMetrics() override {
        ZButton::UpdateMetrics();
        EffectiveLayoutBorder.x += 3;
    }
};

enum class Kind { kButton, kPlaced, kWider, kBordered };

struct Variant {
    const char* what;
    Kind kind;
    std::function<void(ZButton&)> change;
};

// A caption whose fields are kept ones, as a choice window's steps have.
ZCaptionPtr KeptCaption(const char* text) {
    ZCaptionPtr holder(ZString::FromNarrow(text), kTextCenterV | kTextSingleLine);
    ZCaption& c = holder.Edit();
    if (const ZCaptionFields* kept = ZCaptions::SharedFields(ZCaptions::Fields(c)))
        ZCaptions::ShareFields(c, *kept);
    return holder;
}

const std::vector<Variant>& Variants() {
    static const std::vector<Variant> variants = {
        {"the same", Kind::kButton, nullptr},
        {"placed in memory", Kind::kPlaced, nullptr},
        {"its own adjustment", Kind::kWider, nullptr},
        {"its own metrics", Kind::kBordered, nullptr},
        {"a body", Kind::kButton, [](ZButton& b) { b.ShowBackground(true); }},
        {"a type past the table", Kind::kButton, [](ZButton& b) { b.ControlType = 500; }},
        {"a caption bar", Kind::kButton, [](ZButton& b) { b.CaptionType = 1; }},
        {"another font", Kind::kButton, [](ZButton& b) { b.FontIndex = 5; }},
        {"a layout border", Kind::kButton,
         [](ZButton& b) {
             b.LayoutBorder = ZControl::Pair{10, 4};
         }},
        {"a taller least client", Kind::kButton, [](ZButton& b) { b.MinClientSize.y = 41; }},
        {"a least client width", Kind::kButton, [](ZButton& b) { b.MinClientSize.x = 150; }},
        {"a largest width", Kind::kButton, [](ZButton& b) { b.MaximumSize.x = 30; }},
        {"a window border", Kind::kButton, [](ZButton& b) { b.flags.windowBorder = true; }},
        {"upper-case text", Kind::kButton,
         [](ZButton& b) { b.flags.upperCaseText = !b.flags.upperCaseText; }},
        {"hidden", Kind::kButton, [](ZButton& b) { b.flags.visible = false; }},
        {"a fixed least size", Kind::kButton,
         [](ZButton& b) {
             b.flags.minimumSizeFixed = true;
             b.MinimumSize = ZControl::Pair{3, 3};
         }},
        {"its height the least", Kind::kButton, [](ZButton& b) { b.flags.heightEqualsMinimum = true; }},
        {"a size of its own", Kind::kButton,
         [](ZButton& b) {
             b.Size = ZControl::Pair{400, 9};
         }},
        {"a ratio from its size", Kind::kButton, [](ZButton& b) { b.flags.ratioFromMinimumSize = true; }},
        {"not sized by its least", Kind::kButton, [](ZButton& b) { b.flags.sizeFollowsMinimum = false; }},
        {"collapsed", Kind::kButton, [](ZButton& b) { b.SetCollapsed(ZValueRef<bool>(true)); }},
        {"a child", Kind::kButton,
         [](ZButton& b) {
             auto* inner = new ZButton(&b, ZString("inner"), ZCaptionPtr(ZString("Inner")));
             inner->Position = ZControl::Pair{2, 2};
         }},
        {"no width measured", Kind::kButton, [](ZButton& b) { b.measureWidth = false; }},
        {"an alternate caption shown", Kind::kButton,
         [](ZButton& b) {
             b.SetAlternateCaption(ZCaptionPtr(ZString("Alternate and wider")));
             b.BindAlternateState(ZBoolBinding(true));
         }},
        {"a group mark", Kind::kButton, [](ZButton& b) { b.SetCaption(KeptCaption("Group # Entry")); }},
        {"a wrapping caption", Kind::kButton,
         [](ZButton& b) {
             b.SetCaption(ZCaptionPtr(ZString("Words that wrap into the room"), 0));
             b.MinClientSize.y = 60;
         }},
        {"other fields", Kind::kButton,
         [](ZButton& b) { b.SetCaption(ZCaptionPtr(ZString("Centred"), kTextCenter | kTextSingleLine)); }},
        {"an empty caption", Kind::kButton, [](ZButton& b) { b.SetCaption(KeptCaption("")); }},
    };
    return variants;
}

ZButton* MakeButton(ZControl* parent, Kind kind, int32_t index) {
    const std::string text = "Step " + std::string(index % 3 == 0 ? "wide " : "") + std::to_string(index);
    ZCaptionPtr caption = KeptCaption(text.c_str());
    const ZString name = ZString::FromNarrow(("b" + std::to_string(index)).c_str());
    ZButton* b = nullptr;
    switch (kind) {
    case Kind::kButton:
        b = new ZButton(parent, name, std::move(caption));
        break;
    case Kind::kPlaced:
        b = new PlacedButton(parent, name, std::move(caption));
        break;
    case Kind::kWider:
        b = new WiderButton(parent, name, std::move(caption));
        break;
    case Kind::kBordered:
        b = new BorderedButton(parent, name, std::move(caption));
        break;
    }
    b->ShowBackground(false);
    b->MinClientSize.y = 20;
    parent->Layouts.back()->InsertControl(b);
    return b;
}

// What a measure gives a control.
std::string Measured(const ZControl& c) {
    std::ostringstream out;
    out << "least " << c.MinimumSize.x << "x" << c.MinimumSize.y << " size " << c.Size.x << "x" << c.Size.y
        << " border " << c.EffectiveLayoutBorder.x << "," << c.EffectiveLayoutBorder.y << " collapsed "
        << c.CollapsedSize.x << "x" << c.CollapsedSize.y << " ratio " << c.LayoutRatio.x << ","
        << c.LayoutRatio.y;
    return out.str();
}

class SiblingRun : public DefaultStyleTest {
protected:
    // Plain buttons and the variant in an order that puts it after a plain
    // one, a plain one after it, and it after itself.
    std::vector<ZButton*> Build(ZControl* parent, const Variant& v) {
        const Kind pattern[] = {Kind::kButton, Kind::kButton, v.kind,       Kind::kButton,
                                v.kind,        v.kind,        Kind::kButton};
        const bool varied[] = {false, false, true, false, true, true, false};
        std::vector<ZButton*> made;
        for (int32_t i = 0; i < 7; ++i) {
            ZButton* b = MakeButton(parent, pattern[i], i);
            if (varied[i] && v.change) v.change(*b);
            made.push_back(b);
        }
        return made;
    }
};

TEST_F(SiblingRun, EveryControlMeasuresAsItDoesAlone) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.what);
        while (!window->Children.empty())
            delete window->Children.back();
        window->Layouts.clear();
        ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kLeft);
        const std::vector<ZButton*> run = Build(window.get(), v);
        window->UpdateMinimumSize();
        std::vector<std::string> inRun;
        for (ZButton* b : run)
            inRun.push_back(Measured(*b));

        std::unique_ptr<ZControl> other =
            CreateWindowControl(module->GetRootControl(), ZString("Alone"), ZString("Alone"), 0);
        other->CaptionType = 0;
        other->flags.autoSaveState = false;
        ZLayout::Make<ZSideLayout>(other.get(), ZSideLayout::kLeft);
        const std::vector<ZButton*> alone = Build(other.get(), v);
        for (size_t i = 0; i < alone.size(); ++i) {
            alone[i]->UpdateMinimumSize(); // no run: measured in full
            EXPECT_EQ(inRun[i], Measured(*alone[i])) << "control " << i;
        }
    }
}

} // namespace
} // namespace controltest
