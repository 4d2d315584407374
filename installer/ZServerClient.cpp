/*
 * Fetches server files over HTTP, or copies them out of a local override folder, and turns
 * failures into a message text instead of an exception. The overload taking the installer state
 * only picks the host and builds a ZDownloadPlace; the other overload does the work. It first asks
 * the place whether the path is overridden, and otherwise opens the request, sends it and copies
 * the reply into the caller's stream under an optional byte ceiling. The connection test runs
 * through the same route, so an override folder serves its test file too, and it stores its
 * verdict in the state's offlineMode.
 */
#include "installer/ZServerClient.h"

#include <memory>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZProgressReporter.h"
#include "installer/ZApplicationGlobals.h"
#include "installer/ZInstallerState.h"
#include "io/ZFileStream.h"
#include "io/ZHTTPStream.h"
#include "io/ZLog.h"
#include "io/ZMemoryStream.h"
#include "io/ZSocketStream.h"
#include "platform/net/Sockets.h"

namespace {

constexpr char kDownloadPrefix[] = "/download/";
// The terminating zero is not counted, so this is 10, the index at which the rest of a server path
// begins.
constexpr int32_t kDownloadPrefixLength = sizeof(kDownloadPrefix) - 1;
constexpr int32_t kRedirects = 5;

// True when the path lies under "/download/", or is a beginning of it.
bool IsUnderDownloadFolder(const ZString& path) {
    // Only the shared length is compared, without regard to case: "/Download/a.xml" matches on 10
    // characters, "/down" on its 5, and "/other/a.xml" fails.
    int32_t n = path.Length() < kDownloadPrefixLength ? path.Length() : kDownloadPrefixLength;
    return path.CompareNoCase(0, ZTextRef(kDownloadPrefix), 0, n) == 0;
}

ZString TooLong(int64_t ceiling) {
    return ZFormat(ZString("The file is longer than the {0} bytes such a file may have."), ceiling);
}

// Copies at most one byte beyond the ceiling (none below 0); true when the
// source held no more than the ceiling.
bool CopyWithin(ZStream& source, ZStream& output, int64_t ceiling) {
    if (ceiling < 0) {
        CopyStream(source, output);
        return true;
    }
    // The one extra byte tells a full file from one that is too long. With a ceiling of 100, a
    // source of 100 bytes copies 100 and passes, while one of 5000 stops at 101 and fails.
    return CopyStream(source, output, ceiling + 1) <= ceiling;
}

ZString CopyFromOverrideFolder(const ZDownloadPlace& place, const ZString& path, ZStream& output,
                               int64_t ceiling) {
    // The refused path, the failed open and the failed read all leave as a ZException and become
    // the returned text, because DownloadFile reports failure by its result.
    try {
        ZString source;
        if (place.OverrideFile(path, source) != ZPathRefusal::None)
            throw ZException(
                ZFormatter(ZString("The path \"{0}\" leaves the download override folder.")).Arg(path),
                kZErrInvalidArgument);
        ZFileStream file;
        file.Open(source, kZFileRead);
        bool whole = CopyWithin(file, output, ceiling);
        file.Close();
        return whole ? ZString() : TooLong(ceiling);
    } catch (const ZException& e) {
        return e.GetMessage();
    }
}

} // namespace

void ZDownloadPlace::Log(const ZString& line) const {
    if (log)
        log(line);
    else
        WriteLogLine(line);
}

bool ZDownloadPlace::IsOverridden(const ZString& path) const {
    return !overrideFolder.IsEmpty() && IsUnderDownloadFolder(path);
}

ZPathRefusal ZDownloadPlace::OverrideFile(const ZString& path, ZString& file) const {
    file.Clear();
    if (!IsUnderDownloadFolder(path)) return ZPathRefusal::Outside;
    // Only the part after the prefix is joined: "/download/a/b.xml" looks for "a/b.xml" inside the
    // override folder. A shorter beginning such as "/down" has nothing left to join.
    return TryConfinedJoin(overrideFolder, path.Mid(kDownloadPrefixLength, path.Length()), file);
}

void ZDownloadPlace::OpenRequest(ZHTTPStream& http, const ZString& path, int64_t rangeStart, int64_t rangeEnd,
                                 bool logRange) const {
    Log(ZString("\nDownloading file ") + Address(path));
    // The known address has to be handed over before Open, which makes the connection.
    if (resolved) http.UseResolvedAddress(host.host, *resolved);
    http.Open(host, path);
    if (rangeStart < 0) return;
    if (logRange) Log(ZFormat(ZString("  range {0} to {1}"), rangeStart, rangeEnd));
    // Both ends of an HTTP byte range are inclusive: 0 and 99 ask for 100 bytes as "bytes=0-99".
    // An open end gives "bytes=500-", everything from byte 500 on.
    ZString range = rangeEnd >= 0 ? ZFormat(ZString("bytes={0}-{1}"), rangeStart, rangeEnd)
                                  : ZFormat(ZString("bytes={0}-"), rangeStart);
    http.AddHeader(ZString("Range"), range);
}

bool ZDownloadPlace::SendRequest(ZHTTPStream& http) const {
    return http.SendRequest(kRedirects);
}

ZString DownloadFile(const ZDownloadPlace& place, ZString path, ZStream& output,
                     ZProgressWindowService* progress, int64_t rangeStart, int64_t rangeEnd, int64_t ceiling,
                     bool document) {
    // An overridden path is settled here, before any connection is made, and its failure text goes
    // back without a log line.
    if (place.IsOverridden(path)) return CopyFromOverrideFolder(place, path, output, ceiling);
    auto log = [&](const ZString& line) { place.Log(line); };

    auto http = std::make_unique<ZHTTPStream>();
    ZString result;
    try {
        // The deadline must be set before OpenRequest, so that connecting counts against it as
        // well. The message rounds up to whole seconds: 1500 ms reads as 2.
        if (ceiling >= 0 && document) {
            // A document is small: a server sending it a byte now and then
            // does not hold the request past one time-out.
            int64_t timeout = platform::GetSocketTimeoutMs();
            http->SetDeadline(timeout, ZFormat(ZString("The server did not send the whole file within {0} "
                                                       "seconds."),
                                               (timeout + 999) / 1000));
        }
        place.OpenRequest(*http, path, rangeStart, rangeEnd, true);
    } catch (const ZException& e) {
        result = ZString("Cannot contact the server. ") + e.GetMessage();
        log(ZString("  ") + result);
        return result;
    }

    try {
        if (place.SendRequest(*http)) {
            // A size already known to be over the ceiling is refused before a byte reaches the
            // output. The copies below count for themselves, so the limit also holds when the
            // reported size is not over it.
            if (ceiling >= 0 && http->GetSize() > ceiling) {
                result = TooLong(ceiling);
            } else if (!progress) {
                if (!CopyWithin(*http, output, ceiling)) result = TooLong(ceiling);
            } else {
                ZProgressReporter reporter;
                reporter.progressWindow = progress;
                // The same one-byte margin as in CopyWithin: a count of ceiling + 1 means the
                // reply was longer than allowed.
                int64_t copied = ZStream::CopyToWithProgress(*http, output, &reporter,
                                                             ceiling >= 0 ? ceiling + 1 : ZStream::kNoLimit);
                if (ceiling >= 0 && copied > ceiling) result = TooLong(ceiling);
            }
            log(result.IsEmpty() ? ZString("  success") : ZString("  ") + result);
        } else {
            result = ZString("Cannot download the file. ") + http->GetStatusLine();
            log(ZString("  ") + result);
        }
    } catch (const ZException& e) {
        // The copy may have broken off midway, so the output can hold part of the file. Callers
        // must go by the returned text, not by what the stream contains.
        result = e.GetMessage();
        log(ZString("  Exception ") + result);
    }
    return result;
}

ZString DownloadFile(ZInstallerState& state, ZString path, ZStream& output, bool fromDownloadHost,
                     ZProgressWindowService* progress, int64_t rangeStart, int64_t rangeEnd, int64_t ceiling,
                     bool document) {
    // The empty log function sends the lines to the application's log.
    ZDownloadPlace place{fromDownloadHost ? state.downloadHost : state.catalogueHost, state.overrideFolder,
                         nullptr};
    return DownloadFile(place, std::move(path), output, progress, rangeStart, rangeEnd, ceiling, document);
}

bool TestConnection(ZInstallerState& state, ZString* reason) {
    // Offline until proven otherwise: only a download that succeeds and yields at least one byte
    // clears it.
    bool offline = true;
    ZString why;
    try {
        ZHostAddress address;
        // The catalogue host is looked up even when the test file comes from another host or from
        // the override folder, so a name that does not resolve means offline in either case.
        ResolveHostAddress(address, state.catalogueHost.host);
        // The test file comes from the download host, usually the same one:
        // its name is not looked up twice.
        ZDownloadPlace place{state.downloadHost, state.overrideFolder, nullptr};
        if (state.downloadHost.host == state.catalogueHost.host) place.resolved = address;
        ZMemoryStream memory;
        ZString error = DownloadFile(place, ZString("/download/ConnectionTest.pkgz"), memory, nullptr, -1, -1,
                                     kCatalogueDocumentCeiling);
        offline = !error.IsEmpty() || memory.GetSize() <= 0;
        if (!error.IsEmpty())
            why = error;
        else if (offline)
            why = ZString("The connection test file /download/ConnectionTest.pkgz is empty.");
    } catch (const ZException& e) {
        offline = true;
        why = e.GetMessage();
    }
    // Written on success too, where it is empty, so a text left over from an earlier call does not
    // survive.
    if (reason) *reason = why;
    state.offlineMode = offline;
    return offline;
}
