#pragma once
// Helpers shared by the stream tests.

#include <gtest/gtest.h>

#include <string>

#include "base/ZException.h"
#include "io/ZMemoryStream.h"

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
