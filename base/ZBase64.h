#pragma once
// Base64 as stored data holds it: RFC 4648's alphabet with '+' for 62 and
// '-' for 63, '=' padding.

#include <cstdint>

#include "base/ZString.h"

// Writes (count + 2) / 3 * 4 characters to out and returns that number.
int64_t EncodeBase64(const void* bytes, int64_t count, char* out);
// Decodes until '=' or a character outside the alphabet (line feeds are
// skipped); what was decoded so far counts. out needs (count + 3) / 4 * 3
// bytes. Returns the number of bytes written.
int64_t DecodeBase64(const char* text, int64_t count, uint8_t* out);
int64_t DecodeBase64(const ZChar* text, int64_t count, uint8_t* out);
