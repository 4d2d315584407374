// Captions, fonts, colours and commands of controls, the rows of dialog
// buttons that windows add at their bottom, and the close question.

#include <algorithm>

#include "base/ZArray.h"
#include "base/ZCaption.h"
#include "base/ZCommand.h"
#include "gui/markup/ZCaptions.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZWindowSystem.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"

namespace {
// Standard icons of the button rows.
constexpr int32_t kIconOk = 45;
constexpr int32_t kIconCancel = 46;
// The last comparison that uses this family of constants is by result and icon only, so a Close
// row and an Ok row differ in icon and text but not in the result they give.
constexpr int32_t kIconClose = 26;
// The last control type that follows "ColorizePanels" ("editor").
constexpr int32_t kLastPanelType = 6;
// Where the content of a button row's caption goes: left.
constexpr int32_t kButtonAlignment = 1;
} // namespace

ZCaptionPtr CreateCaptionPtr(const ZString& text, int32_t stdIcon, int32_t alignment) {
    ZCaptionPtr holder;
    ZCaption& caption = holder.Edit();
    ZCaptions::SetText(caption, text);
    ZCaptions::SetStdIcon(caption, stdIcon);
    ZCaptions::SetAlignment(caption, alignment);
    return holder;
}

// --- Captions ---

ZCaptionPtr ZControl::GetCaption() const {
    // A caption object set by SetCaptionObject takes precedence over the plain text until
    // SetCaption drops it.
    if (CaptionHolder) return *CaptionHolder;
    return ZCaptionPtr(CaptionText.Get());
}

void ZControl::SetCaption(const ZString& text, int32_t type) {
    CaptionHolder.reset();
    if (type == CaptionType && text.Equals(CaptionText.Get())) return;
    CaptionText = text;
    CaptionType = type;
    // The text must be stored before this, since SetWindowTitle gets only the control. A control
    // that is not a native window just repaints.
    if (IsWindow() && flags.native)
        if (ZWindowSystem* system = GetWindowSystem()) system->SetWindowTitle(this);
    Repaint();
}

void ZControl::SetCaptionObject(const ZCaptionPtr& caption) {
    CaptionHolder = std::make_unique<ZCaptionPtr>(caption);
}

void ZControl::SetCaptionType(int32_t type) {
    CaptionType = type;
    Repaint();
}

// --- Fonts and colours ---

ZFont* ZControl::GetFont() {
    ZStyle* style = GetScaledStyle();
    return style ? style->GetFont(FontIndex, this) : nullptr;
}

ZColor ZControl::GetStyleColor(int32_t index) {
    ZStyle* style = GetScaledStyle();
    uint8_t state;
    return style ? style->GetColor(index, this, GetStateFlags(&state)) : ZColor();
}

ZColor ZControl::GetColorizeColor() const {
    const ZGlobalSettingValues& settings = GlobalSettings();
    // Types up to 6 follow colorizePanels and higher ones follow colorize: type 6 reads the first
    // switch, type 7 the second.
    const bool on = ControlType <= kLastPanelType ? settings.colorizePanels : settings.colorize;
    ZColor color = ColorizeTint;
    // Off is expressed as alpha 0 with the rest of the tint kept, the same mark that AddCommand
    // reads as no colour set.
    if (!on) color.SetA(0);
    return color;
}

// --- Commands ---

ZCommand* ZControl::AddCommand(std::unique_ptr<ZCommand> command) {
    // Taken before the move empties command. The panel's list then owns the object, and the
    // returned pointer lasts as long as that entry.
    ZCommand* added = command.get();
    added->owner = this;
    if (added->color.A() == 0) added->color = ColorizeTint;
    EditPanelFields().Commands.push_back(std::move(command));
    return added;
}

void ZControl::SortCommands() {
    ZPanelFields* panel = ExistingPanelFields();
    if (!panel) return;
    ZMergeSort(panel->Commands.data(), (int32_t)panel->Commands.size(),
               [](const std::unique_ptr<ZCommand>& l, const std::unique_ptr<ZCommand>& r) {
                   return r->order < l->order;
               });
}

// --- Button rows ---

ZControl* ZControl::AddButton(const ZCaptionPtr& caption, int32_t result, bool makeDefault) {
    ZStandardControls& controls = ZStandardControls::Get();
    ZControl* button = controls.MakeButton(this, ZString(), caption, result);
    button->MinClientSize.y = 24;
    if (makeDefault) controls.SetDefault(button);
    // The button joins the layout added last, which is how BottomRow gets buttons into its own
    // row.
    if (!Layouts.empty()) Layouts.back()->InsertControl(button);
    return button;
}

namespace {
// A side layout at the bottom, made last and then moved in front of the
// control's other layouts, so that it takes the bottom strip first.
class BottomRow {
public:
    explicit BottomRow(ZControl* owner) : owner_(owner) {
        ZLayout::Make<ZSideLayout>(owner, ZSideLayout::kBottom);
    }
    ~BottomRow() {
        auto& layouts = owner_->Layouts;
        // Turns [A, B, row] into [row, A, B]. Arrange passes the remaining rectangle through the
        // layouts in this order, so the row is served before A and B.
        std::rotate(layouts.begin(), layouts.end() - 1, layouts.end());
    }
    BottomRow(const BottomRow&) = delete;
    BottomRow& operator=(const BottomRow&) = delete;

private:
    ZControl* owner_;
};

// A caption given by the caller is used without the standard icon and alignment; only an empty one
// gets them.
ZCaptionPtr RowCaption(const ZString& caption, const char* standard, int32_t icon) {
    return caption.IsEmpty() ? CreateCaptionPtr(ZString::FromNarrow(standard), icon, kButtonAlignment)
                             : ZCaptionPtr(caption);
}
} // namespace

// Ok gives result 1 and Cancel 2. Selector 0 makes Ok the default, 1 makes Cancel the default,
// another value neither. Cancel is returned, and Ok goes out through okButton unless that is null.
ZControl* ZControl::AddCancelButton(int32_t defaultSelector, ZControl** okButton, const ZString& okCaption,
                                    const ZString& cancelCaption) {
    // The row must live through both AddButton calls: its destructor moves the layout to the
    // front, after which Layouts.back() could be another one.
    BottomRow row(this);
    ZControl* ok = AddButton(RowCaption(okCaption, "Ok", kIconOk), 1, defaultSelector == 0);
    if (okButton) *okButton = ok;
    return AddButton(RowCaption(cancelCaption, "Cancel", kIconCancel), 2, defaultSelector == 1);
}

ZControl* ZControl::AddCloseButton(const ZString& caption) {
    BottomRow row(this);
    return AddButton(RowCaption(caption, "Close", kIconClose), 1, true);
}

ZControl* ZControl::AddOkButton(const ZString& caption) {
    BottomRow row(this);
    return AddButton(RowCaption(caption, "Ok", kIconOk), 1, true);
}

// --- Closing ---

bool ZControl::CanClose() {
    // The question is asked only if confirmClose is set, which is off by default.
    if (!flags.confirmClose) return true;
    return ZDialogService::Get().AskQuestion(this,
                                             ZString("Are you sure you want to close the application?"));
}
