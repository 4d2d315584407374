#pragma once
// The application's options in "SettingsPackage.xml" and the two optional
// files of the user's data root, read the way the main window reads them
// while it starts. A value that cannot be taken is logged and its default
// used; nothing here throws.

#include <cstdint>

#include "base/ZString.h"
#include "io/ZServerAddress.h"

class ZXMLItem;

// "DownloadPath", default the user's Downloads folder joined with
// "Corvimont"; a folder that does not end in "Corvimont" gets it joined.
ZString ReadDownloadPath(ZXMLItem& packageSettings);

// The 64-bit VST folder: "VST64PluginsPath", default the folder that
// "DefaultPaths.xml" in the data root names ("Path" with the "id"
// "vstplugins64"), else the fallback; an empty value gives the fallback.
ZString ReadVst64Folder(ZXMLItem& packageSettings, const ZString& dataRoot, const ZString& fallback);
// The fallback: ".vst/Corvimont" in the user's home.
ZString DefaultVst64Folder();

// The folder of "!DownloaderOverride.xml" in the data root (the text of its
// root element); empty without the file. A file that cannot be read throws
// its ZException.
ZString ReadOverrideFolder(const ZString& dataRoot);

// "ServerHost": the download server, default the maker's; a value that is
// no "host" or "host:port" is logged and the default used.
ZServerAddress ReadServerHost(ZXMLItem& packageSettings);

// "SilentTimeoutSeconds": how long a silent run waits for its worker, 1 to
// kSilentTimeoutMaxSeconds; another value is logged and the longest used.
inline constexpr int32_t kSilentTimeoutMaxSeconds = 1800;
int32_t ReadSilentTimeoutSeconds(ZXMLItem& packageSettings);

// A text attribute of the root, the fallback when it is absent.
ZString ReadSettingText(ZXMLItem& root, const char* key, const ZString& fallback);
