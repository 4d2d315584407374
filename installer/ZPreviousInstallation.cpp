// Removal of installations older than version 17: their own uninstallers
// after a question, or, silently, their folders and the old shared data.

#include "base/ZException.h"
#include "base/ZPath.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZInstallEngine.h"
#include "io/ZFile.h"
#include "io/ZXMLItem.h"

namespace {

bool EndsWithNoCase(const ZString& text, const char* suffix) {
    ZString s = ZString::FromNarrow(suffix);
    int32_t start = text.Length() - s.Length();
    return start >= 0 && text.CompareNoCase(start, s, 0, s.Length()) == 0;
}

// "/a/b" is an ancestor of (or equal to) "/a/b/c" and of "/a/b".
bool IsSameOrAncestor(const ZString& folder, const ZString& path) {
    if (folder.Compare(path) == 0) return true;
    if (folder.Compare(ZString("/")) == 0) return true;
    ZString prefix = folder + ZString("/");
    return path.Length() > prefix.Length() && path.Compare(0, prefix, 0, prefix.Length()) == 0;
}

void DeleteIgnoringFailure(const ZString& path) {
    try {
        ZFile::DeleteFolder(path);
    } catch (const ZException&) {
        // Old data that cannot be deleted only stays behind: nothing reads it any more.
    }
}

} // namespace

bool ZInstallEngine::IsRemovableFolder(const ZString& folder) {
    // Absolute and normalised: below the root, no empty, "." or ".." step.
    if (CheckAbsolutePath(folder) != ZPathRefusal::None) return false;
    ZString protectedFolders[] = {GetSystemPath(kSystemPathProfile), GetSystemPath(kSystemPathCommonData),
                                  GetSystemPath(kSystemPathUserData)};
    for (const ZString& kept : protectedFolders) {
        if (kept.IsEmpty()) continue;
        if (IsSameOrAncestor(folder, kept)) return false;
    }
    return true;
}

bool ZInstallEngine::RemovePreviousInstallation(bool& repair) {
    ZStringArray names;
    ZStringArray setups;
    {
        for (ZXMLItem* item = state.catalogue.installerDefinition.GetFirstSubItem(); item;
             item = item->GetNext()) {
            if (!item->GetName().EqualsNoCase("uninstall")) continue;
            ZString product = item->GetValue().ToString();
            try {
                ZString folder = ZFile::GetSoftwareInstallationPath(product);
                names.Add(product);
                setups.Add(CombinePath(folder, ZString("setup.exe")));
            } catch (const ZException&) {
                // A product without an installation path is not installed: nothing to remove.
            }
        }
    }
    if (names.Count() == 0) {
        Log(ZString("\nNo previous version <v17 of installation found.\n"));
        return false;
    }

    Log(ZString("\nPrevious <v17 installation have been found, uninstalling ...\n"));
    repair = true;
    try {
        ZString userRoot = GetSystemPath(kSystemPathUserData);
        for (const char* cache : {"SystemFonts11.cache", "SystemFonts11all.cache"}) {
            ZString path = CombinePath(userRoot, ZString::FromNarrow(cache));
            if (ZFile::IsFile(path)) ZFile::Delete(path);
        }
    } catch (const ZException&) {
        // Only a cache: one that stays is no loss.
    }

    if (!state.run.SilentMode) {
        ZString question =
            ZString("Tessaray needs to uninstall the following software from your computer.\n\n") +
            names.Join(ZString("\n")) + ZString("\n\nDo you want to proceed?");
        if (!AskQuestion(question)) return true;
        ZStringArray arguments;
        arguments.Add(ZString("/uninstall"));
        for (int32_t i = 0; i < setups.Count(); i++) {
            try {
                ZFile::Execute(setups.At(i), &arguments, GetFileDirectory(setups.At(i)), true, false);
            } catch (const ZException&) {
                // An uninstaller that cannot start leaves its old product in place, as before the question.
            }
        }
        return false;
    }

    RemoveOldSharedData();
    for (int32_t i = 0; i < setups.Count(); i++) {
        ZString folder = setups.At(i);
        folder.Replace(ZString("/setup.exe"), ZString(""), true);
        if (!folder.ContainsNoCase(ZString("Audio Plugins"))) continue;
        // The folder comes from the key store: never delete something the
        // user keeps, or a root of this system's data, whatever it names.
        if (!IsRemovableFolder(folder)) {
            Log(ZString("Refusing to delete folder ") + folder);
            continue;
        }
        try {
            Log(ZString("Trying to delete folder ") + folder + ZString(" ... "));
            ZFile::DeleteFolder(folder);
            Log(folder + ZString(" folder deleted successfully."));
        } catch (const ZException&) {
            // The log names the folder tried; a folder that stays does not hinder the new installation.
        }
    }
    Log(ZString(""));
    return false;
}

void ZInstallEngine::RemoveOldSharedData() {
    ZString root = GetSystemPath(kSystemPathCommonData);
    ZStringArray files;
    ZStringArray folders;
    ZFile::GetFileList(false, true, root, root, false, files);
    ZFile::GetFileList(true, false, root, root, false, folders);
    for (int32_t i = 0; i < files.Count(); i++) {
        ZString extension = GetFileExtension(files.At(i));
        if (extension.EqualsNoCase("presets") || extension.EqualsNoCase("devices") ||
            extension.EqualsNoCase("CVTemplate"))
            DeleteIgnoringFailure(CombinePath(root, files.At(i)));
    }
    static const char* const kOldFolders[] = {
        "DATA", "FONTS", "SYSTEM", "Corvimont Quillmod", "FernwickInstruments", "tmp", "Menu"};
    for (int32_t i = 0; i < folders.Count(); i++) {
        const ZString& name = folders.At(i);
        ZString path = CombinePath(root, name);
        bool old = EndsWithNoCase(name, "Devices");
        for (const char* oldName : kOldFolders)
            old = old || name.EqualsNoCase(ZString::FromNarrow(oldName));
        if (old) {
            DeleteIgnoringFailure(path);
            continue;
        }
        if (!name.EqualsNoCase("LIB")) continue;
        ZStringArray entries;
        ZFile::GetFileList(true, true, path, path, false, entries);
        for (int32_t j = 0; j < entries.Count(); j++)
            if (!entries.At(j).EqualsNoCase("Tessaray.exe"))
                DeleteIgnoringFailure(CombinePath(path, entries.At(j)));
    }
}
