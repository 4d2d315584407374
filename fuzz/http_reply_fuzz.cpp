// Fuzz target: an HTTP reply header as a server sends it, read from memory,
// and the redirect its Location leads to. The reader stops right after the
// empty line that ends the header (no byte of the body taken; a last line of
// CRs cut by the end of the data also ends it), keeps within
// its limits, and a redirect leads to a request that is still one line on
// a path of a server.

#include <cstddef>
#include <cstdint>

#include "base/ZException.h"
#include "io/ZHTTPStream.h"
#include "io/ZMemoryStream.h"

namespace {

bool EqualsNoCase(const ZString& a, const char* b) {
    ZString other = ZString::FromNarrow(b);
    return a.Length() == other.Length() && a.CompareNoCase(other) == 0;
}

// Where the header ended: after a line of nothing but CRs, ended by an LF
// or, with at least one CR, by the end of the data.
bool EndsAtEmptyLine(const uint8_t* data, int64_t taken, int64_t size) {
    int64_t end = taken;
    if (end > 0 && data[end - 1] == '\n')
        --end;
    else if (taken != size || end == 0 || data[end - 1] != '\r')
        return false;
    while (end > 0 && data[end - 1] == '\r')
        --end;
    return end > 0 && data[end - 1] == '\n';
}

void CheckRedirect(const ZString& location) {
    ZHTTPTarget current{ZString("downloads.example"), ZString("/download/a/b.pkgz"), 8080};
    ZHTTPTarget next = ResolveRedirect(current, location);
    if (next.path.CharAt(0) != '/' || next.port == 0) __builtin_trap();
    if (location.Find("://") < 0 && (next.host != current.host || next.port != current.port))
        __builtin_trap();
    if (next.host.FindChar('/') >= 0) __builtin_trap();
    // The next request line and Host line must stay single lines.
    ZString line = EncodeRequestPath(next.path);
    for (int32_t i = 0; i < line.Length(); ++i)
        if (line.CharAt(i) <= 32) __builtin_trap();
    for (int32_t i = 0; i < next.host.Length(); ++i)
        if (next.host.CharAt(i) == '\n' || next.host.CharAt(i) == '\r') __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZMemoryStream input;
    input.Attach(data, (int64_t)size);
    ZHTTPReplyStatus reply;
    ZHTTPFieldList headers;
    try {
        ReadHTTPReplyHeader(input, reply, [&](const ZString& name, const ZString& value) {
            headers.push_back({name, value});
        });
    } catch (const ZException& e) {
        if (e.GetCode() != kZErrHttpReply) __builtin_trap();
        if (input.GetPosition() > kHTTPMaxReplyHeader) __builtin_trap();
        return 0;
    }
    int64_t taken = input.GetPosition();
    if (taken > kHTTPMaxReplyHeader || !EndsAtEmptyLine(data, taken, (int64_t)size)) __builtin_trap();
    if (reply.statusLine.Length() > kHTTPMaxReplyLine) __builtin_trap();
    for (const ZHTTPField& field : headers) {
        if (field.name.Length() + field.value.Length() > kHTTPMaxReplyLine) __builtin_trap();
        if (EqualsNoCase(field.name, "Location")) {
            CheckRedirect(field.value);
            break;
        }
    }
    return 0;
}
