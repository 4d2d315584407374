/*
 * Builds a dialog window around one or two ZEdits, a button row and usually an on-screen keyboard,
 * laid out by mode. The modal runners funnel through RunModal, which creates the dialog on the GUI
 * thread and copies the texts back only after Ok. CreateEditDialog shows the window modeless
 * instead and hands ownership to its caller; there the result arrives through OnTextAccepted,
 * raised by OnClosed. Changes in either edit are forwarded as the dialog's own change
 * notification.
 */
#include "gui/controls/ZEditDialog.h"

#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZOnScreenKeyboard.h"
#include "gui/controls/ZPanel.h"
#include "gui/system/ZGuiRequests.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"

namespace {

// Window flags 1: a tool window owned by the parent's window.
constexpr int32_t kDialogWindowFlags = 1;
constexpr int32_t kEditBorder = 5;
constexpr int32_t kButtonRowGap = 8;
// Used for both width and height of the minimum client size, as is the single-line value.
constexpr int32_t kMultiLineMinimum = 200;
constexpr int32_t kSingleLineMinimum = 20;
constexpr int32_t kCaptionNone = 0;
constexpr int32_t kCaptionSmall = 1;
constexpr ZChar kHiddenCharacter = '#';

void SetEditBorders(ZEdit* edit) {
    edit->LayoutBorder = ZControl::Pair{kEditBorder, kEditBorder};
}

// The multi-line edit as the "multilineedit" element makes it.
ZEdit* MakeMultiLineEdit(ZControl* parent, const ZString& text) {
    auto* edit = new ZEdit(parent, ZString("Editor"), text, false);
    edit->SetMultiLine(true);
    edit->LayoutRatio.y = 100;
    // MeasureContent takes its height from this line count; MinClientSize below adds a floor of
    // 200 by 200.
    edit->minLines = 5;
    SetEditBorders(edit);
    edit->MinClientSize = ZControl::Pair{kMultiLineMinimum, kMultiLineMinimum};
    return edit;
}

// The default name is the same literal that CreateEditDialog passes, so modal and modeless
// single-line dialogs share one window name; change both together.
const char* WindowName(ZEditDialogMode mode) {
    switch (mode) {
    case kEditDialogMultiLine:
        return "EditDialogMultiLine";
    case kEditDialogWithInfo:
        return "EditDialogWithInfo";
    default:
        return "EditDialog";
    }
}

// The runners fill this by position in braces, so the field order matters. The references and
// pointers point at the callers' variables and are valid only during the RunModal call.
struct ModalRun {
    ZControl* parent;
    const ZString& title;
    ZString& text;
    bool withCancel;
    const ZCharSet* filter;
    bool hideCharacters;
    ZEditDialogMode mode;
    bool readOnly;
    // Kept apart from text: only "Ok" writes either back.
    const ZString* infoLabel = nullptr;
    ZString* info = nullptr;
};

// Runs the dialog modally on the GUI thread; true when "Ok" ended it, and
// then the texts are copied back.
bool RunModal(const ModalRun& run) {
    // Gives the same false as a cancelled dialog, with the texts untouched.
    if (!CanShowMessageBoxes()) return false;
    bool accepted = false;
    // The lambda captures by reference and sets accepted, so this relies on Run returning only
    // after the lambda has finished.
    ZGuiRequests::Run([&] {
        ZControl* owner = run.parent ? run.parent : FindMessageBoxOwner();
        if (!owner) return;
        ZEditDialog dialog(owner, ZString::FromNarrow(WindowName(run.mode)), run.title, run.text,
                           run.withCancel, run.filter, run.hideCharacters, run.mode, run.readOnly);
        if (dialog.infoEdit && run.info) {
            dialog.infoEdit->SetCaption(run.infoLabel ? *run.infoLabel : ZString(), kCaptionSmall);
            dialog.infoEdit->SetText(*run.info);
        }
        ZWaitCursorSuspender suspender(&dialog);
        // Any result but Ok leaves before the first write, so the caller's strings change together
        // or not at all. The dialog is a local, so its edits have to be read before the lambda
        // ends.
        if (dialog.ShowModal() != kModalOk) return;
        accepted = true;
        run.text = dialog.edit->GetText();
        if (dialog.infoEdit && run.info) *run.info = dialog.infoEdit->GetText();
    });
    return accepted;
}

} // namespace

// --- ZEditDialog ---

ZEditDialog::ZEditDialog(ZControl* parent, const ZString& windowName, const ZString& title,
                         const ZString& text, bool withCancel, const ZCharSet* filter, bool hideCharacters,
                         ZEditDialogMode mode, bool readOnly)
    : ZGenericControl(GetWindowRoot(parent), windowName) {
    // A null filter means no restriction, and both build methods can pass the pointer on
    // unchecked.
    if (!filter) filter = &AllCharacters;
    // The parent is dereferenced here and again at the end, so it must not be null; RunModal finds
    // an owner first.
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), title, kDialogWindowFlags, ZPoint(),
                 ZPoint{1, 1}, 0);
    // Its position is remembered, and a read-only dialog's size too; moved
    // by any free point, not only the caption bar.
    flags.saveSubControlState = false;
    flags.saveWindowSize = readOnly;
    flags.dragNeedsStyleConsent = false;
    // A quarter of the work area: 1920 wide gives a minimum of 480.
    if (readOnly) MinClientSize.x = GetWorkAreaSizeScaled().width / 4;
    if (title.IsEmpty()) CaptionType = kCaptionNone;

    ZLayout* buttonRow = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    ZLayout::Make<ZOccupyBorderLayout>(this, 0, 0, 0, kButtonRowGap);

    // Must exist before the build methods run, as both insert it into their layouts.
    extraPanel = new ZPanel(this, ZString(), false);
    extraPanel->LayoutRatio.y = 0;
    if (mode == kEditDialogMultiLine || mode == kEditDialogWithInfo)
        BuildColumn(text, filter, mode, readOnly);
    else
        BuildSingleLine(text, filter);
    // Both build methods set edit, so one connection serves every mode; infoEdit is connected in
    // BuildColumn, where it is made.
    edit->OnChange().Connect(this, &ZEditDialog::OnEditChanged);

    if (readOnly)
        edit->SetReadOnly(true);
    else
        edit->SetSelection(0, ZEdit::kToTheEnd);
    // Only the painted text is masked: GetText still returns the real characters. infoEdit gets no
    // mask.
    if (hideCharacters) edit->maskChar = kHiddenCharacter;

    okButton = new ZButton(this, ZString("Ok"), kStandardOk);
    okButton->SetDefault();
    buttonRow->InsertControl(okButton);
    if (withCancel) {
        cancelButton = new ZButton(this, ZString("Cancel"), kStandardCancel);
        buttonRow->InsertControl(cancelButton);
    }
    edit->SetFocus();

    // Opened from a control inside a window: centred below that control.
    if (!parent->flags.root && !parent->IsWindow()) PositionNear(parent, true);
}

// OnTextAccepted lets go of its receivers as it goes.
ZEditDialog::~ZEditDialog() = default;

// The keyboard is the client control, between the edit at the top and the extra panel at the
// bottom. The edit comes first because CreateKeyboard binds the keys to it.
void ZEditDialog::BuildSingleLine(const ZString& text, const ZCharSet* filter) {
    edit = new ZEdit(this, ZString("Editor"), text, false);
    SetEditBorders(edit);
    edit->SetFilter(filter);
    SetClientControl(edit->CreateKeyboard(this));
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom)->InsertControl(extraPanel);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kTop)->InsertControl(edit);
}

// Insertion order is the order in the column: edit, infoEdit if the mode has one, keyboard unless
// read-only, extra panel. The multi-line edit has a vertical ratio of 100, the others 0.
void ZEditDialog::BuildColumn(const ZString& text, const ZCharSet* filter, ZEditDialogMode mode,
                              bool readOnly) {
    ZLayout* column = ZLayout::Make<ZLinearLayout>(this, ZLinearLayout::kVertical);
    if (mode == kEditDialogMultiLine) {
        edit = MakeMultiLineEdit(this, text);
        column->InsertControl(edit);
    } else {
        edit = new ZEdit(this, ZString("Editor"), text, false);
        edit->MinClientSize = Pair{kSingleLineMinimum, kSingleLineMinimum};
        edit->LayoutRatio.y = 0;
        SetEditBorders(edit);
        column->InsertControl(edit);
        // Starts with the main text only as a placeholder; RunModal replaces it with the info text
        // before the dialog is shown.
        infoEdit = MakeMultiLineEdit(this, text);
        infoEdit->SetFilter(filter);
        infoEdit->OnChange().Connect(this, &ZEditDialog::OnEditChanged);
        column->InsertControl(infoEdit);
    }
    // The keyboard types into edit only, not into infoEdit.
    if (!readOnly) {
        edit->SetFilter(filter);
        ZControl* keyboard = edit->CreateKeyboard(this);
        keyboard->LayoutRatio.y = 0;
        column->InsertControl(keyboard);
    }
    column->InsertControl(extraPanel);
}

// Listeners learn that something changed, not which of the two edits it was.
void ZEditDialog::OnEditChanged(ZNotifyEventArgs&) {
    ExecuteOnChange();
}

// Closing with anything but Ok raises no event. The event carries the text of edit alone; the info
// text travels only through RunModal.
void ZEditDialog::OnClosed() {
    ZGenericControl::OnClosed();
    if (ModalResult != kModalOk) return;
    ZTextAcceptedArgs args;
    args.sender = this;
    args.dialog = this;
    args.text = edit->GetText();
    OnTextAccepted.ExecuteImmediately(args);
}

// --- Runners ---

bool RunEditDialog(ZControl* parent, const ZString& title, ZString& text, bool withCancel,
                   const ZCharSet* filter, bool hideCharacters) {
    return RunModal({parent, title, text, withCancel, filter, hideCharacters, kEditDialogSingleLine, false});
}

bool RunMultiLineEditDialog(ZControl* parent, const ZString& title, ZString& text, bool withCancel,
                            const ZCharSet* filter, bool hideCharacters) {
    return RunModal({parent, title, text, withCancel, filter, hideCharacters, kEditDialogMultiLine, false});
}

bool RunEditDialogWithInfo(ZControl* parent, const ZString& title, ZString& text, const ZString& infoLabel,
                           ZString& info, bool withCancel, const ZCharSet* filter, bool hideCharacters) {
    return RunModal({parent, title, text, withCancel, filter, hideCharacters, kEditDialogWithInfo, false,
                     &infoLabel, &info});
}

// RunModal writes to its text after Ok, so it gets a copy and the caller's constant string stays
// untouched. The result is ignored, since there is nothing to accept.
void ShowTextDialog(ZControl* parent, const ZString& title, const ZString& text) {
    ZString shown = text;
    RunModal({parent, title, shown, false, &AllCharacters, false, kEditDialogMultiLine, true});
}

std::unique_ptr<ZEditDialog> CreateEditDialog(ZControl* parent, const ZString& title, const ZString& text,
                                              const ZEventHandler& handler, bool withCancel,
                                              const ZCharSet* filter, bool hideCharacters) {
    auto dialog = std::make_unique<ZEditDialog>(parent, ZString("EditDialog"), title, text, withCancel,
                                                filter, hideCharacters, kEditDialogSingleLine, false);
    // Attached before the window is shown, so no acceptance can be missed; a handler without a
    // receiver is skipped.
    if (handler.receiver) dialog->OnTextAccepted.AttachHandler(handler);
    dialog->ShowModeless();
    return dialog;
}

bool PromptPresetName(ZControl* parent, const ZString& prompt, ZString& name, const ZString& infoLabel,
                      ZString& info) {
    // Nobody to ask: the proposal stands, as it does where no prompt is installed.
    bool attended = CanShowMessageBoxes();
    // With no parent given, the owner is looked up in advance, through ZGuiRequests as in
    // RunModal. Otherwise RunModal would find none and return false, which the caller would take
    // for Cancel.
    if (attended && !parent) ZGuiRequests::Run([&] { attended = FindMessageBoxOwner() != nullptr; });
    // True with name and info unchanged, so an unattended run goes on with the proposed name.
    if (!attended) return true;
    return RunEditDialogWithInfo(parent, prompt, name, infoLabel, info, true);
}
