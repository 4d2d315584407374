// Caption bars of the textured style: the panel, its title and its row of
// command and standard buttons as the bar builds and refreshes them, the
// double click on the caption, the bar's removal with the commands' links,
// and the caption painted by the software drawer.

#include "gui/styles/ZCaptionBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/ZFont.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/markup/ZCaptions.h"
#include "gui/styles/ZCaptionElement.h"
#include "gui/styles/ZTexturedStyle.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZDrawerProxy.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "tests/gui/styles/StyleTestLibrary.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"

namespace captionbartest {

using testsupport::Z;

// Windows and controls with a normal caption whose panel sits 3 and 4
// pixels in from the sides and 2 from the top and the bottom of a 24-pixel
// image; pressed windows turn their caption text. Panels with a small
// caption painted under the body, text left and in the panel's colour.
const char* kElements =
    "<window><image invertclicked='1'><normal color='283440'/></image>"
    "<normalcaption captionheight='26' captionimageheight='24' contentleftborder='3' contentrightborder='4' "
    "contenttopborder='2' contentbottomborder='2' captionfont='bold'><normal color='506070'/></normalcaption>"
    "</window>"
    "<panel><image><normal color='303840'/></image>"
    "<smallcaption captionheight='18' contentleftborder='1' contentrightborder='1' "
    "backgroundundercaption='1' "
    "centertext='0' captiontextcolorbw='0'><normal color='607080'/></smallcaption></panel>"
    "<control><normalcaption captionheight='22' contentleftborder='3' contentrightborder='4' "
    "contenttopborder='2' contentbottomborder='2'><normal color='506070'/></normalcaption></control>"
    "<captionbutton><image borderx='6' bordery='6'><normal color='8090A0'/><clicked "
    "color='C0D0E0'/></image></captionbutton>";

// Runs of a command's execute event.
struct Runs : ZEventReceiver {
    // One entry for each run, in order, so the length shows how often the command ran and the
    // entries show with which value.
    std::vector<int64_t> values;
    void On(ZCommandEventArgs& args) { values.push_back(args.value); }
};

// Builds a module with a textured style from kElements on a headless window system.
// AttachControlCache is the central call of the tests: the first one on a control builds its bar,
// and later ones bring the same bar up to date.
class CaptionBars : public styletest::StyleHome {
protected:
    void SetUp() override {
        StyleHome::SetUp();
        // Taken before the module is created and put back after it is gone, so that no change to
        // the settings leaks into other tests.
        saved = GlobalSettings();
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        // The system moves into the module below. The plain pointer is kept so that a test can set
        // the input state.
        headless = system.get();
        style = new ZTexturedStyle; // the manager deletes it with its last reference
        // The style gets its library before the module receives it, so it is complete when the GUI
        // starts.
        style->SetResources(
            styletest::MakeLibrary(styletest::Definition("", kElements), {{"font", styletest::DejaVuBytes()}})
                .release());
        module->InitializeGui(nullptr, style, std::move(system));
    }
    void TearDown() override {
        // The windows hang under the module's root control and use its style, so they go first,
        // then the module, then the settings.
        windows.clear();
        module.reset();
        GlobalSettings() = saved;
        StyleHome::TearDown();
    }

    // A window with a normal caption and the caption-button bits, resizable
    // both ways or not at all.
    ZControl* MakeWindow(uint8_t bits, bool resizable, ZPoint size = ZPoint{300, 200}) {
        windows.push_back(CreateWindowControl(module->GetRootControl(), Z("W"), Z("Settings"), 0));
        ZControl* w = windows.back().get();
        // Control type 2 takes the "window" element of the definition and caption type 2 its
        // normal caption. Type 3 with caption type 1, used for panels below, takes the "panel"
        // element with the small one.
        w->ControlType = 2;
        w->CaptionType = 2;
        // As the cases of the first test show, 0x01 asks for close, 0x02 for maximize, 0x04 for
        // minimize, 0x08 for help and 0x10 for collapse. A set bit is only a request: the kind of
        // control and its frame can still rule the button out.
        w->HelpFlags = bits;
        w->Size = size;
        // Switched off so that the size given here stands. The double-click test turns it on again
        // because it expects windows to shrink.
        w->flags.sizeFollowsMinimum = false;
        w->flags.autoSaveState = false;
        w->flags.resizableFromContent = false;
        w->flags.resizableByWidth = w->flags.resizableByHeight = resizable;
        return w;
    }
    // A command that the control owns: visible, enabled, with its name as caption.
    ZCommand* AddCommand(ZControl* c, const char* name, bool checkable = false) {
        return c->AddCommand(std::make_unique<ZCommand>(Z(name), ZCaptionPtr(Z(name)), checkable));
    }
    ZCaptionBar* Bar(ZControl* c) { return ZCaptionBar::Of(c); }
    // The names in the panel's row; hidden controls in brackets, spacers "|".
    std::vector<std::string> Row(ZControl* c) {
        std::vector<std::string> names;
        ZCaptionBar* bar = Bar(c);
        if (!bar || bar->panel->Layouts.empty()) return names;
        // The row of buttons is the panel's last layout. Its order is what the tests check, and it
        // can differ from the panel's children.
        ZLayout* row = bar->panel->Layouts.back().get();
        for (int32_t i = 0; i < row->Count(); ++i) {
            ZControl* m = row->At(i);
            // Spacers have no name, which is how they are told apart from buttons.
            std::string name = m->name.IsEmpty() ? "|" : m->name.ToStdString();
            names.push_back(m->flags.visible ? name : "(" + name + ")");
        }
        return names;
    }
    // Searches the panel's children and not the row, so it also finds a button that is hidden and
    // has left the row. The control must already have a bar. Null means that no such button exists
    // or that it is of another class.
    ZRecordingCaptionButton* Button(ZControl* c, const char* name) {
        for (ZControl* b : Bar(c)->panel->Children)
            if (b->name == Z(name)) return dynamic_cast<ZRecordingCaptionButton*>(b);
        return nullptr;
    }

    ZGlobalSettingValues saved;
    std::unique_ptr<ZWindowsModule> module;
    // Owned by the module, so it is valid only as long as the module lives.
    ZHeadlessWindowSystem* headless = nullptr;
    ZTexturedStyle* style = nullptr;
    // Owns the windows made by MakeWindow. Controls that tests create with new belong to their
    // parent control instead.
    std::vector<std::unique_ptr<ZControl>> windows;
};

using Names = std::vector<std::string>;

TEST_F(CaptionBars, StandardButtonsByTheBitsAndTheFrame) {
    // With all bits set a resizable window still gets no collapse button, as it is not
    // collapsable. "Dummy" stands first in the row even when no button follows.
    struct Case {
        uint8_t bits;
        bool resizable;
        Names row;
    } cases[] = {
        {0x1f, true, {"Dummy", "Help", "Minimize", "Maximize", "Close"}},
        // Maximize needs a frame that resizes both ways.
        {0x07, false, {"Dummy", "Minimize", "Close"}},
        {0x07, true, {"Dummy", "Minimize", "Maximize", "Close"}},
        {0x01, true, {"Dummy", "Close"}},
        {0x02, true, {"Dummy", "Maximize"}},
        {0x08, false, {"Dummy", "Help"}},
        {0x10, true, {"Dummy"}}, // collapse: only for a collapsable control
        {0x00, true, {"Dummy"}},
    };
    for (const Case& c : cases) {
        ZControl* w = MakeWindow(c.bits, c.resizable);
        style->AttachControlCache(w);
        EXPECT_EQ(Row(w), c.row) << (int)c.bits << " " << c.resizable;
    }
}

TEST_F(CaptionBars, PanelsGetHelpAndCollapseButWindowButtonsOnlyOnWindows) {
    // The window asks for no buttons at all, so what the panel shows comes from the panel itself.
    ZControl* w = MakeWindow(0, false);
    auto* panel = new ZGenericControl(w, Z("P")); // the window's child
    panel->ControlType = 3;
    panel->CaptionType = 1;
    panel->flags.collapsable = true;
    panel->Size = ZPoint{120, 60};
    style->AttachControlCache(panel);
    EXPECT_EQ(Row(panel), (Names{"Dummy", "Help", "Collapse"}));
    // A button no longer wanted is hidden and kept, outside the row.
    panel->flags.useParentHelp = true;
    // A change to the control's flags reaches the bar only with the next update.
    style->AttachControlCache(panel);
    EXPECT_EQ(Row(panel), (Names{"Dummy", "Collapse"}));
    // The row no longer lists the button, but it is still a child of the panel, so it can come
    // back without being made again.
    ASSERT_NE(Button(panel, "Help"), nullptr);
    EXPECT_FALSE(Button(panel, "Help")->flags.visible);

    // The bits 0x05 ask for close and minimize. With a fixed origin the minimize button is dropped
    // and close remains.
    ZControl* fixed = MakeWindow(0x05, false);
    fixed->flags.fixedOrigin = true;
    style->AttachControlCache(fixed);
    EXPECT_EQ(Row(fixed), (Names{"Dummy", "Close"}));
}

TEST_F(CaptionBars, CommandButtonsComeFirstWithSpacersAndHiddenOnesKept) {
    ZControl* w = MakeWindow(0x01, false);
    ZCommand* a = AddCommand(w, "A");
    ZCommand* b = AddCommand(w, "B");
    ZCommand* c = AddCommand(w, "C");
    a->flags2 |= 0x04; // a spacer after its button, but it is the bar's first button
    c->flags2 |= 0x04;
    // Without bit 0x01 the command is not visible. Its button is made all the same and keeps its
    // place in the row, which the brackets in the expected names show.
    b->flags &= (uint8_t)~0x01;
    style->AttachControlCache(w);
    EXPECT_EQ(Row(w), (Names{"Dummy", "A", "(B)", "C", "|", "Close"}));
    // Position 4, counted from 0: Dummy, A, (B), C and then the spacer. The spacer is a plain
    // control of type 0, a child of the panel like the buttons, 8 pixels wide.
    ZControl* gap = Bar(w)->panel->Layouts.back()->At(4);
    EXPECT_EQ(gap->GetParent(), Bar(w)->panel);
    EXPECT_EQ(gap->ControlType, 0);
    EXPECT_EQ(gap->MinClientSize, (ZPoint{8, 1}));
    EXPECT_EQ(gap->LayoutRatio, (ZPoint{0, 0}));

    ZControl* hidden = b->button;
    ASSERT_NE(hidden, nullptr);
    b->flags |= 0x01;
    style->AttachControlCache(w);
    EXPECT_EQ(Row(w), (Names{"Dummy", "A", "B", "C", "|", "Close"}));
    // Showing the command again must use the button made earlier. A new one would leave other
    // holders of the pointer with the wrong control.
    EXPECT_EQ(b->button, hidden);
    EXPECT_EQ(Bar(w)->panel->Layouts.back()->At(4), gap); // the spacer is made once
    // Counts A, B, C and Close. Neither "Dummy" nor the spacer is a button.
    EXPECT_EQ(Bar(w)->buttonCount, 4);
    for (ZCommand* k : {a, b, c})
        EXPECT_EQ(style->GetCommandButton(k), k->button);
}

TEST_F(CaptionBars, CommandButtonsStandInTheOrderOfTheirNumbers) {
    ZControl* w = MakeWindow(0x01, false);
    // A keeps its default number, which has to lie between -100 and 3 for the expected order. B
    // and D share a number and stay in the order in which they were added.
    AddCommand(w, "A");
    AddCommand(w, "B")->order = -100;
    AddCommand(w, "C")->order = 3;
    AddCommand(w, "D")->order = -100;
    style->AttachControlCache(w);
    EXPECT_EQ(Row(w), (Names{"Dummy", "B", "D", "A", "C", "Close"}));
}

TEST_F(CaptionBars, CommandButtonTakesItsCommandsSettings) {
    // Two commands with opposite settings on one window: "Loop" sets nearly every option, and
    // "Plain" shows what happens without them.
    ZControl* w = MakeWindow(0, false);
    ZCommand* loop = AddCommand(w, "Loop", true);
    loop->flags |= 0x04;           // handed on unread, as 0x40 and 0x80 by default
    loop->flags &= (uint8_t)~0x10; // not following its control
    loop->flags2 =
        0x01 | 0x02 | 0x08 | 0x10 | 0x20; // measured, upper case, handed on, on caption, large caption
    loop->onCaption = ZCaptionPtr("On");
    loop->largeCaption = ZCaptionPtr("Looping");
    loop->alternateCaption = ZCaptionPtr("Alt");
    loop->helpText = Z("Repeats the region.");
    loop->layoutRatio = 40;
    loop->minimumWidth = 30;
    loop->maximumWidth = 90;
    loop->color = ZColor(0xFF102030);
    ZTaggedObject shared;
    // An object hung on the command under tag 0 has to turn up on the button under the same tag,
    // as the same object and not as a copy.
    loop->slots[0] = ZTaggedSlot{0, 0, &shared, false};
    ZCommand* plain = AddCommand(w, "Plain");
    plain->flags |= 0x08 | 0x10; // no background, follows its control
    plain->flags2 = 0x40;        // full alpha, size not measured
    // Only commands that follow their control are disabled by this. "Loop" has bit 0x10 cleared
    // and stays enabled, while "Plain" has it set and is greyed.
    w->flags.enabledSubControls = false;
    style->AttachControlCache(w);

    ZRecordingCaptionButton* b = Button(w, "Loop");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ControlType, 9);
    EXPECT_FALSE(b->flags.tabStop);
    // 180 is the usual caption alpha. Bit 0x40 of flags2 raises it to 255, as "Plain" shows below.
    EXPECT_EQ(b->captionAlpha, 180);
    EXPECT_EQ(b->LayoutRatio.x, 40);
    EXPECT_EQ(b->MinClientSize.x, 30);
    EXPECT_EQ(b->MaximumSize.x, 90);
    EXPECT_TRUE(b->flags.upperCaseText);
    EXPECT_TRUE(b->flags.autoMinimumWidth);
    EXPECT_TRUE(b->largeCaptionEnabled);
    EXPECT_EQ((*b->largeCaption)->text, Z("Looping"));
    EXPECT_TRUE(b->hasSwitchedCaption);
    EXPECT_EQ((*b->switchedCaption)->text, Z("On"));
    EXPECT_EQ((*b->alternateCaption)->text, Z("Alt"));
    EXPECT_TRUE(b->switchable);
    EXPECT_EQ(b->HelpText, Z("Repeats the region."));
    EXPECT_EQ(b->ColorizeTint, ZColor(0xFF102030));
    EXPECT_EQ(b->attachments.GetObject(kCaptionButtonCommandTag), loop);
    // The low byte comes from flags: 0x80 | 0x40 | 0x04 = 0xC4. The 0x08 of flags2 is moved up by
    // eight bits and gives 0x800. The other bits that are set act on the button directly and are
    // not handed on.
    EXPECT_EQ(b->attachments.GetValue(kCaptionButtonBitsTag), 0xC4 | 0x800); // 0x40 and 0x80 by default
    EXPECT_EQ(b->attachments.GetObject(0), &shared);
    EXPECT_EQ(loop->button, b);
    EXPECT_TRUE(b->flags.enabled);

    ZRecordingCaptionButton* p = Button(w, "Plain");
    ASSERT_NE(p, nullptr);
    // Without a background the button is of type 1 instead of 9, the type that the golden image
    // test paints with the caption button element.
    EXPECT_EQ(p->ControlType, 1);
    EXPECT_EQ(p->captionAlpha, 255);
    EXPECT_FALSE(p->flags.autoMinimumWidth);
    EXPECT_FALSE(p->flags.autoMinimumHeight);
    EXPECT_FALSE(p->flags.sizeFollowsMinimum);
    EXPECT_FALSE(p->flags.upperCaseText);
    EXPECT_FALSE(p->switchable);
    EXPECT_FALSE(p->flags.enabled); // its control has no enabled sub-controls
    // The button learns of the change through the update that follows, not from setting the flag.
    w->flags.enabledSubControls = true;
    style->AttachControlCache(w);
    EXPECT_TRUE(p->flags.enabled);
    // The on caption goes when the command no longer has one.
    loop->flags2 &= (uint8_t)~0x10;
    style->AttachControlCache(w);
    EXPECT_FALSE(b->hasSwitchedCaption);
}

TEST_F(CaptionBars, ClickingACommandButtonSetsTheCheckStateAndRunsTheCommandOnce) {
    ZControl* w = MakeWindow(0x01, false);
    ZCommand* mute = AddCommand(w, "Mute", true);
    Runs runs;
    mute->OnExecute.Attach(&runs, &Runs::On);
    style->AttachControlCache(w);
    ZRecordingCaptionButton* b = Button(w, "Mute");
    b->Click();
    EXPECT_TRUE(mute->IsChecked());
    // The value handed to the handler is the new check state: 1 after the first click and 0 after
    // the second.
    EXPECT_EQ(runs.values, (std::vector<int64_t>{1}));
    // Updates neither add a handler nor a button.
    style->AttachControlCache(w);
    // Two more updates, so that a handler attached again each time would show up as extra entries
    // after the next click.
    style->AttachControlCache(w);
    EXPECT_EQ(Button(w, "Mute"), b);
    b->Click();
    EXPECT_FALSE(mute->IsChecked());
    EXPECT_EQ(runs.values, (std::vector<int64_t>{1, 0}));
}

TEST_F(CaptionBars, TheCommandSeesEveryInputEventOfItsButton) {
    struct Consumer : ZEventReceiver {
        int seen = 0;
        // The value carries the address of the input event as a number. The handler gets at the
        // event itself and can change it, which is how a command can swallow its button's input.
        void On(ZCommandEventArgs& args) {
            ++seen;
            reinterpret_cast<ZInputEvent*>((intptr_t)args.value)->code = -1;
        }
    } consumer;
    ZControl* w = MakeWindow(0, false);
    ZCommand* k = AddCommand(w, "K");
    k->OnInput.Attach(&consumer, &Consumer::On);
    style->AttachControlCache(w);
    // Updated twice on purpose: if each update attached the forwarding handler again, the consumer
    // would count two events instead of one.
    style->AttachControlCache(w);
    ZInputEventArgs args;
    args.sender = k->button;
    args.event.code = EventLeftDown;
    k->button->OnInput().ExecuteImmediately(args);
    EXPECT_EQ(consumer.seen, 1);
    // The change made in the handler has reached the caller's own event, so the event is passed
    // through and not copied on the way.
    EXPECT_EQ(args.event.code, -1);
}

TEST_F(CaptionBars, RemovingACommandsLinkRemovesItsButton) {
    ZControl* w = MakeWindow(0x01, false);
    ZCommand* a = AddCommand(w, "A");
    ZCommand* b = AddCommand(w, "B");
    style->AttachControlCache(w);
    ZControl* panel = Bar(w)->panel;
    const size_t children = panel->Children.size();
    // The link is found by its tag, since the test does not rely on which of the eight slots holds
    // it. Clearing that slot is all it takes for the button to go.
    for (int32_t i = 0; i < 8; ++i)
        if (b->slots[i].tag == kCommandButtonLinkTag) b->ClearSlot(i);
    EXPECT_EQ(panel->Children.size(), children - 1);
    EXPECT_EQ(Button(w, "B"), nullptr);
    // The pointers held by the command and the style have to be cleared along with the button, or
    // they would point to a deleted control.
    EXPECT_EQ(b->button, nullptr);
    EXPECT_EQ(style->GetCommandButton(b), nullptr);
    EXPECT_EQ(Row(w), (Names{"Dummy", "A", "Close"}));
    // The next update shows the command again.
    style->AttachControlCache(w);
    // Only the link was removed and the command still belongs to the window, so the update makes a
    // new button in the old place. A's button is not affected.
    EXPECT_EQ(Row(w), (Names{"Dummy", "A", "B", "Close"}));
    EXPECT_EQ(style->GetCommandButton(a), a->button);
}

TEST_F(CaptionBars, DetachRemovesTheBarWithEveryCommandsButton) {
    ZControl* w = MakeWindow(0x1f, true);
    ZCommand* a = AddCommand(w, "A");
    ZCommand* b = AddCommand(w, "B");
    style->AttachControlCache(w);
    ASSERT_NE(Bar(w), nullptr);
    style->DetachControlCache(w);
    EXPECT_EQ(Bar(w), nullptr);
    // The panel was the window's only child, so an empty list shows that it went with all its
    // buttons.
    EXPECT_TRUE(w->Children.empty());
    for (ZCommand* k : {a, b}) {
        EXPECT_EQ(k->button, nullptr);
        EXPECT_EQ(ZCaptionBar::LinkOf(k), nullptr);
        EXPECT_EQ(style->GetCommandButton(k), nullptr);
    }
    // Detaching a control that has no bar must do nothing.
    style->DetachControlCache(w); // nothing left to remove
    style->AttachControlCache(w);
    EXPECT_EQ(Row(w), (Names{"Dummy", "A", "B", "Help", "Minimize", "Maximize", "Close"}));
    // Deleting the control with its bar and links is left to the fixture.
}

TEST_F(CaptionBars, PanelGeometryFollowsTheCaptionElementAndTheControl) {
    ZControl* w = MakeWindow(0x01, false, ZPoint{300, 200});
    w->ColorizeTint = ZColor(0xFF3366CC);
    style->AttachControlCache(w);
    ZCaptionPanel* panel = Bar(w)->panel;
    // The position is the left and top content border of the caption element.
    EXPECT_EQ(panel->Position, (ZPoint{3, 2}));
    // The width is 300 - 3 - 4 = 293. The height is 24 - 2 - 2 = 20, taken from the caption image
    // height of 24 and not from the caption height of 26.
    EXPECT_EQ(panel->Size, (ZPoint{293, 20}));
    EXPECT_EQ(panel->ColorizeTint, ZColor(0xFF3366CC));
    EXPECT_TRUE(panel->flags.overlay);
    EXPECT_FALSE(panel->flags.tabStop);
    // Collapsed, the wider of the size and the collapsed size counts.
    w->flags.collapsable = true;
    w->ToggleCollapsed();
    ASSERT_TRUE(w->IsCollapsed());
    // Set again after collapsing, so that the numbers below do not depend on what the collapse did
    // to the width.
    w->Size.x = 300;
    w->CollapsedSize.x = 350;
    style->AttachControlCache(w);
    // The larger of 300 and 350 counts, less the side borders: 350 - 7 = 343.
    EXPECT_EQ(panel->Size.x, 343);
    // Without a caption the panel hides and the bar stays.
    w->CaptionType = 0;
    style->AttachControlCache(w);
    // The same panel is kept while hidden, so the buttons and the commands' links survive a
    // caption that is switched off for a time.
    EXPECT_EQ(Bar(w)->panel, panel);
    EXPECT_FALSE(panel->flags.visible);
    w->CaptionType = 2;
    style->AttachControlCache(w);
    EXPECT_TRUE(panel->flags.visible);
}

TEST_F(CaptionBars, TitleIsItsTextWidthAndEightAndSetsTheLeastWidth) {
    ZControl* w = MakeWindow(0, false);
    style->AttachControlCache(w);
    ZCaptionTitle* title = Bar(w)->panel->title;
    // The window's caption is not to be in upper case, but the title's own flag is set. Measuring
    // has to follow the window and therefore changes the title's flag for a moment.
    w->flags.upperCaseCaption = false;
    int32_t width = 0, height = 0;
    title->MeasureContent(width, height);
    EXPECT_TRUE(title->flags.upperCaseText); // put back after measuring
    // The text is measured here with the title as its control, so the flag is cleared by hand to
    // match what MeasureContent does, and set again afterwards.
    title->flags.upperCaseText = false;
    const int32_t text = style->GetFont(1, title)->GetTextSize(Z("Settings")).width;
    title->flags.upperCaseText = true;
    EXPECT_EQ(width, text + 8);

    // A caption object is measured as a caption in the caption font.
    w->SetCaptionObject(ZCaptionPtr(Z("Other name")));
    title->MeasureContent(width, height);
    ZCaptionPtr copy(Z("Other name"));
    // The expected width is taken from a separate caption object set to font 1, the caption font,
    // so the window's own object is not altered.
    ZCaptions::Fields(copy.Edit()).fontIndex = 1;
    ZDrawerToZBitmap drawer(title, style);
    int32_t w1 = 0, h1 = 0;
    title->flags.upperCaseText = false;
    ZCaptions::Measure(copy, drawer, w1, h1);
    title->flags.upperCaseText = true;
    EXPECT_EQ(width, w1 + 8);

    // The bar's row sets the least width of the window.
    const ZSize least = style->GetMinimumSize(w);
    EXPECT_EQ(least.width, Bar(w)->panel->MinimumSize.x);
    // The window asks for no buttons, so the title alone decides the width. The 3 and 4 are the
    // left and right content borders.
    EXPECT_EQ(least.width, title->MinimumSize.x + 3 + 4);
}

TEST_F(CaptionBars, MaximizeButtonIsSwitchedWhileTheWindowIsMaximized) {
    ZControl* w = MakeWindow(0x03, true);
    w->MinClientSize = ZPoint{200, 100};
    // Showing the window also builds its bar, so the button can be fetched without an update call.
    w->ShowWindow();
    ZRecordingCaptionButton* max = Button(w, "Maximize");
    ASSERT_NE(max, nullptr);
    EXPECT_TRUE(max->switchable);
    EXPECT_FALSE(max->IsSwitched());
    w->Maximize();
    ASSERT_TRUE(w->IsMaximized());
    // The button takes over the window's state when the bar is updated, so each change of state is
    // followed by an update.
    style->AttachControlCache(w);
    EXPECT_TRUE(max->IsSwitched());
    w->Restore();
    style->AttachControlCache(w);
    EXPECT_FALSE(max->IsSwitched());
}

TEST_F(CaptionBars, DoubleClickOnTheCaption) {
    struct Case {
        const char* what;
        bool collapsable, resizable, maximized;
        uint8_t bits, input;
        bool collapsedAfter, maximizedAfter, shrunk;
    } cases[] = {
        {"collapsable first", true, true, false, 0x03, 0, true, false, false},
        {"maximizes", false, true, false, 0x03, 0, false, true, false},
        {"restores", false, true, true, 0x03, 0, false, false, false},
        {"ctrl restores and shrinks", false, true, true, 0x03, 0x10, false, false, true},
        {"not maximizable shrinks", false, true, false, 0x01, 0, false, false, true},
    };
    for (const Case& c : cases) {
        ZControl* w = MakeWindow(c.bits, c.resizable, ZPoint{400, 300});
        w->MinClientSize = ZPoint{200, 100};
        // MakeWindow turned this off. Here the windows have to be able to go down to their minimum
        // size.
        w->flags.sizeFollowsMinimum = true;
        w->flags.collapsable = c.collapsable;
        w->ShowWindow();
        if (c.maximized) w->Maximize();
        const ZPoint before = w->Size;
        // The panel asks the window system for the keys held down, so ctrl is set there and not in
        // the event. It is cleared after the event so that the next case starts without it.
        headless->inputState = c.input;
        ZInputEvent event;
        event.code = EventLeftDoubleClick;
        // The event goes straight to the panel, with no mouse position involved. A result of 1
        // means that it was handled.
        EXPECT_EQ(Bar(w)->panel->OnEvent(event), 1) << c.what;
        headless->inputState = 0;
        EXPECT_EQ(w->IsCollapsed(), c.collapsedAfter) << c.what;
        EXPECT_EQ(w->IsMaximized(), c.maximizedAfter) << c.what;
        if (c.shrunk) {
            EXPECT_EQ(w->Size, w->MinimumSize) << c.what;
            // The minimum has to be below the starting width of 400, or a window that never shrank
            // would pass the check above.
            EXPECT_LT(w->Size.x, 400) << c.what;
        } else if (!c.collapsedAfter && !c.maximizedAfter && !c.maximized) {
            EXPECT_EQ(w->Size, before) << c.what;
        }
    }
}

// A drawer that records each text with its rectangle and colour.
class TextDrawer : public ZRecordingDrawer {
public:
    using ZRecordingDrawer::ZRecordingDrawer;
    struct Text {
        ZRect rect;
        std::string text;
        ZColor color;
    };
    std::vector<Text> texts;
    // Make the next text fail, either with a standard exception or with the library's own. Nothing
    // is recorded in that case.
    bool throwForeign = false, throwOwn = false;
    void AlignedTextOut(const ZFont&, ZRect r, const ZString& text, uint8_t, ZColor color,
                        ZBlendMode) override {
        if (throwForeign) throw std::runtime_error("foreign");
        if (throwOwn) throw ZException(ZString("own"));
        texts.push_back(Text{r, text.ToStdString(), color});
    }
};

class CaptionPainting : public CaptionBars {
protected:
    // A shown window, laid out, whose caption the test paints.
    ZControl* Shown(uint8_t bits, const char* title, ZPoint size = ZPoint{300, 120}) {
        ZControl* w = MakeWindow(bits, false, size);
        w->CaptionText = Z(title);
        // A small minimum, so that the size asked for in the test is not pushed up by the content.
        w->MinClientSize = ZPoint{40, 40};
        w->ShowWindow();
        return w;
    }
    TextDrawer::Text Paint(ZControl* c) {
        TextDrawer drawer(400, 300, c, style);
        style->PaintCaption(c, drawer);
        // A caption is one text. This cannot be an ASSERT because the function returns a value, so
        // an empty text is returned when nothing was drawn.
        EXPECT_EQ(drawer.texts.size(), 1u);
        return drawer.texts.empty() ? TextDrawer::Text{} : drawer.texts[0];
    }
    // Where the title area lies in the window.
    ZRect TitleArea(ZControl* c) {
        // The title's rectangle is relative to the panel, while the painted text is recorded in
        // window coordinates. Adding the panel's position brings both together: with the panel at
        // (3, 2), a title that starts at 0 starts at 3 in the window.
        ZCaptionPanel* panel = Bar(c)->panel;
        const ZRect t = panel->title->GetRectInParent();
        return ZRect{t.left + panel->Position.x, t.top + panel->Position.y, t.right + panel->Position.x,
                     t.bottom + panel->Position.y};
    }
};

TEST_F(CaptionPainting, DisabledAlphaScalesTheTextColoursAlpha) {
    ZControl* w = Shown(0, "Sub");
    auto* sub = new ZGenericControl(w, Z("Sub"));
    sub->ControlType = 3;
    sub->CaptionType = 1; // no black-or-white rule: the panel's text colour
    sub->CaptionText = Z("Sub");
    sub->Size = ZPoint{120, 60};
    style->AttachControlCache(sub);
    // The panel was added after its window had been shown and laid out, so its bar is measured and
    // styled by hand before it is painted.
    Bar(sub)->panel->UpdateMinimumSize();
    Bar(sub)->panel->UpdateStyle();
    style->colors[0] = style->colors[5] = ZColor(0xC8102030);
    style->disabledAlpha = 0.5f;
    EXPECT_EQ(Paint(sub).color, ZColor(0xC8102030));
    sub->flags.enabled = false;
    // The alpha 0xC8 is 200, and half of it is 100 or 0x64. The colour itself stays the same.
    EXPECT_EQ(Paint(sub).color, ZColor(0x64102030));
}

TEST_F(CaptionPainting, PressedCaptionSwapsBlackAndWhiteByInvertClicked) {
    // Only the "window" element has invertclicked set. The plain control is the counterpart that
    // must not change.
    for (int32_t type : {2, 4}) { // the window inverts pressed text, the plain control does not
        ZControl* w = Shown(0, "Pressed");
        w->ControlType = type;
        style->AttachControlCache(w);
        const ZColor normal = Paint(w).color;
        // The swap can only be seen if the caption starts out black or white, so this is checked
        // first.
        EXPECT_TRUE(normal == ZColor(0xFF000000) || normal == ZColor(0xFFFFFFFF)) << type;
        w->flags.leftPressed = true;
        const ZColor pressed = Paint(w).color;
        w->flags.leftPressed = false;
        if (type == 2)
            EXPECT_NE(pressed, normal);
        else
            EXPECT_EQ(pressed, normal);
    }
}

TEST_F(CaptionPainting, CentredTextNeverShiftsLeftOfTheArea) {
    ZControl* w = Shown(0, "Hi");
    const ZRect area = TitleArea(w);
    // The title is as wide as its text and 8: the text stands 4 in from each side.
    TextDrawer::Text shortText = Paint(w);
    // Equal gaps on both sides show that the text is centred, without relying on the width of the
    // font.
    EXPECT_EQ(shortText.rect.left - area.left, area.right - shortText.rect.right);
    EXPECT_GE(shortText.rect.left, area.left);
    // Text wider than the area keeps the whole area.
    w->CaptionText = Z("A caption far too long for the narrow title area of this window");
    TextDrawer::Text longText = Paint(w);
    EXPECT_EQ(longText.rect, area);
}

TEST_F(CaptionPainting, FlagsFontAndClipComeBackWhateverThePaintingThrows) {
    // The hook below is a lambda without captures, so the list has to be static for it to be
    // reached.
    static std::vector<std::string> reported;
    struct Case {
        bool foreign;
        std::vector<std::string> reported;
    } cases[] = {
        {true, {"SYSTEM EXCEPTION! PaintCaption"}}, {false, {}}, // a ZException is dropped without a word
    };
    for (const Case& c : cases) {
        ZControl* w = Shown(0, "Caption");
        reported.clear();
        // The hook is process-wide. The previous one goes back right after painting, ahead of the
        // checks.
        ZUnknownExceptionHook previous =
            SetUnknownExceptionHook([](const ZString& t) { reported.push_back(t.ToStdString()); });
        w->flags.upperCaseText = false;
        // The font index and the clip are given unusual values so that leftovers from
        // PaintCaption, or a reset to defaults, would be noticed.
        w->FontIndex = 3;
        TextDrawer drawer(400, 300, w, style);
        drawer.clip = ZRect{1, 1, 398, 298};
        drawer.throwForeign = c.foreign;
        drawer.throwOwn = !c.foreign;
        style->PaintCaption(w, drawer);
        SetUnknownExceptionHook(previous);
        EXPECT_EQ(reported, c.reported);
        EXPECT_FALSE(w->flags.upperCaseText);
        EXPECT_EQ(w->FontIndex, 3);
        EXPECT_EQ(drawer.clip, (ZRect{1, 1, 398, 298}));
    }
}

TEST_F(CaptionPainting, WholeCaptionBarThroughTheSoftwareDrawer) {
    // All caption button bits are set but the frame does not resize, so the maximize button is
    // missing from the row.
    ZControl* w = MakeWindow(0x1f, false, ZPoint{240, 60});
    w->CaptionText = Z("Mixer");
    w->SetHelp(Z("Mixes the inputs.")); // a captioned window without help shows no help button
    w->MinClientSize = ZPoint{40, 20};
    ZCommand* lock = AddCommand(w, "Lock", true);
    lock->flags2 |= 0x40;
    // Fixed least widths for the command buttons help to keep the layout steady for the comparison
    // with the stored image.
    lock->minimumWidth = 34;
    ZCommand* a = AddCommand(w, "A");
    // The same bit gave no gap in the test with A as the first button. Here "Lock" stands before
    // it, so the spacer appears.
    a->flags2 |= 0x04;
    a->minimumWidth = 16;
    ZCommand* b = AddCommand(w, "B");
    b->flags2 |= 0x04; // an 8-pixel gap before the next button
    b->minimumWidth = 16;
    w->ShowWindow();
    EXPECT_EQ(Row(w), (Names{"Dummy", "Lock", "A", "|", "B", "|", "Help", "Minimize", "Close"}));
    ZBitmap target(ZSize{w->Size.x, w->Size.y});
    target.Fill(ZColor(0xFF000000));
    ZDrawerToZBitmap drawer(w, style);
    drawer.SetTarget(&target);
    // The rectangle names the last pixel inside, hence the size less one. The window is painted
    // first so that the buttons come out on top of its caption.
    style->records.window.PaintControl(w, drawer, *style, ZRect{0, 0, w->Size.x - 1, w->Size.y - 1},
                                       w->GetStateFlags());
    // The buttons as the style paints their type: background, then caption.
    for (ZControl* button : Bar(w)->panel->Children) {
        // Skips hidden controls and those that are not of the caption button type, such as the
        // spacers.
        if (!button->flags.visible || button->ControlType != 9) continue;
        // The proxy lets the button paint in its own coordinates, starting at 0, while the pixels
        // land at its place in the window.
        auto proxy = ZDrawerProxy::ForControl(button, &drawer);
        const ZRect r{0, 0, button->Size.x - 1, button->Size.y - 1};
        style->records.captionButton.element.Paint(button, *proxy, r, button->GetStateFlags(), false);
        ZCaptions::Paint(button->GetCaption(), *proxy, r);
    }
    testsupport::ExpectGolden(target, "styles", "caption_bar");
}

} // namespace captionbartest
