/*
 * Lets a test build a sound file in memory, load it and compare the outcome as plain text. Bytes
 * appends fields and returns itself, so a chunk is one chained expression; FormatChunk and
 * DataChunk give strings that Wave wraps with the outer size. Fill puts the finished bytes in a
 * stream, and MessageOf turns the load into its error text.
 */
#pragma once
// Test helpers for the audio readers: Debian's audio tools run with an
// argument vector, raw dumps read back, and WAVE files built byte by byte
// for the cases the tools cannot write.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/ZAudioSamples.h"
#include "base/ZException.h"
#include "io/ZMemoryStream.h"
#include "platform/shell/Spawn.h"
#include "tests/support/TempFolder.h"

namespace audiotest {

// True only when the program both started and exited with 0; a failed start returns before
// exitCode is looked at.
inline bool RunTool(const std::string& program, const std::vector<std::string>& arguments) {
    int exitCode = -1;
    if (platform::SpawnProgram(program, arguments, "", true, exitCode) != 0) return false;
    return exitCode == 0;
}

template <class T> std::vector<T> ReadRaw(const std::string& path) {
    const std::string bytes = testsupport::ReadFileBytes(path);
    std::vector<T> out(bytes.size() / sizeof(T));
    // Copied rather than cast, since the bytes need not be aligned for T. Trailing bytes short of
    // a whole T are dropped: 10 bytes read as double give one value.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// Little-endian byte builder.
struct Bytes {
    std::string data;
    Bytes& Text(const char* s) {
        // Stops at the first zero byte and adds no terminator, so payloads that contain zeros must
        // go through Raw.
        data.append(s, std::strlen(s));
        return *this;
    }
    Bytes& U8(uint8_t v) {
        data.push_back((char)v);
        return *this;
    }
    Bytes& U16(uint16_t v) { return U8((uint8_t)v).U8((uint8_t)(v >> 8)); }
    Bytes& U32(uint32_t v) { return U16((uint16_t)v).U16((uint16_t)(v >> 16)); }
    Bytes& U64(uint64_t v) { return U32((uint32_t)v).U32((uint32_t)(v >> 32)); }
    Bytes& BE16(uint16_t v) { return U8((uint8_t)(v >> 8)).U8((uint8_t)v); }
    Bytes& BE32(uint32_t v) { return BE16((uint16_t)(v >> 16)).BE16((uint16_t)v); }
    Bytes& Raw(const std::string& s) {
        data += s;
        return *this;
    }
    Bytes& Zeros(size_t n) {
        data.append(n, '\0');
        return *this;
    }
};

// A "fmt " chunk of 16 bytes.
inline std::string FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes b;
    b.Text("fmt ").U32(16).U16(tag).U16(channels).U32(rate).U32(rate * channels * bits / 8);
    b.U16((uint16_t)(channels * bits / 8)).U16(bits);
    return b.data;
}

// RIFF/WAVE around the chunks given.
inline std::string Wave(const std::string& chunks) {
    Bytes b;
    // The size counts the four letters of WAVE but not the eight bytes before them: a lone 24-byte
    // format chunk gives 28.
    b.Text("RIFF").U32((uint32_t)(chunks.size() + 4)).Text("WAVE").Raw(chunks);
    return b.data;
}

inline std::string DataChunk(const std::string& payload, int64_t declared = -1) {
    Bytes b;
    // A negative declared size means the real one; another value makes the header disagree with
    // the payload. No pad byte is added for an odd payload.
    b.Text("data").U32((uint32_t)(declared < 0 ? (int64_t)payload.size() : declared)).Raw(payload);
    return b.data;
}

inline ZMemoryStream& Fill(ZMemoryStream& stream, const std::string& bytes) {
    stream.Clear();
    stream.Write(bytes.data(), (int64_t)bytes.size());
    // Writing leaves the position at the end, so the stream is rewound for the reader to start at
    // the first byte.
    stream.Seek(0, 0);
    return stream;
}

inline std::string MessageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const ZException& e) {
        // Only a ZException becomes text; other exceptions pass through to the caller.
        return e.GetMessage().ToStdString();
    }
    return "";
}

} // namespace audiotest
