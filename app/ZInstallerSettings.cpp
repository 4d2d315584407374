/*
 * Turns the attributes of the settings file and two optional files into values the program can
 * use, putting a default in place of what is absent or refused. The attribute readers share one
 * pattern: HasAttribute finds the attribute and leaves it selected, and GetAttribute, called
 * without a name, returns that one. No other lookup on the same item may come between the two.
 */
#include "app/ZInstallerSettings.h"

#include <string>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZVariant.h"
#include "installer/ZInstallerState.h"
#include "io/ZFile.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"

namespace {

const ZString kMakerFolder("Corvimont");

} // namespace

ZString ReadSettingText(ZXMLItem& root, const char* key, const ZString& fallback) {
    ZHashedName name = ZHashedName::FromNarrow(key);
    // The fallback stands in only for an absent attribute; one that is present but empty comes
    // back as an empty text.
    return root.HasAttribute(name) ? root.GetAttribute().ToString() : fallback;
}

ZString ReadDownloadPath(ZXMLItem& packageSettings) {
    ZString path = ReadSettingText(packageSettings, "DownloadPath",
                                   CombinePath(GetSystemPath(kSystemPathDownloads), kMakerFolder));
    // Searching from here can only match at the very end. "/home/u/Downloads" has 17 characters
    // and the folder name 9, so the search starts at 8, finds nothing, and the name is joined. A
    // path shorter than the name gives a negative start and is joined without a search.
    int32_t from = path.Length() - kMakerFolder.Length();
    if (from < 0 || path.Find(kMakerFolder, from) < 0) path = CombinePath(path, kMakerFolder);
    return path;
}

ZString DefaultVst64Folder() {
    return CombinePath(GetSystemPath(kSystemPathProfile), ZString(".vst/Corvimont"));
}

ZString ReadVst64Folder(ZXMLItem& packageSettings, const ZString& dataRoot, const ZString& fallback) {
    ZString detected;
    ZString list = CombinePath(dataRoot, ZString("DefaultPaths.xml"));
    if (ZFile::IsFile(list)) {
        try {
            ZXMLItem document;
            document.LoadFile(list);
            for (ZXMLItem* path = document.GetFirstSubItem(); path; path = path->GetNext()) {
                if (path->GetName() != ZString("Path")) continue;
                if (path->GetRequiredAttribute(ZHashedName("id")).ToString() != ZString("vstplugins64"))
                    continue;
                // Set only on a match, so a list that fails earlier leaves it empty and the
                // fallback applies. The first match wins.
                detected = path->GetValue().ToString();
                break;
            }
        } catch (const ZException&) {
            // An unreadable list names no folder; a "Path" without "id" ends the walk.
        }
    }
    ZString folder =
        ReadSettingText(packageSettings, "VST64PluginsPath", detected.IsEmpty() ? fallback : detected);
    // Catches a setting that is present but empty, which the line above lets through.
    return folder.IsEmpty() ? fallback : folder;
}

ZString ReadOverrideFolder(const ZString& dataRoot) {
    ZString file = CombinePath(dataRoot, ZString("!DownloaderOverride.xml"));
    if (!ZFile::IsFile(file)) return ZString();
    ZXMLItem document;
    // Unlike in ReadVst64Folder, a failure here goes on to the caller.
    document.LoadFile(file);
    return document.GetValue().ToString();
}

ZServerAddress ReadServerHost(ZXMLItem& packageSettings) {
    ZServerAddress server = ZInstallerState::DefaultServer();
    ZHashedName key("ServerHost");
    if (!packageSettings.HasAttribute(key)) return server;
    ZString text = packageSettings.GetAttribute().ToString();
    std::string error;
    // Parsed into a record of its own, so a refused text cannot alter the default in server.
    ZServerAddress configured;
    if (ZServerAddress::Parse(text.ToStdString(), configured, error)) return configured;
    WriteLogLine(ZString("Refused the server host of SettingsPackage.xml: ") + ZString::FromUTF8(error) +
                 ZString(" The server ") + server.ToText() + ZString(" is used."));
    return server;
}

int32_t ReadSilentTimeoutSeconds(ZXMLItem& packageSettings) {
    ZHashedName key("SilentTimeoutSeconds");
    if (!packageSettings.HasAttribute(key)) return kSilentTimeoutMaxSeconds;
    ZString text = packageSettings.GetAttribute().ToString();
    int32_t used = 0;
    int32_t seconds = text.ToInt(&used);
    // The number must take up the whole text: "90" gives 90, while "90s" and an empty text are
    // refused. "0" and "1801" lie outside the range, so they too end in 1800.
    if (used > 0 && used == text.Length() && seconds >= 1 && seconds <= kSilentTimeoutMaxSeconds)
        return seconds;
    const int32_t longest = kSilentTimeoutMaxSeconds;
    WriteLogLine(
        ZFormat(ZString("Refused the silent time-out \"{0}\" of SettingsPackage.xml (1 to {1} seconds); "
                        "{2} seconds are used."),
                text, longest, longest));
    return kSilentTimeoutMaxSeconds;
}
