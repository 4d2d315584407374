// The message boxes on the headless system, answered by the modal answerer:
// every box function ended by each of its buttons, Enter, Escape and a
// close request; what a box is made of; nested boxes and the wait cursor;
// a click on a box while the window beneath flushes its messages;
// a box asked from a worker thread; the answers where nobody can see a box.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/ZException.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZLayout.h"
#include "io/ZLog.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TestText.h"

namespace messageboxtest {

using testsupport::FindControl;
using testsupport::ModalAnswerer;
using testsupport::N;

// Each test shows the window first and scripts a ModalAnswerer before it calls a box function. The
// call blocks in the box's modal loop, so an ending queued after it would come too late.
class MessageBoxes : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Show();
    }
    // The box running modally now (the answerer's step is inside its loop).
    static ZMessageBox* Box(ZControl* window) { return dynamic_cast<ZMessageBox*>(window); }
    // Anything that is not a caption control, a null pointer included, reads as an empty string,
    // so a missing control fails the text comparison instead of crashing the test.
    static std::string Text(ZControl* control) {
        auto* c = dynamic_cast<ZCaptionControl*>(control);
        return c ? ZCaptions::GetText(c->GetCaption()).ToStdString() : std::string();
    }
    // Reads what the box window holds while it runs, then ends the answer.
    ModalAnswerer& Inspect(ModalAnswerer& answerer, const std::string& title,
                           std::function<void(ZMessageBox&)> look) {
        // The step holds its own copy of look because it runs later, inside the box's loop. It
        // leaves the box running, so the caller has to queue an ending step after it. Whatever
        // look captures by reference must live until the box function has returned.
        return answerer.Then(title, [look](ZHeadlessWindowSystem&, ZControl* w) {
            ZMessageBox* box = Box(w);
            ASSERT_NE(box, nullptr);
            look(*box);
        });
    }
};

// --- Every box function and every way to end it ---

enum class Ending { Button0, Button1, Button2, Enter, Escape, EscapeIgnored, Close };

// The expected value is the function's result as an int32_t: bool answers become 1 or 0, and
// functions without an answer count as 0.
struct EndingCase {
    Ending ending;
    int32_t expected;
};

// One box function with its arguments bound, so that functions of different signatures share one
// loop. The title is what the answerer's steps use to find the box, so it must equal the title the
// box really shows.
struct FunctionCase {
    const char* name;
    const char* title;
    std::function<int32_t(ZControl*)> run;
    std::vector<EndingCase> endings;
};

// Only queues the steps; nothing is pressed until the box function runs. A new Ending needs its
// case here, otherwise no step is queued and nothing ends the box.
void Script(ModalAnswerer& answerer, const std::string& title, Ending ending) {
    switch (ending) {
    case Ending::Button0:
    case Ending::Button1:
    case Ending::Button2: {
        // The three button endings must stay consecutive in the enum, because the index is their
        // distance from Button0: Button2 gives 2 - 0 = 2 and so a click on the control named
        // "Button2".
        const int32_t index = (int32_t)ending - (int32_t)Ending::Button0;
        answerer.Click(title, "Button" + std::to_string(index));
        break;
    }
    case Ending::Enter:
        answerer.PressKey(title, kKeyReturn);
        break;
    case Ending::Escape:
        answerer.PressKey(title, kKeyEscape);
        break;
    case Ending::EscapeIgnored:
        // The box stays open after Escape: the click on the first button ends it.
        answerer.PressKey(title, kKeyEscape);
        answerer.Click(title, "Button0");
        break;
    case Ending::Close:
        // Closing comes as a native window event, the way a window system reports it, and not as a
        // key. It can therefore end a box that ignores Escape, such as AskQuestion's.
        answerer.Inject(title, ZNativeEvent{ZNativeEvent::kClose});
        break;
    }
}

TEST_F(MessageBoxes, EveryFunctionEndsByEachButtonEnterEscapeAndClose) {
    // The table's lambdas hold this caption by reference, so it has to be declared before the
    // table and outlive the loop that runs them.
    const ZCaptionPtr text = MessageText(N("Something to say"));
    // The message boxes answer nothing: every ending just ends them.
    using Show = void (*)(ZControl*, const ZCaptionPtr&, const ZString&);
    // Builds the row shared by the three functions without an answer. The function pointer is
    // captured by value because the parameter is gone by the time the row runs, while the caption
    // lives on in the test.
    const auto message = [&](const char* name, const char* title, Show show) {
        return FunctionCase{
            name,
            title,
            [&text, show](ZControl* p) {
                // A call through a function pointer cannot use default arguments, so the title has
                // to be passed explicitly.
                show(p, text, ZString());
                return 0;
            },
            {{Ending::Button0, 0}, {Ending::Enter, 0}, {Ending::Escape, 0}, {Ending::Close, 0}}};
    };
    // The argument for the default is not a button index and differs between functions: 0 makes
    // Yes the default in AskQuestionWithIgnore but No in AskQuestionWithCancel, where 1 means Yes.
    // The results differ too: Yes is 1 in the former and 3 in the latter, and No is 0 and 4.
    const std::vector<FunctionCase> cases = {
        message("ShowErrorMessage", "Error", &ShowErrorMessage),
        message("ShowInformation", "Information", &ShowInformation),
        message("ShowInformationOk", "Information", &ShowInformationOk),
        {"AskQuestion default Yes",
         "Question",
         [&](ZControl* p) { return (int32_t)AskQuestion(p, text, true); },
         {{Ending::Button0, 1},
          {Ending::Button1, 0},
          {Ending::Enter, 1},
          {Ending::EscapeIgnored, 1},
          {Ending::Close, 0}}},
        {"AskQuestion default No",
         "Question",
         [&](ZControl* p) { return (int32_t)AskQuestion(p, text, false); },
         {{Ending::Enter, 0}, {Ending::EscapeIgnored, 1}}},
        {"AskQuestionWithIgnore default Yes",
         "Question",
         [&](ZControl* p) { return AskQuestionWithIgnore(p, text, 0); },
         {{Ending::Button0, 1},
          {Ending::Button1, 0},
          {Ending::Button2, -1},
          {Ending::Enter, 1},
          {Ending::EscapeIgnored, 1},
          {Ending::Close, 1}}},
        {"AskQuestionWithIgnore default No",
         "Question",
         [&](ZControl* p) { return AskQuestionWithIgnore(p, text, 1); },
         {{Ending::Enter, 0}}},
        {"AskQuestionWithIgnore default Ignore",
         "Question",
         [&](ZControl* p) { return AskQuestionWithIgnore(p, text, 7); },
         {{Ending::Enter, -1}}},
        {"AskQuestionWithCancel default Yes",
         "Question",
         [&](ZControl* p) { return AskQuestionWithCancel(p, text, 1); },
         {{Ending::Button0, 3},
          {Ending::Button1, 4},
          {Ending::Button2, 2},
          {Ending::Enter, 3},
          {Ending::Escape, 2},
          {Ending::Close, 2}}},
        {"AskQuestionWithCancel default No",
         "Question",
         [&](ZControl* p) { return AskQuestionWithCancel(p, text, 0); },
         {{Ending::Enter, 4}, {Ending::Escape, 2}}},
        {"AskQuestionWithCancel default Cancel",
         "Question",
         [&](ZControl* p) { return AskQuestionWithCancel(p, text, 2); },
         {{Ending::Enter, 2}}},
        {"AskQuestionWithButtons",
         "Question",
         [&](ZControl* p) {
             // Here the default is a button index and a button's result is its index plus one:
             // default 2 makes Enter return 3. Escape and a close request return 2, the same value
             // as the second button, so a caller cannot tell them apart.
             return AskQuestionWithButtons(p, text, ZCaptionPtr("Try again"), ZCaptionPtr("Ignore"),
                                           ZCaptionPtr("Cancel"), 2);
         },
         {{Ending::Button0, 1},
          {Ending::Button1, 2},
          {Ending::Button2, 3},
          {Ending::Enter, 3},
          {Ending::Escape, 2},
          {Ending::Close, 2}}},
    };
    // Every pair of function and ending gets a box of its own, since one box can end only once.
    for (const FunctionCase& c : cases)
        for (const EndingCase& e : c.endings) {
            // The trace shows the ending by its number in the enum, for example 4 for Escape and 6
            // for Close.
            SCOPED_TRACE(std::string(c.name) + ", ending " + std::to_string((int32_t)e.ending));
            // A fresh answerer for each ending keeps steps left over from a failed case out of the
            // next one.
            ModalAnswerer answerer(*headless);
            Script(answerer, c.title, e.ending);
            EXPECT_EQ(c.run(window.get()), e.expected);
            EXPECT_TRUE(answerer.Done());
            // A box that opened under another title would be caught here, even if it returned the
            // right value.
            EXPECT_EQ(answerer.asked.front(), c.title);
        }
}

TEST_F(MessageBoxes, ANonEmptyTitleIsShownUnchanged) {
    ModalAnswerer answerer(*headless);
    // The default is Yes, so the false below can only come from the click on the second button.
    // The step also looks for the custom title, so it would not find a box that kept the standard
    // one.
    answerer.Click("Careful!", "Button1");
    EXPECT_FALSE(AskQuestion(window.get(), MessageText(N("Go on?")), true, N("Careful!")));
    EXPECT_EQ(answerer.asked, std::vector<std::string>{"Careful!"});
}

// --- What a box is made of ---

TEST_F(MessageBoxes, TheTableGivesIconsCaptionsIconsOfButtonsAndTheDefault) {
    // What one box function should build. The name is also the box's title, by which the answerer
    // finds it; a default button of -1 means that no button is the default.
    struct Case {
        const char* name;
        std::function<void(ZControl*)> run;
        int32_t bitmap;
        std::vector<std::string> captions;
        std::vector<int32_t> icons;
        int32_t defaultButton;
        bool escapeEnds;
    };
    const ZCaptionPtr text = MessageText(N("Text"));
    // An unknown default is treated differently by the two functions: 5 leaves the Cancel question
    // without a default button, whereas 7 selects Ignore in the Ignore question, as the table of
    // endings above shows.
    const std::vector<Case> cases = {
        {"Error", [&](ZControl* p) { ShowErrorMessage(p, text); }, 4, {"Close"}, {26}, 0, true},
        {"Information", [&](ZControl* p) { ShowInformation(p, text); }, 2, {"Close"}, {26}, 0, true},
        {"Information", [&](ZControl* p) { ShowInformationOk(p, text); }, 2, {"Ok"}, {45}, 0, true},
        {"Question", [&](ZControl* p) { AskQuestion(p, text, true); }, 3, {"Yes", "No"}, {45, 46}, 0, false},
        {"Question",
         [&](ZControl* p) { AskQuestionWithIgnore(p, text, 1); },
         3,
         {"Yes", "No", "Ignore"},
         {45, 46, 30},
         1,
         false},
        {"Question",
         [&](ZControl* p) { AskQuestionWithCancel(p, text, 5); },
         3,
         {"Yes", "No", "Cancel"},
         {45, 46, 46},
         -1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswerer answerer(*headless);
        Inspect(answerer, c.name, [&](ZMessageBox& box) {
            EXPECT_EQ(ZCaptions::Fields(box.imageStatic->GetCaption().Get()).stdBitmap, c.bitmap);
            EXPECT_EQ(ZCaptions::ImageKind(box.imageStatic->GetCaption().Get()), kCaptionStdBitmap);
            ASSERT_EQ(box.GetButtonCount(), (int32_t)c.captions.size());
            for (int32_t i = 0; i < box.GetButtonCount(); ++i) {
                // The names "Button0", "Button1" and so on are the ones the click steps search
                // for, so renaming the buttons would break the scripted answers as well.
                ZButton* button = box.GetButton(i);
                EXPECT_EQ(button->name.ToStdString(), "Button" + std::to_string(i));
                EXPECT_EQ(Text(button), c.captions[(size_t)i]);
                EXPECT_EQ(button->GetCaption()->stdIcon, c.icons[(size_t)i]);
                EXPECT_EQ(button->isDefault, i == c.defaultButton) << i;
                // The default button stands out by its font: index 1 for it and 0 for the others.
                EXPECT_EQ(button->FontIndex, i == c.defaultButton ? 1 : 0) << i;
            }
            // An index one past the last button gives null, not a failure.
            EXPECT_EQ(box.GetButton(box.GetButtonCount()), nullptr);
            EXPECT_EQ(box.flags.closeOnEscape, c.escapeEnds);
            // The focus is compared only where a default exists; for -1 there is no button to
            // compare with.
            if (c.defaultButton >= 0) {
                EXPECT_EQ(box.WindowFields().FocusedControl, box.GetButton(c.defaultButton));
            }
        });
        // Ends the box directly, which also works for the questions that ignore Escape. The value
        // 2 does not matter because the results are not looked at here.
        answerer.End(c.name, 2);
        c.run(window.get());
        EXPECT_TRUE(answerer.Done());
    }
}

TEST_F(MessageBoxes, TheBoxIsAFixedToolWindowWithoutCaptionButtons) {
    ModalAnswerer answerer(*headless);
    Inspect(answerer, "Error", [&](ZMessageBox& box) {
        EXPECT_TRUE(box.IsWindow());
        EXPECT_EQ(box.WindowFields().OwnerWindow, window.get());
        EXPECT_FALSE(box.flags.resizableByWidth);
        EXPECT_FALSE(box.flags.resizableByHeight);
        EXPECT_FALSE(box.flags.autoSaveState);
        EXPECT_FALSE(box.flags.popup);
        // Only the low four bits of the help flags have to be clear; the others are left open.
        EXPECT_EQ(box.HelpFlags & 0x0f, 0);
        EXPECT_EQ(box.ClientControl, box.textStatic);
        EXPECT_EQ(box.textStatic->name.ToStdString(), "Info");
        EXPECT_EQ(box.imageStatic->name.ToStdString(), "Image");
        EXPECT_EQ(box.imageStatic->LayoutRatio.x, 0);
        EXPECT_EQ(box.textStatic->MinClientSize.x, 150);
        EXPECT_EQ(box.textStatic->LayoutBorder, (ZPoint{10, 10}));
        // Buttons, then the empty extra row above them, then the icon at the left.
        ASSERT_EQ(box.Layouts.size(), 3u);
        EXPECT_EQ(box.Layouts[0]->Count(), 1);
        EXPECT_EQ(box.Layouts[1].get(), (ZLayout*)box.extraRow);
        EXPECT_EQ(box.extraRow->Count(), 0);
        // Layouts are stored in the order of docking, so the icon's layout comes last although the
        // icon is shown at the left.
        EXPECT_EQ(box.Layouts[2]->At(0), box.imageStatic);
        // Laid out: icon left of the text, the button below both.
        const ZControl* button = box.GetButton(0);
        EXPECT_LT(box.imageStatic->Origin.x, box.textStatic->Origin.x);
        // A button that starts exactly where the text ends passes: with text at y 10 and 12 high,
        // the button must lie beyond 21, that is at 22 or lower.
        EXPECT_GT(button->Origin.y, box.textStatic->Origin.y + box.textStatic->Size.y - 1);
        EXPECT_GE(button->Size.y, 24);
        // The window is centred in the work area.
        const ZRect r = headless->GetWindowRect(&box);
        // One pixel of tolerance covers the halving of odd sizes: a window 181 wide has its
        // integer half at 90, not 90.5.
        EXPECT_NEAR(r.left + r.Width() / 2, 1920 / 2, 1);
        EXPECT_NEAR(r.top + r.Height() / 2, 1080 / 2, 1);
    });
    answerer.End("Error", 1);
    ShowErrorMessage(window.get(), MessageText(N("Short")));
    // The box is gone with its function.
    EXPECT_TRUE(window->WindowFields().OwnedWindows.empty());
    // Only the fixture's window is left with the manager, so the box has also been taken off its
    // list.
    EXPECT_EQ(manager->GetWindows().size(), 1u);
}

TEST_F(MessageBoxes, WidthFollowsTheTextUpTo800AndLongTextsWrap) {
    const std::string shortText = "Short";
    std::string longText;
    for (int32_t i = 0; i < 40; ++i)
        longText += "word" + std::to_string(i % 10) + " ";
    struct Seen {
        int32_t width = 0, height = 0, textWidth = 0, textHeight = 0;
    };
    // Runs one box and returns the sizes it had. They are copied out while the box is running,
    // because the box no longer exists once ShowInformation returns.
    const auto measure = [&](const ZCaptionPtr& text) {
        Seen seen;
        ModalAnswerer answerer(*headless);
        Inspect(answerer, "Information", [&](ZMessageBox& box) {
            seen = Seen{box.Size.x, box.Size.y, box.textStatic->Size.x, box.textStatic->Size.y};
        });
        answerer.End("Information", 1);
        ShowInformation(window.get(), text);
        return seen;
    };
    const Seen small = measure(MessageText(N(shortText.c_str())));
    // As narrow as the content allows: the text static is at least 150 wide.
    EXPECT_EQ(small.textWidth, 150);
    EXPECT_EQ(small.textHeight, 12);
    const Seen wide = measure(MessageText(N(longText.c_str())));
    // 240 characters of 7 pixels do not fit in 800: the text wraps at 800
    // and the box grows in height. (The test style shows no icon.)
    EXPECT_EQ(wide.textWidth, 800);
    EXPECT_EQ(wide.width, 800 + 2 * 10);
    // Each word with its space has 6 characters, 42 pixels. 19 words take 798 pixels and a
    // twentieth no longer fits in 800, so the 40 words break into lines of 19, 19 and 2.
    EXPECT_EQ(wide.textHeight, 3 * 12);
    EXPECT_GT(wide.textHeight, small.textHeight);
    EXPECT_GT(wide.height, small.height);
}

TEST_F(MessageBoxes, AtAScaleTheCapAndTheTextBlockScaleWithTheStyle) {
    // The scale has to be set before the boxes are made, since they are measured with it. It
    // applies to sizes given in style units; the test font keeps its 7 by 12 pixels, so one line
    // is still 12 high.
    style->scale = 1.5;
    struct Case {
        const char* name;
        std::string text;
        int32_t width;  // of the text static, pixels
        int32_t height; // lines of 12 pixels
    };
    std::string wide;
    for (int32_t i = 0; i < 40; ++i)
        wide += "word" + std::to_string(i % 10) + " ";
    // For the single line, 43 characters of 7 pixels make 301, or 200.7 units; rounded up to 201
    // units that is 301.5 pixels and gives 302. Rounding down to 200 units would leave 300 pixels
    // and break the line. In the last case 28 words fit into 1200 pixels, so 40 words need two
    // lines, 24 pixels.
    const Case cases[] = {
        // 150 style units at 1.5.
        {"short", "Short", 225, 12},
        // 301 pixels are 200.7 units: rounded up, so that the line still fits.
        {"one line", "aaaaaa bbbbbb cccccc dddddd eeeeee ffffff g", 302, 12},
        // 1680 pixels wrap at 800 units, 1200 pixels.
        {"wrapped", wide, 1200, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswerer answerer(*headless);
        ZPoint size;
        Inspect(answerer, "Information", [&](ZMessageBox& box) { size = box.textStatic->Size; });
        answerer.End("Information", 1);
        ShowInformation(window.get(), MessageText(N(c.text.c_str())));
        EXPECT_EQ(size, (ZPoint{c.width, c.height}));
    }
}

TEST_F(MessageBoxes, TheCallersCaptionStaysAsItWas) {
    struct Case {
        int32_t flags;
        int32_t shown;
    };
    // 24 (one centred line) becomes 8 so that it wraps; other flags stay.
    for (const Case c : {Case{24, 8}, Case{16, 16}, Case{8, 8}, Case{25, 25}}) {
        SCOPED_TRACE(c.flags);
        const ZCaptionPtr text(N("Kept as it was"), c.flags);
        // The second handle reveals a change to the caller's caption: had the box function made
        // text detach and edit a copy of its own, the two would no longer share.
        const ZCaptionPtr copy = text; // shared with the caller
        ModalAnswerer answerer(*headless);
        Inspect(answerer, "Error", [&](ZMessageBox& box) {
            const ZCaptionPtr shown = box.textStatic->GetCaption();
            // The box must hold a separate caption, because it changes the alignment fields; on a
            // shared one the change would show up in the caller's text.
            EXPECT_FALSE(shown.SharesWith(text));
            EXPECT_EQ(shown->textAlignment, c.shown);
            EXPECT_EQ(ZCaptions::Fields(shown.Get()).alignment, 0);
            EXPECT_EQ(Text(box.textStatic), "Kept as it was");
        });
        answerer.End("Error", 1);
        ShowErrorMessage(window.get(), text);
        EXPECT_TRUE(copy.SharesWith(text));
        EXPECT_EQ(text->textAlignment, c.flags);
        // The alignment field is 0 in the box's copy but still has its default here, so this
        // change stayed in the copy too.
        EXPECT_EQ(ZCaptions::Fields(text.Get()).alignment, ZCaption::kDefaultAlignment);
    }
}

TEST_F(MessageBoxes, ABoxBuiltDirectlyClampsItsButtonsAndIgnoresAMissingDefault) {
    // None of these is a valid index for three buttons: -1 lies below the range, 3 is one past the
    // end and 100 far beyond. Each leaves the box without a default button.
    for (const int32_t defaultButton : {-1, 3, 100}) {
        ZMessageBox box(window.get(), N("Built"), MessageText(N("Text")), CreateMessageIcon(2, 0), 3,
                        defaultButton);
        EXPECT_EQ(box.GetButtonCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(box.GetButton(i)->isDefault);
            // The constructor gives all buttons the same modal value, so code that builds a box
            // directly must set different values if it wants to know which button was pressed.
            EXPECT_EQ(box.GetButton(i)->modalValue, 1);
            EXPECT_EQ(box.GetButton(i)->MinClientSize.y, 24);
        }
        EXPECT_TRUE(box.WindowFields().DefaultButtons.empty());
    }
    // Twenty buttons are cut to eight, and index 7 is then the last valid default. At the other
    // end, a request for none still yields one button, so a box always has something to press.
    ZMessageBox many(window.get(), N("Built"), MessageText(N("Text")), CreateMessageIcon(2, 0), 20, 7);
    EXPECT_EQ(many.GetButtonCount(), 8);
    EXPECT_TRUE(many.GetButton(7)->isDefault);
    ZMessageBox none(window.get(), N("Built"), MessageText(N("Text")), CreateMessageIcon(2, 0), 0, 0);
    EXPECT_EQ(none.GetButtonCount(), 1);
}

TEST_F(MessageBoxes, MessageIconShowsOnlyTheStandardBitmap) {
    const ZCaptionPtr icon = CreateMessageIcon(3, 4);
    // The caption carries a picture and no text. The second argument of CreateMessageIcon arrives
    // as the image alignment, the first as the number of the standard bitmap.
    EXPECT_EQ(ZCaptions::ImageKind(icon.Get()), kCaptionStdBitmap);
    EXPECT_EQ(ZCaptions::Fields(icon.Get()).stdBitmap, 3);
    EXPECT_EQ(icon->imageAlignment, 4);
    EXPECT_TRUE(ZCaptions::GetText(icon).IsEmpty());
}

// --- Nesting and the wait cursor ---

TEST_F(MessageBoxes, ABoxOpenedInsideAnotherBoxsLoopWorksAndTheCursorComesBack) {
    manager->ForceWaitCursor();
    std::vector<int32_t> cursors;
    ModalAnswerer answerer(*headless);
    // The first step does not finish until the inner box has closed. The inner box's loop takes
    // the two "Information" steps meanwhile, and only then does the outer loop take its click, so
    // the steps are queued in exactly this nested order.
    answerer.Then("Question", [&](ZHeadlessWindowSystem&, ZControl* outer) {
        cursors.push_back(manager->forcedCursor);
        // A handler of another window runs inside this loop and asks too.
        ShowInformation(outer, MessageText(N("Inner")));
        // After the inner box the cursor must still be unforced: the inner box puts back the -1 it
        // found, and only the end of the outer box brings back the wait cursor.
        cursors.push_back(manager->forcedCursor);
    });
    answerer.Then("Information", [&](ZHeadlessWindowSystem&, ZControl* inner) {
        cursors.push_back(manager->forcedCursor);
        EXPECT_NE(inner->WindowFields().OwnerWindow, window.get()); // owned by the outer box
    });
    answerer.Click("Information", "Button0");
    answerer.Click("Question", "Button1");
    EXPECT_FALSE(AskQuestion(window.get(), MessageText(N("Outer"))));
    EXPECT_TRUE(answerer.Done());
    EXPECT_EQ(cursors, (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(manager->forcedCursor, 1);
    manager->ClearForcedCursor();
}

TEST_F(MessageBoxes, TheControlsUnderTheMouseChooseTheirCursorWhileABoxAsks) {
    manager->ForceWaitCursor();
    // Starts with a value that is not the expected kind, so a step that never ran cannot pass the
    // check.
    int32_t kindOverBox = -2;
    ModalAnswerer answerer(*headless);
    answerer.Then("Error", [&](ZHeadlessWindowSystem& s, ZControl* box) {
        const ZRect r = s.GetWindowRect(box);
        s.MoveCursor(ZPoint{r.left + 2, r.top + 2});
        box->UpdateMouseCursor();
        kindOverBox = s.cursorKind;
    });
    answerer.End("Error", 1);
    ShowErrorMessage(window.get(), MessageText(N("Look at the cursor")));
    EXPECT_EQ(kindOverBox, 0);
    // Back over the window after the box: the wait cursor again.
    CursorAt(window.get(), ZPoint{5, 5});
    window->UpdateMouseCursor();
    // Kind 1 is the wait cursor, which is forced again as soon as the box has returned, while over
    // the box the kind was 0.
    EXPECT_EQ(headless->cursorKind, 1);
    manager->ClearForcedCursor();
}

TEST_F(MessageBoxes, TheSuspenderRestoresTheCursorOnTheWayOutOfAnException) {
    manager->ForceWaitCursor();
    try {
        ZWaitCursorSuspender outer(window.get());
        EXPECT_EQ(manager->forcedCursor, -1);
        // Changing the forced cursor between the two suspenders tells their saved values apart.
        // Unwinding first restores 7 from the inner one and then 1 from the outer one; in the
        // wrong order, 7 would be left.
        manager->forcedCursor = 7;
        {
            ZWaitCursorSuspender inner(window.get());
            EXPECT_EQ(manager->forcedCursor, -1);
            throw ZException(N("Failed inside"));
        }
    } catch (const ZException&) {
    }
    EXPECT_EQ(manager->forcedCursor, 1);

    // A box that cannot be made passes the failure on and leaves the cursor.
    ZControl orphan;
    EXPECT_THROW(ShowErrorMessage(&orphan, MessageText(N("Nowhere"))), ZException);
    EXPECT_EQ(manager->forcedCursor, 1);
    manager->ClearForcedCursor();
}

TEST_F(MessageBoxes, AClickOnTheBoxGetsThroughWhileTheProgressBarBeneathRepaintsAtOnce) {
    auto* bar = new ZProgressBar(window.get(), N("Bar"), 0, 100);
    ModalAnswerer answerer(*headless);
    answerer.Then("Question", [bar](ZHeadlessWindowSystem& s, ZControl* box) {
        s.AdvanceTime(ModalAnswerer::kReactionMs);
        // Queued input is still waiting when this step returns, so the progress bar's update below
        // gets in ahead of the click. Input delivered at once would never meet that situation.
        testsupport::TestInput(s, box, testsupport::TestInput::Queued)
            .ClickControl(FindControl(box, "Button0"));
        // The window's status timer sets its bar before the box's loop takes
        // the click: the bar's round of that window's messages runs first.
        bar->SetValue(50, true);
    });
    // No is the default, so the answer true shows that the click on Yes arrived.
    EXPECT_TRUE(AskQuestion(window.get(), MessageText(N("Go on?")), false));
    EXPECT_TRUE(answerer.Done());
}

// --- Threads ---

TEST_F(MessageBoxes, ABoxAskedFromAWorkerIsAnsweredOnTheGuiThread) {
    // The start value is none of the answers this question can give (2, 3 and 4), so a call that
    // never finished would be noticed.
    int32_t answer = -5;
    std::thread::id boxThread;
    ModalAnswerer answerer(*headless);
    answerer.Then("Question",
                  [&](ZHeadlessWindowSystem&, ZControl*) { boxThread = std::this_thread::get_id(); });
    answerer.Click("Question", "Button1");
    // The box is asked on the worker, while this thread goes on serving the GUI; the thread id
    // recorded in the step shows that the box's loop ran here. Button1 gives 4, No, although Yes
    // is the default.
    testsupport::RunOnWorker(*headless, [&] {
        answer = AskQuestionWithCancel(window.get(), MessageText(N("From the worker")), 1);
    });
    EXPECT_EQ(answer, 4);
    EXPECT_EQ(boxThread, std::this_thread::get_id());
    EXPECT_TRUE(answerer.Done());
}

TEST_F(MessageBoxes, AFailureOfABoxAskedFromAWorkerReachesTheWorker) {
    bool thrown = false;
    ZControl orphan;
    // The box would be made on the GUI thread, but the exception has to surface in the worker's
    // own call, where the catch stands, and must not escape into the GUI thread's loop.
    testsupport::RunOnWorker(*headless, [&] {
        try {
            ShowErrorMessage(&orphan, MessageText(N("Nowhere")));
        } catch (const ZException&) {
            thrown = true;
        }
    });
    EXPECT_TRUE(thrown);
}

// --- Nobody to ask ---

class UnattendedBoxes : public MessageBoxes {
protected:
    // The log goes into the fixture's home folder, so the base has to be set up first; TearDown
    // closes the log before the base is taken down.
    void SetUp() override {
        MessageBoxes::SetUp();
        OpenLogFile(N(home.folder.Sub("log").c_str()));
    }
    void TearDown() override {
        CloseLogFile();
        MessageBoxes::TearDown();
    }
    // Reads the raw bytes, so the line ends stay visible as "\r\n" to the searches. The log is
    // still open at that moment, which means a line must already have reached the file when the
    // box function returns.
    std::string Log() { return testsupport::ReadFileBytes(home.folder.Sub("log/log.txt")); }
};

TEST_F(UnattendedBoxes, WithTheHeadlessSystemStandingInNothingIsShownAndTheSafeAnswerIsLogged) {
    // From here on the headless system counts as no display at all, so the functions answer by
    // themselves even though the owner window is shown.
    headless->standsInForDisplay = true;
    ModalAnswerer answerer(*headless); // any loop would fail the test
    const ZCaptionPtr text = MessageText(N("Anybody there?"));
    ShowErrorMessage(window.get(), text);
    ShowInformation(window.get(), text, N("Note"));
    ShowInformationOk(window.get(), text);
    EXPECT_FALSE(AskQuestion(window.get(), text, true));
    EXPECT_EQ(AskQuestionWithIgnore(window.get(), text, 0), 0);
    // The same question gives 0 through AskQuestionWithIgnore but 4 through this function, the
    // value that also stands for No in AskQuestionWithCancel.
    EXPECT_EQ(RunQuestionWithIgnore(window.get(), text, 0), 4);
    EXPECT_EQ(AskQuestionWithCancel(window.get(), text, 1), 2);
    // Without a display the answer is 2, as for Escape. In this box that is the second button, so
    // the log names "Ignore" and not "Cancel". The markup is logged as plain text, with the
    // paragraph break turned into a space.
    EXPECT_EQ(AskQuestionWithButtons(window.get(), MessageMarkup(N("<b>Copy failed</b><p>Again?")),
                                     ZCaptionPtr("Try again"), ZCaptionPtr("Ignore"), ZCaptionPtr("Cancel"),
                                     0),
              2);
    EXPECT_EQ(answerer.passes, 0);
    EXPECT_TRUE(window->WindowFields().OwnedWindows.empty());
    EXPECT_FALSE(CanShowMessageBoxes());
    const std::string log = Log();
    // The leading line break ties each text to the start of a log line, and the "\r\n" to its end,
    // so a longer line that merely contains the text does not match.
    for (const char* line : {
             "\nError: Anybody there?\r\n",
             "\nNote: Anybody there?\r\n",
             "\nInformation: Anybody there?\r\n",
             "\nQuestion answered \"No\", no display to ask it: Anybody there?\r\n",
             "\nQuestion answered \"Cancel\", no display to ask it: Anybody there?\r\n",
             "\nQuestion answered \"Ignore\", no display to ask it: Copy failed Again?\r\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
    headless->standsInForDisplay = false;
}

TEST_F(UnattendedBoxes, AWorkerGetsTheSafeAnswerWithoutWaitingForTheGuiThread) {
    headless->standsInForDisplay = true;
    // Registers this thread as the GUI thread, so that the call below really comes from a
    // different one. The registration is static and would outlast the test, hence the clearing
    // after the join.
    ZControl::SetGuiThread(std::this_thread::get_id());
    int32_t answer = -1;
    // The GUI thread serves nothing meanwhile: a wait for it would never end.
    std::thread worker(
        [&] { answer = AskQuestionWithCancel(window.get(), MessageText(N("From a worker")), 1); });
    worker.join();
    ZControl::ClearGuiThread();
    EXPECT_EQ(answer, 2);
    // The worker did not leave a request behind either, which the GUI thread would otherwise serve
    // at some later time.
    EXPECT_EQ(ZGuiRequests::Pending(), 0);
    headless->standsInForDisplay = false;
}

TEST(UnattendedBoxesWithoutWindows, WithoutAWindowManagerTheSafeAnswersComeAtOnce) {
    // Uses no fixture, so that no window manager exists. If one were still there, the calls below
    // could open a box that nobody ends, so the test stops here in that case.
    ASSERT_EQ(ZWindows::Get(), nullptr);
    EXPECT_FALSE(CanShowMessageBoxes());
    const ZCaptionPtr text = MessageText(N("No GUI"));
    ShowErrorMessage(nullptr, text);
    EXPECT_FALSE(AskQuestion(nullptr, text, true));
    // The requested default does not influence the unattended answer: it is No here, No for
    // AskQuestion with Yes as default, and Cancel for AskQuestionWithCancel.
    EXPECT_EQ(AskQuestionWithIgnore(nullptr, text, 2), 0);
    EXPECT_EQ(AskQuestionWithCancel(nullptr, text, 1), 2);
    EXPECT_EQ(AskQuestionWithButtons(nullptr, text, ZCaptionPtr("A"), ZCaptionPtr("B"), ZCaptionPtr("C"), 0),
              2);
    ZWaitCursorSuspender nothingToSuspend(nullptr);
}

TEST_F(UnattendedBoxes, ABoxWithoutAParentGoesOverAShownWindowOrIsLoggedWithoutOne) {
    // The window in front when it is shown, else the first shown window.
    auto second = MakeWindow("Second", ZPoint{100, 80});
    second->ShowWindow();
    // Showing the second window may have put it in front, so the first is activated again; the
    // first question must then belong to it.
    headless->Activate(window.get());
    std::vector<ZControl*> owners;
    ModalAnswerer answerer(*headless);
    // Two pairs of steps for the two questions that can be shown. The later two questions must
    // open no box, as no step is left to end one.
    for (int32_t i = 0; i < 2; ++i) {
        answerer.Then("Question", [&](ZHeadlessWindowSystem&, ZControl* box) {
            owners.push_back(box->WindowFields().OwnerWindow);
        });
        answerer.Click("Question", "Button0");
    }
    EXPECT_TRUE(AskQuestion(nullptr, MessageText(N("Whose?"))));
    headless->Activate(window.get());
    // With this window hidden, the second is the only one shown and has to become the owner of the
    // next box.
    window->Hide();
    EXPECT_TRUE(AskQuestion(nullptr, MessageText(N("Whose now?"))));
    EXPECT_EQ(owners, (std::vector<ZControl*>{window.get(), second.get()}));

    // Only hidden windows, as in a silent run, or none at all: nobody would
    // see a box.
    second->Hide();
    // The answer is No and the question goes to the log, just as without a display, although a
    // window manager and two windows exist.
    EXPECT_FALSE(AskQuestion(nullptr, MessageText(N("Hidden?"))));
    // Both windows are destroyed here, the fixture's own included, so nothing after this line may
    // use them.
    window.reset();
    second.reset();
    EXPECT_FALSE(AskQuestion(nullptr, MessageText(N("Nobody?"))));
    EXPECT_TRUE(answerer.Done());
    for (const char* line : {"\nQuestion answered \"No\", no display to ask it: Hidden?\r\n",
                             "\nQuestion answered \"No\", no display to ask it: Nobody?\r\n"})
        EXPECT_NE(Log().find(line), std::string::npos) << line << "\nin:\n" << Log();
}

// --- The dialog service of the lower layers ---

TEST_F(MessageBoxes, TheDialogServiceOfTheLowerLayersAsksThroughTheBoxes) {
    ZDialogService& dialogs = ZDialogService::Get();
    EXPECT_NE(dynamic_cast<ZMessageBoxDialogs*>(&dialogs), nullptr);
    std::string shown;
    ModalAnswerer answerer(*headless);
    // The steps follow the order of the calls: the error box is read and closed with Escape, Enter
    // answers the service's question with Yes, and the last click answers the close question with
    // No.
    Inspect(answerer, "Error", [&](ZMessageBox& box) { shown = Text(box.textStatic); });
    answerer.PressKey("Error", kKeyEscape);
    answerer.PressKey("Question", kKeyReturn); // Yes is the default
    answerer.Click("Question", "Button1");
    dialogs.ShowErrorMessage(window.get(), N("It broke."));
    EXPECT_EQ(shown, "It broke.");
    EXPECT_TRUE(dialogs.AskQuestion(window.get(), N("Sure?")));

    // The close question of a window that asks before closing.
    window->flags.confirmClose = true;
    // CanClose asks the third scripted question itself; No means that the window must stay open,
    // hence false.
    EXPECT_FALSE(window->CanClose());
    EXPECT_TRUE(answerer.Done());
    // The service's own list of questions stays empty, since the questions went to real boxes.
    EXPECT_TRUE(dialogs.asked.empty());
}

} // namespace messageboxtest
