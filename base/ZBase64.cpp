/*
 * Converts bytes to Base64 text and back, writing straight into buffers the caller has sized.
 * Encoding and decoding share one alphabet string: the encoder indexes it, and the decoder uses a
 * 256-entry reverse table built from it at compile time. Both public decoders run the same
 * template loop, once for byte text and once for ZChar text.
 */
#include "base/ZBase64.h"

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

// Decoding table: alphabet values, kSkip for a line feed, kStop for anything else.
constexpr uint8_t kSkip = 0xFE;
constexpr uint8_t kStop = 0xFF;
struct Base64Table {
    uint8_t value[256];
    // The order matters: every entry starts as kStop, then the 64 alphabet characters and the line
    // feed overwrite theirs.
    constexpr Base64Table() : value() {
        for (int i = 0; i < 256; ++i)
            value[i] = kStop;
        for (int i = 0; i < 64; ++i)
            value[(uint8_t)kBase64Alphabet[i]] = (uint8_t)i;
        value[(uint8_t)'\n'] = kSkip;
    }
};
constexpr Base64Table kBase64Table;

template <class Unit> int64_t DecodeBase64Units(const Unit* text, int64_t count, uint8_t* out) {
    int64_t written = 0;
    uint32_t bits = 0;
    int pending = 0;
    for (int64_t i = 0; i < count; ++i) {
        uint32_t ch = (uint32_t)text[i];
        // ZChar values can exceed a byte: 0x141 would index past the 256 entries, so it ends
        // decoding like any invalid character.
        if (ch > 0xFF) break; // outside the table
        uint8_t v = kBase64Table.value[ch];
        if (v == kSkip) continue;
        if (v == kStop) break; // '=' and every other invalid character
        // Four characters gather 24 bits here, first character highest, before three bytes are
        // written.
        bits = (bits << 6) | v;
        if (++pending == 4) {
            out[written++] = (uint8_t)(bits >> 16);
            out[written++] = (uint8_t)(bits >> 8);
            out[written++] = (uint8_t)bits;
            bits = 0;
            pending = 0;
        }
    }
    // Left-over characters carry spare low bits, which the shifts drop. "TQ" gives 19 and 16, so
    // bits is 1232, and 1232 >> 4 is 77, the byte 'M'. A single left-over character holds only 6
    // bits and writes nothing.
    if (pending == 2) {
        out[written++] = (uint8_t)(bits >> 4);
    } else if (pending == 3) {
        out[written++] = (uint8_t)(bits >> 10);
        out[written++] = (uint8_t)(bits >> 2);
    }
    return written;
}

} // namespace

int64_t EncodeBase64(const void* bytes, int64_t count, char* out) {
    const uint8_t* in = (const uint8_t*)bytes;
    int64_t o = 0;
    int64_t i = 0;
    for (; i + 3 <= count; i += 3) {
        // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46 and is written as "TWFu".
        uint32_t v = (uint32_t)in[i] << 16 | (uint32_t)in[i + 1] << 8 | in[i + 2];
        out[o++] = kBase64Alphabet[v >> 18];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = kBase64Alphabet[v & 63];
    }
    int64_t rest = count - i;
    // The missing low bytes count as zero bits and '=' fills the group to four: "M" becomes "TQ=="
    // and "Ma" becomes "TWE=".
    if (rest == 1) {
        uint32_t v = (uint32_t)in[i] << 16;
        out[o++] = kBase64Alphabet[v >> 18];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (rest == 2) {
        uint32_t v = (uint32_t)in[i] << 16 | (uint32_t)in[i + 1] << 8;
        out[o++] = kBase64Alphabet[v >> 18];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = '=';
    }
    return o;
}

int64_t DecodeBase64(const char* text, int64_t count, uint8_t* out) {
    return DecodeBase64Units((const uint8_t*)text, count, out);
}

int64_t DecodeBase64(const ZChar* text, int64_t count, uint8_t* out) {
    return DecodeBase64Units(text, count, out);
}
