#pragma once
// Helpers shared by the stream tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/ZException.h"
#include "io/ZBZip2Stream.h"
#include "io/ZHashStream.h"
#include "io/ZMemoryStream.h"
#include "io/ZZlibStream.h"

// Runs body and checks that it throws a ZException with this message and code.
template <class F> void ExpectZException(F&& body, const std::string& message, int32_t code) {
    try {
        body();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage().ToStdString(), message);
        EXPECT_EQ(e.GetCode(), code) << message;
    }
}

inline void Fill(ZMemoryStream& stream, const std::string& bytes) {
    stream.Write(bytes.data(), (int64_t)bytes.size());
    stream.Seek(0, kZSeekStart);
}

// Everything from the current position to the end.
inline std::string Drain(ZStream& stream) {
    std::string out;
    char piece[1000];
    for (;;) {
        int64_t n = stream.Read(piece, sizeof piece);
        if (n <= 0) break;
        out.append(piece, (size_t)n);
    }
    return out;
}

inline std::string Contents(const ZMemoryStream& stream) {
    return std::string((const char*)stream.Data(), (size_t)stream.Size());
}

// A stream that only reads: it has no position, size or line reader of its
// own, so the base operations do the work.
class ReadOnlyStream : public ZStream {
public:
    explicit ReadOnlyStream(std::string bytes) : bytes(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override {
        int64_t n = std::min<int64_t>(count, (int64_t)bytes.size() - at);
        if (n <= 0) return 0;
        std::memcpy(buffer, bytes.data() + at, (size_t)n);
        at += n;
        return n;
    }
    int64_t Consumed() const { return at; }

private:
    std::string bytes;
    int64_t at = 0;
};

// head, then count copies of fill, then tail: written to a stream in 1 MiB
// pieces, so that even a bomb is never held whole.
struct ByteRun {
    std::string head;
    char fill;
    int64_t count;
    std::string tail;

    void WriteTo(ZStream& out) const {
        out.Write(head.data(), (int64_t)head.size());
        const std::string piece(1 << 20, fill);
        for (int64_t done = 0; done < count;) {
            const int64_t n = std::min<int64_t>(count - done, (int64_t)piece.size());
            out.Write(piece.data(), n);
            done += n;
        }
        out.Write(tail.data(), (int64_t)tail.size());
    }
    std::string Compressed(bool bzip2) const {
        ZMemoryStream packed;
        if (bzip2) {
            ZBZip2Stream out(&packed, true, 100);
            WriteTo(out);
            out.Finish();
            out.Close();
        } else {
            ZZlibStream out(&packed, true, 100);
            WriteTo(out);
            out.Finish();
            out.Close();
        }
        return Contents(packed);
    }
    std::string Digest() const {
        ZMD5Stream md5;
        WriteTo(md5);
        md5.Finish();
        uint8_t digest[ZMD5Stream::kDigestSize];
        md5.GetDigest(digest);
        return std::string((const char*)digest, sizeof digest);
    }
};
