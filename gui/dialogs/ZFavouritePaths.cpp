// The Favourites menu of the folder tree: the favourite folders kept in
// "FavouritePaths.xml" in the user's data folder, shared by every tree and
// read anew at each opening, so trees see each other's changes.

#include <memory>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/dialogs/ZDirectoryTree.h"
#include "io/ZFile.h"
#include "io/ZModule.h"
#include "io/ZXMLItem.h"
#include "platform/kernel/Files.h"

namespace {

constexpr int32_t kDirectoryIcon = 42;
constexpr int32_t kAddIcon = 12;
constexpr int32_t kRemoveIcon = 13;
constexpr int64_t kAddValue = 10000;
constexpr int64_t kRemoveValue = 10001;
constexpr uint32_t kOwnerWrite = 0200;

ZString RootName() {
    return ZString("FavouritePaths");
}
ZString PathName() {
    return ZString("Path");
}

ZCaptionPtr Text(const ZString& text) {
    return ZCaptionPtr(text, kTextCenterV | kTextSingleLine);
}

// The file's element; a missing or broken file leaves a new empty one when
// tolerated, else its error propagates.
void ReadFavourites(ZXMLItem& favourites, bool tolerant) {
    favourites.Clear();
    favourites.SetName(RootName());
    try {
        favourites.LoadFile(ZDirectoryTreeControl::GetFavouritesFile());
    } catch (const ZException&) {
        if (!tolerant) throw;
        // What a broken file left half read goes; the file is made anew.
        favourites.Clear();
        favourites.SetName(RootName());
    }
}

void WriteFavourites(const ZXMLItem& favourites) {
    const ZString path = ZDirectoryTreeControl::GetFavouritesFile();
    // The file is replaced through a new one, which would pass over a file
    // the user made read-only: that one keeps its content.
    platform::EntryFacts facts;
    if (platform::GetEntryFacts(path.ToStdString(), facts) && !(facts.permissions & kOwnerWrite))
        throw ZException(ZFormatter("Error writing to file \"{0}\", error \"{1}\".")
                             .Arg(path)
                             .Arg(ZString("The file is read-only."))
                             .ToString());
    favourites.SaveXMLFile(path, false);
}

bool ContainsExactly(const ZStringArray& list, const ZString& text) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].Equals(text)) return true;
    return false;
}

// Removes the first "Path" whose text is the path exactly; false when none is.
bool RemovePath(ZXMLItem& favourites, const ZString& path) {
    ZXMLSubItemIterator it(favourites, PathName());
    while (it.Next())
        if (it.GetCurrent()->GetValue().ToString().Equals(path)) {
            it.GetCurrent()->Delete();
            return true;
        }
    return false;
}

} // namespace

ZString ZDirectoryTreeControl::GetFavouritesFile() {
    return ZModule::GetDataPath_File_User(ZString("FavouritePaths.xml"), false);
}

ZPopupMenu* ZDirectoryTreeControl::OpenMenu() {
    if (openMenu) openMenu->CloseIfOpen();
    openMenu.reset();
    openMenu = std::make_unique<ZPopupMenu>(this, ZString());
    return openMenu.get();
}

void ZDirectoryTreeControl::ShowFavouritesMenu() {
    ZXMLItem favourites;
    ReadFavourites(favourites, true);
    ZPopupMenu* menu = OpenMenu();
    menuPaths.Clear();
    ZXMLSubItemIterator it(favourites, PathName());
    while (it.Next())
        menuPaths.Add(it.GetCurrent()->GetValue().ToString());
    menuPaths.Sort();
    for (int32_t i = 0; i < menuPaths.Count(); ++i)
        menu->AddItem(std::make_unique<ZPopupMenuItem>(menuPaths[i], kDirectoryIcon, i, false));
    if (menuPaths.Count() > 0) menu->AddSeparator();
    menu->AddItem(std::make_unique<ZPopupMenuItem>(ZString("Add selected directory to favourites"), kAddIcon,
                                                   kAddValue, false));
    menu->AddItem(std::make_unique<ZPopupMenuItem>(ZString("Remove selected directory from favourites"),
                                                   kRemoveIcon, kRemoveValue, false));
    menu->OnClosedEvent().Connect(this, &ZDirectoryTreeControl::OnFavouriteChosen);
    menu->ShowModeless();
}

void ZDirectoryTreeControl::OnFavouriteChosen(ZNotifyEventArgs& args) {
    ZPopupMenu* menu = openMenu.get();
    // A closing posted by a menu replaced meanwhile says nothing.
    const ZControl* sender = menu;
    if (!menu || args.sender != sender || !menu->chosenItem || menu->resultValue < 0) return;
    RunFavouriteChoice(menu->resultValue);
}

void ZDirectoryTreeControl::RunFavouriteChoice(int64_t value) {
    const ZString selected = GetNodePath(current);
    ZXMLItem favourites;
    if (value == kAddValue) {
        // Folders that differ in case alone are two here.
        if (ContainsExactly(menuPaths, selected)) {
            ShowInformation(
                this,
                Text(ZFormatter("Directory '{0}' already is in the Favourites.").Arg(selected).ToString()));
            return;
        }
        try {
            ReadFavourites(favourites, true);
            favourites.AddSubItem(PathName())->SetValue(ZVariant(selected));
            WriteFavourites(favourites);
        } catch (const ZException& e) {
            ShowErrorMessage(this, Text(e.GetMessage()));
        }
        return;
    }
    if (value == kRemoveValue) {
        try {
            ReadFavourites(favourites, false);
            if (!RemovePath(favourites, selected)) {
                ShowInformation(this, Text(ZFormatter("Directory '{0}' is not present in the Favourites.")
                                               .Arg(selected)
                                               .ToString()));
                return;
            }
            WriteFavourites(favourites);
        } catch (const ZException& e) {
            ShowErrorMessage(this, Text(e.GetMessage()));
        }
        return;
    }
    if (value < 0 || value >= menuPaths.Count()) return;
    const ZString path = menuPaths[(int32_t)value];
    if (ZFile::IsDirectory(path)) {
        ChangeRoot(ZString());
        SelectPath(path, true);
        return;
    }
    const ZString question =
        ZFormatter("Directory '{0}' doesn't exist. Do you want to remove it from the favourites?")
            .Arg(path)
            .ToString();
    if (!AskQuestion(this, Text(question))) return;
    try {
        ReadFavourites(favourites, false);
        if (RemovePath(favourites, path)) WriteFavourites(favourites);
    } catch (const ZException& e) {
        ShowErrorMessage(this, Text(e.GetMessage()));
    }
}
