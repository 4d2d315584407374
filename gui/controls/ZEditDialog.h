#pragma once
// ZEditDialog: the small window that asks for a line of text (a new name, a
// value typed as text) or shows and edits a longer one: an edit "Editor",
// its on-screen keyboard, an empty strip for a caller's extra controls and a
// row of "Ok" and, on request, "Cancel". The runners below show it modally
// and copy the text back after "Ok"; CreateEditDialog shows it modeless and
// hands the text to a handler when it is closed with "Ok".
//
// A runner without a parent goes over the window in front. Where nobody can
// answer a dialog (no window system, or the headless system
// standing in for a missing display) the modal runners answer as "Cancel"
// would and leave the caller's texts alone.

#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZCharSet.h"
#include "base/ZEvent.h"
#include "base/ZString.h"
#include "gui/tree/ZControl.h"

class ZButton;
class ZEdit;
class ZPanel;

enum ZEditDialogMode : int32_t {
    kEditDialogSingleLine = 0,
    kEditDialogMultiLine = 1,
    // A single line plus a multi-line information text.
    kEditDialogWithInfo = 2,
};

class ZEditDialog;

// What OnTextAccepted hands its handlers: the dialog and a copy of the text.
struct ZTextAcceptedArgs : ZEventArgs {
    ZEditDialog* dialog = nullptr;
    ZString text;
};
// Pointers and a string: nothing points into the record.
template <> struct ZRelocatable<ZTextAcceptedArgs> : std::true_type {};

class ZEditDialog : public ZGenericControl {
public:
    // The name names the window and its state file; an empty title gives a
    // window without a caption bar. The filter is not owned (one of the
    // character sets of ZCharSet.h); hideCharacters masks the text with '#'.
    ZEditDialog(ZControl* parent, const ZString& name, const ZString& title, const ZString& text,
                bool withCancel, const ZCharSet* filter, bool hideCharacters, ZEditDialogMode mode,
                bool readOnly);
    ~ZEditDialog() override;

    // The base's closing, then OnTextAccepted at once when "Ok" ended a
    // modeless run. A modal run hands its value to the runner instead.
    void OnClosed() override;

    ZButton* okButton = nullptr;
    ZButton* cancelButton = nullptr; // none unless asked for
    // Between the edit and the buttons; it does not stretch vertically.
    ZPanel* extraPanel = nullptr;
    ZEvent<ZTextAcceptedArgs> OnTextAccepted;
    ZEdit* edit = nullptr;
    ZEdit* infoEdit = nullptr; // kEditDialogWithInfo only

private:
    void BuildSingleLine(const ZString& text, const ZCharSet* filter);
    // Modes 1 and 2: the edits in one column, then the keyboard and the strip.
    void BuildColumn(const ZString& text, const ZCharSet* filter, ZEditDialogMode mode, bool readOnly);
    void AddButtons(bool withCancel);
    void OnEditChanged(ZNotifyEventArgs& args);
};

// A single-line dialog "EditDialog" run modally: true and the edited text
// in text after "Ok"; false, text unchanged, after "Cancel", Escape or a
// close request.
bool RunEditDialog(ZControl* parent, const ZString& title, ZString& text, bool withCancel = true,
                   const ZCharSet* filter = &AllCharacters, bool hideCharacters = false);
// The same with a multi-line edit, window "EditDialogMultiLine".
bool RunMultiLineEditDialog(ZControl* parent, const ZString& title, ZString& text, bool withCancel = true,
                            const ZCharSet* filter = &AllCharacters, bool hideCharacters = false);
// A line and a multi-line information text under the label, window
// "EditDialogWithInfo"; both texts come back after "Ok".
bool RunEditDialogWithInfo(ZControl* parent, const ZString& title, ZString& text, const ZString& infoLabel,
                           ZString& info, bool withCancel = true, const ZCharSet* filter = &AllCharacters,
                           bool hideCharacters = false);
// The text read only with an "Ok" button, window "EditDialogMultiLine"; it
// reopens with the size it was closed with.
void ShowTextDialog(ZControl* parent, const ZString& title, const ZString& text);
// A single-line dialog "EditDialog" shown modeless; the handler joins
// OnTextAccepted. The caller owns the dialog, closes and deletes it.
std::unique_ptr<ZEditDialog> CreateEditDialog(ZControl* parent, const ZString& title, const ZString& text,
                                              const ZEventHandler& handler, bool withCancel = true,
                                              const ZCharSet* filter = &AllCharacters,
                                              bool hideCharacters = false);

// The preset naming prompt of the controls' presets: RunEditDialogWithInfo
// with a Cancel button; where nobody can answer, the proposed name and
// information stand (true). InstallStandardControls installs it.
bool PromptPresetName(ZControl* parent, const ZString& prompt, ZString& name, const ZString& infoLabel,
                      ZString& info);
