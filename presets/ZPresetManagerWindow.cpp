// The preset window's construction, its list, the bindings of its buttons
// and commands, and the maker the manager opens it through.

#include "presets/ZPresetManagerWindow.h"

#include <memory>

#include "base/ZException.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZEdit.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZSplitter.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZWindows.h"
#include "presets/ZPresetTree.h"
#include "values/ZNameLists.h"

using namespace preset_tree;

namespace {

constexpr int32_t kCaptionSmall = 1;
constexpr int32_t kOneCentredLine = 24;
// From this many folders on, the tree starts with its top level closed.
constexpr int32_t kAutoOpenFolders = 20;
constexpr uint32_t kSearchColour = 0xFF7F0000u;

// Looks a standard icon up by name, so the tables below can name icons in plain text; IconOnly and
// TextAndIcon both go through here.
int32_t Icon(const char* name) {
    return GetStdIconIndex(ZString::FromNarrow(name));
}

ZCaptionPtr Text(const char* text) {
    return ZCaptionPtr(ZString::FromNarrow(text), kOneCentredLine);
}

ZCaptionPtr IconOnly(const char* icon) {
    return ZCaptionPtr::FromStdIcon(Icon(icon));
}

ZCaptionPtr TextAndIcon(const char* text, const char* icon) {
    return ZCaptions::FromTextAndIcon(ZString::FromNarrow(text), Icon(icon), kImageLeft);
}

ZString Help(const char* text) {
    return ZString::FromNarrow(text);
}

// Gives the window that contains the parent, not the parent itself. Without a parent, or when the
// parent is flagged as root, the answer is null and the preset window is created without an owner.
ZControl* WindowOwner(ZControl* parent) {
    return parent && !parent->flags.root ? parent->GetWindow() : nullptr;
}

// The caller gets a raw pointer and owns the new window; the manager keeps it as its presetWindow
// and deletes it. The signature has to match ZPresetWindowMaker, because the address is handed
// over below.
ZControl* MakePresetWindow(ZPresetManager& manager, ZControl* parent) {
    return new ZPresetManagerWindow(manager, parent);
}

} // namespace

// The manager receives a plain function pointer returning a ZControl, so its header does not have
// to know the window class.
void InstallPresetWindow() {
    SetPresetWindowMaker(&MakePresetWindow);
}

// ---------------------------------------------------------------------------
// The preset list

ZPresetListBox::ZPresetListBox(ZControl* parent, const ZString& name, ZPresetManagerWindow* owner)
    : ZListBox(parent, name, kOwnItemList), window(owner) {
    // Rows are dragged under this data name. A finished drag comes back through
    // OnDragDropFinished, while a move reported by index arrives at the window as ItemMoved.
    dragDataName = ZString("preset");
    SetFlag(kItemsDragDrop, true);
}

// The base class handles the input first, so HasValidCurrent is asked after it has dealt with the
// click. A double-click that leaves no valid current row posts nothing; otherwise the window's
// OnListActivated answers the notification by loading the preset.
void ZPresetListBox::OnItemInput(ZInputEvent& event, int32_t index) {
    ZListBox::OnItemInput(event, index);
    if (event.code != EventLeftDoubleClick || !HasValidCurrent()) return;
    PostNotify(ItemDoubleClicked);
}

// The window is told after the base class has finished, whether or not the target took the data.
// The window pointer may be null, in which case only the base handling happens.
void ZPresetListBox::OnDragDropFinished(ZControl* target, const ZString& name, ZPoint point, bool taken) {
    ZListBox::OnDragDropFinished(target, name, point, taken);
    if (window) window->OnListDragFinished();
}

// Null for an index outside the list: with three rows, 0 to 2 give a preset, while -1 (no
// selection) and 3 give null. The cast is unchecked, so every item put into this list must be a
// ZPresetListItem.
ZXMLItem* ZPresetListBox::GetPreset(int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return static_cast<ZPresetListItem*>(GetItem(index))->preset;
}

// ---------------------------------------------------------------------------
// Construction

ZPresetManagerWindow::ZPresetManagerWindow(ZPresetManager& presetManager, ZControl* parent)
    : ZGenericControl(GetWindowRoot(parent), ZString("Presets_") + presetManager.GetClassName()),
      manager(&presetManager) {
    // The title is the text the Presets button shows while no preset is current.
    CreateWindow(WindowOwner(parent), presetManager.GetButtonText(), 0, ZPoint(), ZPoint{1, 1}, 0);
    // Read once, before any button is made: CreateTreeButtons and CreateListButtons test this flag
    // to decide on the extra buttons.
    secretFeatures = SecretFeaturesOn();
    flags.saveSubControlState = true;

    // The tree must be up to date before the folder items are made, because they point at its
    // elements. Reading it after that point would leave them pointing at elements that may be
    // gone.
    manager->LoadPresets();
    SetHelp(Help("<name>Preset management window</name> provides management for your presets."));
    AddWindowCommands();

    ZXMLItem& store = manager->GetPresets();
    // Held by a unique_ptr until the tree control exists, so that an exception while the folders
    // are walked or the tree is created still frees the items.
    auto root = std::make_unique<Item>(nullptr, ZString(), &store);
    Item::AddFolderItems(*root, store);
    // The deep search comes first for a reason: once a preset is known to exist somewhere, the
    // store has at least one element, so GetSubItem can be dereferenced. An empty store gives
    // false, and the window is then built without the favourite, rename, sort, search and
    // information controls.
    namedPresets = store.HasSubItemDeep(ZString("preset")) && store.GetSubItem()->FindAttribute(kName);
    // With 19 folders counted this is false, with 20 it is true. It must be set before CreateTree,
    // which passes it to the tree control, and before AddTreeCommands, which binds the switch to
    // it.
    autoOpen = store.CountItemsNamed(ZString("Directory")) >= kAutoOpenFolders;

    splitter = new ZSplitter(this, ZString("splitter"), false);
    splitter->SetGridSize(2, 1);
    SetClientControl(splitter);
    CreateTree();
    // Ownership is given up directly before SetRoot takes the items, with nothing in between that
    // could throw. From here on rootFolder is only a borrowed pointer to the tree's root.
    rootFolder = root.release();
    tree->SetRoot(rootFolder);
    // Closes just the folders directly below the root. The root itself stays open, so the
    // top-level names remain visible.
    if (autoOpen)
        for (const auto& child : rootFolder->children)
            child->SetOpen(false);
    AddTreeCommands();
    CreateTreeButtons();
    CreateList();
    AddListCommands();
    CreateListButtons();
    // The panes go into the splitter's two columns only now, after both have been built: folders
    // in column 0, presets in column 1.
    splitter->SetCell(0, 0, tree);
    splitter->SetCell(1, 0, list);
    // Comes after both panes are in place, since it selects in them. The search and information
    // fields do not exist yet, so whatever the selection triggers must manage without them.
    SelectManagersPreset();
    AddBottomRows();
}

ZPresetManagerWindow::~ZPresetManagerWindow() = default;

// Builds a command whose execution ends in the given window method: OnExecute calls OnCommand,
// which looks the command up among the bindings. The control owns the command; the returned
// pointer is borrowed.
ZCommand* ZPresetManagerWindow::AddCommandTo(ZControl* control, const char* name, const ZCaptionPtr& caption,
                                             bool* checkFlag, Handler handler, const char* help) {
    // A non-null checkFlag turns the command into a switch tied to that bool. The flag must live
    // as long as the command, so callers pass members of the window and not local variables.
    auto command = std::make_unique<ZCommand>(ZString::FromNarrow(name), caption, checkFlag != nullptr,
                                              checkFlag ? ZBoolBinding(checkFlag) : ZBoolBinding());
    if (help) command->helpText = Help(help);
    command->OnExecute.Attach(this, &ZPresetManagerWindow::OnCommand);
    // The binding is keyed by the command's address, which has to be taken here: after the move
    // into AddCommand the local pointer is empty.
    Bind(command.get(), handler);
    return control->AddCommand(std::move(command));
}

// Makes a button, places it at the end of the row and routes its click through OnButton to the
// handler. The lookup goes by address and not by name, which is why Submit preset and Download
// presets can share one name and still run different handlers.
ZButton* ZPresetManagerWindow::AddRowButton(ZControl* owner, ZLayout* row, const char* name,
                                            const ZCaptionPtr& caption, Handler handler, const char* help) {
    auto* button = new ZButton(owner, ZString::FromNarrow(name), caption);
    button->OnClick.Attach(this, &ZPresetManagerWindow::OnButton);
    // Takes the row buttons out of the Tab order. The two Random buttons of the preset list switch
    // this back on after the call.
    button->flags.tabStop = false;
    if (help) button->SetHelp(Help(help));
    row->InsertControl(button);
    Bind(button, handler);
    return button;
}

void ZPresetManagerWindow::AddWindowCommands() {
    AddCommandTo(
        this, "Backup", Text("Backup"), nullptr, &ZPresetManagerWindow::OnBackup,
        "<name>Backup</name> button lets you backup presets for all Corvimont software into a single "
        "file, so you can transfer it to a different machine and restore the presets there for "
        "example.");
    AddCommandTo(
        this, "Restore", Text("Restore from backup"), nullptr, &ZPresetManagerWindow::OnRestore,
        "<name>Restore from backup</name> button lets you restore presets for all Corvimont software "
        "from a single file created by the <reference>Backup</reference> button.");
}

void ZPresetManagerWindow::CreateTree() {
    tree = new ZPresetFolderTree(splitter, ZString("tree"), this);
    tree->SetCaption(ZString("Folders"), kCaptionSmall);
    tree->SelectionChanged.Connect(this, &ZPresetManagerWindow::OnTreeSelection);
    tree->LayoutRatio.x = 1;
    tree->flags.enableSaveState = true;
    // Uses the value the constructor derived from the folder count, so a large store starts with
    // automatic opening on to go with its closed top level.
    tree->SetAutoOpen(autoOpen);
    tree->SetHelp(
        Help("<name>Folders tree</name> lets you organize your presets into any number of folders. "
             "Use the buttons at the bottom of the window to create, rename or delete sub-folders. "
             "Note that these are not actual files & folders on disk, but are records in the preset "
             "database."));
}

void ZPresetManagerWindow::AddTreeCommands() {
    // Because the switch is bound to autoOpen, it already shows as on when the constructor found
    // enough folders, without any click by the user.
    AddCommandTo(
        tree, "AutoOpen", Text("Auto-open"), &autoOpen, &ZPresetManagerWindow::OnAutoOpen,
        "<name>Auto-open</name> switch makes the tree automatically open selected items, so that all "
        "sub-folders are visible, whenever you select one. This makes it easier to browse through "
        "large structures containing many folders. The switch also makes the browser show all "
        "presets available in the selected folder including all sub-folders (except when you select "
        "the root folder).");
    AddCommandTo(
        tree, "OpenAll", Text("Open all"), nullptr, &ZPresetManagerWindow::OnOpenAll,
        "<name>Open all</name> button expands the whole tree, so you can see all of the folders. This "
        "may be handy when editing large preset structures.");
    AddCommandTo(
        tree, "CloseAll", Text("Close all"), nullptr, &ZPresetManagerWindow::OnCloseAll,
        "<name>Close all</name> button collapses the whole tree except for the root folder. This may "
        "be handy when editing large preset structures.");
}

void ZPresetManagerWindow::CreateTreeButtons() {
    // Each docked row takes its strip from what the rows before it left:
    // the first row lies lowest.
    ZLayout* first = ZLayout::Make<ZSideLayout>(tree, ZSideLayout::kBottom);
    // Docked second, so it lies above the first: Add, Rename and Delete form the upper row, Export
    // and Import the lower one.
    ZLayout* second = ZLayout::Make<ZSideLayout>(tree, ZSideLayout::kBottom);
    buttons[kFolderAdd] = AddRowButton(tree, second, "add", Text("Add"), &ZPresetManagerWindow::OnAddFolder,
                                       "<name>Add</name> button creates a new folder in the tree");
    buttons[kFolderRename] =
        AddRowButton(tree, second, "rename", Text("Rename"), &ZPresetManagerWindow::OnRenameFolder,
                     "<name>Rename</name> button lets you rename the selected folder.");
    buttons[kFolderDelete] =
        AddRowButton(tree, second, "delete", Text("Delete"), &ZPresetManagerWindow::OnDeleteFolder,
                     "<name>Delete</name> button deletes the folder including all the presets and subfolders "
                     "in it.");
    buttons[kExport] =
        AddRowButton(tree, first, "export", Text("Export"), &ZPresetManagerWindow::OnExport,
                     "<name><img icon=export> Export</name> button lets you export the selected folder "
                     "including all presets and sub-folders into a file, which you can then transfer to any "
                     "computer. Or just use as a back-up.");
    buttons[kImport] = AddRowButton(
        tree, first, "import", Text("Import"), &ZPresetManagerWindow::OnImport,
        "<name><img icon=import> Import</name> button lets you import a file containing presets "
        "and sub-folders and add it to the selected folder. The importer will ask you whether to "
        "destroy the original contents, so that new presets replace previous ones, or to keep "
        "both.");
    // The buttons below are extras for "SecretFeatures". Their pointers are not stored in the
    // buttons array, so code that works through that array does not reach them.
    if (!secretFeatures) return;
    AddRowButton(tree, first, "importall", Text("Import all"), &ZPresetManagerWindow::OnImportAll,
                 "<name><img icon=import> Import all</name> button lets you import all files from the "
                 "specified directory and add them to the selected folder.");
    AddRowButton(tree, first, "importall", Text("Authors"), &ZPresetManagerWindow::OnAuthors,
                 "<name><img icon=analyse> Authors</name> displays a report of the authors creating the "
                 "presets.");
}

void ZPresetManagerWindow::CreateList() {
    list = new ZPresetListBox(splitter, ZString("listbox"), this);
    list->SetCaption(ZString("Presets"), kCaptionSmall);
    list->MinClientSize = Pair{150, 300};
    list->SelectionChanged.Connect(this, &ZPresetManagerWindow::OnListSelection);
    // A double-click and the activation event (the Enter key) share one handler, so both do
    // exactly what the Load button does.
    list->ItemDoubleClicked.Connect(this, &ZPresetManagerWindow::OnListActivated);
    list->ItemActivated.Connect(this, &ZPresetManagerWindow::OnListActivated);
    list->ItemMoved.Connect(this, &ZPresetManagerWindow::OnListMoved);
    // Puts the keyboard in the preset list from the start, so a preset can be chosen and loaded
    // without clicking first.
    list->SetFocus();
    list->flags.enableSaveState = true;
    list->SetHelp(
        Help("<name>Presets list</name> contains all presets available in the selected folder. "
             "<control>Double-click</control> on a preset or use <control>Load</control> button to "
             "load a preset. Use the buttons at the bottom of the list to perform additional changes. "
             "Please note that these are not actual files & folders on disk, but are records in the "
             "preset database."));
}

void ZPresetManagerWindow::AddListCommands() {
    // These three commands rely on attributes that belong to named presets, so a store without
    // names does not get them. The browsing commands further down are made in either case.
    if (namedPresets) {
        AddCommandTo(
            list, "Favourite", IconOnly("heartfull"), nullptr, &ZPresetManagerWindow::OnFavourite,
            "<name><img icon=heartfull> Favourite</name> button toggles the 'favourite' indicator for "
            "the selected preset.");
        // The handler is Actualise itself: the binding changes showFavouritesOnly, and what
        // remains is to rebuild the list. The Sort switch works the same way with sortedView.
        ZCommand* show =
            AddCommandTo(list, "ShowFavourite", TextAndIcon("Show", "heartfull"), &showFavouritesOnly,
                         &ZPresetManagerWindow::Actualise,
                         "<name><img icon=heartfull> Show</name> button shows only the favourite presets and "
                         "hides the others.");
        show->flags2 |= ZCommand::kFlag2Spacer;
        // Affects the view alone. The stored order is changed by the separate Sort button in the
        // bottom row, which calls OnSort.
        ZCommand* sort =
            AddCommandTo(list, "Sort", Text("Sort"), &sortedView, &ZPresetManagerWindow::Actualise,
                         "<name><img icon=rotate> Sort</name> button shows the presets sorted "
                         "alphabetically.");
        sort->flags2 |= ZCommand::kFlag2Spacer;
    }
    // The random, previous and next commands are kept in members so that they can be reached after
    // creation, unlike the commands above, whose pointers are dropped.
    randomCommand = AddCommandTo(
        list, "RandomPreset", IconOnly("randomize"), nullptr, &ZPresetManagerWindow::OnRandomPreset,
        "<name><img icon=randomize> Random</name> button selects and loads a random "
        "preset from the current folder. This way you can quickly browse the presets in "
        "the folder in a completely random order.");
    previousCommand = AddCommandTo(
        list, "Previous", IconOnly("lefttriangle"), nullptr, &ZPresetManagerWindow::OnPreviousPreset,
        "<name><img icon=lefttriangle> Previous</name> button selects and loads the "
        "previous preset from the current folder.");
    nextCommand =
        AddCommandTo(list, "Next", IconOnly("righttriangle"), nullptr, &ZPresetManagerWindow::OnNextPreset,
                     "<name><img icon=righttriangle> Next</name> button selects and loads the next "
                     "preset from the current folder.");
}

void ZPresetManagerWindow::CreateListButtons() {
    // As with the tree, the row docked first lies lowest: the online exchange at the bottom, the
    // buttons that load and edit presets above it.
    ZLayout* first = ZLayout::Make<ZSideLayout>(list, ZSideLayout::kBottom);
    ZLayout* second = ZLayout::Make<ZSideLayout>(list, ZSideLayout::kBottom);
    // Submitting needs a selected preset, so this button is kept in the array. Download presets
    // works with no selection, and its pointer is not kept.
    buttons[kSubmit] = AddRowButton(
        list, first, "OnlinePresetExchange", Text("Submit preset"), &ZPresetManagerWindow::OnSubmitPreset,
        "<name><img icon=network> Submit preset</name> button submits the selected preset to the "
        "online exchange servers and retrieves all the presets currently in the database. This "
        "feature serves as an online database of presets available for all the user community. "
        "Please do not submit garbage presets.");
    AddRowButton(
        list, first, "OnlinePresetExchange", Text("Download presets"),
        &ZPresetManagerWindow::OnDownloadPresets,
        "<name><img icon=network> Download presets</name> button retrieves all the presets currently "
        "in the database. This feature serves as an online database of presets available for all the "
        "user community. Please consider participating by submitting your presets as well.");
    buttons[kLoad] =
        AddRowButton(list, second, "load", Text("Load"), &ZPresetManagerWindow::OnLoad,
                     "<name>Load</name> button loads the specified preset. Please note that you can "
                     "do the same thing by double-clicking the preset itself or pressing the Enter "
                     "key.");
    AddRowButton(list, second, "add", Text("Add"), &ZPresetManagerWindow::OnAdd,
                 "<name>Add</name> button creates a new preset using the current settings.");
    if (secretFeatures) {
        ZButton* random = AddRowButton(
            list, second, "add", TextAndIcon("Random", "add"), &ZPresetManagerWindow::OnAddRandom,
            "<name><img icon=add> Add</name> button saves a new preset with a random "
            "name.");
        random->flags.tabStop = true;
    }
    // Needs both conditions, since a random name can only be given where presets carry names.
    if (secretFeatures && namedPresets) {
        ZButton* rename =
            AddRowButton(list, second, "randomrename", TextAndIcon("Random", "pencil"),
                         &ZPresetManagerWindow::OnRandomRename,
                         "<name><img icon=pencil> Random rename</name> button changes the name of "
                         "the preset to a random name.");
        rename->flags.tabStop = true;
    }
    // Without named presets this slot is never filled here, and the permanent sort slot likewise
    // needs "SecretFeatures" too. Code that goes through the buttons array must allow for such
    // gaps.
    if (namedPresets)
        buttons[kPresetRename] =
            AddRowButton(list, second, "rename", Text("Rename"), &ZPresetManagerWindow::OnRename,
                         "<name>Rename</name> button lets you rename the selected preset.");
    buttons[kReplace] = AddRowButton(
        list, second, "replace", Text("Replace"), &ZPresetManagerWindow::OnReplace,
        "<name><img icon=replace> Replace</name> button replaces the selected preset by one with "
        "current settings.");
    buttons[kPresetDelete] =
        AddRowButton(list, second, "delete", Text("Delete"), &ZPresetManagerWindow::OnDelete,
                     "<name>Delete</name> button deletes the selected preset.");
    if (secretFeatures && namedPresets)
        buttons[kPermanentSort] = AddRowButton(
            list, second, "sort", Text("Sort"), &ZPresetManagerWindow::OnSort,
            "<name><img icon=rotate> Sort</name> button sorts the presets by name. Please note that "
            "this change is permanent.");
}

// Translates the manager's current preset ID into a selection in this window. The list is
// collected with topLevel true, as for browsing, so a current preset inside a left-out
// "Randomizer" folder is not found and nothing gets selected.
void ZPresetManagerWindow::SelectManagersPreset() {
    ZPresetManager::PresetList presets;
    ZPresetManager::CollectPresets(manager->GetPresets(), presets, true);
    // The collected order matters for nameless presets: their ID is "~" and a list index, so "~4"
    // finds the right preset only if the list is collected the same way as when the ID was made.
    const int32_t index =
        ZPresetManager::FindPresetIndex(manager->GetPresets(), presets, manager->GetCurrentPreset().id);
    if (index < 0) return;
    // The element belongs to the manager's tree, so the pointer outlasts the local list, but not a
    // rereading of the store.
    currentPreset = presets.At(index);
    if (currentPreset) SelectPreset(*currentPreset);
}

void ZPresetManagerWindow::AddBottomRows() {
    AddCloseButton(ZString());
    // A store without named presets gets just the close button. The search and information fields
    // are then not created, so code that uses them has to allow for their absence.
    if (!namedPresets) return;

    // Docked before the information row, so the search field lies below it.
    ZLayout* searchRow = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    searchField = new ZEdit(this, ZString("Search"), ZString(), false);
    searchField->LayoutBorder.y = 8;
    searchField->ColorizeTint = ZColor(kSearchColour);
    searchField->textColor = 2;
    // Each change of the text rebuilds the list straight away; there is no separate button to
    // start a search.
    searchField->OnChange().Connect(this, &ZPresetManagerWindow::OnSearchChanged);
    searchField->SetHelp(Help("<name>Search</name> filters the list of available presets to those containing "
                              "the keywords in name or information."));
    AddLabeledControl(this, Text("Search"), searchField);
    auto* clear = new ZButton(this, ZString("Clear"), Text("Clear"));
    // With a ratio of 0 the button claims no share of the spare width, which is left to the search
    // field.
    clear->LayoutRatio.x = 0;
    clear->OnClick.Attach(this, &ZPresetManagerWindow::OnButton);
    clear->SetHelp(Help("<name>Clear</name> button deletes all text in the search field."));
    // This button is not made by AddRowButton, so the click and the binding are set up by hand.
    // Both are needed: without the binding, OnButton would find no handler and the click would do
    // nothing.
    Bind(clear, &ZPresetManagerWindow::OnClearSearch);
    searchRow->InsertControl(clear);

    ZLayout* infoRow = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom);
    infoField = new ZEdit(this, ZString("info"), ZString(), false);
    infoField->SetCaption(ZString("Preset information"), kCaptionSmall);
    infoField->SetMultiLine(true);
    infoField->minLines = 5;
    // The text is for reading only. Changes go through the Edit command added to this field below,
    // which runs OnEditInfo.
    infoField->SetReadOnly(true);
    infoField->flags.collapsable = true;
    // Starts folded away, so the presets get the room until the user opens the field.
    infoField->SetCollapsed(ZValueRef<bool>(true));
    infoField->LayoutRatio.y = 100;
    infoField->MinClientSize.y = 80;
    infoField->SetHelp(Help("<name>Preset information</name> field contains optional information about the "
                            "preset, which you can edit when creating or renaming the preset."));
    // A null help text is allowed: AddCommandTo then leaves the command's helpText as it was
    // constructed.
    AddCommandTo(infoField, "Edit", Text("Edit"), nullptr, &ZPresetManagerWindow::OnEditInfo, nullptr);
    infoRow->InsertControl(infoField);
}

// ---------------------------------------------------------------------------
// Events

void ZPresetManagerWindow::RunBound(const void* sender) {
    for (const auto& [bound, handler] : bindings)
        if (bound == sender) {
            (this->*handler)();
            // Leaves as soon as the first match has run. A handler may change the bindings, and
            // going on with the loop would then use iterators that no longer hold. A sender
            // without a binding is silently ignored.
            return;
        }
}

void ZPresetManagerWindow::OnCommand(ZCommandEventArgs& args) {
    RunBound(args.command);
}

// The lookup compares plain addresses, so the sender must be the same address that was given to
// Bind when the button was made.
void ZPresetManagerWindow::OnButton(ZControlEventArgs& args) {
    RunBound(args.sender);
}

void ZPresetManagerWindow::OnTreeSelection(ZNotifyEventArgs&) {
    Actualise();
}

// Selecting a row shows its information and nothing more; loading takes a double-click, Enter or
// the Load button.
void ZPresetManagerWindow::OnListSelection(ZNotifyEventArgs&) {
    ShowPresetInfo();
}

void ZPresetManagerWindow::OnListActivated(ZNotifyEventArgs&) {
    OnLoad();
}

// Passes on the two row indices, which refer to the list as shown; favourites, sorting and
// searching can make that differ from the stored order.
void ZPresetManagerWindow::OnListMoved(ZItemMoveEventArgs& args) {
    OnPresetMoved(args.from, args.to);
}

void ZPresetManagerWindow::OnSearchChanged(ZNotifyEventArgs&) {
    Actualise();
}

// ---------------------------------------------------------------------------
// Failures

void ZPresetManagerWindow::ShowFailureAndReload(const ZException& e) {
    // The failure is reported first, then the tree is read again from the store, which discards
    // changes that were made in memory but not saved.
    ShowErrorMessage(this, MessageText(e.GetMessage()));
    try {
        // Reload and not LoadPresets: a change that failed before saving leaves the file's size
        // and time as they were, so LoadPresets would take the half-changed tree for current.
        // RefreshTree has to follow, because the folder items point at elements of the old tree.
        manager->Reload();
        RefreshTree();
    } catch (const ZException& again) {
        // The store now read cannot be shown either (a folder without a name).
        ShowErrorMessage(this, MessageText(again.GetMessage()));
    }
}

// For actions that alter the presets. A ZException ends the body early and the store is reread, so
// preset pointers taken before the call must not be used afterwards. The caller is not told of the
// failure: steps that depend on success belong inside the body.
void ZPresetManagerWindow::Changing(const std::function<void()>& body) {
    try {
        body();
    } catch (const ZException& e) {
        ShowFailureAndReload(e);
    }
}

// For actions that leave the tree as it is: a failure is shown, but nothing is reread, so the
// selection and the items stay. As in Changing, exceptions of types other than ZException pass
// through to the caller.
void ZPresetManagerWindow::Showing(const std::function<void()>& body) {
    try {
        body();
    } catch (const ZException& e) {
        ShowErrorMessage(this, MessageText(e.GetMessage()));
    }
}
