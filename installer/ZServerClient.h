#pragma once
// The server client: every file fetched from the maker's download server
// goes through DownloadFile, which reports failure as a text and writes its
// outcome to the log; TestConnection decides once whether the application
// runs online or offline.

#include <cstdint>
#include <functional>

#include "base/ZString.h"
#include "io/ZServerAddress.h"

class ZInstallerState;
class ZProgressWindowService;
class ZStream;

// Downloads the server path ("/download/...") into the output, appending at
// its position, from the download host (fromDownloadHost) or the catalogue
// host. With the override folder set, paths under "/download/" are read from
// that folder instead. rangeStart below 0 asks for the whole file; rangeEnd
// below 0 leaves the range open. The progress window, when given, follows the
// copy. Returns the empty text on success, else the failure message; never
// throws.
ZString DownloadFile(ZInstallerState& window, ZString path, ZStream& output, bool fromDownloadHost,
                     ZProgressWindowService* progress = nullptr, int64_t rangeStart = -1,
                     int64_t rangeEnd = -1);

// Where a download comes from and where its log lines go, for callers that
// hold the hosts themselves (the install engine's package download).
struct ZDownloadPlace {
    ZServerAddress host;
    ZString overrideFolder;                  // paths under "/download/" are read from here when not empty
    std::function<void(const ZString&)> log; // the application's log when empty
};

// DownloadFile from the place's host, with its override folder and log.
ZString DownloadFile(const ZDownloadPlace& place, ZString path, ZStream& output,
                     ZProgressWindowService* progress = nullptr, int64_t rangeStart = -1,
                     int64_t rangeEnd = -1);

// Resolves the catalogue host and downloads "/download/ConnectionTest.pkgz"
// from the download host. True (offline) when either fails or the file is
// empty; the result is also stored in OfflineMode. The reason, when asked
// for, gets why the server could not be reached.
bool TestConnection(ZInstallerState& window, ZString* reason = nullptr);
