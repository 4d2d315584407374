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
#include <utility>
#include <vector>

#include "base/ZCaption.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZCaptionBar.h"
#include "gui/styles/ZTexturedStyleBase.h"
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

// A caption whose fields are kept ones, centred, as a choice window's steps
// have (its buttons take them as they are: CentredCaption, whose fields
// ZButton::Listed's are, as the buttons' own tests compare).
ZCaptionPtr KeptCaption(const char* text) {
    ZCaptionPtr holder(ZString::FromNarrow(text), kTextCenterV | kTextSingleLine);
    ZCaption& c = holder.Edit();
    ZCaptionFields like = ZCaptions::Fields(c);
    like.alignment = 0;
    if (const ZCaptionFields* kept = ZCaptions::SharedFields(like)) ZCaptions::ShareFields(c, *kept);
    return holder;
}

// Kept fields of their own: a font, or borders.
ZCaptionPtr KeptCaptionWith(const char* text, int32_t fontIndex, int32_t border) {
    ZCaptionPtr holder(ZString::FromNarrow(text), kTextCenterV | kTextSingleLine);
    ZCaption& c = holder.Edit();
    ZCaptionFields like = ZCaptions::Fields(c);
    like.alignment = 0;
    like.fontIndex = fontIndex;
    if (border >= 0) {
        like.flags |= kCaptionBorderX | kCaptionBorderY;
        like.borderX = border;
        like.borderY = border;
    }
    if (const ZCaptionFields* kept = ZCaptions::SharedFields(like)) ZCaptions::ShareFields(c, *kept);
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
        {"a caption bar kept", Kind::kButton,
         [](ZButton& b) {
             b.CaptionType = 1;
             b.UpdateMinimumSize();
             b.CaptionType = 0;
         }},
        {"an attachment of another tag", Kind::kButton,
         [](ZButton& b) { b.attachments.SetValue(ZAttachmentTable<16>::Tag("STEP"), 7); }},
        {"another font", Kind::kButton, [](ZButton& b) { b.FontIndex = 5; }},
        {"a bold font", Kind::kButton, [](ZButton& b) { b.FontIndex = 1; }},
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
        {"its height the least", Kind::kButton,
         [](ZButton& b) {
             b.flags.heightEqualsMinimum = true;
             b.Size = ZControl::Pair{400, 90};
         }},
        {"its width the least", Kind::kButton,
         [](ZButton& b) {
             b.flags.widthEqualsMinimum = true;
             b.Size = ZControl::Pair{400, 90};
         }},
        {"no automatic least width", Kind::kButton, [](ZButton& b) { b.flags.autoMinimumWidth = false; }},
        {"no automatic least height", Kind::kButton, [](ZButton& b) { b.flags.autoMinimumHeight = false; }},
        {"plastic", Kind::kButton,
         [](ZButton& b) {
             // Out of the column, whose walk sizes a plastic member.
             b.flags.plastic = true;
             b.Parent->Layouts.back()->RemoveControl(&b);
         }},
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
        {"no height measured", Kind::kButton, [](ZButton& b) { b.measureHeight = false; }},
        {"turned text", Kind::kButton, [](ZButton& b) { b.SetVerticalText(ZString("Turned"), false); }},
        {"a large caption enabled", Kind::kButton,
         [](ZButton& b) {
             b.SetLargeCaption(KeptCaption("Large"));
             b.largeCaptionEnabled = true;
         }},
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
        {"kept fields in another font", Kind::kButton,
         [](ZButton& b) { b.SetCaption(KeptCaptionWith("Step in bold", 1, -1)); }},
        {"kept fields with borders", Kind::kButton,
         [](ZButton& b) { b.SetCaption(KeptCaptionWith("Step bordered", -1, 9)); }},
        {"a lone '#'", Kind::kButton, [](ZButton& b) { b.SetCaption(KeptCaption("Step #5")); }},
        {"a mark in the sixteenth unit", Kind::kButton,
         [](ZButton& b) { b.SetCaption(KeptCaption("Fourteen unit # e")); }},
        {"a mark past sixteen units", Kind::kButton,
         [](ZButton& b) { b.SetCaption(KeptCaption("A rather long group # entry")); }},
        {"a shorter text over a mark", Kind::kButton,
         [](ZButton& b) {
             ZCaptionPtr caption = KeptCaption("Ab # cd");
             caption.Edit().text.SetLength(2);
             b.SetCaption(caption);
         }},
    };
    return variants;
}

ZButton* MakeButton(ZControl* parent, Kind kind, int32_t index) {
    const std::string text = "Step " + std::string(index % 3 == 0 ? "wide " : "") + std::to_string(index);
    ZCaptionPtr caption = KeptCaption(text.c_str());
    const ZString name = ZString::FromNarrow(("b" + std::to_string(index)).c_str());
    ZButton* b = nullptr;
    const ZButton::CentredCaption centred;
    switch (kind) {
    case Kind::kButton:
        b = new ZButton(parent, name, std::move(caption), centred);
        break;
    case Kind::kPlaced:
        b = new PlacedButton(parent, name, std::move(caption), centred);
        break;
    case Kind::kWider:
        b = new WiderButton(parent, name, std::move(caption), centred);
        break;
    case Kind::kBordered:
        b = new BorderedButton(parent, name, std::move(caption), centred);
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
    // The style's cache: a caption bar kept over a caption type of none is
    // hidden by the measure.
    if (const ZCaptionBar* bar = ZCaptionBar::Of(const_cast<ZControl*>(&c)))
        out << " bar " << (bar->panel && bar->panel->flags.visible ? "shown" : "hidden");
    return out.str();
}

class SiblingRun : public DefaultStyleTest {
protected:
    // The window emptied, with one column.
    void NewColumn() {
        while (!window->Children.empty())
            delete window->Children.back();
        window->Layouts.clear();
        ZLayout::Make<ZSideLayout>(window.get(), ZSideLayout::kLeft);
    }
    // What make(parent) makes measured as a run in the window, and again in
    // a window of their own one by one, alone: the same, control by control.
    template <class Make> void ExpectRunAsAlone(Make make) {
        NewColumn();
        const auto run = make(window.get());
        window->UpdateMinimumSize();
        std::vector<std::string> inRun;
        for (const ZControl* c : run)
            inRun.push_back(Measured(*c));

        std::unique_ptr<ZControl> other =
            CreateWindowControl(module->GetRootControl(), ZString("Alone"), ZString("Alone"), 0);
        other->CaptionType = 0;
        other->flags.autoSaveState = false;
        ZLayout::Make<ZSideLayout>(other.get(), ZSideLayout::kLeft);
        const auto alone = make(other.get());
        for (size_t i = 0; i < alone.size(); ++i) {
            alone[i]->UpdateMinimumSize(); // no run: measured in full
            EXPECT_EQ(inRun[i], Measured(*alone[i])) << "control " << i;
        }
    }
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
        ExpectRunAsAlone([&](ZControl* parent) { return Build(parent, v); });
    }
}

// Kept captions that wrap (no single line), every member's least client
// height a room the run's line height fills or not; one text of two lines.
TEST_F(SiblingRun, WrappingCaptionsMeasureAsAloneInEveryRoom) {
    const auto wrapping = [](const std::string& text) {
        ZCaptionPtr holder(ZString::FromNarrow(text.c_str()), kTextCenterV);
        ZCaption& c = holder.Edit();
        ZCaptionFields like = ZCaptions::Fields(c);
        like.alignment = 0;
        if (const ZCaptionFields* kept = ZCaptions::SharedFields(like)) ZCaptions::ShareFields(c, *kept);
        return holder;
    };
    for (const int32_t room : {0, 8, 16, 20, 60}) {
        SCOPED_TRACE(room);
        ExpectRunAsAlone([&](ZControl* parent) {
            std::vector<ZButton*> made;
            for (int32_t i = 0; i < 6; ++i) {
                ZButton* b = MakeButton(parent, Kind::kButton, i);
                b->SetCaption(wrapping(i == 4 ? "Two\nlines 4" : "Step by step " + std::to_string(i)));
                b->MinClientSize.y = room;
                made.push_back(b);
            }
            return made;
        });
    }
}

// Columns as a choice window makes them: a header, a spacer, entries and a
// spacer between columns, so that each kind's run has the others between.
// The variant changes the second column's header or spacer.
enum class Part { kHeader, kSpacer };
struct MixedVariant {
    const char* what;
    Part part;
    bool label; // the header a label (a class with its own measure)
    std::function<void(ZControl&)> change;
};

const std::vector<MixedVariant>& MixedVariants() {
    static const std::vector<MixedVariant> variants = {
        {"the same", Part::kHeader, false, nullptr},
        {"a label", Part::kHeader, true, nullptr},
        {"a header in another font", Part::kHeader, false, [](ZControl& c) { c.FontIndex = 1; }},
        {"a header upper-case", Part::kHeader, false,
         [](ZControl& c) { c.flags.upperCaseText = !c.flags.upperCaseText; }},
        {"a header of kept fields", Part::kHeader, false,
         [](ZControl& c) { static_cast<ZStatic&>(c).SetCaption(KeptCaption("Kept group")); }},
        {"a header with a mark", Part::kHeader, false,
         [](ZControl& c) { static_cast<ZStatic&>(c).SetCaption(KeptCaption("Kept # group")); }},
        {"a header with turned text", Part::kHeader, false,
         [](ZControl& c) { static_cast<ZStatic&>(c).SetVerticalText(ZString("Turned"), false); }},
        {"a header with a layout border", Part::kHeader, false,
         [](ZControl& c) {
             c.LayoutBorder = ZControl::Pair{2, 6};
         }},
        {"a taller spacer", Part::kSpacer, false,
         [](ZControl& c) {
             c.MinClientSize = ZControl::Pair{8, 30};
         }},
        {"a spacer with a body", Part::kSpacer, false, [](ZControl& c) { c.ControlType = 2; }},
        {"a spacer with a largest width", Part::kSpacer, false, [](ZControl& c) { c.MaximumSize.x = 4; }},
        {"a spacer collapsed", Part::kSpacer, false,
         [](ZControl& c) { c.SetCollapsed(ZValueRef<bool>(true)); }},
        {"a hidden spacer", Part::kSpacer, false, [](ZControl& c) { c.flags.visible = false; }},
        {"a spacer with a layout border", Part::kSpacer, false,
         [](ZControl& c) {
             c.LayoutBorder = ZControl::Pair{5, 1};
         }},
    };
    return variants;
}

std::vector<ZControl*> BuildColumns(ZControl* parent, const MixedVariant& v) {
    std::vector<ZControl*> made;
    const auto spacer = [&](bool varied) {
        auto* c = new ZGenericControl(parent, ZString());
        c->ControlType = 0;
        c->MinClientSize = ZControl::Pair{8, 8};
        c->LayoutRatio = ZControl::Pair{0, 0};
        if (varied && v.change && v.part == Part::kSpacer) v.change(*c);
        parent->Layouts.back()->InsertControl(c);
        made.push_back(c);
    };
    for (int32_t column = 0; column < 3; ++column) {
        const bool varied = column == 1;
        if (column > 0) spacer(false);
        const ZString text = ZString::FromNarrow(("Group " + std::to_string(column * 7)).c_str());
        const ZCaptionPtr caption(text, kTextCenterV | kTextSingleLine);
        ZStatic* header = varied && v.label ? new ZLabel(parent, ZString(), caption)
                                            : new ZStatic(parent, ZString(), caption);
        header->FontIndex = 5;
        header->LayoutBorder.x = 10;
        header->LayoutRatio = ZControl::Pair{0, 0};
        if (varied && v.change && v.part == Part::kHeader) v.change(*header);
        parent->Layouts.back()->InsertControl(header);
        made.push_back(header);
        spacer(varied);
        for (int32_t i = 0; i < 3; ++i)
            made.push_back(MakeButton(parent, Kind::kButton, column * 3 + i));
    }
    return made;
}

TEST_F(SiblingRun, HeadersAndSpacersMeasureAsTheyDoAlone) {
    for (const MixedVariant& v : MixedVariants()) {
        SCOPED_TRACE(v.what);
        ExpectRunAsAlone([&](ZControl* parent) { return BuildColumns(parent, v); });
    }
}

// A style that writes its text in capitals for the controls that ask: the
// font's upper-case choice follows each control's flag.
TEST_F(SiblingRun, AnUpperCaseStyleFollowsEachControlsFlag) {
    auto* style = dynamic_cast<ZTexturedStyleBase*>(window->GetScaledStyle());
    ASSERT_NE(style, nullptr);
    const uint8_t was = style->upperCase;
    style->upperCase = 1;
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.what);
        ExpectRunAsAlone([&](ZControl* parent) { return Build(parent, v); });
    }
    style->upperCase = was;
}

// Captions of a run that start as the one before them (their text sizes are
// measured from that start), under a style of its own case and of capitals:
// each as it is measured alone.
TEST_F(SiblingRun, CaptionsSharingTheirStartMeasureAsAlone) {
    const std::string room(32, 'W');
    const std::vector<std::vector<std::string>> runs = {
        {"Wave 998", "Wave 999", "Wave 1000", "Wave 1000", "Wave 1001", "Wave 1010", "Wave 1"},
        {"Piano", "Piano Soft", "Piano Hard", "Piano", "Pian", "saw", "Saw", "Saw 2"},
        {room, room + "x", room, room.substr(1) + "x", "Short"},
        {"Tab\tA", "Tab\tB", "Bell\x07 1", "Bell\x07 2", "\xe2\x82\xac 1", "\xe2\x82\xac 2", "\xe4\xb8\xad"},
        // What the run's font measure leaves to the general one, with
        // members after it: an empty text, a line feed, a text past the
        // kept room, a glyph not drawn before.
        {"Wave 1", "", "Wave 2", "Wave 3"},
        {"Wave 1", "Wave\n2", "Wave 3", "Wave 4"},
        {"Wave 1", room + " and more", "Wave 2", "Wave 3"},
        {"Wave 1", "Wave \xc3\x9e 2", "Wave 3", "Wave \xc3\x9e 4"},
    };
    auto* style = dynamic_cast<ZTexturedStyleBase*>(window->GetScaledStyle());
    ASSERT_NE(style, nullptr);
    const uint8_t was = style->upperCase;
    for (const uint8_t upper : {was, uint8_t(1)}) {
        style->upperCase = upper;
        for (const std::vector<std::string>& texts : runs)
            for (const bool literal : {false, true}) {
                SCOPED_TRACE(texts[0] + (literal ? " borrowed" : ""));
                ExpectRunAsAlone([&](ZControl* parent) {
                    std::vector<ZButton*> made;
                    for (size_t i = 0; i < texts.size(); ++i) {
                        ZButton* b = MakeButton(parent, Kind::kButton, (int32_t)i);
                        ZCaptionPtr caption = KeptCaption("");
                        // The first text of each run is also borrowed in
                        // bytes, as a literal is, the others wide.
                        if (literal && i == 0)
                            caption.Edit().text.AssignLiteral(texts[0].c_str());
                        else
                            caption.Edit().text = ZString::FromUTF8(texts[i]);
                        b->SetCaption(caption);
                        made.push_back(b);
                    }
                    return made;
                });
            }
    }
    style->upperCase = was;
}

// A run measured, one member changed, the run measured again: the change
// shows in that member alone, as it does measured alone.
TEST_F(SiblingRun, AChangeBetweenMeasuresShows) {
    for (const Variant& v : Variants()) {
        if (!v.change) continue;
        SCOPED_TRACE(v.what);
        NewColumn();
        std::vector<ZButton*> run;
        for (int32_t i = 0; i < 5; ++i)
            run.push_back(MakeButton(window.get(), Kind::kButton, i));
        window->UpdateMinimumSize();
        v.change(*run[2]);
        v.change(*run[3]);
        window->UpdateMinimumSize();
        for (size_t i = 0; i < run.size(); ++i) {
            const std::string inRun = Measured(*run[i]);
            run[i]->UpdateMinimumSize(); // no run: measured in full
            EXPECT_EQ(inRun, Measured(*run[i])) << "control " << i;
        }
    }
}

// A run measured again once its window is laid out: each member is sized
// through SetSize there, and still comes out as it does alone.
TEST_F(SiblingRun, ARunOfALaidOutWindowMeasuresAsAlone) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.what);
        NewColumn();
        const std::vector<ZButton*> run = Build(window.get(), v);
        window->UpdateMinimumSize();
        window->RelayoutWindow();
        ASSERT_TRUE(window->flags.windowLaidOut);
        window->UpdateMinimumSize();
        for (size_t i = 0; i < run.size(); ++i) {
            const std::string inRun = Measured(*run[i]);
            run[i]->UpdateMinimumSize(); // no run: measured in full
            EXPECT_EQ(inRun, Measured(*run[i])) << "control " << i;
        }
    }
}

// Its own answer to whether it resizes: never one of a kept leaf's class.
class Stretching final : public ZGenericControl {
public:
    using ZGenericControl::ZGenericControl;
    uint8_t GetResizable(uint8_t* bits) override { return *bits = 3; }
};

// A window that has just measured its column asks each member whether it
// resizes, and a member of a kept leaf's class answers 0 without the call
// unless it has a client control or layouts to ask: the window's size
// follows what the members answer asked anew.
TEST_F(SiblingRun, AWindowResizesAsItsMembersAnswer) {
    struct Case {
        const char* what;
        std::function<void(ZControl& parent, ZButton& b)> change;
        uint8_t resizes;
    };
    const Case cases[] = {
        {"none resizes", nullptr, 0},
        {"a client control that resizes",
         [](ZControl&, ZButton& b) { b.SetClientControl(new Stretching(&b, ZString())); }, 2},
        {"a hidden client control",
         [](ZControl&, ZButton& b) {
             auto* inner = new Stretching(&b, ZString());
             b.SetClientControl(inner);
             inner->flags.visible = false;
         },
         0},
        {"a layout with a member that resizes",
         [](ZControl&, ZButton& b) {
             ZLayout::Make<ZSideLayout>(&b, ZSideLayout::kLeft);
             b.Layouts.back()->InsertControl(new Stretching(&b, ZString()));
         },
         2},
        {"a member that resizes",
         [](ZControl& parent, ZButton&) {
             parent.Layouts.back()->InsertControl(new Stretching(&parent, ZString()));
         },
         2},
        {"a member that resizes hidden",
         [](ZControl& parent, ZButton&) {
             auto* c = new Stretching(&parent, ZString());
             c->flags.visible = false;
             parent.Layouts.back()->InsertControl(c);
         },
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        NewColumn();
        window->flags.sizeFollowsMinimum = true;
        for (int32_t i = 0; i < 7; ++i) {
            ZButton* b = MakeButton(window.get(), i % 2 ? Kind::kPlaced : Kind::kButton, i);
            if (i == 3 && k.change) k.change(*window, *b);
        }
        window->Size = ZControl::Pair{900, 900}; // within the screen
        window->UpdateMinimumSize();
        uint8_t bits = 0;
        window->GetResizable(&bits); // asked anew, every member's metrics updated
        EXPECT_EQ(bits, k.resizes);
        EXPECT_EQ(window->Size.x, bits & 1 ? 900 : window->MinimumSize.x);
        EXPECT_EQ(window->Size.y, bits & 2 ? 900 : window->MinimumSize.y);
        window->flags.sizeFollowsMinimum = false;
    }
}

// A window measured again after its column changed asks anew: what its
// first measure found of the column holds for that measure alone.
TEST_F(SiblingRun, AWindowAsksAnewWhatChangedAfterAMeasure) {
    struct Case {
        const char* what;
        std::function<void(ZControl& parent, ZButton& b, ZControl* hidden)> change;
        uint8_t resizes;
    };
    const Case cases[] = {
        {"nothing changed", [](ZControl&, ZButton&, ZControl*) {}, 0},
        {"a client control that resizes given",
         [](ZControl&, ZButton& b, ZControl*) { b.SetClientControl(new Stretching(&b, ZString())); }, 2},
        {"a layout with a member that resizes given",
         [](ZControl&, ZButton& b, ZControl*) {
             ZLayout::Make<ZSideLayout>(&b, ZSideLayout::kLeft);
             b.Layouts.back()->InsertControl(new Stretching(&b, ZString()));
         },
         2},
        {"a member that resizes added",
         [](ZControl& parent, ZButton&, ZControl*) {
             parent.Layouts.back()->InsertControl(new Stretching(&parent, ZString()));
         },
         2},
        {"a hidden member that resizes shown",
         [](ZControl&, ZButton&, ZControl* hidden) { hidden->flags.visible = true; }, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        NewColumn();
        window->flags.sizeFollowsMinimum = true;
        ZButton* third = nullptr;
        for (int32_t i = 0; i < 7; ++i) {
            ZButton* b = MakeButton(window.get(), Kind::kButton, i);
            if (i == 3) third = b;
        }
        auto* hidden = new Stretching(window.get(), ZString());
        hidden->flags.visible = false;
        window->Layouts.back()->InsertControl(hidden);
        window->Size = ZControl::Pair{900, 900}; // within the screen
        window->UpdateMinimumSize();
        EXPECT_EQ(window->Size.y, window->MinimumSize.y);
        k.change(*window, *third, hidden);
        window->Size = ZControl::Pair{900, 900};
        window->UpdateMinimumSize();
        uint8_t bits = 0;
        window->GetResizable(&bits); // asked anew, every member's metrics updated
        EXPECT_EQ(bits, k.resizes);
        EXPECT_EQ(window->Size.y, bits & 2 ? 900 : window->MinimumSize.y);
        window->flags.sizeFollowsMinimum = false;
    }
}

// A layout measured after the column that changes one of its members, as a
// window's own code may while it is measured.
class Changing final : public ZLayout {
public:
    Changing(ZControl* owner, std::function<void()> change) : ZLayout(owner), change_(std::move(change)) {}
    void ComputeSize(ZControl*, ZLayoutAccumulators&, const ZLayoutMeasure&) override {
        if (change_) std::exchange(change_, nullptr)();
    }

private:
    std::function<void()> change_;
};

// What the window's column found as it was measured no longer answers once
// a member changes before the window asks.
TEST_F(SiblingRun, AChangeBetweenTheColumnsMeasureAndTheQuestionIsAsked) {
    struct Case {
        const char* what;
        std::function<void(ZLayout& column, ZButton& b)> change;
    };
    const Case cases[] = {
        {"a client control given",
         [](ZLayout&, ZButton& b) { b.SetClientControl(new Stretching(&b, ZString())); }},
        {"a layout given",
         [](ZLayout&, ZButton& b) {
             ZLayout::Make<ZSideLayout>(&b, ZSideLayout::kLeft);
             b.Layouts.back()->InsertControl(new Stretching(&b, ZString()));
         }},
        {"a member added",
         [](ZLayout& column, ZButton& b) { column.InsertControl(new Stretching(b.Parent, ZString())); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        NewColumn();
        ZLayout& column = *window->Layouts.back();
        window->flags.sizeFollowsMinimum = true;
        ZButton* third = nullptr;
        for (int32_t i = 0; i < 7; ++i) {
            ZButton* b = MakeButton(window.get(), Kind::kButton, i);
            if (i == 3) third = b;
        }
        ZLayout::Make<Changing>(window.get(), [&] { k.change(column, *third); });
        window->Size = ZControl::Pair{900, 900}; // within the screen
        window->UpdateMinimumSize();
        EXPECT_EQ(window->Size.y, 900);
        window->flags.sizeFollowsMinimum = false;
    }
}

} // namespace
} // namespace controltest
