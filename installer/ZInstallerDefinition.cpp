/*
 * Loads the installer definition and derives the path macros from it. LoadInstallerDefinition
 * fills the definition tree in the catalogue state, offline from the data folder and otherwise
 * from the server, with the text form as a fallback for an unreadable binary one. CreatePathMacros
 * then combines the system folders with the directory entries of that tree, so it has to run after
 * the load to include them. The macros are kept as two lists in the catalogue state, matched by
 * index.
 */
#include "installer/ZInstallerDefinition.h"

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZInstallerState.h"
#include "installer/ZServerClient.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"

// CreatePathMacros uses the same index here and for GetSystemPath, so the order must follow the
// system path numbers. An inserted or moved name would attach the wrong folder to every entry it
// shifts.
const char* const kSystemFolderMacroNames[22] = {
    "data",
    "userdata",
    "user",
    "documents",
    "userdocuments",
    "programfiles",
    "components",
    "startmenu",
    "userstartmenu",
    "startmenuprograms",
    "userstartmenuprograms",
    "desktop",
    "userdesktop",
    "system",
    "lib",
    "fonts",
    "download",
    "mymusic",
    "myvideo",
    "mypictures",
    "temp",
    "logs",
};

// Programs carry no extension here.

namespace {

constexpr char kDownloadFailed[] = "Could not download file {0}.\nPlease check your internet connection.\n\n";

// The address of a definition file as a failure names it.
ZString DefinitionUrl(const ZInstallerState& state, const char* serverName) {
    return ZString("http://") + state.catalogueHost.ToText() + ZString("/download/") +
           ZString::FromNarrow(serverName);
}

// Downloads a catalogue file into memory; on failure shows the box (unless
// silent), logs the fixed text, gives the file and the reason to failure and
// returns false.
bool DownloadDefinition(ZInstallerState& state, const char* serverName, const char* shownName,
                        ZMemoryStream& memory, ZString& failure) {
    ZString error = DownloadFile(state, ZString("/download/") + ZString::FromNarrow(serverName), memory,
                                 false, nullptr, -1, -1, kCatalogueDocumentCeiling);
    if (error.IsEmpty()) {
        // The download leaves the stream behind the written data; the loaders read from the
        // current position and need it at the start.
        memory.Seek(0, kZSeekStart);
        return true;
    }
    // The box and the log use shownName, while failure carries the full address built from
    // serverName.
    ZString text = ZFormat(ZString(kDownloadFailed), shownName);
    if (!state.run.SilentMode) state.Ui().ShowErrorMessage(ZUiText(text + error), ZString());
    WriteLogLine(text);
    failure = ZString("cannot download ") + DefinitionUrl(state, serverName) + ZString(": ") + error;
    return false;
}

int32_t ReadInt(ZXMLItem& item, const ZHashedName& name, int32_t fallback) {
    // GetAttribute takes no name and returns the attribute that HasAttribute has just found, so
    // the two calls must stay together.
    return item.HasAttribute(name) ? item.GetAttribute().ToInt() : fallback;
}

} // namespace

// Handles no errors itself: a ZException passes to the caller, where LoadInstallerDefinition uses
// it to choose the text form.
void LoadZBXFile(ZXMLItem& item, const ZString& path) {
    ZFileStream file;
    file.Open(path, kZFileRead);
    item.LoadZBX(file);
}

void LoadXMLFile(ZXMLItem& item, const ZString& path) {
    ZFileStream file;
    file.Open(path, kZFileRead);
    item.LoadXML(file);
}

// Success shows in the definition having a child element, not in a return value. The text form is
// tried only when reading throws; a failed download of the binary form just records its reason.
void LoadInstallerDefinition(ZInstallerState& state, ZString* failure) {
    ZXMLItem& definition = state.catalogue.installerDefinition;
    ZString why;
    // Names the file that arrived, so that a file received without content can be told from one
    // never received.
    const char* loaded = nullptr;
    try {
        if (state.offlineMode) {
            LoadZBXFile(definition,
                        CombinePath(state.settings.dataFolder, ZString("ZInstallerDefinition.zbx")));
            WriteLogLine(ZString("\nFile InstallerDefinition.zbx loaded successfully.\n"));
        } else {
            ZMemoryStream memory;
            if (DownloadDefinition(state, "ZInstallerDefinition.zbx", "InstallerDefinition.zbx", memory,
                                   why)) {
                loaded = "ZInstallerDefinition.zbx";
                definition.LoadZBX(memory);
            }
        }
    } catch (const ZException& e) {
        // Offline there is no server to ask for the text form, so the load ends here and failure
        // keeps its previous content.
        if (state.offlineMode) return;
        WriteLogLine(ZString("Could not load file InstallerDefinition.zbx, re-downloading "
                             "InstallerDefinition.install instead ..."));
        why = ZString("cannot read ") + DefinitionUrl(state, "ZInstallerDefinition.zbx") + ZString(": ") +
              e.GetMessage() + ZString("; ");
        // What the broken binary form left behind must not mix with the text form.
        definition.Clear();
        loaded = nullptr;
        ZMemoryStream memory;
        ZString textFailure;
        if (DownloadDefinition(state, "ZInstallerDefinition.install", "InstallerDefinition.install", memory,
                               textFailure)) {
            loaded = "ZInstallerDefinition.install";
            // This parse runs inside the handler, so a ZException from it leaves the function and
            // reaches the caller.
            definition.LoadXML(memory);
        }
        // Keeps both reasons: why the binary form could not be read and, if it also failed, why
        // the text form could not be fetched.
        why = why + textFailure;
    }
    if (definition.GetFirstSubItem()) return;
    // A file that arrived but left the tree empty gets its own reason, since no download failed.
    if (loaded) why = DefinitionUrl(state, loaded) + ZString(" holds no definition");
    if (failure) *failure = why;
}

// The doubled braces stand for literal ones, so the name "data" is stored as "{data}". Both lists
// must grow together, because a value is found by the index of its name.
void AddPathMacro(ZInstallerState& state, ZString name, ZString value) {
    state.catalogue.pathMacroNames.Add(ZFormat(ZString("{{{0}}}"), name));
    state.catalogue.pathMacroValues.Add(value);
}

// Empties both lists first, so a repeated call replaces the macros instead of doubling them.
void CreatePathMacros(ZInstallerState& state) {
    state.catalogue.pathMacroNames.Clear(false, true);
    state.catalogue.pathMacroValues.Clear(false, true);

    // Every special folder but the private temporary one, which has no macro.
    for (int32_t i = 0; i < kSystemPathPrivateTemp; ++i) {
        CatchAll("Creating path macros", [&] {
            ZString folder = GetSystemPath(i);
            if (folder.IsEmpty()) return; // a folder this system does not have
            ZString name = ZString::FromNarrow(kSystemFolderMacroNames[i]);
            // The "32" macro must be added before the replacement below. From "C:\Program Files
            // (x86)" it keeps the full path, while the plain and the "64" macro get "C:\Program
            // Files". A folder without that suffix gives all three the same value.
            AddPathMacro(state, name + "32", folder);
            folder.Replace(ZString(" (x86)"), ZString(), false);
            AddPathMacro(state, name, folder);
            AddPathMacro(state, name + "64", folder);
        });
    }
    AddPathMacro(state, ZString(".exe"), ZString(kExecutableExtension));

    ZXMLItem& definition = state.catalogue.installerDefinition;
    const ZHashedName available("Available");
    for (ZXMLItem* d = definition.GetFirstSubItem(); d; d = d->GetNext()) {
        if (d->GetName().CompareNoCase("directory") != 0) continue;
        d->SetAttribute(available, ZVariant::FromInt8(0));
        // A directory without the "windows" attribute counts as available; only an explicit 0
        // leaves it out.
        if (ReadInt(*d, ZHashedName("windows"), 1) != 0) d->SetAttribute(available, ZVariant::FromInt8(1));
    }
    for (ZXMLItem* d = definition.GetFirstSubItem(); d; d = d->GetNext()) {
        if (d->GetName().CompareNoCase("directory") != 0) continue;
        // Each directory has its own handler, so an entry that fails is reported and the remaining
        // ones still get their macros.
        try {
            if (ReadInt(*d, available, 1) == 0) continue;
            ZString value = d->GetRequiredAttribute(ZHashedName("default")).ToString();
            ZString prefix = d->GetRequiredAttribute(ZHashedName("defaultprefix")).ToString();
            ZString expanded = state.ApplyPathSubstitution(prefix);
            // Only the leading part changes: if the prefix "{data}" expands to "C:\D", the default
            // "{data}\Presets" becomes "C:\D\Presets".
            value.ReplaceFirst(prefix, expanded.Ref(), false);
            ZString id = d->GetRequiredAttribute(ZHashedName("id")).ToString();
            // The destination ignores the default worked out above and lies below the program
            // files folder.
            if (id.CompareNoCase("destination") == 0)
                value = CombinePath(GetSystemPath(kSystemPathProgramFiles),
                                    ZString::FromNarrow(kMakerFolderName));
            AddPathMacro(state, id, value);
        } catch (const ZException& e) {
            state.Ui().ShowErrorMessage(ZUiText(e.GetMessage()), ZString());
        }
    }
}
