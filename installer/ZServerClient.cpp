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

namespace {

const char kDownloadPrefix[] = "/download/";
constexpr int32_t kDownloadPrefixLength = 10;
constexpr int32_t kRedirects = 5;

// True when the path lies under "/download/", or is a beginning of it.
bool IsUnderDownloadFolder(const ZString& path) {
    int32_t n = path.Length() < kDownloadPrefixLength ? path.Length() : kDownloadPrefixLength;
    return path.CompareNoCase(0, ZTextRef(kDownloadPrefix), 0, n) == 0;
}

ZString CopyFromOverrideFolder(const ZDownloadPlace& place, const ZString& path, ZStream& output) {
    try {
        ZString source;
        if (place.OverrideFile(path, source) != ZPathRefusal::None)
            throw ZException(
                ZFormatter(ZString("The path \"{0}\" leaves the download override folder.")).Arg(path),
                kZErrInvalidArgument);
        ZFileStream file;
        file.Open(source, kZFileRead);
        CopyStream(file, output);
        file.Close();
        return ZString();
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
    return TryConfinedJoin(overrideFolder, path.Mid(kDownloadPrefixLength, path.Length()), file);
}

void ZDownloadPlace::OpenRequest(ZHTTPStream& http, const ZString& path, int64_t rangeStart, int64_t rangeEnd,
                                 bool logRange) const {
    Log(ZString("\nDownloading file ") + Address(path));
    http.Open(host, path);
    if (rangeStart < 0) return;
    if (logRange) Log(ZFormat(ZString("  range {0} to {1}"), rangeStart, rangeEnd));
    ZString range = rangeEnd >= 0 ? ZFormat(ZString("bytes={0}-{1}"), rangeStart, rangeEnd)
                                  : ZFormat(ZString("bytes={0}-"), rangeStart);
    http.AddHeader(ZString("Range"), range);
}

bool ZDownloadPlace::SendRequest(ZHTTPStream& http) const {
    return http.SendRequest(kRedirects);
}

ZString DownloadFile(const ZDownloadPlace& place, ZString path, ZStream& output,
                     ZProgressWindowService* progress, int64_t rangeStart, int64_t rangeEnd) {
    if (place.IsOverridden(path)) return CopyFromOverrideFolder(place, path, output);
    auto log = [&](const ZString& line) { place.Log(line); };

    auto http = std::make_unique<ZHTTPStream>();
    ZString result;
    try {
        place.OpenRequest(*http, path, rangeStart, rangeEnd, true);
    } catch (const ZException& e) {
        result = ZString("Cannot contact the server. ") + e.GetMessage();
        log(ZString("  ") + result);
        return result;
    }

    try {
        if (place.SendRequest(*http)) {
            if (!progress) {
                CopyStream(*http, output);
            } else {
                ZProgressReporter reporter;
                reporter.progressWindow = progress;
                ZStream::CopyToWithProgress(*http, output, &reporter);
            }
            log(ZString("  success"));
        } else {
            result = ZString("Cannot download the file. ") + http->GetStatusLine();
            log(ZString("  ") + result);
        }
    } catch (const ZException& e) {
        result = e.GetMessage();
        log(ZString("  Exception ") + result);
    }
    return result;
}

ZString DownloadFile(ZInstallerState& window, ZString path, ZStream& output, bool fromDownloadHost,
                     ZProgressWindowService* progress, int64_t rangeStart, int64_t rangeEnd) {
    ZDownloadPlace place{fromDownloadHost ? window.downloadHost : window.catalogueHost, window.overrideFolder,
                         nullptr};
    return DownloadFile(place, std::move(path), output, progress, rangeStart, rangeEnd);
}

bool TestConnection(ZInstallerState& window, ZString* reason) {
    bool offline = true;
    ZString why;
    try {
        ZHostAddress host;
        ResolveHostAddress(host, window.catalogueHost.host);
        ZMemoryStream memory;
        ZString error = DownloadFile(window, ZString("/download/ConnectionTest.pkgz"), memory, true);
        offline = !error.IsEmpty() || memory.GetSize() <= 0;
        if (!error.IsEmpty())
            why = error;
        else if (offline)
            why = ZString("The connection test file /download/ConnectionTest.pkgz is empty.");
    } catch (const ZException& e) {
        offline = true;
        why = e.GetMessage();
    }
    if (reason) *reason = why;
    OfflineMode = offline ? 1 : 0;
    return offline;
}
