/*
 * Translates between bytes and hexadecimal characters in pieces through a small local buffer, in
 * both directions, so no memory is allocated whatever the count.
 */
#include "io/ZHexStream.h"

#include <algorithm>

#include "base/ZFormatter.h"

namespace {
const char kUpperHexDigits[] = "0123456789ABCDEF";

} // namespace

void ZHexStream::Write(const void* bytes, int64_t count) {
    const uint8_t* in = (const uint8_t*)bytes;
    char chars[256];
    while (count > 0) {
        // 128 bytes become 256 characters, exactly the size of chars.
        int64_t n = std::min<int64_t>(count, 128);
        for (int64_t i = 0; i < n; ++i) {
            chars[2 * i] = kUpperHexDigits[in[i] >> 4];
            chars[2 * i + 1] = kUpperHexDigits[in[i] & 15];
        }
        target->Write(chars, 2 * n);
        in += n;
        count -= n;
    }
}

int64_t ZHexStream::Read(void* buffer, int64_t count) {
    uint8_t* out = (uint8_t*)buffer;
    uint8_t chars[256];
    int64_t decoded = 0;
    while (decoded < count) {
        int64_t want = std::min<int64_t>(count - decoded, 128);
        int64_t got = target->Read(chars, 2 * want);
        // An end or an error counts as 0 pairs; a piece shorter than asked for ends the loop, and
        // the bytes decoded so far are returned.
        int64_t n = got > 0 ? got / 2 : 0;
        for (int64_t i = 0; i < n; ++i)
            out[decoded + i] = (uint8_t)(HexDigitValue(chars[2 * i]) * 16 + HexDigitValue(chars[2 * i + 1]));
        decoded += n;
        if (n < want) break;
    }
    return decoded;
}
