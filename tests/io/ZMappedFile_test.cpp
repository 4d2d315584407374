/*
 * Checks that a file mapped into memory can be read in place, as a stream and by offset. The
 * fixture gives each test a fresh temporary folder; Write puts a file there and returns its path,
 * Z turns the path into the form Open takes, and TearDown removes the folder. The tests then
 * follow one ZMappedFile through opening, reading, seeking, reopening and closing. The stream
 * position is the state they share: Read, Seek and Drain move it, while ReadAt leaves it alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "io/ZMappedFile.h"
#include "tests/io/StreamTestUtil.h"

namespace {

class MappedFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tz-mapped-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder + "/" + name;
        // The temporary stream is destroyed at the end of this statement, so the bytes are in the
        // file before a caller maps it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static ZString Z(const std::string& s) { return ZString::FromUTF8(s); }
    std::string folder;
};

TEST_F(MappedFile, ReadsTheWholeFileInPlaceAndAsAStream) {
    std::string path = Write("data.bin", "0123456789");
    ZMappedFile file;
    file.Open(Z(path));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.GetName().ToStdString(), path);
    EXPECT_EQ(std::string((const char*)file.Data(), 10), "0123456789");

    char buffer[8];
    EXPECT_EQ(file.Read(buffer, 0), 0);
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // The two reads above left the position at 4, so the remaining 10 - 4 = 6 bytes come out here.
    EXPECT_EQ(Drain(file), "456789");
    EXPECT_TRUE(file.IsEnd());
    EXPECT_EQ(file.Read(buffer, 8), 0);
    ExpectZException([&] { file.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
}

TEST_F(MappedFile, SeekClampsToTheFileAndRejectsUnknownOrigins) {
    ZMappedFile file;
    file.Open(Z(Write("data.bin", std::string(100, 'x'))));
    EXPECT_EQ(file.Seek(-10, kZSeekStart), 0);
    EXPECT_EQ(file.Seek(10, kZSeekEnd), 100);
    EXPECT_EQ(file.Seek(-30, kZSeekCurrent), 70);
    // Adding INT64_MAX to position 100 would overflow a signed 64-bit sum; the result still has to
    // be the end of the file.
    EXPECT_EQ(file.Seek(INT64_MAX, kZSeekCurrent), 100);
    EXPECT_EQ(file.Seek(INT64_MIN, kZSeekCurrent), 0);
    ExpectZException([&] { file.Seek(0, 3); }, "Invalid seek origin.", 2);
}

TEST_F(MappedFile, ReadAtReadsTheFileWithoutMovingThePosition) {
    ZMappedFile file;
    char buffer[8] = {};
    EXPECT_EQ(file.ReadAt(0, buffer, 4), 0); // closed
    file.Open(Z(Write("data.bin", "0123456789")));
    file.Seek(2, kZSeekStart);
    // Eight bytes are asked for at offset 6 of 10, so the count is cut to 4.
    EXPECT_EQ(file.ReadAt(6, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.ReadAt(10, buffer, 1), 0);
    EXPECT_EQ(file.ReadAt(-1, buffer, 1), 0);
    EXPECT_EQ(file.GetPosition(), 2);
    file.ReleasePages(0, 10); // the bytes are read again from the file
    EXPECT_EQ(Drain(file), "23456789");
}

TEST_F(MappedFile, WritingIsNotSupported) {
    ZMappedFile file;
    file.Open(Z(Write("data.bin", "abc")));
    ExpectZException([&] { file.Write("x", 1); }, "Service \"write to stream\" is not implemented.", 1);
}

TEST_F(MappedFile, OpeningAnotherFileReplacesTheFirstMapping) {
    ZMappedFile file;
    file.Open(Z(Write("one", "first")));
    file.Seek(3, kZSeekStart);
    file.Open(Z(Write("two", "second file")));
    EXPECT_EQ(file.GetSize(), 11);
    // Position 3 belonged to the first mapping and must not carry over to the second.
    EXPECT_EQ(file.GetPosition(), 0);
    EXPECT_EQ(Drain(file), "second file");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.GetName().IsEmpty());
    file.Close();
}

TEST_F(MappedFile, FailuresNameTheStepAndLeaveTheObjectClosed) {
    std::string empty = Write("empty", "");
    // The braces look like a format placeholder; the message must still show the path unchanged.
    std::string missing = folder + "/missing {0}";
    struct Case {
        std::string path;
        std::string message;
    };
    // Each path fails one step later than the one before: the open, the size query, and the
    // mapping itself, because mmap refuses a length of zero.
    const Case cases[] = {
        {missing, "Could not open file " + missing + " for mapping. Error: No such file or directory"},
        {folder, "Could not retrieve size of file " + folder + " for mapping. Error: Is a directory"},
        {empty, "Could not create file mapping for " + empty + ". Error: Invalid argument"},
    };
    for (const Case& c : cases) {
        ZMappedFile file;
        // A successful open comes first, so the failing one also has to drop an existing mapping.
        file.Open(Z(Write("ok", "ok")));
        ExpectZException([&] { file.Open(Z(c.path)); }, c.message, 0);
        EXPECT_FALSE(file.IsOpen()) << c.path;
        EXPECT_EQ(file.GetSize(), 0);
    }
}

TEST_F(MappedFile, ReplacingTheFileByRenameKeepsTheMappedBytes) {
    // The safe way to update a mapped file: write aside, rename into place.
    std::string path = Write("package", std::string(20000, 'a'));
    ZMappedFile file;
    file.Open(Z(path));
    std::string aside = Write("package.part", "new");
    // The rename points the path at the new file; the old file's data lives on for as long as it
    // is mapped.
    std::filesystem::rename(aside, path);
    EXPECT_EQ(file.GetSize(), 20000);
    EXPECT_EQ(Drain(file), std::string(20000, 'a'));
}

} // namespace
