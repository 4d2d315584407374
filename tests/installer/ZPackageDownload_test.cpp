/*
 * Downloads packages and addons in 1 MiB blocks from a local HTTP server and checks what ends up
 * on disk, in the log, in the status text and in the item's flags. The fixture publishes a file
 * with its digest list, sets the item's download flag and calls DownloadQueueItem; the server then
 * tells which ranges were asked for. Server faults such as cuts, flipped bytes, slow chunks and
 * ignored ranges show that only the verified leading blocks are kept and that a later call resumes
 * after them. Other tests cover addon installation, offline modes and a host that is not the
 * install engine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/ZException.h"
#include "installer/ZPackageDownload.h"
#include "io/ZFile.h"
#include "io/ZHashStream.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"

using enginetest::TestEngine;
using testsupport::HttpFault;
using testsupport::TempFolder;
using testsupport::TestHttpServer;

namespace {

// Also the block size of the digest lists built here, so it has to equal the one the downloader
// works with. It is 1048576, the number that appears in the expected range headers.
constexpr int64_t kMiB = 1 << 20;
// The folder pk and the file name come back in LocalFile() and in the paths that tests seed on
// disk, so they have to change together.
const std::string kPackagePath = "/download/pk/Pack_1.0.pkgz";

// Fills the string from a linear congruential generator with a fixed seed, so each call gives the
// same bytes and a shorter result is a prefix of a longer one. Unsigned arithmetic lets the
// multiplication wrap without undefined behaviour.
std::string Content(int64_t size) {
    std::string bytes((size_t)size, '\0');
    uint32_t x = 12345;
    for (auto& c : bytes) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps; bit 0 merely alternates.
        c = (char)(x >> 24);
    }
    return bytes;
}

std::string Md5Hex(const std::string& bytes) {
    ZMD5Stream md5;
    md5.Write(bytes.data(), (int64_t)bytes.size());
    // The digest is complete only after Finish, so it must come before GetDigestHex.
    md5.Finish();
    return md5.GetDigestHex().ToStdString();
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char may hold.
std::string Lower(std::string s) {
    for (auto& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

// The block list as the server writes it: lower-case digests, LF lines.
std::string BlockList(const std::string& content, const std::string& eol = "\n", bool upper = false) {
    // Three header lines (name, total size, digest kind) come before the digests, one line each.
    std::string text = "Pack" + eol + std::to_string(content.size()) + eol + "md5" + eol;
    // One digest per started block: 3 MiB + 1 bytes give offsets 0, 1, 2 and 3 MiB, so four
    // digests, the last over a single byte. substr shortens the last block by itself, and empty
    // content gives no digest at all.
    for (size_t at = 0; at < content.size(); at += kMiB) {
        std::string digest = Md5Hex(content.substr(at, kMiB));
        // With upper set, the digest stays as GetDigestHex writes it; otherwise its letters are
        // lowered.
        text += (upper ? digest : Lower(digest)) + eol;
    }
    return text;
}

// Large byte strings are compared without printing them.
void ExpectFile(const std::string& path, const std::string& expected) {
    std::string got = testsupport::ReadFileBytes(path);
    // The sizes are checked on their own so that a failure tells how many bytes were kept, which
    // the comparison below cannot say.
    EXPECT_EQ(got.size(), expected.size()) << path;
    EXPECT_TRUE(got == expected) << path << " differs";
}

// Joins a temporary folder, a local server, a test engine and the downloader under test. A test
// usually calls Package() first, may then set a server fault or seed files on disk, and runs
// DownloadQueueItem on the item it got back.
class PackageDownload : public ::testing::Test {
protected:
    void SetUp() override {
        engine.state.settings.dataFolder = ZString::FromUTF8(temp.Sub("data"));
        engine.state.settings.downloadFolder = ZString::FromUTF8(temp.Sub("addons"));
        // The host text carries the port of the test server, so requests built from this address
        // reach it.
        engine.state.downloadHost = ZServerAddress::FromText(ZString::FromUTF8(server.HostAndPort()));
        download.place.host = engine.ServerAddress();
        download.corruptListPauseMs = 0;
    }

    // Publishes the content with a matching digest list and marks the item as wanted. A finished
    // download clears that flag again, so a test that repeats a successful download has to store 1
    // once more.
    ZPackageItem& Package(const std::string& content) {
        server.AddFile(kPackagePath, content);
        server.AddFile(kPackagePath + ".md5", BlockList(content));
        ZPackageItem& item = engine.AddPackage("Pack");
        item.download.store(1);
        return item;
    }
    std::string LocalFile() const { return temp.Sub("data/pk/Pack_1.0.pkgz"); }
    std::string Md5File() const { return LocalFile() + ".md5"; }
    std::vector<std::string> Ranges(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& r : server.Requests())
            if (r.Path() == path) out.push_back(r.HasHeader("Range") ? r.Header("Range") : "<none>");
        return out;
    }

    // The order of these members matters: download holds on to parts of engine, so engine has to
    // be built before it and destroyed after it.
    TempFolder temp;
    TestHttpServer server;
    TestEngine engine;
    // The engine is passed twice because it fills two roles, the worker's host and the download's
    // host; BareDownloadHost further down takes both places in the same way.
    ZPackageDownload download{engine,
                              engine,
                              engine.state.catalogue,
                              engine.state.settings,
                              engine.state.work,
                              engine.state.offline};
};

// The content makes four blocks, the last of one byte. Even a fresh file is asked for with an open
// range from 0, while the digest list is fetched without a range.
TEST_F(PackageDownload, FreshMultiBlockFileWithShortLastBlockArrivesWhole) {
    std::string content = Content(3 * kMiB + 1);
    ZPackageItem& item = Package(content);
    item.install.store(1);
    EXPECT_TRUE(download.DownloadQueueItem(item));
    ExpectFile(LocalFile(), content);
    EXPECT_EQ(Ranges(kPackagePath), std::vector<std::string>{"bytes=0-"});
    EXPECT_EQ(Ranges(kPackagePath + ".md5"), std::vector<std::string>{"<none>"});
    EXPECT_TRUE(engine.Logged("  info : Downloading package Pack ... downloaded 2 MB"));
    EXPECT_TRUE(engine.Logged("  info : Downloading package Pack ... downloading finished sucessfully."));
    EXPECT_EQ(item.downloaded.load(), 1);
    EXPECT_EQ(item.download.load(), 0);
    EXPECT_EQ(item.downloading.load(), 0);
    EXPECT_EQ(item.localFile.ToStdString(), LocalFile());
    // The order counts: the package is handed over for installation before the settings are saved.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"install-downloaded:Pack", "save:Settings.xml"}));
    EXPECT_EQ(engine.state.work.currentDownload.load(), nullptr);
}

TEST_F(PackageDownload, LogNamesTheAddressesWithoutASchemeAndTheSecurityInfoDownload) {
    std::string content = Content(kMiB + 5);
    ZPackageItem& item = Package(content);
    EXPECT_TRUE(download.DownloadQueueItem(item));
    const std::string address = server.HostAndPort() + kPackagePath;
    const std::vector<std::string> expected = {
        "\nSTARTING DOWNLOAD FOR ITEM Pack",      "  url " + address, "  md5 path " + Md5File(),
        "\nDownloading file " + address + ".md5", "  success",        "\nDownloading file " + address};
    // Collecting ends once as many lines are found as are expected, so log lines written after the
    // package's own download starts are not compared.
    std::vector<std::string> logs; // without the status lines between
    for (const std::string& line : engine.Logs())
        if (line.rfind("  info : ", 0) != 0 && logs.size() < expected.size()) logs.push_back(line);
    EXPECT_EQ(logs, expected);
}

TEST_F(PackageDownload, CutConnectionKeepsWholeVerifiedBlocksAndResumesFromThem) {
    std::string content = Content(3 * kMiB + 500);
    ZPackageItem& item = Package(content);
    HttpFault cut;
    // Two whole blocks arrive, then 100 bytes of the third. Those 100 bytes are dropped, so the
    // file ends at 2097152 and the next range starts there.
    cut.cutAfter = 2 * kMiB + 100;
    cut.times = 1;
    server.SetFault(kPackagePath, cut);
    EXPECT_FALSE(download.DownloadQueueItem(item));
    // The 100 bytes after the cut are a short last read whose digest cannot match.
    EXPECT_EQ(engine.GetStatusText(), ZString("Invalid data has been intercepted, download will resume."));
    ExpectFile(LocalFile(), content.substr(0, 2097152));
    // The flag survives the failure, which is why the second call below can resume without storing
    // it again.
    EXPECT_EQ(item.download.load(), 1);

    EXPECT_TRUE(download.DownloadQueueItem(item));
    EXPECT_EQ(Ranges(kPackagePath), (std::vector<std::string>{"bytes=0-", "bytes=2097152-"}));
    ExpectFile(LocalFile(), content);
}

// Blocks arrive while those before them are still digested: a connection
// that ends at a block's end, wherever that falls in the reads ahead, keeps
// every block before it and nothing more.
TEST_F(PackageDownload, ConnectionEndingAtABlocksEndKeepsTheBlocksBeforeIt) {
    // This makes five whole blocks and one of 300 bytes, so the last round cuts the connection
    // with only the short block still to come.
    std::string content = Content(5 * kMiB + 300);
    ZPackageItem& item = Package(content);
    for (int64_t blocks = 1; blocks <= 5; ++blocks) {
        SCOPED_TRACE(blocks);
        // Each round has to start at byte 0, because the cut is meant to fall after the given
        // number of blocks of the whole file. The finished file of the round before would
        // otherwise be taken as complete.
        std::filesystem::remove(LocalFile());
        item.download.store(1);
        HttpFault cut;
        cut.cutAfter = blocks * kMiB;
        cut.times = 1;
        server.SetFault(kPackagePath, cut);
        EXPECT_FALSE(download.DownloadQueueItem(item));
        // The cut falls on a block boundary, so no partial block is left to fail its digest, and
        // the status names the lost connection instead of invalid data.
        EXPECT_EQ(engine.GetStatusText(), ZString("Server has disconnected."));
        ExpectFile(LocalFile(), content.substr(0, (size_t)(blocks * kMiB)));
        EXPECT_TRUE(download.DownloadQueueItem(item));
        ExpectFile(LocalFile(), content);
    }
}

TEST_F(PackageDownload, CorruptBlockIsNeverWrittenAndTheNextStepResumesBeforeIt) {
    std::string content = Content(3 * kMiB);
    ZPackageItem& item = Package(content);
    HttpFault flip;
    // The changed byte lies in the second block. Only block 0 may be kept, even though the third
    // block is intact, since the file must stay an unbroken run of verified blocks.
    flip.flipAt = kMiB + 77;
    flip.times = 1;
    server.SetFault(kPackagePath, flip);
    EXPECT_FALSE(download.DownloadQueueItem(item));
    EXPECT_EQ(engine.GetStatusText(), ZString("Invalid data has been intercepted, download will resume."));
    EXPECT_TRUE(engine.Logged("Invalid data has been intercepted, download will resume."));
    ExpectFile(LocalFile(), content.substr(0, kMiB));

    EXPECT_TRUE(download.DownloadQueueItem(item));
    EXPECT_EQ(Ranges(kPackagePath).back(), "bytes=1048576-");
    ExpectFile(LocalFile(), content);
}

// More blocks than are digested at once, so blocks join the digest lanes
// while others are in them, groups follow groups and the last, short one
// finishes first: a bad byte in any of them stops the download at that
// block and no later.
class ManyBlocksDownload : public PackageDownload, public ::testing::WithParamInterface<int64_t> {};

// The parameter is the offset of the flipped byte in a file of 36 blocks, the last of 300 bytes.
// The second call gets clean data, because the fault applies once, and has to complete the file
// from the kept part.
TEST_P(ManyBlocksDownload, ABadBlockAmongManyInFlightStopsTheFileAtItsStart) {
    const std::string content = Content(35 * kMiB + 300);
    const int64_t bad = GetParam();
    ZPackageItem& item = Package(content);
    HttpFault flip;
    flip.flipAt = bad;
    flip.times = 1;
    server.SetFault(kPackagePath, flip);
    EXPECT_FALSE(download.DownloadQueueItem(item));
    // Integer division rounds down to the start of the bad block: a byte at 11 MiB + 299 leaves 11
    // MiB on disk, and a byte at 0 leaves nothing.
    ExpectFile(LocalFile(), content.substr(0, (size_t)(bad / kMiB * kMiB)));
    EXPECT_TRUE(download.DownloadQueueItem(item));
    ExpectFile(LocalFile(), content);
}

// The offsets reach from the first byte of the file to its last one, 35 MiB + 299, which lies in
// the short block.
INSTANTIATE_TEST_SUITE_P(BadByteAt, ManyBlocksDownload,
                         ::testing::Values(int64_t(0), 5 * kMiB + 1, 9 * kMiB + 4095, 11 * kMiB + 299,
                                           16 * kMiB + 17, 23 * kMiB + 65535, 35 * kMiB + 299));

TEST_F(PackageDownload, PartialFilesResumeOrAreCutToWholeBlocks) {
    // One file size found on disk, the offset the download must resume from, and whether the file
    // has to be shortened first.
    struct Case {
        int64_t existing;
        int64_t resumeAt;
        bool cut;
    };
    const int64_t size = 3 * kMiB + 1;
    // The last case is exactly 4 MiB, a whole number of blocks but longer than the package, so
    // being a multiple of the block is not enough and it is cut to 3 MiB as well.
    const Case cases[] = {
        {2 * kMiB, 2 * kMiB, false},           // a multiple of the block: resumes
        {0, 0, false},                         // empty: resumes from 0
        {2 * kMiB + kMiB / 2, 2 * kMiB, true}, // 2.5 MiB: cut to 2 MiB
        {5 * kMiB + 3, 3 * kMiB, true},        // longer than the package: cut to its whole blocks
        {size + kMiB - 1, 3 * kMiB, true},
    };
    std::string content = Content(size);
    ZPackageItem& item = Package(content);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        std::string seeded = content.substr(0, (size_t)std::min<int64_t>(c.existing, size));
        // Up to the package's size the seed holds the right bytes and past it only filler, so the
        // whole blocks that remain after a cut still match their digests.
        seeded.resize((size_t)c.existing, 'x');
        temp.WriteFile("data/pk/Pack_1.0.pkgz", seeded);
        // Both logs are emptied in each round, since the checks below also require that some lines
        // are absent and that exactly one range was asked for.
        engine.logs.clear();
        server.ClearLog();
        item.download.store(1);
        EXPECT_TRUE(download.DownloadQueueItem(item));
        EXPECT_EQ(Ranges(kPackagePath),
                  std::vector<std::string>{"bytes=" + std::to_string(c.resumeAt) + "-"});
        EXPECT_TRUE(engine.Logged("  already exists, " + std::to_string(c.existing) + " bytes"));
        // Compared with the flag rather than expected true, so a file that needs no cut must not
        // log this line either.
        EXPECT_EQ(engine.Logged("  too big or incorrect size, " + std::to_string(c.existing) + " bytes"),
                  c.cut);
        EXPECT_EQ(engine.Logged("  fixing to " + std::to_string(c.resumeAt) + " bytes"), c.cut);
        ExpectFile(LocalFile(), content);
    }
}

TEST_F(PackageDownload, APartialFileResumesAfterItsLastBlockThatStillMatches) {
    std::string content = Content(3 * kMiB + 1);
    ZPackageItem& item = Package(content);
    // Two whole blocks on disk, the first of them changed since it came.
    std::string seeded = content.substr(0, 2 * kMiB);
    // The size stays at two whole blocks, so only the digest can show the change. Block 1 still
    // matches but follows a bad block, so nothing is kept and the range starts at 0.
    seeded[kMiB / 2] ^= 0x20;
    temp.WriteFile("data/pk/Pack_1.0.pkgz", seeded);
    EXPECT_TRUE(download.DownloadQueueItem(item));
    EXPECT_EQ(Ranges(kPackagePath), std::vector<std::string>{"bytes=0-"});
    EXPECT_TRUE(engine.Logged("  block 0 does not match its security info, resuming from 0 bytes"));
    ExpectFile(LocalFile(), content);
}

TEST_F(PackageDownload, SpeedIsShownFromTheThirtySecondBlockOfACall) {
    std::string content = Content(33 * kMiB);
    ZPackageItem& item = Package(content);
    EXPECT_TRUE(download.DownloadQueueItem(item));
    std::vector<std::string> speeds;
    for (const std::string& line : engine.Logs())
        if (line.find(" MB/s, downloaded ") != std::string::npos) speeds.push_back(line);
    // Of 33 blocks only the 32nd and 33rd report a speed, hence two lines; the 31st still uses the
    // plain form checked at the end. The assert stops the test before speeds[0] is read from an
    // empty vector.
    ASSERT_EQ(speeds.size(), 2u);
    EXPECT_EQ(speeds[0].rfind("  info : Downloading package Pack ... ", 0), 0u);
    EXPECT_NE(speeds[0].find(" MB/s, downloaded 32 MB, remaining "), std::string::npos);
    EXPECT_TRUE(engine.Logged("  info : Downloading package Pack ... downloaded 31 MB"));
}

TEST_F(PackageDownload, CompleteFileIsTakenWithoutARequest) {
    std::string content = Content(kMiB + 10);
    ZPackageItem& item = Package(content);
    // The item's end value becomes the overall progress when the file is accepted. 0.75 is exact
    // in a float, so the comparison as a double holds.
    item.progressEnd = 0.75f;
    temp.WriteFile("data/pk/Pack_1.0.pkgz", content);
    // The digest list has to be on disk too; with both files there, not even the list is
    // requested.
    temp.WriteFile("data/pk/Pack_1.0.pkgz.md5", BlockList(content));
    EXPECT_TRUE(download.DownloadQueueItem(item));
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(engine.GetStatusText(), ZString("Download of Pack finished succesfully"));
    EXPECT_DOUBLE_EQ(engine.GetProgress(), 0.75);
    EXPECT_TRUE(engine.Logged("  finished!"));
    EXPECT_EQ(item.downloaded.load(), 1);
}

// Each bad list must end the step before the package itself is requested, leave no list on disk
// and keep the item wanted, so that a later step can try again.
TEST_F(PackageDownload, SecurityInfoFailuresEndTheStepAndDropTheFile) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string statusText;
    };
    const std::string full = Content(2 * kMiB + 1);
    // The content needs three digests for its 2 MiB + 1 bytes, and this list gives one.
    const std::string shortList =
        "Pack\n" + std::to_string(full.size()) + "\nmd5\n" + Lower(Md5Hex(full.substr(0, kMiB))) + "\n";
    // The expected texts differ on purpose: a size of zero is reported without the promise to
    // download again, and the missing and empty lists carry their cause in brackets. The oversized
    // number has 23 digits, more than 64 bits can hold.
    const Case cases[] = {
        {"missing", 404, "",
         "Cannot download security info for Pack (Cannot download the file. HTTP/1.0 404 Not Found)"},
        {"empty", 200, "", "Cannot download security info for Pack (Security info is empty.)"},
        {"zero size", 200, "Pack\n0\nmd5\n", "Corrupt security info for Pack."},
        {"two lines", 200, "Pack\n100\n", "Corrupt security info for Pack, trying to re-download!"},
        {"negative size", 200, "Pack\n-5\nmd5\nabc\n",
         "Corrupt security info for Pack, trying to re-download!"},
        {"too few digests", 200, shortList, "Corrupt security info for Pack, trying to re-download!"},
        {"size beyond any list", 200, "Pack\n99999999999999999999999\nmd5\naa\n",
         "Corrupt security info for Pack, trying to re-download!"},
    };
    server.AddFile(kPackagePath, full);
    ZPackageItem& item = engine.AddPackage("Pack");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status == 200)
            server.AddFile(kPackagePath + ".md5", c.body);
        else
            server.AddStatus(kPackagePath + ".md5", c.status, "Not Found");
        server.ClearLog();
        item.download.store(1);
        EXPECT_FALSE(download.DownloadQueueItem(item));
        EXPECT_EQ(engine.GetStatusText().ToStdString(), c.statusText);
        EXPECT_TRUE(engine.Logged("   " + c.statusText));
        EXPECT_FALSE(testsupport::ReadFileBytes(Md5File()).size() > 0);
        EXPECT_EQ(Ranges(kPackagePath).size(), 0u);
        EXPECT_EQ(item.download.load(), 1);
    }
}

TEST_F(PackageDownload, DigestsMatchInAnyCaseWithCarriageReturns) {
    std::string content = Content(2 * kMiB + 3);
    ZPackageItem& item = Package(content);
    // Replaces the list that Package() published. The carriage return before each line feed must
    // not become part of a digest or of the size.
    server.AddFile(kPackagePath + ".md5", BlockList(content, "\r\n", true));
    EXPECT_TRUE(download.DownloadQueueItem(item));
    ExpectFile(LocalFile(), content);
}

TEST_F(PackageDownload, RedirectedPackageIsFollowedWithItsRange) {
    std::string content = Content(kMiB + 3);
    ZPackageItem& item = Package(content);
    server.AddFile("/mirror/Pack_1.0.pkgz", content);
    // The original path now answers with a redirect, so the content can only come from the mirror,
    // and the range has to be sent again with the second request.
    server.AddRedirect(kPackagePath, server.Url("/mirror/Pack_1.0.pkgz"));
    EXPECT_TRUE(download.DownloadQueueItem(item));
    EXPECT_EQ(Ranges("/mirror/Pack_1.0.pkgz"), std::vector<std::string>{"bytes=0-"});
    ExpectFile(LocalFile(), content);
}

TEST_F(PackageDownload, ServerIgnoringTheRangeRestartsFromTheBeginning) {
    std::string content = Content(3 * kMiB);
    ZPackageItem& item = Package(content);
    // One valid block on disk makes the downloader ask from 1048576, but the server sends the file
    // from byte 0. Placing that answer after the first block would shift everything, so it must be
    // taken from the beginning, within the same single request.
    temp.WriteFile("data/pk/Pack_1.0.pkgz", content.substr(0, kMiB));
    HttpFault whole;
    whole.ignoreRange = true;
    server.SetFault(kPackagePath, whole);
    EXPECT_TRUE(download.DownloadQueueItem(item));
    EXPECT_EQ(Ranges(kPackagePath), std::vector<std::string>{"bytes=1048576-"});
    ExpectFile(LocalFile(), content);
}

TEST_F(PackageDownload, StopDuringASlowDownloadLeavesWholeBlocks) {
    std::string content = Content(24 * kMiB);
    ZPackageItem& item = Package(content);
    HttpFault slow;
    // 24 MiB in chunks of 64 KiB are 384 chunks, about two seconds at 5 ms each. The first block
    // is there after 16 chunks, which leaves ample time to stop midway.
    slow.delayMsPerChunk = 5;
    slow.chunkSize = 65536;
    server.SetFault(kPackagePath, slow);
    std::atomic<bool> result{true};
    std::thread worker([&] { result = download.DownloadQueueItem(item); });
    while (ZFile::GetSize(ZString::FromUTF8(LocalFile())) < kMiB) // first block written: stop
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Clearing the item's flag from this thread is the stop signal; the worker notices it while it
    // is receiving.
    item.download.store(0);
    // The file and the result are read only after the join, when nothing writes to them any more.
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(engine.GetStatusText(), ZString("Download has been stopped."));
    std::string kept = testsupport::ReadFileBytes(LocalFile());
    // How many blocks are kept depends on timing, so the checks ask only for whole blocks, fewer
    // than all, that equal the start of the content.
    EXPECT_EQ(kept.size() % kMiB, 0u);
    EXPECT_LT(kept.size(), content.size());
    EXPECT_TRUE(kept == content.substr(0, kept.size()));
}

TEST_F(PackageDownload, NamesThatLeaveTheirFolderAreRefused) {
    std::string content = Content(100);
    server.AddFile(kPackagePath, content);
    server.AddFile(kPackagePath + ".md5", BlockList(content));
    // A package's folder comes from the installer definition.
    ZPackageItem& package = engine.AddPackage("Pack");
    // A parent step, an absolute path and an empty path part are each refused before any request
    // is sent, the one for the digest list included.
    for (const char* folder : {"../outside", "/tmp/abs", "a//b"}) {
        SCOPED_TRACE(folder);
        package.folder = ZString::FromNarrow(folder);
        package.download.store(1);
        EXPECT_FALSE(download.DownloadQueueItem(package));
        EXPECT_EQ(server.RequestCount(), 0u);
        EXPECT_FALSE(ZFile::IsFile(ZString::FromUTF8(temp.Sub("outside/Pack_1.0.pkgz"))));
    }
    // An addon's file name is the end of the url the addon list gives.
    ZDownloadItem& addon = engine.AddAddon("Horns");
    // One address ends in a parent step and the other in a slash, which leaves no file name at
    // all.
    for (const char* url : {"/download/addons/..", "/download/addons/"}) {
        SCOPED_TRACE(url);
        addon.catalogueElement->SetAttribute(ZHashedName("url"), ZVariant(ZString::FromNarrow(url)));
        addon.download.store(1);
        EXPECT_FALSE(download.DownloadQueueItem(addon));
        // The server log is not cleared in this test, so the count covers both loops.
        EXPECT_EQ(server.RequestCount(), 0u);
    }
}

TEST_F(PackageDownload, ClosingTheProgramStopsTheWorkerMidDownload) {
    std::string content = Content(24 * kMiB);
    ZPackageItem& item = Package(content);
    item.install.store(0);
    HttpFault slow;
    slow.delayMsPerChunk = 5;
    slow.chunkSize = 65536;
    server.SetFault(kPackagePath, slow);
    engine.live = true;
    engine.state.downloadHost = ZServerAddress::FromText(ZString::FromUTF8(server.HostAndPort()));
    engine.StartWorker();
    // Waiting for the first block makes sure the worker is in the middle of the transfer when it
    // is stopped.
    while (ZFile::GetSize(ZString::FromUTF8(LocalFile())) < kMiB)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The file is read right after this call, so the worker must have stopped writing by the time
    // it returns.
    engine.StopWorker(); // as the window's destructor does
    EXPECT_TRUE(engine.Logged("  Exception Download manager is being closed. "));
    std::string kept = testsupport::ReadFileBytes(LocalFile());
    EXPECT_EQ(kept.size() % kMiB, 0u);
    EXPECT_LT(kept.size(), content.size());
    EXPECT_TRUE(kept == content.substr(0, kept.size()));
    // The flag has to be cleared although the step ended with an exception.
    EXPECT_EQ(item.downloading.load(), 0);
}

// Publishes an addon in the same way as a package. Addons are stored in the download folder under
// the last part of their url, not in the data folder.
class AddonDownload : public PackageDownload {
protected:
    ZDownloadItem& Addon(const std::string& content) {
        server.AddFile("/download/addons/Horns.zproduct", content);
        server.AddFile("/download/addons/Horns.zproduct.md5", BlockList(content));
        ZDownloadItem& item = engine.AddAddon("Horns");
        item.download.store(1);
        return item;
    }
};

TEST_F(AddonDownload, CompletedAddonIsInstalledAsAProduct) {
    std::string content = Content(kMiB + 9);
    ZDownloadItem& item = Addon(content);
    item.install.store(1);
    EXPECT_TRUE(download.DownloadQueueItem(item));
    std::string local = temp.Sub("addons/Horns.zproduct");
    ExpectFile(local, content);
    // Guards the index below, since Calls() may be empty after a failed install.
    ASSERT_GE(engine.Calls().size(), 1u);
    EXPECT_EQ(engine.Calls()[0], "fernwick:" + local + ":Horns");
    EXPECT_EQ(engine.GetStatusText(), ZString("Installation of Horns addon finished successfully."));
    EXPECT_EQ(item.installed.load(), 1);
}

TEST_F(AddonDownload, OfflineAddonPhaseStopsAfterEveryBlock) {
    std::string content = Content(2 * kMiB + 5);
    ZDownloadItem& item = Addon(content);
    item.install.store(0); // brought into the offline folder, not installed
    engine.state.offline.offlineState.store(1);
    std::string local = temp.Sub("addons/Horns.zproduct");
    // While the offline state is 1, a call takes one block, returns false and leaves the item
    // wanted. The first call leaves 1 MiB on disk, the second resumes there and leaves 2 MiB.
    for (int64_t blocks = 1; blocks <= 2; ++blocks) {
        EXPECT_FALSE(download.DownloadQueueItem(item));
        EXPECT_EQ(testsupport::ReadFileBytes(local).size(), (size_t)(blocks * kMiB));
        EXPECT_EQ(item.download.load(), 1);
    }
    EXPECT_EQ(engine.GetStatusText(), ZString("Downloading Horns ... downloaded 2 MB"));
    EXPECT_EQ(Ranges("/download/addons/Horns.zproduct"),
              (std::vector<std::string>{"bytes=0-", "bytes=1048576-"}));
    // With the state back at 0 the same item runs to its end, fetching the last 5 bytes.
    engine.state.offline.offlineState.store(0);
    EXPECT_TRUE(download.DownloadQueueItem(item));
    ExpectFile(local, content);
    ASSERT_GE(engine.Calls().size(), 1u);
    EXPECT_EQ(engine.Calls()[0], "advance-offline");
    EXPECT_EQ(engine.GetStatusText(), ZString("Download of Horns finished succesfully"));
}

TEST_F(AddonDownload, OverrideFileOfTheWrongSizeIsReportedAndLeftAlone) {
    std::string content = Content(kMiB + 9);
    ZDownloadItem& item = Addon(content);
    // The file is 20 bytes long where its list says 1 MiB + 9. A short file in the download folder
    // would be cut and resumed, but one in the override folder must be neither changed nor
    // fetched.
    std::string userFile = temp.WriteFile("override/addons/Horns.zproduct", "the user's own bytes");
    temp.WriteFile("override/addons/Horns.zproduct.md5", BlockList(content));
    download.place.overrideFolder = ZString::FromUTF8(temp.Sub("override"));
    EXPECT_FALSE(download.DownloadQueueItem(item));
    EXPECT_EQ(testsupport::ReadFileBytes(userFile), "the user's own bytes");
    EXPECT_NE(engine.GetStatusText().ToStdString().find("Horns.zproduct"), std::string::npos);
    EXPECT_EQ(Ranges("/download/addons/Horns.zproduct").size(), 0u);
}

TEST_F(AddonDownload, OfflineModeWithoutSecurityInfoAsksForAManualInstall) {
    ZDownloadItem& item = Addon(Content(10));
    // The server does offer the addon and its list, so the zero request count shows that offline
    // mode keeps off the network even then.
    download.offlineMode = true;
    EXPECT_FALSE(download.DownloadQueueItem(item));
    EXPECT_EQ(
        engine.GetStatusText().ToStdString(),
        "Cannot download Horns addon in offline mode. Addon is not present in offline installation data. You "
        "have to i.e. install this addon manually by clicking button 'Install manually/3rd party addons', or "
        "include it in offline installation data.");
    EXPECT_EQ(item.download.load(), 0);
    EXPECT_EQ(item.install.load(), 1);
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Calls InstallAddon directly, without a queue item. The extension picks the installer whatever
// its case, and the item is found through the file name at the end of its url, so Bells, which has
// no item, marks nothing as installed.
TEST_F(AddonDownload, AddonFilesAreDispatchedByExtension) {
    ZDownloadItem& item = engine.AddAddon("Strings");
    item.catalogueElement->SetAttribute(ZHashedName("url"),
                                        ZVariant(ZString("/download/addons/strings.zproduct")));
    struct Case {
        const char* path;
        const char* recorded; // "" for a failure
        bool marksItem;
    };
    const Case cases[] = {
        {"/x/Strings.ZPRODUCT", "fernwick:/x/Strings.ZPRODUCT:Strings", true},
        {"/x/Bells.BrasslePack", "brassle:/x/Bells.BrasslePack:Bells", false},
        {"/x/Bells.zip", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine.calls.clear();
        item.installed.store(0);
        engine.logs.clear();
        if (*c.recorded) {
            download.InstallAddon(nullptr, ZString::FromNarrow(c.path));
            ASSERT_GE(engine.Calls().size(), 1u);
            EXPECT_EQ(engine.Calls()[0], c.recorded);
            EXPECT_TRUE(engine.Logged("  success"));
        } else {
            // An unknown extension throws, yet the current download and the running flag must be
            // reset afterwards just as on success.
            EXPECT_THROW(download.InstallAddon(nullptr, ZString::FromNarrow(c.path)), ZException);
            EXPECT_TRUE(engine.Logged(std::string("  Exception Unknown addon type ") + c.path));
        }
        EXPECT_EQ(item.installed.load(), c.marksItem ? 1 : 0);
        EXPECT_EQ(engine.state.work.currentDownload.load(), nullptr);
        EXPECT_EQ(engine.state.work.installationRunning.load(), 0);
    }
}

} // namespace

namespace {

// A download needs nothing of the install engine but its host: this one
// records what it is told.
class BareDownloadHost : public ZWorkHost, public ZDownloadHost {
public:
    // In the initialiser the outer name is the member and the inner one the parameter. The host
    // keeps a reference, so the state must outlive it.
    explicit BareDownloadHost(ZInstallerState& state) : state(state) {}
    void Log(const ZString& line) override { logs.push_back(line.ToStdString()); }
    // Keeps only the latest status and progress, and adds nothing to logs.
    void ReportStatus(const ZString& text, bool, double value) override {
        status = text.ToStdString();
        progress = value;
    }
    double GetProgress() override { return progress; }
    void ShowErrorMessage(const ZString& text) override { calls.push_back("error:" + text.ToStdString()); }
    // Writes the enum's number, so the test expects save:0 where the engine records a file name.
    void SaveSettingsFiles(ZSettingsFile which) override { calls.push_back("save:" + std::to_string(which)); }
    ZInstallerUi& Ui() override { return state.Ui(); }
    bool IsSilent() override { return false; }
    void SetProgressBarEnabled(bool) override {}
    void SetWorkerPause(uint32_t milliseconds) override { pause = milliseconds; }
    bool IsWorkerStopping() override { return stopping; }
    // No buffer is offered here, and the test below still downloads a whole file, so the
    // downloader must not depend on getting one from its host.
    uint8_t* ReceiveBuffer() override { return nullptr; }
    void InstallDownloadedPackages(ZPackageItem& package) override {
        calls.push_back("install:" + package.GetName().ToStdString());
    }
    void AdvanceOfflineAddonDownloads(ZDownloadItem&) override { calls.push_back("advance"); }
    void InstallBrasslePack(const ZString&, const ZString&) override { calls.push_back("brassle"); }
    void InstallFernwickAddon(const ZString&, const ZString&) override { calls.push_back("fernwick"); }

    ZInstallerState& state;
    std::vector<std::string> logs, calls;
    std::string status;
    double progress = 0.0;
    uint32_t pause = 0;
    bool stopping = false;
};

} // namespace

TEST_F(PackageDownload, RunsUnderAnyHostAndStopsWhenItsWorkerStops) {
    std::string content = Content(2 * kMiB + 7);
    ZPackageItem& item = Package(content);
    item.install.store(1);
    BareDownloadHost host(engine.state);
    ZPackageDownload bare(host, host, engine.state.catalogue, engine.state.settings, engine.state.work,
                          engine.state.offline);
    // SetUp prepared only the fixture's own downloader, so this one needs the server address
    // copied over.
    bare.place.host = download.place.host;

    // The stopped run comes first and must fail with the closing message; the same downloader then
    // has to work normally once the host no longer reports stopping.
    host.stopping = true;
    EXPECT_FALSE(bare.DownloadQueueItem(item));
    EXPECT_EQ(host.status, "Download manager is being closed.");

    host.stopping = false;
    // Set again so that the second run does not depend on what the stopped one left in the flag.
    item.download.store(1);
    EXPECT_TRUE(bare.DownloadQueueItem(item));
    ExpectFile(LocalFile(), content);
    EXPECT_EQ(host.pause, kWorkerBusyPause);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"install:Pack", "save:0"}));
    EXPECT_EQ(host.status, "Downloading package Pack ... downloading finished sucessfully.");
    // Nothing went through the engine.
    EXPECT_TRUE(engine.Logs().empty());
    // The downloader shares the engine's state but not the engine as its host, so any recorded
    // call here would mean that it went past the host it was given.
    EXPECT_TRUE(engine.Calls().empty());
}
