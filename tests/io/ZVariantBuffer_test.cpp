/*
 * Checks how bytes are stored in a variant and read back out. SetVariantBuffer stores them plain
 * or compressed, and ReadVariantBuffer writes them to a stream, expanding or decoding text on the
 * way and stopping at an optional maximum. ReadBack wraps that second step for most tests; the
 * error cases call it directly. The last tests cover damaged data and data that expands too far.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/ZMemoryStream.h"
#include "io/ZVariantBuffer.h"
#include "tests/io/StreamTestUtil.h"

namespace {

// Gives text that compresses well. The phrase has 30 characters, so 10000 bytes take 334 repeats,
// 10020 characters, cut back to size.
std::string Repetitive(size_t n) {
    std::string s;
    while (s.size() < n)
        s += "variant bytes, variant bytes; ";
    s.resize(n);
    return s;
}

std::string ReadBack(const ZVariant& v, bool decompressText, bool dollarMode, int64_t max = ZStream::kNoLimit,
                     int64_t* count = nullptr) {
    ZMemoryStream out;
    int64_t n = ReadVariantBuffer(v, out, decompressText, dollarMode, max);
    if (count) *count = n;
    // The returned count must match what reached the stream, and this is checked on every read
    // through the helper.
    EXPECT_EQ(n, out.Size());
    return Contents(out);
}

TEST(VariantBuffer, EmptyBufferBecomesAnEmptyText) {
    // Starting from a number shows that the old type is replaced as well as the value.
    ZVariant v = ZVariant::FromInt32(5);
    SetVariantBuffer(v, "abc", 0, true);
    EXPECT_EQ(v.GetType(), ZVariant::kText);
    EXPECT_TRUE(v.IsEmpty());
}

TEST(VariantBuffer, PlainBufferReadsBackUpToTheMaximum) {
    ZVariant v;
    SetVariantBuffer(v, "abcdef", 6, false);
    EXPECT_EQ(v.GetType(), ZVariant::kBuffer);
    EXPECT_FALSE(v.IsCompressed());
    // As text, a buffer is a dollar sign followed by the Base64 of its bytes.
    EXPECT_EQ(v.ToString().ToStdString(), "$YWJjZGVm");
    EXPECT_EQ(ReadBack(v, false, false), "abcdef");
    EXPECT_EQ(ReadBack(v, false, false, 4), "abcd");
}

TEST(VariantBuffer, CompressedBufferHoldsZlibDataAndReadsBackTheBytes) {
    const std::string data = Repetitive(10000);
    ZVariant v;
    SetVariantBuffer(v, data.data(), (int64_t)data.size(), true);
    ASSERT_TRUE(v.IsCompressed());
    const ZBuffer* stored = v.GetBuffer();
    ASSERT_NE(stored, nullptr);
    EXPECT_LT(stored->Size(), 1000);
    // 78 DA is the zlib header for the strongest compression setting.
    EXPECT_EQ(stored->Data()[0], 0x78);
    EXPECT_EQ(stored->Data()[1], 0xDA);
    EXPECT_EQ(ReadBack(v, false, false), data);
    // The maximum counts expanded bytes, not stored ones.
    EXPECT_EQ(ReadBack(v, false, false, 100), data.substr(0, 100));
    // The text shows the compressed bytes.
    std::string text = v.ToString().ToStdString();
    ZMemoryStream decoded;
    ZStream::WriteBase64(decoded, v.ToString(), true);
    EXPECT_EQ(decoded.Size(), stored->Size());
    EXPECT_EQ(text[0], '$');
}

TEST(VariantBuffer, TextVariantsDecodeBase64OrHexAndInflateWhenAsked) {
    const std::string data = Repetitive(3000);
    ZVariant packed;
    SetVariantBuffer(packed, data.data(), (int64_t)data.size(), true);
    // The text holds the compressed bytes in Base64, so reading it back takes two steps: decode,
    // then inflate.
    ZVariant asText(packed.ToString());
    EXPECT_EQ(ReadBack(asText, true, true), data);
    EXPECT_EQ(ReadBack(asText, true, true, 50), data.substr(0, 50));

    // Not zlib data: the decoded bytes themselves.
    ZVariant plain(ZString("$YWJj"));
    EXPECT_EQ(ReadBack(plain, true, true), "abc");
    EXPECT_EQ(ReadBack(plain, false, true), "abc");
    // With the dollar mode on, text without the sign is read as hex, so 61 62 63 gives abc. With
    // it off, as in the last case, bare text is taken as Base64.
    ZVariant hex(ZString("616263"));
    EXPECT_EQ(ReadBack(hex, false, true), "abc");
    EXPECT_EQ(ReadBack(hex, false, true, 2), "ab");
    ZVariant base64(ZString("YWJj"));
    EXPECT_EQ(ReadBack(base64, false, false), "abc");
}

TEST(VariantBuffer, NumbersAreNotBuffers) {
    ZMemoryStream out;
    for (ZVariant v : {ZVariant::FromInt64(1), ZVariant::FromInt32(1), ZVariant::FromInt16(1),
                       ZVariant::FromInt8(1), ZVariant::FromFloat(1), ZVariant::FromDouble(1)})
        ExpectZException([&] { ReadVariantBuffer(v, out, false, false, 10); }, "Not a buffer variant.", 0);
}

TEST(VariantBuffer, DamagedCompressedBufferThrows) {
    std::string data = Repetitive(5000);
    ZVariant v;
    SetVariantBuffer(v, data.data(), (int64_t)data.size(), true);
    const ZBuffer* stored = v.GetBuffer();
    std::string bytes((const char*)stored->Data(), (size_t)stored->Size());
    ZVariant cut;
    // Half of a valid stream, still flagged as compressed, so expansion starts well and then runs
    // out of input.
    cut.SetBufferRecord(std::make_unique<ZBuffer>(bytes.data(), (int64_t)bytes.size() / 2), true);
    ZMemoryStream out;
    ExpectZException([&] { ReadVariantBuffer(cut, out, false, false, ZStream::kNoLimit); },
                     "Source compressed stream has invalid content.", 0);
}

TEST(VariantBuffer, CompressedBuffersExpandOnlyUpToTheCeiling) {
    // A buffer read without a count of its own stops at the ceiling with a
    // clear error; a count bounds the read as before.
    const std::string packed = ByteRun{"", '\0', kZMaxExpandedSize + 1, ""}.Compressed(false);
    // The run is one byte longer than the ceiling, the smallest size that must fail.
    ZVariant v;
    v.SetBufferRecord(std::make_unique<ZBuffer>(packed.data(), (int64_t)packed.size()), true);
    const std::string message =
        "Compressed data expands beyond " + std::to_string(kZMaxExpandedSize) + " bytes.";
    ZMemoryStream out;
    ExpectZException([&] { ReadVariantBuffer(v, out, false, false, ZStream::kNoLimit); }, message,
                     kZErrExpansion);
    EXPECT_EQ(ReadBack(v, false, false, 100), std::string(100, '\0'));

    // The same bytes as Base64 text, inflated when asked.
    ZMemoryStream raw;
    raw.Write(packed.data(), (int64_t)packed.size());
    // Writing left the position at the end, so it is moved back before the bytes are read as
    // Base64.
    raw.Seek(0, kZSeekStart);
    ZVariant text(ZStream::ReadAsBase64(raw, true, false));
    ExpectZException([&] { ReadVariantBuffer(text, out, true, false, ZStream::kNoLimit); }, message,
                     kZErrExpansion);
}

} // namespace
