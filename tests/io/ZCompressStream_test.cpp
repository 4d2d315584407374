/*
 * Runs the zlib and bzip2 streams over in-memory streams and holds them against the one-call
 * buffer functions of the two libraries, so that neither direction is judged only by its own
 * counterpart. Compression tests push generated data through CompressThrough and unpack the result
 * with the library; reading tests pack with ZlibCompress or BZip2Compress and pull the data back
 * with ReadAll. A compressor has to be finished before it is closed, and a source has to be
 * rewound before another reader starts on it. Failures are checked by message and by code.
 */
#include <gtest/gtest.h>

#include <bzlib.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "io/ZBZip2Stream.h"
#include "io/ZMemoryStream.h"
#include "io/ZZlibStream.h"
#include "tests/io/StreamTestUtil.h"

namespace {

// Text runs mixed with pseudo-random bytes: compresses, but not to nothing.
std::string MixedData(size_t size) {
    std::string data;
    uint32_t x = 12345;
    // A round adds 45 bytes of text and 20 generated ones, so 5000 bytes take 77 rounds (5005
    // bytes) and the resize below cuts the surplus.
    while (data.size() < size) {
        data += "The quick brown fox jumps over the lazy dog. ";
        for (int i = 0; i < 20; ++i) {
            // Unsigned arithmetic wraps, and the seed is fixed, so the bytes are the same on each
            // run and a failure can be repeated.
            x = x * 1103515245u + 12345u;
            data.push_back((char)(x >> 24));
        }
    }
    data.resize(size);
    return data;
}

std::string ZlibCompress(const std::string& data, int level = 9) {
    // The size goes in as the room available and comes back as the bytes used. Room for the worst
    // case is needed because the data may hardly shrink.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2((Bytef*)out.data(), &size, (const Bytef*)data.data(), data.size(), level), Z_OK);
    out.resize(size);
    return out;
}

std::string BZip2Compress(const std::string& data) {
    // bzip2 can make its input slightly larger, so the buffer gets 2% and 600 bytes on top: 50000
    // bytes of input get room for 51600.
    unsigned size = (unsigned)(data.size() * 1.02 + 600);
    std::string out(size, '\0');
    EXPECT_EQ(
        BZ2_bzBuffToBuffCompress(out.data(), &size, (char*)data.data(), (unsigned)data.size(), 9, 0, 30),
        BZ_OK);
    out.resize(size);
    return out;
}

// Reads a decompressing stream to its end in pieces of the given size.
std::string ReadAll(ZStream& stream, int64_t piece) {
    // A read shorter than asked for is taken as the end. When the length is a multiple of the
    // piece, one further read returning 0 ends the loop: 100000 bytes in pieces of 1 take 100001
    // reads. A stream that came back short in mid-data would therefore fail the callers'
    // comparison.
    std::string out;
    std::vector<char> buffer((size_t)piece);
    for (;;) {
        int64_t n = stream.Read(buffer.data(), piece);
        out.append(buffer.data(), (size_t)n);
        if (n < piece) break;
    }
    return out;
}

template <class S> std::string CompressThrough(const std::string& data, int32_t quality, int64_t piece) {
    // Declared before the stream that points to it, so it is still alive when that stream is
    // destroyed.
    ZMemoryStream packed;
    S stream(&packed, true, quality);
    // The last piece is whatever is left: 20000 bytes in pieces of 777 make 25 full writes and one
    // of 575.
    for (size_t at = 0; at < data.size(); at += (size_t)piece)
        stream.Write(data.data() + at, (int64_t)std::min<size_t>((size_t)piece, data.size() - at));
    // While compressing, the position counts the uncompressed bytes taken in, not the packed bytes
    // given out.
    EXPECT_EQ(stream.GetPosition(), (int64_t)data.size());
    stream.Finish();
    stream.Close();
    return Contents(packed);
}

TEST(ZlibStream, CompressedOutputIsStandardZlibAtLevelNine) {
    const std::string data = MixedData(300000);
    // The same data goes in as 300 writes and as a single one, so the result must not depend on
    // how the caller cuts it.
    for (int64_t piece : {1000, 300000}) {
        std::string packed = CompressThrough<ZZlibStream>(data, 100, piece);
        ASSERT_GE(packed.size(), 2u);
        // The two header bytes are fixed by the zlib format: 0x78 names deflate with a 32K window,
        // and 0xDA carries the flag for the strongest compression.
        EXPECT_EQ((uint8_t)packed[0], 0x78);
        EXPECT_EQ((uint8_t)packed[1], 0xDA);
        std::string back(data.size(), '\0');
        uLongf size = back.size();
        ASSERT_EQ(uncompress((Bytef*)back.data(), &size, (const Bytef*)packed.data(), packed.size()), Z_OK);
        EXPECT_EQ(size, data.size());
        EXPECT_EQ(back, data);
    }
}

TEST(ZlibStream, LowQualitiesStoreWithoutCompressing) {
    const std::string data = MixedData(5000);
    // Both ends of the lowest step are tried: 1 and 10 still give level 0, while 11 below is the
    // first to give level 1.
    for (int32_t quality : {1, 10}) {
        std::string packed = CompressThrough<ZZlibStream>(data, quality, 5000);
        EXPECT_EQ((uint8_t)packed[1], 0x01) << quality; // level 0
        // Stored data saves nothing and still pays for the header, the block headers and the
        // checksum, so it has to come out larger.
        EXPECT_GT(packed.size(), data.size());
    }
    EXPECT_EQ((uint8_t)CompressThrough<ZZlibStream>(data, 11, 5000)[1], 0x01); // level 1 shares the flag
    EXPECT_EQ((uint8_t)CompressThrough<ZZlibStream>(data, 61, 5000)[1], 0x9C); // level 6, the default
}

TEST(ZlibStream, EveryQualityRoundTrips) {
    const std::string data = MixedData(20000);
    // Steps of 9 from 1 land exactly on 100, so both ends of the range are among the 12 qualities
    // tried.
    for (int32_t quality = 1; quality <= 100; quality += 9) {
        ZMemoryStream packed;
        Fill(packed, CompressThrough<ZZlibStream>(data, quality, 777));
        ZZlibStream reader(&packed, false);
        EXPECT_EQ(ReadAll(reader, 4096), data) << quality;
    }
}

TEST(ZlibStream, ReadsInAnyPieceSizeThenReportsTheEnd) {
    const std::string data = MixedData(100000);
    ZMemoryStream packed;
    Fill(packed, ZlibCompress(data));
    for (int64_t piece : {1, 7, 4096, 65536, 1 << 20}) {
        // The readers share one source, and the reader before has moved its position, so it must
        // go back to the start first.
        packed.Seek(0, kZSeekStart);
        ZZlibStream reader(&packed, false);
        EXPECT_EQ(ReadAll(reader, piece), data) << piece;
        EXPECT_TRUE(reader.IsEnd());
        EXPECT_EQ(reader.GetPosition(), (int64_t)data.size());
        char byte;
        // Reading on after the end gives 0 bytes and does not throw.
        EXPECT_EQ(reader.Read(&byte, 1), 0);
    }
}

TEST(ZlibStream, SeekRewindsOrSkipsForward) {
    const std::string data = MixedData(50000);
    ZMemoryStream packed;
    Fill(packed, ZlibCompress(data));
    ZZlibStream reader(&packed, false);
    EXPECT_EQ(ReadAll(reader, 4096), data);
    reader.Seek(0, kZSeekStart);
    EXPECT_FALSE(reader.IsEnd());
    EXPECT_EQ(reader.GetPosition(), 0);
    // A forward seek has to decompress and drop what lies between, here 10 bytes, so the read that
    // follows yields the remaining 49990.
    reader.Seek(10, kZSeekStart);
    EXPECT_EQ(reader.GetPosition(), 10);
    EXPECT_EQ(ReadAll(reader, 4096), data.substr(10));
    reader.Seek(0, kZSeekStart);
    EXPECT_EQ(ReadAll(reader, 100), data);
    // The reader stands at 50000, so this asks for 49999. Going back to 0 worked above because it
    // restarts decompression; a backward target other than the start is refused.
    ExpectZException([&] { reader.Seek(-1, kZSeekCurrent); },
                     "Service \"backward seek in a stream\" is not implemented.", 1);
}

// Code 0 stands for input that ends too early, 256 for bytes that are wrong. An empty source
// counts as cut short, not as an empty result.
TEST(ZlibStream, TruncatedAndDamagedInputThrowWithTheirCodes) {
    const std::string packed = ZlibCompress(MixedData(50000));
    struct Case {
        std::string name;
        std::string bytes;
        int32_t code;
    };
    std::string damagedHeader = packed;
    // This changes the method number in the low four bits from 8 to 9, and the two header bytes
    // are no longer a multiple of 31 as zlib requires.
    damagedHeader[0] = 0x79;
    std::string damagedTrailer = packed;
    // The last byte belongs to the checksum behind the data, so the damage only shows after the
    // whole content has been decompressed.
    damagedTrailer[packed.size() - 1] ^= 0x55;
    // Removing 3 bytes cuts into the four-byte checksum: the content is complete, yet the stream
    // must still be refused. The run of 'x' starts with 0x78, a valid first byte, and fails on the
    // check over both header bytes.
    const std::vector<Case> cases = {
        {"last bytes missing", packed.substr(0, packed.size() - 3), 0},
        {"cut in half", packed.substr(0, packed.size() / 2), 0},
        {"empty", "", 0},
        {"damaged header", damagedHeader, 256},
        {"damaged checksum", damagedTrailer, 256},
        {"not zlib at all", std::string(100, 'x'), 256},
    };
    for (const Case& c : cases) {
        ZMemoryStream source;
        Fill(source, c.bytes);
        ZZlibStream reader(&source, false);
        // The whole read loop is inside the check because a late fault may let earlier reads
        // succeed.
        ExpectZException([&] { ReadAll(reader, 4096); }, "Source compressed stream has invalid content.",
                         c.code);
    }
}

TEST(ZlibStream, CloseBeforeFinishThrowsAndAfterFinishIsQuiet) {
    ZMemoryStream packed;
    ZZlibStream stream(&packed, true);
    stream.Write("abc", 3);
    ExpectZException([&] { stream.Close(); }, "ZLIB stream has not been terminated.", 256);
    // Reopening would abandon the unfinished output just as closing would, so it is refused in the
    // same way. Neither refusal harms the stream: Finish and Close still work afterwards and the
    // three bytes read back intact.
    ExpectZException([&] { stream.Open(&packed, true); }, "ZLIB stream has not been terminated.", 256);
    stream.Finish();
    stream.Close();
    stream.Close();
    packed.Seek(0, kZSeekStart);
    ZZlibStream reader(&packed, false);
    EXPECT_EQ(ReadAll(reader, 10), "abc");
}

TEST(ZlibStream, DestroyingAnUnfinishedCompressorDoesNotThrow) {
    ZMemoryStream packed;
    {
        // An exception leaving a destructor would end the program, so reaching the line after this
        // block is the actual check.
        ZZlibStream stream(&packed, true);
        stream.Write(MixedData(10000).data(), 10000);
    }
    SUCCEED();
}

TEST(ZlibStream, OwnedInnerStreamIsDeletedWithTheStream) {
    // There is no delete in this test: ownership passes to the reader with SetOwnsInner, and the
    // pointer must not be used once the block below has ended.
    auto* inner = new ZMemoryStream;
    Fill(*inner, ZlibCompress("owned"));
    {
        ZZlibStream reader(inner, false);
        reader.SetOwnsInner(true);
        EXPECT_EQ(reader.GetSubstream(), inner);
        EXPECT_EQ(ReadAll(reader, 16), "owned");
        reader.Seek(0, kZSeekStart); // rewinding keeps the inner stream
        EXPECT_EQ(ReadAll(reader, 16), "owned");
    } // ASan reports a leak if the inner stream survives
}

// The state advances independently of the data, so running the routine again from the same start
// undoes it. From 0x5A the next states are 0xC3 (90 * 5 + 1 = 451, less 256) and 0xD0. Since the
// state is carried through the pointer, the bytes may arrive in pieces of any length.
void XorWithState(uint8_t* bytes, int64_t count, uint8_t* state) {
    for (int64_t i = 0; i < count; ++i) {
        bytes[i] ^= *state;
        *state = (uint8_t)(*state * 5 + 1);
    }
}

TEST(ZlibStream, TransformFlagPassesCompressedBytesThroughTheHook) {
    const std::string data = MixedData(20000);
    // The routine and its starting state are set outside the streams, so the writer and both
    // passes of the reader share them. They stay in force until the call further down removes
    // them.
    SetZlibTransformHook(&XorWithState, 0x5A);
    ZMemoryStream packed;
    {
        ZZlibStream stream(&packed, true);
        stream.SetTransform(true);
        stream.Write(data.data(), (int64_t)data.size());
        stream.Finish();
    }
    EXPECT_NE(Contents(packed), ZlibCompress(data));
    packed.Seek(0, kZSeekStart);
    ZZlibStream reader(&packed, false);
    reader.SetTransform(true);
    EXPECT_EQ(ReadAll(reader, 1000), data);
    reader.Seek(0, kZSeekStart); // rewinding restarts the transform state
    EXPECT_EQ(ReadAll(reader, 1000), data);

    SetZlibTransformHook(nullptr, 0); // without a routine the flag does nothing
    ZMemoryStream plain;
    {
        ZZlibStream stream(&plain, true);
        stream.SetTransform(true);
        stream.Write(data.data(), (int64_t)data.size());
        stream.Finish();
    }
    // Equality with level 9 output also shows which level a compressor uses when no quality is
    // given, and it gives the inequality above its meaning: there the routine alone made the
    // difference.
    EXPECT_EQ(Contents(plain), ZlibCompress(data));
}

TEST(ZlibStream, WrongDirectionOperationsAreNotImplemented) {
    ZMemoryStream packed;
    ZZlibStream writer(&packed, true);
    char byte;
    ExpectZException([&] { writer.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.", 1);
    writer.Finish();
    // The direction is right here, but a finished compressor takes no more data and answers with
    // the same error.
    ExpectZException([&] { writer.Write("a", 1); }, "Service \"write to stream\" is not implemented.", 1);
}

// The fourth byte is the block size digit in units of 100k. There is no size 0 in bzip2, so
// qualities 1 and 10 both give '1', where the zlib stream stores without compressing. The 300000
// bytes need several blocks at the smaller sizes.
TEST(BZip2Stream, CompressedOutputIsStandardBZip2) {
    const std::string data = MixedData(300000);
    struct Case {
        int32_t quality;
        char blockSize;
    };
    for (const Case& c : std::vector<Case>{{100, '9'}, {1, '1'}, {10, '1'}, {21, '2'}, {55, '5'}}) {
        std::string packed = CompressThrough<ZBZip2Stream>(data, c.quality, 5000);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(packed.substr(0, 3), "BZh");
        EXPECT_EQ(packed[3], c.blockSize) << c.quality;
        std::string back(data.size(), '\0');
        unsigned size = (unsigned)back.size();
        ASSERT_EQ(
            BZ2_bzBuffToBuffDecompress(back.data(), &size, packed.data(), (unsigned)packed.size(), 0, 0),
            BZ_OK);
        // The library sets size to the bytes it produced, so a result that is too short fails here
        // and is not hidden by the padding of the buffer.
        EXPECT_EQ(back.substr(0, size), data);
    }
}

TEST(BZip2Stream, ReadsInAnyPieceSizeThenReportsTheEnd) {
    const std::string data = MixedData(200000);
    ZMemoryStream packed;
    Fill(packed, BZip2Compress(data));
    for (int64_t piece : {1, 13, 16384, 1 << 20}) {
        packed.Seek(0, kZSeekStart);
        ZBZip2Stream reader(&packed, false);
        EXPECT_EQ(ReadAll(reader, piece), data) << piece;
        EXPECT_TRUE(reader.IsEnd());
        EXPECT_EQ(reader.GetPosition(), (int64_t)data.size());
    }
    packed.Seek(0, kZSeekStart);
    ZBZip2Stream reader(&packed, false);
    // A new reader can skip ahead before anything has been read from it.
    reader.Seek(100, kZSeekStart);
    EXPECT_EQ(ReadAll(reader, 4096), data.substr(100));
}

TEST(BZip2Stream, TruncatedAndDamagedInputThrowWithTheirCodes) {
    const std::string packed = BZip2Compress(MixedData(50000));
    std::string damaged = packed;
    // The file header takes 4 bytes, so this flips a bit inside the first block.
    damaged[20] ^= 0x40;
    std::string badMagic = packed;
    badMagic[0] = 'C';
    struct Case {
        std::string bytes;
        int32_t code;
    };
    // Cutting 5 bytes removes part of the end-of-stream trailer, behind the compressed blocks. The
    // first 10 bytes hold just the file header and the marker that opens a block.
    for (const Case& c : std::vector<Case>{{packed.substr(0, packed.size() - 5), 0},
                                           {packed.substr(0, 10), 0},
                                           {damaged, 256},
                                           {badMagic, 256}}) {
        ZMemoryStream source;
        Fill(source, c.bytes);
        ZBZip2Stream reader(&source, false);
        ExpectZException([&] { ReadAll(reader, 4096); }, "Source compressed stream has invalid content.",
                         c.code);
    }
}

TEST(BZip2Stream, CloseBeforeFinishThrowsAndDestructionIsQuiet) {
    ZMemoryStream packed;
    {
        ZBZip2Stream stream(&packed, true);
        stream.Write("abc", 3);
        ExpectZException([&] { stream.Close(); }, "BZIP2 stream has not been terminated.", 256);
    }
    // The abandoned compressor may have left bytes behind, and the second run has to start from an
    // empty stream.
    packed.Clear();
    ZBZip2Stream stream(&packed, true);
    stream.Write("abc", 3);
    stream.Finish();
    stream.Close();
    packed.Seek(0, kZSeekStart);
    ZBZip2Stream reader(&packed, false);
    EXPECT_EQ(ReadAll(reader, 10), "abc");
}

TEST(CompressionStreams, ExpansionLimitLetsNoBytePastItThrough) {
    // 1000 bytes expand fine under a limit of 1000; one more byte is refused,
    // and what the reader got stays within the limit.
    for (bool bzip2 : {true, false}) {
        for (int64_t size : {999, 1000, 1001, 1 << 20}) {
            SCOPED_TRACE(std::string(bzip2 ? "bzip2 " : "zlib ") + std::to_string(size));
            ZMemoryStream packed;
            Fill(packed, ByteRun{"", '\0', size, ""}.Compressed(bzip2));
            ZBZip2Stream bz;
            ZZlibStream zlib;
            // Limit and copying go through the common base class, so both formats run the same
            // steps.
            ZCompressionStream* reader = &zlib;
            if (bzip2) {
                bz.Open(&packed, false);
                reader = &bz;
            } else {
                zlib.Open(&packed, false);
            }
            reader->SetExpansionLimit(1000);
            ZMemoryStream out;
            if (size <= 1000) {
                EXPECT_EQ(CopyStream(*reader, out), size);
            } else {
                ExpectZException([&] { CopyStream(*reader, out); },
                                 "Compressed data expands beyond 1000 bytes.", kZErrExpansion);
                // How much arrives before the refusal is left open; the only promise is that it
                // never exceeds the limit.
                EXPECT_LE(out.Size(), 1000);
            }
        }
    }
}

} // namespace
