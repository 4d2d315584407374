#pragma once
// The server client: every file fetched from the maker's download server
// goes through DownloadFile, which reports failure as a text and writes its
// outcome to the log; TestConnection decides once whether the application
// runs online or offline.

#include <cstdint>
#include <functional>
#include <optional>

#include "base/ZPath.h"
#include "base/ZString.h"
#include "io/ZServerAddress.h"
#include "io/ZSocketStream.h"

class ZInstallerState;
class ZProgressWindowService;
class ZStream;

// The most bytes a catalogue document (the installer definition, the package
// database, the addon and version lists, the connection test file) may have.
constexpr int64_t kCatalogueDocumentCeiling = 8 << 20;
// The most bytes a setup of the program may have: it is held in memory until
// it is written out.
constexpr int64_t kSetupCeiling = int64_t(512) << 20;

// Downloads the server path ("/download/...") into the output, appending at
// its position, from the download host (fromDownloadHost) or the catalogue
// host. With the override folder set, paths under "/download/" are read from
// that folder instead. rangeStart below 0 asks for the whole file; rangeEnd
// below 0 leaves the range open. The progress window, when given, follows the
// copy. With a ceiling of 0 or more a reply longer than the ceiling fails (the
// output then holds at most one byte more); such a file is a document, whose
// whole reply must come within one socket time-out, unless document is false
// (a setup, which may take as long as its bytes keep coming). Returns the
// empty text on success, else the failure message; never throws.
ZString DownloadFile(ZInstallerState& state, ZString path, ZStream& output, bool fromDownloadHost,
                     ZProgressWindowService* progress = nullptr, int64_t rangeStart = -1,
                     int64_t rangeEnd = -1, int64_t ceiling = -1, bool document = true);

class ZHTTPStream;

// The one download client: where a download comes from, the override folder
// that stands in for the server's "/download/" root, where the log lines go,
// and the request every download sends. DownloadFile and the package download
// (which adds its block verification and resume) both go through it.
struct ZDownloadPlace {
    ZServerAddress host;
    ZString overrideFolder;                  // paths under "/download/" are read from here when not empty
    std::function<void(const ZString&)> log; // the application's log when empty
    // The host's address when it has been resolved already; the requests
    // then connect to it without asking the resolver again.
    std::optional<ZHostAddress> resolved = std::nullopt;

    void Log(const ZString& line) const;
    // The address of a server path as the log shows it ("host:port/path").
    ZString Address(const ZString& path) const { return host.ToText() + path; }
    // True when an override folder is set and the path lies under
    // "/download/" (or is a beginning of it).
    bool IsOverridden(const ZString& path) const;
    // The override folder's file for a path under "/download/"; the reason
    // (the path stays inside the folder by the confinement rule) when the
    // rest of the path is refused.
    ZPathRefusal OverrideFile(const ZString& path, ZString& file) const;
    // Logs "Downloading file" with the address, connects for a GET of the
    // path and asks for the byte range (rangeStart below 0: the whole file;
    // rangeEnd below 0: open); logRange logs the range too.
    void OpenRequest(ZHTTPStream& http, const ZString& path, int64_t rangeStart, int64_t rangeEnd,
                     bool logRange) const;
    // Sends the request, following the redirects every download allows.
    bool SendRequest(ZHTTPStream& http) const;
};

// DownloadFile from the place's host, with its override folder and log.
ZString DownloadFile(const ZDownloadPlace& place, ZString path, ZStream& output,
                     ZProgressWindowService* progress = nullptr, int64_t rangeStart = -1,
                     int64_t rangeEnd = -1, int64_t ceiling = -1, bool document = true);

// Resolves the catalogue host and downloads "/download/ConnectionTest.pkgz"
// from the download host. True (offline) when either fails or the file is
// empty; the result is also stored in the state's offlineMode. The reason, when asked
// for, gets why the server could not be reached.
bool TestConnection(ZInstallerState& state, ZString* reason = nullptr);
