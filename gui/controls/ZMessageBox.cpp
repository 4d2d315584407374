/*
 * Shows modal message boxes and turns the pressed button into an answer. Each box function
 * describes its box as a BoxKind and hands it to RunBox, which first checks that somebody could
 * see a box, then moves to the GUI thread and finds an owner window there. ShowBox builds the
 * ZMessageBox, gives its buttons their captions and modal values, and runs it. Where no box can be
 * shown, the text goes to the log and the kind's unattended value is the answer. The bool and
 * Ignore variants translate the modal value for their callers.
 */
#include "gui/controls/ZMessageBox.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZStmlDocument.h"
#include "gui/markup/ZStmlElements.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"
#include "io/ZLog.h"

namespace {

// MessageText gives its captions exactly this alignment, and the ZMessageBox constructor compares
// with it to find the texts it must let wrap. Both have to use the same value.
constexpr int32_t kBoxOneLine = kTextCenterV | kTextSingleLine;
// Window flags 1: a tool window owned by the parent's window.
constexpr int32_t kBoxWindowFlags = 1;
// Both text widths are style units, not pixels. The constructor scales the maximum before
// comparing it with a measured width.
constexpr int32_t kBoxMaxTextWidth = 800;
constexpr int32_t kBoxMinTextWidth = 150;
constexpr int32_t kBoxTextBorder = 10;
constexpr int32_t kBoxButtonHeight = 24;
// The caption-button bits of a window: Close, Maximize, Minimize, Help.
constexpr uint8_t kBoxCaptionButtonBits = 0x0f;

// Standard icons of the buttons.
constexpr int32_t kBoxIconClose = 26, kBoxIconHelp = 30, kBoxIconOk = 45, kBoxIconCancel = 46;

// A button's place in BoxKind::buttons is its index from left to right, which defaultButton refers
// to; modalValue is what the box answers when that button ends it.
struct BoxButton {
    ZCaptionPtr caption;
    int32_t modalValue;
};

// One row of the table of box functions.
struct BoxKind {
    int32_t bitmap;
    const char* defaultTitle;
    std::vector<BoxButton> buttons;
    int32_t defaultButton; // outside the buttons: none
    // False where the buttons offer no Cancel, so that Escape cannot stand in for a choice. A
    // close request of the window system can still end such a box.
    bool escapeEnds;
    // What a box answers where nobody can see it.
    int32_t unattended;
};

BoxButton BoxButtonOf(const char* text, int32_t icon, int32_t modalValue) {
    return BoxButton{CreateCaptionPtr(ZString::FromNarrow(text), icon, 0), modalValue};
}

// The style units that give at least the pixels at the style's scale.
int32_t ToStyleUnits(ZStyle* style, int32_t pixels, bool horizontal) {
    // Without a style, pixels and units are taken as equal. Negative sizes become 0.
    if (!style || pixels <= 0) return std::max(pixels, 0);
    // The cast cuts off the fraction, so scaling back may fall short of the request. For 100
    // pixels at scale 1.5 this gives 66; if ScaleX(66) yields 99, the loop below goes on to 67.
    // The lower limit of 0.01 keeps a zero scale from dividing.
    int32_t units = (int32_t)(pixels / std::max(style->GetScale(), 0.01));
    // At most four corrections, so the loop ends even if the scaled value never reaches the
    // pixels.
    for (int32_t step = 0; step < 4 && (horizontal ? style->ScaleX(units) : style->ScaleY(units)) < pixels;
         ++step)
        ++units;
    return units;
}

// --- The text of a caption for the log ---

void AppendBoxPlainText(const ZStmlElement& element, ZString& out) {
    // Walks the document depth first. Runs of one paragraph join without a gap, while a paragraph
    // that follows earlier text gets one space before it: "Disk full" and "Retry?" become "Disk
    // full Retry?". Elements of other kinds add nothing.
    if (const auto* paragraph = dynamic_cast<const ZStmlParagraph*>(&element)) {
        if (!out.IsEmpty()) out.Append(ZString(" "));
        for (const ZStmlRun& run : paragraph->runs)
            out.Append(run.text);
    } else if (const auto* row = dynamic_cast<const ZStmlRow*>(&element)) {
        for (const auto& cell : row->cells)
            AppendBoxPlainText(*cell, out);
    } else if (const auto* container = dynamic_cast<const ZStmlContainer*>(&element)) {
        for (const auto& child : container->children)
            AppendBoxPlainText(*child, out);
    }
}

void LogUnattended(const BoxKind& kind, const ZString& title, const ZCaptionPtr& text) {
    ZString answer;
    for (const BoxButton& button : kind.buttons)
        if (button.modalValue == kind.unattended) {
            answer = ZCaptions::GetText(button.caption);
            break;
        }
    // A box with a single button asks nothing, so its log line leaves out the answer.
    if (kind.buttons.size() < 2)
        WriteLogLine(ZFormat(ZString("\n{0}: {1}"), title, CaptionLogText(text)));
    else
        WriteLogLine(ZFormat(ZString("\n{0} answered \"{1}\", no display to ask it: {2}"), title, answer,
                             CaptionLogText(text)));
}

// --- Where boxes go ---

// Shows the box on the GUI thread and answers its modal value.
int32_t ShowBox(ZControl* parent, const ZCaptionPtr& text, const ZString& title, const BoxKind& kind) {
    // The kind needs at least one button: the box clamps its count to 1 or more, and the loop
    // below indexes the kind's list by the box's count.
    ZMessageBox box(parent, title, text, CreateMessageIcon(kind.bitmap, 0), (int32_t)kind.buttons.size(),
                    kind.defaultButton);
    // Declared after the box, so it is destroyed first: the forced cursor stays lifted for the
    // whole modal run and returns before the box goes away.
    ZWaitCursorSuspender suspender(&box);
    for (int32_t i = 0; i < box.GetButtonCount(); ++i) {
        ZButton* button = box.GetButton(i);
        button->SetCaption(kind.buttons[(size_t)i].caption);
        // Replaces the modal value 1 that the constructor gives every button. Without this, all
        // buttons would answer the same.
        button->modalValue = kind.buttons[(size_t)i].modalValue;
    }
    if (!kind.escapeEnds) box.flags.closeOnEscape = false;
    return box.ShowModal();
}

int32_t RunBox(ZControl* parent, const ZCaptionPtr& text, const ZString& givenTitle, const BoxKind& kind) {
    const ZString title = givenTitle.IsEmpty() ? ZString::FromNarrow(kind.defaultTitle) : givenTitle;
    // Checked on the calling thread, so that an unattended call is logged without a trip to the
    // GUI thread.
    if (!CanShowMessageBoxes()) {
        LogUnattended(kind, title, text);
        return kind.unattended;
    }
    // Preset to the safe answer, which stands if the request below returns early for lack of an
    // owner.
    int32_t result = kind.unattended;
    // The lambda captures by reference, which relies on Run returning only after the lambda has
    // finished.
    ZGuiRequests::Run([&] {
        // Looked up inside the request because FindMessageBoxOwner belongs to the GUI thread. A
        // parent given by the caller is used without checking whether it is visible.
        ZControl* owner = parent ? parent : FindMessageBoxOwner();
        if (!owner) {
            LogUnattended(kind, title, text);
            return;
        }
        result = ShowBox(owner, text, title, kind);
    });
    return result;
}

// Ignore carries kModalOk, which keeps it distinct from Yes, No and the Cancel value of a closed
// window. A default choice other than 0 or 1, such as -1, selects index 2, the Ignore button.
BoxKind QuestionWithIgnore(int32_t defaultChoice) {
    return BoxKind{kMessageIconQuestion,
                   "Question",
                   {BoxButtonOf("Yes", kBoxIconOk, kModalYes), BoxButtonOf("No", kBoxIconCancel, kModalNo),
                    BoxButtonOf("Ignore", kBoxIconHelp, kModalOk)},
                   defaultChoice == 0   ? 0
                   : defaultChoice == 1 ? 1
                                        : 2,
                   false,
                   kModalNo};
}

// Escape may end this box, since the functions that use it discard the answer.
BoxKind OneButtonBox(int32_t bitmap, const char* title, const char* text, int32_t icon) {
    return BoxKind{bitmap, title, {BoxButtonOf(text, icon, kModalOk)}, 0, true, kModalOk};
}

} // namespace

// --- ZMessageBox ---

ZMessageBox::ZMessageBox(ZControl* parent, const ZString& title, const ZCaptionPtr& text,
                         const ZCaptionPtr& icon, int32_t buttonCount, int32_t defaultButton)
    : ZGenericControl(GetWindowRoot(parent), ZString()),
      buttonCount_(std::clamp(buttonCount, 1, kMaxButtons)) {
    // The parent is dereferenced here and must not be null. The window starts at 1 by 1 pixel; the
    // layout content set up below determines the size it needs.
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), title, kBoxWindowFlags, ZPoint(),
                 ZPoint{1, 1}, 0);

    // The width the text needs on one line, before the box lets it wrap.
    ZStyle* style = GetScaledStyle();
    // Without a paint context there is no drawer. The text is then not measured, and its block
    // gets only the minimum width.
    std::unique_ptr<ZDrawer> drawer = PaintContext ? PaintContext->CreateDrawer(this) : nullptr;
    if (drawer) {
        int32_t width = 0, height = 0;
        ZCaptions::Measure(text, *drawer, width, height);
        // At a scale of 1.5 the cap is about 1200 pixels: a line of 300 keeps its width, one of
        // 2000 is cut to 1200 and has to wrap.
        Size.x = std::min(width, style ? style->ScaleX(kBoxMaxTextWidth) : kBoxMaxTextWidth);
    }

    flags.resizableByWidth = false;
    flags.resizableByHeight = false;
    flags.resizableFromContent = false;
    flags.autoSaveState = false;
    flags.popup = false;

    imageStatic = new ZStatic(this, ZString("Image"), icon, false);

    // The caller's caption stays as it was.
    ZCaptionPtr shown = text;
    ZCaptions::SetAlignment(shown.Edit(), 0);
    // Drops the single-line flag, without which the text could not wrap at the capped width.
    // Captions with another alignment, such as those from MessageMarkup, keep theirs.
    if (shown->textAlignment == kBoxOneLine) shown.Edit().textAlignment = kTextCenterV;
    textStatic = new ZStatic(this, ZString("Info"), shown);
    textStatic->LayoutRatio = Pair{100, 100};
    textStatic->LayoutBorder = Pair{kBoxTextBorder, kBoxTextBorder};
    // The text's own block: its one line up to the cap, as high as it wraps
    // there. (The layouts' plastic search aims at the screen's proportions
    // and left boxes taller than their text.)
    textStatic->measureWidth = textStatic->measureHeight = false;
    textStatic->MinClientSize.x = kBoxMinTextWidth;
    if (drawer) {
        // Measured at the same width that the block gets next, in pixels; both are then converted,
        // because MinClientSize takes style units. At scale 1, a text 2000 wide gets a block 800
        // wide and as high as its wrapped lines.
        const int32_t height = ZCaptions::GetHeightForWidth(shown, *drawer, Size.x);
        textStatic->MinClientSize = Pair{std::max(kBoxMinTextWidth, ToStyleUnits(style, Size.x, true)),
                                         ToStyleUnits(style, height, false)};
    }
    SetClientControl(textStatic);

    ZLayout* row = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    for (int32_t i = 0; i < buttonCount_; ++i) {
        ZString name("Button");
        name.Append(ZString::FromInteger((uint64_t)i));
        auto* button = new ZButton(this, name, ZCaptionPtr(ZString(), kBoxOneLine));
        button->modalValue = kModalOk;
        button->MinClientSize.y = kBoxButtonHeight;
        row->InsertControl(button);
        buttons[i] = button;
    }
    // An index outside the buttons, such as the -1 from AskQuestionWithCancel, leaves the box
    // without a default button and sets no focus here.
    if (defaultButton >= 0 && defaultButton < buttonCount_) {
        buttons[defaultButton]->SetDefault();
        buttons[defaultButton]->SetFocus();
    }

    // Made after the button row: both dock at the bottom, and the later one comes to lie above the
    // earlier, between text and buttons.
    extraRow = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kLeft)->InsertControl(imageStatic);

    // Clears only the low four bits, so a value of 0x1f becomes 0x10 and the other flags survive.
    HelpFlags &= (uint8_t)~kBoxCaptionButtonBits;
}

// The array has room for eight, but only the first buttonCount_ slots are filled; other indexes
// give null.
ZButton* ZMessageBox::GetButton(int32_t index) const {
    return index >= 0 && index < buttonCount_ ? buttons[index] : nullptr;
}

// --- Captions ---

ZCaptionPtr CreateMessageIcon(int32_t bitmap, int32_t imageAlignment) {
    ZCaptionPtr holder;
    ZCaption& caption = holder.Edit();
    ZCaptions::SetStdBitmap(caption, bitmap);
    caption.imageAlignment = imageAlignment;
    return holder;
}

ZCaptionPtr MessageText(const ZString& text) {
    return ZCaptionPtr(text, kBoxOneLine);
}

ZCaptionPtr MessageMarkup(const ZString& markup) {
    // No single-line flag here, as a parsed document wraps by itself. If parsing throws, this
    // holder is dropped and a new caption is made from the raw markup.
    ZCaptionPtr holder(ZString(), kTextCenterV);
    try {
        ZCaptions::SetStml(holder.Edit(), markup);
    } catch (const ZException&) {
        // Messages carry texts from outside (paths, error texts): a box
        // shows what it cannot parse as it is.
        return MessageText(markup);
    }
    return holder;
}

ZString CaptionLogText(const ZCaptionPtr& text) {
    const ZCaptionFields& fields = ZCaptions::Fields(text.Get());
    // Only a caption that is flagged as a document and really holds one is walked; others give
    // their text directly.
    if (!(fields.flags & kCaptionDocument) || !fields.document) return ZCaptions::GetText(text);
    ZString plain;
    AppendBoxPlainText(*fields.document, plain);
    return plain;
}

// --- The box functions ---

void ShowErrorMessage(ZControl* parent, const ZCaptionPtr& text, const ZString& title) {
    RunBox(parent, text, title, OneButtonBox(kMessageIconExclamation, "Error", "Close", kBoxIconClose));
}

void ShowInformation(ZControl* parent, const ZCaptionPtr& text, const ZString& title) {
    RunBox(parent, text, title, OneButtonBox(kMessageIconNotice, "Information", "Close", kBoxIconClose));
}

void ShowInformationOk(ZControl* parent, const ZCaptionPtr& text, const ZString& title) {
    RunBox(parent, text, title, OneButtonBox(kMessageIconNotice, "Information", "Ok", kBoxIconOk));
}

bool AskQuestion(ZControl* parent, const ZCaptionPtr& text, bool defaultYes, const ZString& title) {
    const BoxKind kind{
        kMessageIconQuestion,
        "Question",
        {BoxButtonOf("Yes", kBoxIconOk, kModalYes), BoxButtonOf("No", kBoxIconCancel, kModalNo)},
        defaultYes ? 0 : 1,
        false,
        kModalNo};
    // Anything but Yes counts as false, including a window closed by the system and the unattended
    // No.
    return RunBox(parent, text, title, kind) == kModalYes;
}

int32_t RunQuestionWithIgnore(ZControl* parent, const ZCaptionPtr& text, int32_t defaultChoice,
                              const ZString& title) {
    return RunBox(parent, text, title, QuestionWithIgnore(defaultChoice));
}

int32_t AskQuestionWithIgnore(ZControl* parent, const ZCaptionPtr& text, int32_t defaultChoice,
                              const ZString& title) {
    // Ignore comes back as kModalOk. The default branch takes Yes and also the Cancel value of a
    // closed window, so both answer 1.
    switch (RunQuestionWithIgnore(parent, text, defaultChoice, title)) {
    case kModalOk:
        return -1;
    case kModalNo:
        return 0;
    default:
        return 1;
    }
}

int32_t AskQuestionWithCancel(ZControl* parent, const ZCaptionPtr& text, int32_t defaultChoice,
                              const ZString& title) {
    // Choice 0 is "No", 1 "Yes", 2 "Cancel".
    const int32_t defaultButton = defaultChoice == 0   ? 1
                                  : defaultChoice == 1 ? 0
                                  : defaultChoice == 2 ? 2
                                                       : -1;
    // The Cancel button carries the same value as Escape and the unattended answer, so callers
    // handle all three alike.
    const BoxKind kind{kMessageIconQuestion,
                       "Question",
                       {BoxButtonOf("Yes", kBoxIconOk, kModalYes),
                        BoxButtonOf("No", kBoxIconCancel, kModalNo),
                        BoxButtonOf("Cancel", kBoxIconCancel, kModalCancel)},
                       defaultButton,
                       true,
                       kModalCancel};
    return RunBox(parent, text, title, kind);
}

int32_t AskQuestionWithButtons(ZControl* parent, const ZCaptionPtr& text, const ZCaptionPtr& first,
                               const ZCaptionPtr& second, const ZCaptionPtr& third, int32_t defaultButton,
                               const ZString& title) {
    const BoxKind kind{kMessageIconQuestion, "Question", {{first, 1}, {second, 2}, {third, 3}},
                       defaultButton,        true,       kModalCancel};
    return RunBox(parent, text, title, kind);
}

ZControl* FindMessageBoxOwner() {
    ZWindows* manager = ZWindows::Get();
    ZWindowSystem* system = manager ? manager->GetWindowSystem() : nullptr;
    if (!system) return nullptr;
    if (ZControl* foreground = system->GetForegroundWindow(); foreground && foreground->IsWindowVisible())
        return foreground;
    for (ZControl* window : manager->GetWindows())
        if (window->IsWindowVisible()) return window;
    return nullptr;
}

bool CanShowMessageBoxes() {
    ZWindowSystem* system = ZWindows::GetWindowSystemOrNull();
    if (!system) return false;
    // The cast gives null for a system with a real display, which can show boxes. A headless
    // system can too, unless it stands in for a missing display.
    auto* headless = dynamic_cast<ZHeadlessWindowSystem*>(system);
    return !headless || !headless->standsInForDisplay;
}

// --- ZWaitCursorSuspender ---

ZWaitCursorSuspender::ZWaitCursorSuspender(ZControl* window) {
    (void)window; // the cursor is the whole program's
    if (ZWindows* manager = ZWindows::Get()) {
        // Saved before it is overwritten. With a forced cursor of 5, an outer suspender saves 5
        // and a nested one saves -1; on the way out they set -1, then 5.
        saved_ = manager->forcedCursor;
        manager->SetForcedCursor(-1);
    }
}

ZWaitCursorSuspender::~ZWaitCursorSuspender() {
    // Fetches the manager again instead of keeping a pointer, so nothing is restored if it is gone
    // by now.
    if (ZWindows* manager = ZWindows::Get()) manager->SetForcedCursor(saved_);
}

// --- The dialog service ---

bool ZMessageBoxDialogs::AskQuestion(ZControl* parent, const ZString& question) {
    // The leading :: reaches the free function, which this method's name would otherwise hide.
    // MessageText keeps the question literal, so any tags in it are displayed and not parsed.
    return ::AskQuestion(parent, MessageText(question), true);
}

void ZMessageBoxDialogs::ShowErrorMessage(ZControl* parent, const ZString& message, const ZString& title) {
    ::ShowErrorMessage(parent, MessageText(message), title);
}
