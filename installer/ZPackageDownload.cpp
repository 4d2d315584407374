#include "installer/ZPackageDownload.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZPath.h"
#include "base/ZThread.h"
#include "dsp/ZDigestLanes.h"
#include "installer/ZInstallerState.h"
#include "installer/ZServerClient.h"
#include "io/ZFile.h"
#include "io/ZFileStream.h"
#include "io/ZHTTPStream.h"
#include "io/ZHashStream.h"
#include "io/ZXMLItem.h"
#include "platform/kernel/Threads.h"

namespace {

constexpr int64_t kBlock = ZBlockList::kBlockSize;

// The text of one line of [p, end), advancing p past its line feed.
ZString NextLine(const char*& p, const char* end, bool& ended) {
    const char* start = p;
    while (p < end && *p != '\n')
        ++p;
    ended = p >= end;
    ZString line = ZString::FromNarrow(std::string(start, p).c_str());
    if (p < end) ++p;
    return line;
}

// Trims characters of code 32 or below from both ends.
ZString TrimControls(const ZString& text) {
    int32_t a = 0, b = text.Length();
    while (a < b && text[a] <= 32)
        ++a;
    while (b > a && text[b - 1] <= 32)
        --b;
    return text.Mid(a, b - a);
}

// Why a package request failed, as the catalogue's downloads say it: with
// the status line, which names the status and its reason.
ZString RequestFailure(const ZHTTPStream& http) {
    ZString text = ZString("Cannot download the file. ") + http.GetStatusLine();
    if (http.GetStatus() >= 300 && http.GetStatus() < 400) text = text + ZString(" (too many redirects)");
    return text;
}

// Fills the buffer from the stream; fewer bytes only when the connection ends.
int64_t ReadBlock(ZHTTPStream& http, uint8_t* buffer) {
    int64_t got = http.Read(buffer, kBlock);
    return got < 0 ? 0 : got;
}

ZString BlockDigest(const uint8_t* bytes, int64_t count) {
    ZMD5Stream md5;
    md5.Write(bytes, count);
    md5.Finish();
    return md5.GetDigestHex();
}

// Digests the blocks it is given on a thread of its own, so that blocks are
// checked while the next ones arrive: the digest is the slowest step of a
// fast download. The blocks in hand are digested side by side (MD5Lanes) a
// slice at a time, a block that arrives joining at the next slice. A slice
// of one lane and one of a full group cost about the same, so the thread
// waits for a full group unless a block is waited for: a thread that took
// whatever had arrived kept pace with two or three lanes and stayed busy
// the whole download, twice the time of full groups on a busy machine.
// Without a thread each block is digested where it is started.
class BlockDigester {
public:
    // Blocks started and not yet taken, at most: a group being digested and
    // the next one arriving.
    static constexpr int32_t kInFlight = 16;

    BlockDigester() = default;
    BlockDigester(const BlockDigester&) = delete;
    BlockDigester& operator=(const BlockDigester&) = delete;
    // Waits for the blocks being digested: their bytes stay their caller's.
    ~BlockDigester() {
        if (!thread.joinable()) return;
        {
            std::lock_guard<std::mutex> guard(lock);
            quit = true;
        }
        work.notify_one();
        thread.join();
    }

    // The next block, untouched until its Take; fewer than kInFlight blocks
    // must be started and not taken.
    void Start(const uint8_t* bytes, int64_t count) {
        if (!thread.joinable() && !threadless) {
            try {
                thread = std::thread([this] { Work(); });
            } catch (const std::system_error&) {
                threadless = true;
            }
        }
        std::unique_lock<std::mutex> guard(lock);
        Slot& slot = slots[started++ % kInFlight];
        slot.bytes = bytes;
        slot.count = count;
        slot.done = 0;
        slot.finished = false;
        ZMD5Stream().GetState(slot.state);
        if (threadless) {
            slot.digest = BlockDigest(bytes, count);
            slot.finished = true;
            return;
        }
        const bool wake = ++pending >= kGroup;
        guard.unlock();
        if (wake) work.notify_one();
    }

    // The digest of the oldest block started and not taken.
    ZString Take() {
        std::unique_lock<std::mutex> guard(lock);
        Slot& slot = slots[taken % kInFlight];
        if (!slot.finished) {
            waiting = true;
            work.notify_one();
            done.wait(guard, [&slot] { return slot.finished; });
            waiting = false;
        }
        ++taken;
        return std::move(slot.digest);
    }

private:
    // A slice of a lane: 64 KiB.
    static constexpr int64_t kSliceChunks = 1024;
    // The lanes of the narrower wide body.
    static constexpr int32_t kGroup = 8;
    static_assert(kInFlight <= kMD5MaxLanes && kGroup <= kInFlight);

    struct Slot {
        const uint8_t* bytes = nullptr;
        int64_t count = 0;
        int64_t done = 0; // whole chunks digested, the thread's
        uint32_t state[4] = {};
        bool finished = false; // guarded by lock, with digest
        ZString digest;
    };

    void Work() {
        Slot* lanes[kInFlight];
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            work.wait(guard, [&] { return quit || pending >= kGroup || (pending > 0 && waiting); });
            int32_t count = 0;
            for (int64_t n = taken; n < started; ++n)
                if (!slots[n % kInFlight].finished) lanes[count++] = &slots[n % kInFlight];
            if (count == 0) return;
            guard.unlock();
            int64_t slice = kSliceChunks;
            for (int32_t lane = 0; lane < count; ++lane)
                slice = std::min(slice, lanes[lane]->count / 64 - lanes[lane]->done);
            Advance(lanes, count, slice);
            for (int32_t lane = 0; lane < count; ++lane) {
                Slot& slot = *lanes[lane];
                if (slot.done < slot.count / 64) continue;
                ZMD5Stream md5;
                md5.Resume(slot.state, (uint64_t)slot.done * 64);
                md5.Write(slot.bytes + slot.done * 64, slot.count - slot.done * 64);
                md5.Finish();
                ZString digest = md5.GetDigestHex();
                guard.lock();
                slot.digest = std::move(digest);
                slot.finished = true;
                --pending;
                guard.unlock();
                done.notify_one();
            }
            guard.lock();
        }
    }

    // Each lane `chunks` whole chunks further.
    static void Advance(Slot* const* lanes, int32_t count, int64_t chunks) {
        if (chunks <= 0) return;
        if (count == 1) {
            Slot& slot = *lanes[0];
            ZMD5Stream md5;
            md5.Resume(slot.state, 0);
            md5.Write(slot.bytes + slot.done * 64, chunks * 64);
            md5.GetState(slot.state);
            slot.done += chunks;
            return;
        }
        uint32_t states[4 * kInFlight];
        const uint8_t* data[kInFlight];
        for (int32_t lane = 0; lane < count; ++lane) {
            std::copy(lanes[lane]->state, lanes[lane]->state + 4, states + 4 * lane);
            data[lane] = lanes[lane]->bytes + lanes[lane]->done * 64;
        }
        MD5Lanes(states, data, count, chunks);
        for (int32_t lane = 0; lane < count; ++lane) {
            std::copy(states + 4 * lane, states + 4 * lane + 4, lanes[lane]->state);
            lanes[lane]->done += chunks;
        }
    }

    std::mutex lock;
    std::condition_variable work, done; // the thread waits on work, Take on done
    // Blocks started and taken, counted from the first; block n lies in
    // slots[n % kInFlight]. A started block's bytes, count, done and state
    // are the thread's until it is finished.
    int64_t started = 0, taken = 0; // guarded by lock
    int32_t pending = 0;            // started and not finished, guarded by lock
    bool waiting = false;           // Take waits for its block, guarded by lock
    bool quit = false;              // guarded by lock
    bool threadless = false;        // the caller's alone
    Slot slots[kInFlight];
    std::thread thread;
};

// The length of the file's leading blocks that match their digests: the
// file's size when every block matches.
int64_t VerifiedLength(const ZString& path, const ZBlockList& list, uint8_t* buffer) {
    ZFileStream in(path, kZFileRead);
    int64_t position = 0;
    for (int64_t got; (got = in.Read(buffer, kBlock)) > 0; position += got) {
        int64_t block = position / kBlock;
        if (block >= list.digests.Count() ||
            BlockDigest(buffer, got).CompareNoCase(list.digests[(int32_t)block]) != 0)
            break;
    }
    return position;
}

// The speed over the last 32 blocks: the time since the block 32 back.
class BlockRate {
public:
    BlockRate() { std::fill(std::begin(ring), std::end(ring), platform::GetMilliseconds()); }
    // After each block: MB/s once 32 blocks have arrived, below 0 before.
    double Next() {
        index = (index + 1) % 32;
        uint32_t now = platform::GetMilliseconds();
        double speed = -1.0;
        if (blocks >= 31) speed = 32000.0 / (double)std::max<uint32_t>(1, now - ring[index]);
        ring[index] = now;
        ++blocks;
        return speed;
    }

private:
    uint32_t ring[32];
    int32_t index = 0;
    int32_t blocks = 0;
};

// The status line after a block: with the speed and the time left once known.
ZString ProgressText(const ZString& kind, const ZString& displayName, double speed, int64_t done,
                     int64_t expected) {
    int64_t mbDone = done / kBlock;
    if (speed < 0.0)
        return ZFormatter("Downloading {0}{1} ... downloaded {2} MB")
            .Arg(kind)
            .Arg(displayName)
            .Arg(mbDone)
            .ToString();
    int64_t remaining = (int64_t)std::llround((double)((expected - done) / kBlock) / speed);
    return ZFormatter("Downloading {0}{1} ... {2.2} MB/s, downloaded {3} MB, remaining {4}")
        .Arg(kind)
        .Arg(displayName)
        .Arg(speed)
        .Arg(mbDone)
        .Arg(FormatDuration(remaining))
        .ToString();
}

} // namespace

int32_t ZBlockList::Parse(const char* bytes, int64_t count) {
    size = 0;
    digests.Clear();
    const char* p = bytes;
    const char* end = bytes + (count > 0 ? count : 0);
    bool ended = false;
    NextLine(p, end, ended);
    if (ended) return kCorrupt;
    // Digits with an optional '-', up to the first other character.
    const char* s = p;
    bool negative = false;
    if (s < end && *s == '-') {
        negative = true;
        ++s;
    }
    int64_t value = 0;
    while (s < end && *s >= '0' && *s <= '9') {
        value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (*s - '0');
        ++s;
    }
    NextLine(p, end, ended);
    if (value == 0) return kZeroSize;
    if (ended) return kCorrupt;
    if (negative) return kCorrupt;
    size = value;
    NextLine(p, end, ended);
    if (ended && p >= end) {
        // The third line was the last; a list without digests is short below.
    }
    while (p < end) {
        ZString line = TrimControls(NextLine(p, end, ended));
        if (line.IsEmpty()) break;
        digests.Add(line);
    }
    return digests.Count() < BlockCount(size) ? kCorrupt : kOk;
}

int64_t ZBlockList::Ceiling(int64_t size) {
    constexpr int64_t kHead = 4096, kLine = 64;
    constexpr int64_t kUnknown = int64_t(64) << 30, kMost = int64_t(1) << 40;
    int64_t covered = size > 0 ? std::min(size, kMost) * 2 + (int64_t(64) << 20) : kUnknown;
    return kHead + BlockCount(covered) * kLine;
}

namespace {

// The size the catalogue gives the item's file; 0 when it gives none.
int64_t CatalogueSize(const ZDownloadItem& item) {
    if (!item.IsPackage()) return 0;
    float size = static_cast<const ZPackageItem&>(item).size;
    return size > 0.0f ? (int64_t)size : 0;
}

} // namespace

ZPackageDownload::ZPackageDownload(ZWorkHost& host, ZDownloadHost& worker, ZCatalogueState& catalogue,
                                   ZSettingsState& settings, ZWorkStatus& work, ZOfflineState& offline,
                                   ZDownloadPlace place, bool offlineMode)
    : place(std::move(place)), offlineMode(offlineMode), host(host), worker(worker), catalogue(catalogue),
      settings(settings), work(work), offline(offline) {
    if (!this->place.log) this->place.log = [&host](const ZString& line) { host.Log(line); };
}

void ZPackageDownload::Status(const ZString& text, bool setProgress, double progress) {
    host.ReportStatus(text, setProgress, progress);
}

ZString ZPackageDownload::DisplayName(const ZDownloadItem& item) const {
    int32_t updateVersion = item.IsPackage() ? 0 : item.CurrentUpdateVersion();
    if (updateVersion != 0)
        return item.GetName() + ZString("_Update") +
               ZString::FromInteger((uint64_t)(int64_t)(updateVersion - 1));
    return item.GetName();
}

double ZPackageDownload::MapProgress(const ZDownloadItem& item, int64_t position, int64_t size) const {
    // An addon's download fills the whole bar.
    double start = 0.0, end = 1.0;
    if (item.IsPackage()) {
        const auto& package = static_cast<const ZPackageItem&>(item);
        start = package.progressStart;
        end = package.progressEnd;
    }
    double value = size > 0 ? start + (end - start) * (double)position / (double)size : start;
    value = std::clamp(value, std::min(start, end), std::max(start, end));
    return std::min(value, 1.0);
}

void ZPackageDownload::NotInOfflineData(ZDownloadItem& item, const ZString& displayName, const char* tail) {
    work.currentDownload.store(nullptr);
    item.download.store(0);
    item.downloading.store(0);
    item.install.store(1);
    item.RefreshStatus();
    Status(ZString("Cannot download ") + displayName + ZString::FromNarrow(tail), false, 0.0);
}

bool ZPackageDownload::FetchBlockList(ZDownloadItem& item, const ZString& displayName,
                                      const ZString& md5Path) {
    bool addon = !item.IsPackage();
    Status(ZFormatter("Downloading security info for {0}...").Arg(displayName).ToString(), addon, 0.0);
    ZString error;
    try {
        ZFileStream out(md5Path, kZFileWrite | kZFileCreate);
        error = DownloadFile(place, item.GetMD5URL(), out, nullptr, -1, -1,
                             ZBlockList::Ceiling(CatalogueSize(item)));
        if (error.IsEmpty() && out.GetSize() == 0) error = ZString("Security info is empty.");
        if (error.IsEmpty()) out.Close();
    } catch (const ZException& e) {
        error = e.GetMessage();
    }
    if (error.IsEmpty()) return true;
    try {
        if (ZFile::IsFile(md5Path)) ZFile::Delete(md5Path);
    } catch (const ZException&) {
        // A list left behind fails its parse on the next try and is fetched again.
    }
    item.downloading.store(0);
    item.downloaded.store(0);
    item.RefreshStatus();
    ZString text =
        ZFormatter("Cannot download security info for {0} ({1})").Arg(displayName).Arg(error).ToString();
    Status(text, addon, 0.0);
    host.Log(ZString("   ") + text);
    return false;
}

bool ZPackageDownload::DownloadQueueItem(ZDownloadItem& item) {
    worker.SetWorkerPause(item.IsPackage() ? kWorkerBusyPause : kWorkerIdlePause);
    item.StartDownload();
    work.currentDownload.store(&item);
    worker.SetProgressBarEnabled(true);
    ZString displayName = DisplayName(item);
    host.Log(ZString("\nSTARTING DOWNLOAD FOR ITEM ") + displayName);
    try {
        return Download(item, displayName) != kFailed;
    } catch (const ZException& e) {
        host.Log(ZString("  Exception ") + e.GetMessage() + ZString(" "));
        work.operationRunning.exchange(0);
        Status(e.GetMessage(), true, 0.0);
        item.downloading.store(0);
        item.downloaded.store(0);
        item.RefreshStatus();
        work.currentDownload.store(nullptr);
        item.RefreshStatus();
        return false;
    }
}

ZString ZPackageDownload::PrepareLocalFile(ZDownloadItem& item, const ZDownloadPlace& place,
                                           const ZString& urlPath) {
    // Names from the server end up in local paths: each must stay inside its folder.
    ZString url = place.Address(urlPath);
    ZString fileName = urlPath.Mid(urlPath.FindLastChar('/') + 1, urlPath.Length());
    if (!IsSafePathName(fileName)) throw ZException(ZFormatter("Invalid file name in url {0}!").Arg(url), 0);
    ZString subfolder = item.IsPackage() ? item.GetFolder(false) : ZString();
    if (!subfolder.IsEmpty() && CheckRelativePath(subfolder) != ZPathRefusal::None)
        throw ZException(ZFormatter("Invalid folder name {0}!").Arg(subfolder), 0);
    ZString root = item.IsPackage() ? settings.dataFolder : settings.downloadFolder;
    ZString folder = subfolder.IsEmpty() ? root : CombinePath(root, subfolder);
    if (!ZFile::IsDirectory(folder)) CreatePath(folder);
    ZString localFile = CombinePath(folder, fileName);
    item.localFile = localFile;
    item.fileName = fileName;
    host.Log(ZString("  url ") + url);
    host.Log(ZString("  md5 path ") + localFile + ZString(".md5"));
    return localFile;
}

bool ZPackageDownload::ObtainBlockList(ZDownloadItem& item, const ZString& displayName,
                                       const ZString& md5Path, ZBlockList& list) {
    bool addon = !item.IsPackage();
    if (item.redownload.load() != 0 || !ZFile::IsFile(md5Path)) {
        if (offlineMode && addon && !ZFile::IsFile(md5Path)) {
            NotInOfflineData(
                item, displayName,
                " addon in offline mode. Addon is not present in offline installation data. You have "
                "to i.e. install this addon manually by clicking button 'Install manually/3rd party "
                "addons', or include it in offline installation data.");
            return false;
        }
        if (!FetchBlockList(item, displayName, md5Path)) return false;
    }
    std::string bytes;
    int64_t ceiling = ZBlockList::Ceiling(CatalogueSize(item));
    {
        ZFileStream in(md5Path, kZFileRead);
        char chunk[4096];
        for (int64_t got; (int64_t)bytes.size() <= ceiling && (got = in.Read(chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, (size_t)got);
    }
    // A list past its ceiling is no list of this file: it is fetched again.
    int32_t result = (int64_t)bytes.size() > ceiling ? (int32_t)ZBlockList::kCorrupt
                                                     : list.Parse(bytes.data(), (int64_t)bytes.size());
    if (result == ZBlockList::kOk) return true;
    ZFile::Delete(md5Path);
    ZString message =
        result == ZBlockList::kZeroSize
            ? ZFormatter("Corrupt security info for {0}.").Arg(displayName).ToString()
            : ZFormatter("Corrupt security info for {0}, trying to re-download!").Arg(displayName).ToString();
    Status(message, addon, 0.0);
    host.Log(ZString("   ") + message);
    if (result == ZBlockList::kCorrupt) SleepMilliseconds(corruptListPauseMs);
    return false;
}

ZPackageDownload::Step ZPackageDownload::OpenAtResumePoint(ZDownloadItem& item, const ZString& displayName,
                                                           const ZBlockList& list, const ZString& localFile,
                                                           bool overridden, ZFileStream& file,
                                                           int64_t& position) {
    static const char kInstallByHand[] =
        " addon in offline mode. You have to install this addon manually by clicking button "
        "'Install manually/3rd party addons'.";
    bool addon = !item.IsPackage();
    int64_t expected = list.size;
    position = 0;
    if (item.redownload.load() != 0 || !ZFile::IsFile(localFile)) {
        if (offlineMode && addon) {
            NotInOfflineData(item, displayName, kInstallByHand);
            return kFailed;
        }
        if (overridden) throw ZException(ZFormatter("Local file {0} does not exist!").Arg(localFile), 0);
        file.Open(localFile, kZFileWrite | kZFileCreate);
        return kReceive;
    }
    int64_t existing = ZFile::GetSize(localFile);
    host.Log(ZFormatter("  already exists, {0} bytes").Arg(existing).ToString());
    if (offlineMode && addon && existing != expected) {
        NotInOfflineData(item, displayName, kInstallByHand);
        return kFailed;
    }
    // A complete file counts as finished only when its blocks still match
    // (a file changed on disk is not installed as it is); a bad block is
    // fetched again like a cut download. The user's own override file is
    // never cut.
    if (existing == expected && !overridden) existing = CutAtFirstBadBlock(localFile, list, existing);
    if (existing == expected) {
        Finish(item, displayName, true, existing, expected);
        return kComplete;
    }
    // The user's own file in the override folder is never cut or written.
    if (overridden)
        throw ZException(ZFormatter("Local file {0} has {1} bytes instead of {2}!")
                             .Arg(localFile)
                             .Arg(existing)
                             .Arg(expected),
                         0);
    file.Open(localFile, kZFileWrite);
    if (existing < expected && existing % kBlock == 0) {
        position = existing;
    } else {
        host.Log(ZFormatter("  too big or incorrect size, {0} bytes").Arg(existing).ToString());
        position = std::min(existing, expected) / kBlock * kBlock;
        host.Log(ZFormatter("  fixing to {0} bytes").Arg(position).ToString());
        file.Seek(position, 0);
        file.Truncate();
    }
    if (position > 0) {
        // A partial file resumes only after its last block that still
        // matches: what a full disk or a crash left may not be what came.
        file.Close();
        position = CutAtFirstBadBlock(localFile, list, position);
        file.Open(localFile, kZFileWrite);
    }
    file.Seek(position, 0);
    return kReceive;
}

int64_t ZPackageDownload::CutAtFirstBadBlock(const ZString& localFile, const ZBlockList& list, int64_t size) {
    auto verifyBuffer = std::make_unique<ZDownloadBlock>();
    int64_t good = VerifiedLength(localFile, list, verifyBuffer->bytes);
    if (good >= size) return size;
    host.Log(ZFormatter("  block {0} does not match its security info, resuming from {1} bytes")
                 .Arg(good / kBlock)
                 .Arg(good)
                 .ToString());
    ZFileStream cut(localFile, kZFileWrite);
    cut.Seek(good, 0);
    cut.Truncate();
    cut.Close();
    return good;
}

bool ZPackageDownload::Interrupted(bool addon, ZFileStream& file) {
    if (!addon) {
        if (offline.offlineCancelFlag.load() == 0) return false;
        file.Close();
        return true;
    }
    // An addon download gives way to any package operation, the offline
    // preparation and an addon removal.
    AcquireLock guard(catalogue.itemLock);
    if (work.queueKind.load() == 0 && offline.offlineCancelFlag.load() == 0 &&
        offline.offlineState.load() == 0 && work.addonUninstallRequested.load() == 0)
        return false;
    file.Close();
    if (offline.offlineCancelFlag.load() != 0) offline.offlineState.store(2);
    return true;
}

ZPackageDownload::Step ZPackageDownload::ReceiveBlocks(ZDownloadItem& item, const ZString& displayName,
                                                       ZHTTPStream& http, ZFileStream& file,
                                                       const ZBlockList& list, int64_t& position) {
    bool addon = !item.IsPackage();
    int64_t expected = list.size;
    BlockRate rate;
    // Blocks are read, digested and written in turn, but blocks arrive
    // while those before them are digested, on a thread of their own, as
    // the digest is the slowest step of a fast download. Block n lies in
    // buffer n % kBuffers.
    constexpr int32_t kDigesting = BlockDigester::kInFlight, kBuffers = kDigesting + 1;
    uint8_t* buffers[kBuffers] = {worker.ReceiveBuffer()};
    std::unique_ptr<ZDownloadBlock> ownBuffers[kBuffers];
    int64_t sizes[kBuffers] = {};
    // After the buffers: it waits for its blocks before they go.
    BlockDigester digester;
    int64_t readCount = 0, startedCount = 0, takenCount = 0;
    int64_t readTo = position;
    // Only a line that brings a block in less time than this is read ahead:
    // on a slower one the digest is a small part of a block's time, and a
    // block waiting for the next one to arrive would be written and shown late.
    constexpr int64_t kReadAheadBelowMs = 25;
    int64_t lastReadMs = 0;
    bool ended = false;             // a read found the connection closed
    std::exception_ptr failedAhead; // a read ahead's failure, raised when that block is due
    auto startReady = [&] {
        for (; startedCount < readCount && startedCount - takenCount < kDigesting; ++startedCount)
            digester.Start(buffers[startedCount % kBuffers], sizes[startedCount % kBuffers]);
    };
    ZString kind = addon ? ZString() : ZString("package ");
    while (position < expected) {
        if (worker.IsWorkerStopping()) throw ZException(ZString("Download manager is being closed."), 0);
        if (item.download.load() == 0) throw ZException(ZString("Download has been stopped."), 0);
        while (readCount - takenCount < kBuffers && readTo < expected && !ended && !failedAhead &&
               (readCount == takenCount || lastReadMs < kReadAheadBelowMs)) {
            const int32_t slot = (int32_t)(readCount % kBuffers);
            if (!buffers[slot]) {
                ownBuffers[slot] = std::make_unique_for_overwrite<ZDownloadBlock>();
                buffers[slot] = ownBuffers[slot]->bytes;
            }
            int64_t got = 0;
            const int64_t readStart = platform::GetMilliseconds64();
            if (readCount == takenCount) {
                got = ReadBlock(http, buffers[slot]); // the block due now: its failure is raised at once
            } else {
                try {
                    got = ReadBlock(http, buffers[slot]);
                } catch (...) {
                    failedAhead = std::current_exception();
                    break;
                }
            }
            lastReadMs = platform::GetMilliseconds64() - readStart;
            if (got == 0) {
                ended = true;
                break;
            }
            sizes[slot] = got;
            readTo += got;
            ++readCount;
            startReady();
        }
        if (readCount == takenCount) {
            if (failedAhead) std::rethrow_exception(failedAhead);
            throw ZException(ZString("Server has disconnected."), 0);
        }
        const int32_t slot = (int32_t)(takenCount % kBuffers);
        ZString digest = digester.Take();
        ++takenCount;
        startReady();
        int64_t block = position / kBlock;
        if (block >= list.digests.Count() || digest.CompareNoCase(list.digests[(int32_t)block]) != 0) {
            ZString text("Invalid data has been intercepted, download will resume.");
            host.Log(text);
            Status(text, addon, 0.0);
            throw ZException(text, 0);
        }
        file.Write(buffers[slot], sizes[slot]);
        file.Flush();
        int64_t next = position + sizes[slot];
        double speed = rate.Next();
        Status(ProgressText(kind, displayName, speed, next, expected), true,
               addon ? (double)next / (double)expected : MapProgress(item, next, expected));
        if (Interrupted(addon, file)) return kFailed;
        position = next;
    }
    return kDone;
}

ZPackageDownload::Step ZPackageDownload::Download(ZDownloadItem& item, const ZString& displayName) {
    bool addon = !item.IsPackage();
    ZString urlPath = item.GetURL();
    ZString localFile = PrepareLocalFile(item, place, urlPath);
    ZString md5Path = localFile + ZString(".md5");
    ZBlockList list;
    if (!ObtainBlockList(item, displayName, md5Path, list)) return kFailed;

    bool overridden = false;
    if (addon && !place.overrideFolder.IsEmpty()) {
        if (place.OverrideFile(urlPath, localFile) != ZPathRefusal::None)
            throw ZException(ZFormatter("Weird non-local url {0}!").Arg(place.Address(urlPath)), 0);
        if (!ZFile::IsFile(localFile))
            throw ZException(ZFormatter("Local file {0} does not exist!").Arg(localFile), 0);
        item.localFile = localFile;
        overridden = true;
    }

    ZFileStream file;
    int64_t position = 0;
    Step start = OpenAtResumePoint(item, displayName, list, localFile, overridden, file, position);
    if (start != kReceive) return start;

    ZHTTPStream http;
    place.OpenRequest(http, urlPath, position, -1, false);
    if (!place.SendRequest(http)) throw ZException(RequestFailure(http), kZErrHttpReply);
    // A server that ignores the range sends the whole file: start over from 0
    // rather than checking its first blocks against later digests.
    if (http.GetStatus() != 206 && position > 0) {
        position = 0;
        file.Seek(0, 0);
        file.Truncate();
    }
    if (addon)
        Status(ZFormatter("Downloading {0}...").Arg(displayName).ToString(), true, 0.0);
    else
        Status(ZFormatter("Downloading package {0}...").Arg(displayName).ToString(), true,
               MapProgress(item, position, list.size));

    if (ReceiveBlocks(item, displayName, http, file, list, position) == kFailed) return kFailed;
    file.Close();
    Finish(item, displayName, false, position, list.size);
    return kDone;
}

void ZPackageDownload::Finish(ZDownloadItem& item, const ZString& displayName, bool alreadyComplete,
                              int64_t position, int64_t size) {
    bool addon = !item.IsPackage();
    if (alreadyComplete) {
        Status(ZFormatter("Download of {0} finished succesfully").Arg(displayName).ToString(), true,
               addon ? 1.0 : (double)item.GetProgressEnd());
        host.Log(ZString("  finished!"));
    } else {
        Status(ZFormatter("Downloading {0}{1} ... downloading finished sucessfully.")
                   .Arg(addon ? ZString() : ZString("package "))
                   .Arg(displayName)
                   .ToString(),
               true, addon ? 1.0 : MapProgress(item, position, size));
    }
    item.download.store(0);
    item.downloading.store(0);
    item.downloaded.store(1);
    item.redownload.store(0);
    item.RefreshStatus();
    if (item.install.load() != 0) {
        if (addon)
            InstallAddon(&item, item.localFile);
        else
            worker.InstallDownloadedPackages(static_cast<ZPackageItem&>(item));
    } else if (addon) {
        worker.AdvanceOfflineAddonDownloads(item);
        Status(ZFormatter("Download of {0} finished succesfully").Arg(displayName).ToString(), true, 0.0);
    }
    work.currentDownload.store(nullptr);
    item.RefreshStatus();
    try {
        if (alreadyComplete) {
            host.SaveSettingsFiles(kAddonSettings);
            host.SaveSettingsFiles(kPackageSettings);
            host.SaveSettingsFiles(kPluginSettings);
        } else {
            host.SaveSettingsFiles(kAddonSettings);
        }
    } catch (const ZException&) {
        // SaveSettingsFiles logs a failed save itself; the documents stay in memory for the next save.
    }
}

void ZPackageDownload::InstallAddon(ZDownloadItem* item, const ZString& path) {
    host.Log(ZString("\nINSTALLING ") + path);
    if (!item) {
        // A file named by an item's download path wins; one named by an
        // update of an item is taken for the last such item.
        ZString wanted = GetFileName(path);
        AcquireLock guard(catalogue.itemLock);
        for (int32_t i = 0; i < catalogue.addonItems.Count(); ++i) {
            ZDownloadItem& candidate = *catalogue.addonItems[i];
            if (GetFileName(candidate.GetURL()).CompareNoCase(wanted) == 0) {
                item = &candidate;
                break;
            }
            for (ZXMLItem* update : candidate.updates) {
                ZString url = update->GetRequiredAttribute(ZHashedName("url")).ToString();
                if (GetFileName(url).CompareNoCase(wanted) != 0) continue;
                candidate.chosenUpdate = update;
                item = &candidate;
                break;
            }
        }
    }
    work.currentDownload.store(item);
    work.currentInstallItem.store(item);
    work.installationRunning.store(1);
    try {
        ZString name;
        if (item) {
            item->RefreshStatus();
            name = item->GetName();
        } else {
            name = GetFileNameWithoutExtension(path);
        }
        Status(ZFormatter("Installing {0}...").Arg(name).ToString(), true, 0.0);
        host.Log(ZString("  name ") + name);
        ZString extension = GetFileExtension(path);
        if (extension.CompareNoCase(ZString("brasslepack")) == 0) {
            host.Log(ZString("  installing Brassle pack"));
            worker.InstallBrasslePack(path, name);
        } else if (extension.CompareNoCase(ZString("zproduct")) == 0) {
            host.Log(ZString("  installing product"));
            worker.InstallFernwickAddon(path, name);
        } else {
            throw ZException(ZString("Unknown addon type ") + path, 0);
        }
        host.Log(ZString("  success"));
        work.currentInstallItem.store(nullptr);
        work.installationRunning.store(0);
        Status(ZFormatter("Installation of {0} addon finished successfully.").Arg(name).ToString(), true,
               0.0);
        if (item) {
            {
                AcquireLock guard(settings.settingsLock);
                item->MarkInstalled();
            }
            host.SaveSettingsFiles(kAddonSettings);
        }
        work.currentDownload.store(nullptr);
        if (item) {
            AcquireLock guard(settings.settingsLock);
            item->RefreshStatus();
        }
    } catch (const ZException& e) {
        host.Log(ZString("  Exception ") + e.GetMessage());
        work.currentDownload.store(nullptr);
        work.currentInstallItem.store(nullptr);
        work.installationRunning.store(0);
        throw;
    }
}
