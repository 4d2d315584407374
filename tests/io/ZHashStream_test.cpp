/*
 * Checks the MD5 stream against known digests, and the block handling of its base class through a
 * hash that merely records its blocks. Data goes in through Write, Finish processes what is left
 * over, and the digest is read after that. Start or Reset begins again with the same object. The
 * inputs concentrate on places where buffering can go wrong: lengths around a block boundary, data
 * split into uneven pieces, and a last block that is not full.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ZHashStream.h"
#include "io/ZMemoryStream.h"
#include "tests/io/StreamTestUtil.h"

namespace {

std::string Md5Hex(const std::string& data) {
    ZMD5Stream md5;
    md5.Write(data.data(), (int64_t)data.size());
    md5.Finish();
    return md5.GetDigestHex().ToStdString();
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

TEST(MD5Stream, MatchesTheReferenceVectorsInUppercaseHex) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(MD5Stream, PaddingAroundTheBlockBoundary) {
    // Lengths where the length field fits, just fits, or spills into a second block.
    struct Case {
        // MD5 adds one marker byte and an eight-byte length, and its blocks have 64 bytes. So 55
        // bytes just fit, 55 + 1 + 8 = 64, while 56 need a second block; 119 and 120 are the same
        // step one block later.
        int length;
        const char* digest;
    };
    const Case cases[] = {
        {54, "eced9e0b81ef2bba605cbc5e2e76a1d0"},  {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},  {57, "652b906d60af96844ebd21b674f35e93"},
        {63, "b06521f39153d618550606be297466d5"},  {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},  {119, "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {120, "5f61c0ccad4cac44c75ff505e1f1e537"}, {128, "e510683b3f5ffe4093d021808bc6ff70"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(std::string((size_t)c.length, 'a')), Upper(c.digest)) << c.length << " bytes";
}

TEST(MD5Stream, DigestDoesNotDependOnHowTheDataIsSplit) {
    std::string data(100000, 0);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (char)((i * 131 + i / 7) & 255);
    const std::string expected = Upper("6d364078d4af665490d2ba73e5ed3033");
    EXPECT_EQ(Md5Hex(data), expected);

    // Sizes just below, at and above the block length leave a different remainder in the buffer
    // after each write, and 4096 passes many blocks at once.
    const std::vector<size_t> pieces = {1, 3, 63, 64, 65, 1000, 4096};
    for (size_t piece : pieces) {
        ZMD5Stream md5;
        // The last piece may be shorter: with 4096, 24 pieces cover 98304 bytes and 1696 remain.
        for (size_t at = 0; at < data.size(); at += piece)
            md5.Write(data.data() + at, (int64_t)std::min(piece, data.size() - at));
        md5.Finish();
        EXPECT_EQ(md5.GetDigestHex().ToStdString(), expected) << "pieces of " << piece;
    }
}

TEST(MD5Stream, StartBeginsANewDigestAndTheDigestIsLittleEndianWords) {
    ZMD5Stream md5;
    md5.Write("something else", 14);
    md5.Finish();
    // Without this, the second text would be added to a digest that is already finished.
    md5.Start();
    md5.Write("abc", 3);
    md5.Finish();
    ZMemoryStream out;
    md5.WriteDigest(out);
    ASSERT_EQ(out.Size(), 16);
    // The raw bytes are in the same order as the hex text: the digest of "abc" starts with 90 and
    // ends with 72.
    EXPECT_EQ(out.Data()[0], 0x90);
    EXPECT_EQ(out.Data()[15], 0x72);
    EXPECT_EQ(md5.GetDigestSize(), 16);
    // Reset through the base interface is the same start.
    ZHashStream& hash = md5;
    hash.Reset();
    hash.Finish();
    EXPECT_EQ(hash.GetDigestHex(), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(MD5Stream, CannotBeRead) {
    ZMD5Stream md5;
    char buffer[4];
    ExpectZException([&] { md5.Read(buffer, 4); }, "Service \"read from stream\" is not implemented.", 1);
}

// A hash over the base's blocking: records the blocks it was handed.
class BlockRecorder : public ZHashStream {
public:
    explicit BlockRecorder(int64_t size) { SetBlockSize(size); }
    // The record itself serves as the digest, so GetDigestHex returns the recorded blocks in hex.
    void WriteDigest(ZStream& target) override { target.Write(seen.data(), (int64_t)seen.size()); }
    int GetDigestSize() override { return (int)seen.size(); }
    void ProcessBlock(const uint8_t* block) override {
        // Copies a full block, so the zeros added by Finish are recorded too. The bar after it
        // marks where one call ended.
        seen.append((const char*)block, (size_t)GetBlockSize());
        seen += '|';
    }
    std::string seen;
};

TEST(HashStream, BaseBlockingHandsOnFullBlocksAndPadsTheLastWithZeros) {
    BlockRecorder hash(4);
    hash.Write("ab", 2);
    // Two of four bytes are pending, and a block is not handed on until it is full.
    EXPECT_EQ(hash.seen, "");
    hash.Write("cdefghij", 8);
    EXPECT_EQ(hash.seen, "abcd|efgh|");
    hash.Finish();
    // The length is given because the text contains zeros, at which a plain literal would end: two
    // blocks with their bars are 10 characters, and "ij", two zeros and a bar make 15.
    EXPECT_EQ(hash.seen, std::string("abcd|efgh|ij\0\0|", 15));
    hash.Finish(); // nothing pending
    EXPECT_EQ(hash.seen.size(), 15u);
    EXPECT_EQ(hash.GetDigestHex().ToStdString().substr(0, 8), "61626364");

    hash.Write("xy", 2);
    // Reset drops the pending "xy", so the Finish after it has no block to pad and the record
    // stays at 15.
    hash.Reset();
    hash.Finish();
    EXPECT_EQ(hash.seen.size(), 15u);
}

TEST(HashStream, WritingWithoutABlockSizeThrows) {
    BlockRecorder hash(0);
    ExpectZException([&] { hash.Write("a", 1); }, "Cryptographic hash stream has not been initialized.", 0);
    hash.SetBlockSize(2);
    hash.Write("abc", 3);
    // A size below zero is refused like zero, even after the stream has worked with a valid one
    // and still holds the "c" left from "abc".
    hash.SetBlockSize(-1);
    ExpectZException([&] { hash.Write("a", 1); }, "Cryptographic hash stream has not been initialized.", 0);
}

} // namespace
