// The preset window's folder handlers: adding, renaming and deleting
// folders of the store, and the folder tree's commands, which change only
// what the tree shows.

#include <memory>

#include "base/ZFormatter.h"
#include "gui/controls/ZEditDialog.h"
#include "gui/controls/ZMessageBox.h"
#include "io/ZXMLText.h"
#include "presets/ZPresetManagerWindow.h"
#include "presets/ZPresetTree.h"

using namespace preset_tree;

// Each handler that changes the store runs inside a Changing block: it takes the selected folder,
// asks the user, then alters the store's element and its tree item together and saves. A cancelled
// dialog returns before anything is touched. The tree is refreshed ahead of the window, whose
// Actualise lists the tree's current folder and recounts the captions. The open and close commands
// leave the store alone and end with the tree's refresh or without one.
void ZPresetManagerWindow::OnAddFolder() {
    Changing([&] {
        Item* parent = GetSelectedFolder();
        if (!parent) return;
        ZString name("New folder ");
        if (!RunEditDialog(this, ZString("Enter the name of the new folder"), name)) return;
        ZXMLItem* element = parent->folder->AddSubItem(ZString("Directory"));
        element->SetAttribute(kFolderName, ZVariant(name));
        Item* added = parent->AppendChild(std::make_unique<Item>(parent, name, element));
        manager->Save();
        MakeTreeCurrent(added);
        tree->Actualise();
        Actualise();
    });
}

void ZPresetManagerWindow::OnRenameFolder() {
    Changing([&] {
        Item* folder = GetSelectedFolder();
        if (!folder) return;
        // The dialog edits this copy, so a cancelled rename leaves the item and the element as
        // they were.
        ZString name = folder->name;
        if (!RunEditDialog(this, ZString("Enter the new name of the folder"), name)) return;
        folder->folder->SetAttribute(kFolderName, ZVariant(name));
        // The name is kept twice. Captions are built from the item's copy, so without this line
        // the tree would go on showing the old name.
        folder->name = name;
        manager->Save();
        tree->Actualise();
        Actualise();
    });
}

void ZPresetManagerWindow::OnDeleteFolder() {
    Changing([&] {
        Item* folder = GetSelectedFolder();
        // The store's root is never removed.
        if (!folder || !folder->parent || !folder->folder->GetParent()) return;
        const ZString question = ZFormatter(ZString("Are you sure you want to delete the selected folder "
                                                    "<cred>{0}</cred> including all its presets and "
                                                    "sub-folders?"))
                                     .Arg(EscapeXMLText(folder->name))
                                     .Text();
        if (!AskQuestion(this, MessageMarkup(question))) return;
        Item* parent = folder->parent;
        // Nothing of the tree or the list may point into what goes.
        MakeTreeCurrent(parent);
        listedFolder = parent;
        if (ZListItemArray* rows = list->GetItemArray()) rows->GetArray()->Clear();
        tree->rows.Clear();
        tree->pending = nullptr;
        // The element is reached through the item, so it has to be deleted while the item still
        // exists.
        folder->folder->Delete();
        parent->RemoveChild(folder);
        manager->Save();
        tree->Actualise();
        Actualise();
    });
}

void ZPresetManagerWindow::OnAutoOpen() {
    tree->SetAutoOpen(autoOpen);
}

void ZPresetManagerWindow::OnOpenAll() {
    tree->SetSubtreeAndParentsOpen(rootFolder, true, false);
    tree->Actualise();
}

void ZPresetManagerWindow::OnCloseAll() {
    // Deeper folders keep their own state for when their branch opens again.
    tree->SetSubtreeAndParentsOpen(rootFolder, false, true);
    // The root item has no parent, so this runs once and leaves the root open with its direct
    // folders in view.
    for (Item* item = rootFolder; item; item = item->parent)
        item->SetOpen(true);
    tree->Actualise();
}
