#pragma once
// ZPackageDownload: brings one queued package or addon onto the disk. The
// ".md5" block list beside each file gives one MD5 digest per 1 MiB block;
// every block received is checked before it is appended, so the local file
// only ever holds verified blocks and a cut download resumes from its size.
// Also installs addon files by their extension.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZString.h"
#include "installer/ZDownloadItem.h"
#include "installer/ZServerClient.h"
#include "installer/ZWorkHost.h"

// A parsed ".md5" file: line 2 the size, from line 4 one digest per block.
struct ZBlockList {
    enum Result : int32_t { kOk = 0, kZeroSize = 1, kCorrupt = 2 };
    static constexpr int64_t kBlockSize = 1 << 20;

    int64_t size = 0;
    ZStringArray digests; // trimmed, as written

    // kZeroSize for a size of 0; kCorrupt when the text ends before line 3,
    // the size is negative or the digests are fewer than the blocks.
    int32_t Parse(const char* bytes, int64_t count);
    static int64_t BlockCount(int64_t size) { return size / kBlockSize + (size % kBlockSize != 0 ? 1 : 0); }
    // The most bytes the list of a file of about that size (0: unknown) may
    // have: its head and a generous line per block, for up to twice the size
    // and 64 MiB more, or for 64 GiB when the size is unknown.
    static int64_t Ceiling(int64_t size);
};

// One receive block of a download, aligned for the digest.
struct alignas(32) ZDownloadBlock {
    static constexpr int32_t kSize = ZBlockList::kBlockSize;
    uint8_t bytes[kSize];
};

class ZFileStream;
class ZHTTPStream;
struct ZCatalogueState;
struct ZOfflineState;
struct ZSettingsState;
struct ZWorkStatus;

class ZPackageDownload {
public:
    // The hosts and the parts of the state outlive the download. The files
    // come from the place; its log lines go to the host's log unless the
    // place names another.
    ZPackageDownload(ZWorkHost& host, ZDownloadHost& worker, ZCatalogueState& catalogue,
                     ZSettingsState& settings, ZWorkStatus& work, ZOfflineState& offline,
                     ZDownloadPlace place = {}, bool offlineMode = false);
    virtual ~ZPackageDownload() = default;
    ZPackageDownload(const ZPackageDownload&) = delete;
    ZPackageDownload& operator=(const ZPackageDownload&) = delete;

    // The work step for one item; true when the file is complete.
    bool DownloadQueueItem(ZDownloadItem& item);
    // Installs an addon file; item may be null (looked up by file name).
    void InstallAddon(ZDownloadItem* item, const ZString& path);

    ZDownloadPlace place; // addons are taken from its override folder when one is set
    bool offlineMode = false;
    uint32_t corruptListPauseMs = 500; // the pause after a corrupt block list

    ZString DisplayName(const ZDownloadItem& item) const;

private:
    // kReceive: the file is open at the resume point, the blocks are due.
    enum Step : int32_t { kFailed, kDone, kComplete, kReceive };
    Step Download(ZDownloadItem& item, const ZString& displayName);
    // The local file of the item (its folder made), checked to stay inside
    // its folder and logged with its block list.
    ZString PrepareLocalFile(ZDownloadItem& item, const ZDownloadPlace& place, const ZString& urlPath);
    // The block list beside the file, fetched when missing or asked for;
    // false (with the status told) when there is none to use now.
    bool ObtainBlockList(ZDownloadItem& item, const ZString& displayName, const ZString& md5Path,
                         ZBlockList& list);
    // Opens the file where the download resumes: kReceive, or kComplete for a
    // whole verified file (finished), or kFailed.
    Step OpenAtResumePoint(ZDownloadItem& item, const ZString& displayName, const ZBlockList& list,
                           const ZString& localFile, bool overridden, ZFileStream& file, int64_t& position);
    // Cuts a complete file before its first block that fails its digest;
    // returns the size kept.
    int64_t CutAtFirstBadBlock(const ZString& localFile, const ZBlockList& list, int64_t size);
    // Receives and verifies the blocks up to the list's size; kFailed when
    // interrupted (the file closed).
    Step ReceiveBlocks(ZDownloadItem& item, const ZString& displayName, ZHTTPStream& http, ZFileStream& file,
                       const ZBlockList& list, int64_t& position);
    // True (the file closed) when the download must give way now.
    bool Interrupted(bool addon, ZFileStream& file);
    bool FetchBlockList(ZDownloadItem& item, const ZString& displayName, const ZString& md5Path);
    void Status(const ZString& text, bool setProgress, double progress);
    void NotInOfflineData(ZDownloadItem& item, const ZString& displayName, const char* tail);
    void Finish(ZDownloadItem& item, const ZString& displayName, bool alreadyComplete, int64_t position,
                int64_t size);
    double MapProgress(const ZDownloadItem& item, int64_t position, int64_t size) const;

    ZWorkHost& host;
    ZDownloadHost& worker;
    ZCatalogueState& catalogue;
    ZSettingsState& settings;
    ZWorkStatus& work;
    ZOfflineState& offline;
};
