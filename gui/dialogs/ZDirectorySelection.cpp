/*
 * Lets the user pick a folder in a modal tree window and carries the choice into a text field. The
 * selector joins its root and the field's text to preselect a folder, runs the window, and turns
 * the chosen full path back into one relative to the root. The tree's enableSaveState flag settles
 * which start folder wins: while it is on, LoadState applies the remembered root and path, and a
 * caller that has its own start folder clears it before ShowModal.
 */
#include "gui/dialogs/ZDirectorySelection.h"

#include "base/ZCaption.h"
#include "base/ZPath.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZEdit.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"

namespace {

// Window flags 1: a tool window owned by the parent's window.
constexpr int32_t kFolderWindowFlags = 1;
constexpr int32_t kTreeMinimum = 300;
constexpr int32_t kSearchIcon = 121;
constexpr int32_t kSelectButtonMinimum = 50;

const ZHashedName kKeyRoot("Root");
const ZHashedName kKeyPath("Path");

} // namespace

// ---------------------------------------------------------------------------
// The window

ZDirectorySelectionWindow::ZDirectorySelectionWindow(ZControl* parent, const ZString& name,
                                                     const ZString& title, const ZString& rootPath,
                                                     bool withButtons)
    : ZGenericControl(GetWindowRoot(parent), ZString("Directory_") + name) {
    // The parent is dereferenced here and must not be null. A root parent has no window to own
    // this one, hence the null owner.
    CreateWindow(parent->flags.root ? nullptr : parent->GetWindow(), title, kFolderWindowFlags, ZPoint(),
                 ZPoint{1, 1}, 0);
    tree = new ZDirectoryTreeControl(this, ZString("tree"), rootPath, false, true);
    tree->MinClientSize = Pair{kTreeMinimum, kTreeMinimum};
    tree->AddToolButtons(nullptr, false);
    SetClientControl(tree);
    custom = new ZPanel(this, ZString("custom"), false);
    if (withButtons) AddCancelButton(0);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom)->AddControl(custom);
}

ZString ZDirectorySelectionWindow::GetSelectedPath() const {
    return tree->GetNodePath(tree->GetCurrentItem());
}

bool ZDirectorySelectionWindow::SaveState(ZXMLItem& element) {
    ZGenericControl::SaveState(element);
    // Asking for the path of a null node yields the tree's root.
    element.SetAttribute(kKeyRoot, ZVariant(tree->GetNodePath(nullptr)));
    element.SetAttribute(kKeyPath, ZVariant(GetSelectedPath()));
    return true;
}

void ZDirectorySelectionWindow::LoadState(ZXMLItem& element) {
    ZGenericControl::LoadState(element);
    // The base's state has been loaded by now; only the remembered folder is skipped. Since the
    // flag is cleared at the end, a second load leaves the tree alone too.
    if (!tree->flags.enableSaveState) return;
    // The root goes first because the path is then selected in the tree built from it.
    if (element.HasAttribute(kKeyRoot)) tree->SetRootPath(element.GetAttribute().ToString(), false, false);
    if (element.HasAttribute(kKeyPath)) tree->SelectPath(element.GetAttribute().ToString(), false);
    tree->flags.enableSaveState = false;
}

// ---------------------------------------------------------------------------
// The path selector

ZPathSelector::ZPathSelector(ZControl* parent, const ZString& name, const ZString& root)
    : ZPanel(parent, name, false), rootPath(root) {
    // The field and the button show the panel's help, and only that.
    flags.showSubControlHelp = false;
    pathField = new ZEdit(this, ZString("path"), ZString(), false);
    pathField->flags.useParentHelp = true;
    pathField->OnChange().Connect(this, &ZPathSelector::OnFieldChanged);
    SetClientControl(pathField);
    selectButton = new ZButton(this, ZString("select"), ZCaptionPtr::FromStdIcon(kSearchIcon, 0));
    selectButton->flags.useParentHelp = true;
    selectButton->LayoutRatio.x = 0;
    selectButton->MinClientSize.x = kSelectButtonMinimum;
    selectButton->OnClick.Connect(this, &ZPathSelector::OnSelectClicked);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kRight)->AddControl(selectButton);
}

ZPathSelector::~ZPathSelector() = default;

ZString ZPathSelector::GetPath() const {
    return pathField->GetText();
}

void ZPathSelector::SetPath(const ZString& path) {
    pathField->SetText(path);
}

void ZPathSelector::LoadState(ZXMLItem& element) {
    ZPanel::LoadState(element);
    // Runs the event at once, whereas an edit in the field or a newly chosen folder posts it.
    ExecuteOnChange();
}

void ZPathSelector::OnFieldChanged(ZNotifyEventArgs& args) {
    (void)args;
    PostOnChange();
}

void ZPathSelector::OnSelectClicked(ZControlEventArgs& args) {
    (void)args;
    // The selector's own name goes into the window's name, so selectors with different names
    // remember their windows separately.
    ZDirectorySelectionWindow window(this, name, ZString("Select path"), rootPath, true);
    // The window starts at the field's folder, not at the one it remembers.
    window.tree->flags.enableSaveState = false;
    const ZString old = pathField->GetText();
    // With the root /data and the field at music, the tree starts at /data/music; choosing
    // /data/films then puts films in the field.
    window.tree->SelectPath(rootPath.IsEmpty() ? old : CombinePath(rootPath, old), false);
    // Any result but 1 leaves the field untouched and sends no event.
    if (window.ShowModal() != 1) return;
    const ZString chosen = window.GetSelectedPath();
    const ZString text = rootPath.IsEmpty() ? chosen : ZFile::GetRelativePath(chosen, rootPath);
    // "Music" and "music" are two folders here: only the same text is no change.
    if (text.Equals(old)) return;
    pathField->SetText(text);
    // Setting the text from code does not report a change, which SetPath relies on, so the event
    // is posted here.
    PostOnChange();
}
