/*
 * Runs the file stream against real files in a temporary folder and reads the results back with
 * the standard library, so that what counts is what reached the disk. The early tests cover
 * opening, positions, buffering and the error codes: 257 when a file cannot be opened or created,
 * 258 when the stream is not open, 256 when a later operation fails. The last ones compare two
 * routes to the same file, one opened for create and one made with CreateNew, or bytes written and
 * bytes copied from a descriptor, and expect equal contents and positions.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/ZFileStream.h"
#include "tests/io/StreamTestUtil.h"

namespace {

// Each test gets a folder of its own, removed afterwards with whatever is left in it, so the leaf
// names can repeat from test to test.
class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string constant.
        char pattern[] = "/tmp/zfilestream-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string PathOf(const std::string& leaf) const { return dir + "/" + leaf; }
    ZString Name(const std::string& leaf) const { return ZString::FromUTF8(PathOf(leaf)); }
    void Put(const std::string& leaf, const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the caller opens it.
        std::ofstream(PathOf(leaf), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& leaf) const {
        std::ifstream in(PathOf(leaf), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir;
};

TEST_F(FileStreamTest, OpeningAMissingFileThrowsWithTheSystemText) {
    ZFileStream file;
    std::string path = PathOf("missing.bin");
    // The system text is asked for and not spelled out, since its wording belongs to the C
    // library.
    ExpectZException([&] { file.Open(ZString::FromUTF8(path), kZFileRead); },
                     "File \"" + path + "\" could not be opened. Make sure that it exists.\nError: \"" +
                         std::strerror(ENOENT) + "\".",
                     257);
    EXPECT_FALSE(file.IsOpen());
    char byte;
    ExpectZException([&] { file.Read(&byte, 1); }, "File stream is not initialized.", 258);
    ExpectZException([&] { file.Write("a", 1); }, "File stream is not initialized.", 258);
    ExpectZException([&] { file.GetSize(); }, "File stream is not initialized.", 258);
    ExpectZException([&] { file.Seek(0, kZSeekStart); }, "File stream is not initialized.", 258);
    ExpectZException([&] { file.IsEnd(); }, "File stream is not initialized.", 258);
    EXPECT_EQ(file.GetName().ToStdString(), path); // kept for a later reopen
}

TEST_F(FileStreamTest, CreatingInAMissingFolderThrowsTheCreateMessage) {
    std::string path = PathOf("no/such/folder.bin");
    // The create flag selects the other message; the code stays 257 as for a failed open.
    ExpectZException([&] { ZFileStream file(ZString::FromUTF8(path), kZFileWrite | kZFileCreate); },
                     "File \"" + path +
                         "\" could not be created. Make sure there is no write-protected file already "
                         "existing.\nError: \"" +
                         std::strerror(ENOENT) + "\".",
                     257);
}

TEST_F(FileStreamTest, EmptyNameIsAnErrorUntilAFileWasOpened) {
    ZFileStream file;
    ExpectZException([&] { file.Open(ZString(), kZFileRead); },
                     "Empty filename cannot be created. This is an internal error.", 0);
    Put("a.txt", "hello");
    EXPECT_EQ(file.Open(Name("a.txt"), kZFileRead), 5);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    file.Close();
    // With an empty name the stream opens the file it had last, and the return value is again its
    // size, 5 for "hello". Before a first open there is no such name, hence the error above.
    EXPECT_EQ(file.Open(ZString(), kZFileRead), 5);
    EXPECT_EQ(Drain(file), "hello");
}

TEST_F(FileStreamTest, CreateReplacesAnExistingFile) {
    Put("old.bin", "previous contents");
    ZFileStream file(Name("old.bin"), kZFileWrite | kZFileCreate);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_TRUE(file.IsEnd());
    file.Write("new", 3);
    EXPECT_TRUE(file.IsEnd()); // measured against the size at open
    file.Close();
    EXPECT_EQ(Get("old.bin"), "new");
}

TEST_F(FileStreamTest, ReadsShortAtTheEndWithoutThrowing) {
    Put("data.bin", "0123456789");
    ZFileStream file(Name("data.bin"), kZFileRead);
    // Four bytes before the end of ten is position 6. The read asks for ten and gets the four that
    // remain; the next one gets 0.
    file.Seek(-4, kZSeekEnd);
    char buffer[10];
    EXPECT_EQ(file.Read(buffer, 10), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.Read(buffer, 10), 0);
    EXPECT_TRUE(file.IsEnd());
}

TEST_F(FileStreamTest, GetSizeKeepsThePosition) {
    Put("data.bin", "0123456789");
    ZFileStream file(Name("data.bin"), kZFileRead);
    file.Seek(3, kZSeekStart);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_FALSE(file.IsEnd());
}

TEST_F(FileStreamTest, OpenForAppendResumesAtTheEndOrCreates) {
    Put("partial.bin", std::string(100, 'p'));
    ZFileStream file;
    file.OpenForAppend(Name("partial.bin"));
    EXPECT_EQ(file.GetPosition(), 100);
    file.Write("tail", 4);
    file.Close();
    EXPECT_EQ(Get("partial.bin"), std::string(100, 'p') + "tail");

    // The closed stream is used again for a file that does not exist yet: it is created and the
    // position is 0.
    file.OpenForAppend(Name("fresh.bin"));
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(file.GetSize(), 0);
    file.Close();
    EXPECT_TRUE(std::filesystem::exists(PathOf("fresh.bin")));
}

TEST_F(FileStreamTest, TruncateCutsAtThePosition) {
    Put("big.bin", std::string(1000, 'b'));
    // Without the create flag the existing contents stay, so there are 1000 bytes to cut down to
    // 100.
    ZFileStream file(Name("big.bin"), kZFileWrite);
    file.Seek(100, kZSeekStart);
    file.Truncate();
    file.Close();
    EXPECT_EQ(std::filesystem::file_size(PathOf("big.bin")), 100u);
}

TEST_F(FileStreamTest, TruncateAfterBufferedWritesKeepsThem) {
    ZFileStream file(Name("t.bin"), kZFileWrite | kZFileCreate);
    file.Write("0123456789", 10);
    file.Seek(4, kZSeekStart);
    // The ten bytes may still be in the buffer at this point. If the file were cut without regard
    // to them, they would be written out later and the file would be longer than 4 bytes again.
    file.Truncate();
    file.Close();
    EXPECT_EQ(Get("t.bin"), "0123");
}

TEST_F(FileStreamTest, ReadAfterWriteOnOneHandleSeesTheFile) {
    Put("rw.bin", "abcdefgh");
    // Open for writing also allows reading. The three operations share one position: "ab" is read,
    // "XY" replaces "cd", and the next read has to continue with "ef". No seek is made in between,
    // so the stream must handle the change of direction itself.
    ZFileStream file(Name("rw.bin"), kZFileWrite);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 2), 2);
    file.Write("XY", 2);
    EXPECT_EQ(file.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    file.Seek(0, kZSeekStart);
    EXPECT_EQ(Drain(file), "abXYefgh");
}

TEST_F(FileStreamTest, FailedSeekThrowsTheSeekMessage) {
    Put("s.bin", "abc");
    ZFileStream file(Name("s.bin"), kZFileRead);
    ExpectZException(
        [&] { file.Seek(-10, kZSeekStart); },
        "Error performing seek \"" + PathOf("s.bin") + "\", error \"" + std::strerror(EINVAL) + "\".", 256);
}

TEST_F(FileStreamTest, WriteToAReadOnlyOpenThrowsTheWriteMessage) {
    Put("ro.bin", "abc");
    ZFileStream file(Name("ro.bin"), kZFileRead);
    ExpectZException(
        [&] { file.Write("x", 1); },
        "Error writing to file \"" + PathOf("ro.bin") + "\", error \"" + std::strerror(EBADF) + "\".", 256);
}

TEST_F(FileStreamTest, AFullDiskShowsAtFlushAndAtClose) {
    // Small writes stay in the stream's buffer: the disk's answer comes later.
    const std::string noSpace = std::strerror(ENOSPC);
    {
        // Linux answers any write to /dev/full with "no space left", which gives a full disk
        // without filling one. The eight bytes are accepted at first and fail when they are
        // flushed. Leaving this block also shows that the destructor stays quiet after such a
        // failure.
        ZFileStream file(ZString("/dev/full"), kZFileWrite);
        file.Write("buffered", 8);
        ExpectZException([&] { file.Flush(); },
                         "Error writing to file \"/dev/full\", error \"" + noSpace + "\".", 256);
    }
    ZFileStream file(ZString("/dev/full"), kZFileWrite);
    file.Write("buffered", 8);
    // Close is the last chance to report the lost bytes, so it throws, with a message of its own.
    // The stream has to count as closed all the same.
    ExpectZException([&] { file.Close(); },
                     "Error closing the file \"/dev/full\", error \"" + noSpace + "\".", 256);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileStreamTest, PathsAreUtf8) {
    // The name holds characters of two and three bytes. The file is found again under exactly
    // these bytes, so the stream must not convert them to another encoding.
    const std::string leaf = "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC.txt";
    ZFileStream file(ZString::FromUTF8(PathOf(leaf)), kZFileWrite | kZFileCreate);
    file.WriteLine(ZString("line"));
    file.Close();
    EXPECT_EQ(Get(leaf), "line\r\n");
}

TEST_F(FileStreamTest, LinesAreReadThroughTheBaseLineReader) {
    Put("lines.txt", "first\r\nsecond\nthird");
    ZFileStream file(Name("lines.txt"), kZFileRead);
    // Both kinds of line ending are removed, and a line break stands in front of each line, which
    // is why the result begins with one.
    EXPECT_EQ(ZStream::ReadLines(file, 10).ToStdString(), "\nfirst\nsecond\nthird");
}

// A line buffer of 8 holds 7 characters and the terminator, so "second line" arrives as "second "
// and "line". Result 0 means that text was delivered, 2 that the input has ended. Read takes the
// last three bytes as they are, without looking for a line end.
TEST_F(FileStreamTest, ConsoleReadsLinesAndBytesFromItsInput) {
    Put("input.txt", "abc\r\nsecond line\nxyz");
    FILE* input = std::fopen(PathOf("input.txt").c_str(), "rb");
    FILE* output = std::fopen(PathOf("output.txt").c_str(), "wb");
    ASSERT_TRUE(input && output);
    {
        ZConsoleStream console(input, output);
        char buffer[8];
        EXPECT_EQ(console.ReadLine(buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "abc");
        EXPECT_EQ(console.ReadLine(buffer, sizeof buffer), 0); // a piece of a long line
        EXPECT_STREQ(buffer, "second ");
        EXPECT_EQ(console.ReadLine(buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "line");
        EXPECT_EQ(console.Read(buffer, 8), 3);
        EXPECT_EQ(console.ReadLine(buffer, sizeof buffer), 2);
        console.Write("raw", 3);
        // Passing false ends the line with a bare line feed, where the file test above got a
        // carriage return and a line feed.
        console.WriteLine(ZString::FromUTF8(" caf\xC3\xA9"), false);
        console.Flush();
    }
    // The console stream leaves both files open when it goes; closing them is up to the code that
    // opened them.
    std::fclose(input);
    std::fclose(output);
    EXPECT_EQ(Get("output.txt"), "raw caf\xC3\xA9\n");
}

} // namespace

TEST_F(FileStreamTest, CreateMakesTheSameFileWhateverWasThere) {
    // What was at the name; each time the stream ends with a regular file of
    // its own bytes, and whatever the name led to before keeps its own.
    enum class Before { Nothing, File, LinkToFile, DanglingLink, HardLink };
    // The mask can only be read by setting a new one, so it is changed for a moment and put back
    // at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (Before before :
         {Before::Nothing, Before::File, Before::LinkToFile, Before::DanglingLink, Before::HardLink}) {
        SCOPED_TRACE((int)before);
        // The folder is built afresh for each case, so no link or file from the case before
        // remains at the name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Put("target.bin", "target bytes");
        switch (before) {
        case Before::Nothing:
            break;
        case Before::File:
            Put("name.bin", "old bytes, longer than the new");
            break;
        case Before::LinkToFile:
            std::filesystem::create_symlink(PathOf("target.bin"), PathOf("name.bin"));
            break;
        case Before::DanglingLink:
            std::filesystem::create_symlink(PathOf("gone.bin"), PathOf("name.bin"));
            break;
        case Before::HardLink:
            std::filesystem::create_hard_link(PathOf("target.bin"), PathOf("name.bin"));
            break;
        }
        {
            ZFileStream file(Name("name.bin"), kZFileWrite | kZFileCreate);
            EXPECT_EQ(file.GetSize(), 0);
            file.Write("new", 3);
            file.Seek(0, kZSeekStart);
            EXPECT_EQ(Drain(file), "new"); // read and write
        }
        struct stat facts {};
        // lstat looks at the name itself; stat would follow a link that was left in place and
        // report a regular file.
        ASSERT_EQ(::lstat(PathOf("name.bin").c_str(), &facts), 0);
        EXPECT_TRUE(S_ISREG(facts.st_mode));
        // A new file gets read and write permission for everybody, less the mask: with a mask of
        // 022 that makes 0644.
        EXPECT_EQ(facts.st_mode & 0777, 0666 & ~mask);
        // One link means that the name no longer shares its file with target.bin.
        EXPECT_EQ(facts.st_nlink, 1u);
        EXPECT_EQ(Get("name.bin"), "new");
        EXPECT_EQ(Get("target.bin"), "target bytes");
        EXPECT_FALSE(std::filesystem::exists(PathOf("gone.bin")));
    }
}

TEST_F(FileStreamTest, CreateOverAFolderThrowsTheCreateMessage) {
    std::filesystem::create_directories(PathOf("folder.bin"));
    ExpectZException([&] { ZFileStream file(Name("folder.bin"), kZFileWrite | kZFileCreate); },
                     "File \"" + PathOf("folder.bin") +
                         "\" could not be created. Make sure there is no write-protected file already "
                         "existing.\nError: \"" +
                         std::strerror(EISDIR) + "\".",
                     257);
    // The failed create must not have removed the folder in its attempt to replace what was at the
    // name.
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder.bin")));
}

TEST_F(FileStreamTest, AFileMadeNewBehavesAsOneOpenedForCreateWhateverIsAskedOfIt) {
    // Pieces around the buffer's size, and between them whatever a stream
    // is asked: the new file's stream, written through its descriptor until
    // then, gives what the opened one gives.
    enum class Then { Nothing, Position, ReadBack, Size, Flush, Truncate, Times };
    // The runs surround 4096 bytes from both sides and reach it in parts: 3 and 4093 fill it
    // exactly, 3 and 4094 go one byte over. An empty write is included as well.
    const std::vector<std::vector<size_t>> pieceRuns = {
        {1}, {4095}, {4096}, {4097}, {10000}, {3, 4093}, {3, 4094, 5}, {4000, 200, 9000}, {0, 7}};
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (Then then : {Then::Nothing, Then::Position, Then::ReadBack, Then::Size, Then::Flush, Then::Truncate,
                      Then::Times})
        for (const std::vector<size_t>& pieces : pieceRuns) {
            SCOPED_TRACE(testing::Message() << (int)then << " after " << pieces.size() << " pieces");
            // The same steps are run on both streams. What the stream answers on the way is
            // returned as text, so answers and file contents can be compared separately.
            auto run = [&](ZFileStream& file) {
                std::string seen;
                char at = 'a';
                for (size_t n : pieces) {
                    // The letter changes from piece to piece, so a piece that is lost or misplaced
                    // shows in the contents.
                    const std::string bytes(n, at++);
                    file.Write(bytes.data(), (int64_t)n);
                }
                switch (then) {
                case Then::Position:
                    seen = std::to_string(file.GetPosition());
                    break;
                case Then::ReadBack: {
                    // For the run of a single byte this seek already stands at the end: the read
                    // gives 0, the array keeps its zeros, and the write makes the file "aXY".
                    file.Seek(1, kZSeekStart);
                    char two[2] = {};
                    seen = std::to_string(file.Read(two, 2)) + std::string(two, 2);
                    file.Write("XY", 2);
                    break;
                }
                case Then::Size:
                    seen = std::to_string(file.GetSize()) + (file.IsEnd() ? " end" : " not");
                    break;
                case Then::Flush:
                    file.Flush();
                    // Writing after the flush shows that the stream goes on at the right place.
                    file.Write("after", 5);
                    break;
                case Then::Truncate:
                    file.Seek(2, kZSeekStart);
                    file.Truncate();
                    break;
                case Then::Times: {
                    const int64_t when = 1600000000;
                    // This already closes the file, and the Close after the switch then finds
                    // nothing to do.
                    EXPECT_TRUE(file.CloseSettingTimes(nullptr, &when));
                    break;
                }
                case Then::Nothing:
                    break;
                }
                file.Close();
                return seen;
            };
            ZFileStream opened(Name("opened.bin"), kZFileWrite | kZFileCreate);
            const std::string openedSeen = run(opened);
            ZFileStream made;
            ASSERT_TRUE(made.CreateNew(Name("made.bin")));
            EXPECT_TRUE(made.IsOpen());
            EXPECT_EQ(run(made), openedSeen);
            EXPECT_FALSE(made.IsOpen());
            EXPECT_EQ(Get("made.bin"), Get("opened.bin"));
            struct stat a {
            }, b{};
            ASSERT_EQ(::stat(PathOf("opened.bin").c_str(), &a), 0);
            ASSERT_EQ(::stat(PathOf("made.bin").c_str(), &b), 0);
            EXPECT_EQ(b.st_mode & 0777, 0666 & ~mask);
            // Only in this case were both files given the same fixed time; otherwise the times
            // come from the clock and may differ.
            if (then == Then::Times) {
                EXPECT_EQ(b.st_mtime, a.st_mtime);
            }
            // CreateNew refuses a name that is taken, so both files have to go before the next
            // round.
            std::filesystem::remove(PathOf("opened.bin"));
            std::filesystem::remove(PathOf("made.bin"));
        }
    // Something at the name, even a dangling link: nothing is made.
    Put("there.bin", "kept");
    // The link counts as something at the name even though it leads nowhere. Following it would
    // create gone.bin, which the last check rules out.
    std::filesystem::create_symlink(PathOf("gone.bin"), PathOf("link.bin"));
    ZFileStream file;
    EXPECT_FALSE(file.CreateNew(Name("there.bin")));
    EXPECT_FALSE(file.CreateNew(Name("link.bin")));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Get("there.bin"), "kept");
    EXPECT_FALSE(std::filesystem::exists(PathOf("gone.bin")));
}

TEST_F(FileStreamTest, BytesCopiedFromAFileLandWhereTheirWriteWould) {
    // Each way of reaching the copy, once writing the bytes and once copying
    // them: the same file and position. What the system cannot copy (from a
    // pipe, past the source's end) is left to the caller.
    std::string source(3 * 4096 + 77, 0);
    // The pattern repeats every 23 bytes and 4096 is not a multiple of that, so data taken from
    // the wrong block differs from what is expected.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (char)('a' + i % 23);
    Put("source.bin", source);
    Put("existing.bin", std::string(9000, '-'));
    const int from = ::open(PathOf("source.bin").c_str(), O_RDONLY);
    ASSERT_GE(from, 0);
    int pipe[2];
    // Nothing is ever written to this pipe and its write end stays open, so a plain read from it
    // would wait forever. The copy has to answer 0 instead.
    ASSERT_EQ(::pipe(pipe), 0);
    // These are the states a stream can be in when the copy starts: nothing written yet, a few
    // bytes possibly still in the buffer, a write of 5000 bytes behind it, or a position reached
    // by reading.
    enum class Way { Made, MadeHolding, MadeAfterLarge, Opened, OpenedHolding, ReadThenWritten };
    // The ranges go from a single byte to whole blocks at a block boundary, with uneven ones
    // between. The last one, 12364 bytes from offset 1, ends exactly with the 12365 bytes of the
    // source.
    for (Way way : {Way::Made, Way::MadeHolding, Way::MadeAfterLarge, Way::Opened, Way::OpenedHolding,
                    Way::ReadThenWritten})
        for (auto [offset, count] :
             {std::pair<int64_t, int64_t>{0, 1}, {3, 10000}, {4096, 8192}, {1, 12364}}) {
            SCOPED_TRACE(testing::Message() << (int)way << " at " << offset << " count " << count);
            auto run = [&](const std::string& leaf, bool copy) {
                ZFileStream file;
                if (way == Way::Made || way == Way::MadeHolding || way == Way::MadeAfterLarge) {
                    EXPECT_TRUE(file.CreateNew(Name(leaf)));
                } else if (way == Way::ReadThenWritten) {
                    // The stream works on a copy, so existing.bin stays unchanged for the
                    // following rounds. After two bytes are read, the new data must start at
                    // position 2 and the rest of the 9000 bytes must survive where it is not
                    // overwritten.
                    std::filesystem::copy_file(PathOf("existing.bin"), PathOf(leaf));
                    file.Open(Name(leaf), kZFileWrite);
                    char two[2];
                    EXPECT_EQ(file.Read(two, 2), 2);
                } else {
                    file.Open(Name(leaf), kZFileWrite | kZFileCreate);
                }
                if (way == Way::MadeHolding || way == Way::OpenedHolding) file.Write("head", 4);
                if (way == Way::MadeAfterLarge) file.Write(std::string(5000, 'L').data(), 5000);
                if (copy) {
                    EXPECT_EQ(file.CopyFromFile(from, offset, count), count);
                    // A copy that returns 0 must leave file and position alone, or the tail below
                    // would land in the wrong place.
                    EXPECT_EQ(file.CopyFromFile(pipe[0], 0, 10), 0);
                } else {
                    file.Write(source.data() + offset, count);
                }
                // The tail shows where the stream believes it is. With "head" in front and 10000
                // bytes copied, it goes to 10004 and the position ends at 10008 on both routes.
                file.Write("tail", 4);
                const int64_t position = file.GetPosition();
                file.Close();
                return std::to_string(position) + " " + Get(leaf);
            };
            EXPECT_EQ(run("copied.bin", true), run("written.bin", false));
            std::filesystem::remove(PathOf("copied.bin"));
            std::filesystem::remove(PathOf("written.bin"));
        }
    // Past the source's end only what is there.
    ZFileStream file;
    ASSERT_TRUE(file.CreateNew(Name("short.bin")));
    // A hundred bytes are asked for where five are left. The return value tells the caller how far
    // the copy got, so it must be checked against the count.
    EXPECT_EQ(file.CopyFromFile(from, (int64_t)source.size() - 5, 100), 5);
    file.Close();
    EXPECT_EQ(Get("short.bin"), source.substr(source.size() - 5));
    ::close(pipe[0]);
    ::close(pipe[1]);
    ::close(from);
}
