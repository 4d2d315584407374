/*
 * Sends HTTP/1.0 GET and POST requests over a TCP connection, reads the reply header and follows
 * redirects. Open and OpenPost set the target, connect and prepare the query or body, so a
 * resolved address must be given before them and extra headers before SendRequest. SendRequest
 * writes the request and has ReadReply parse the header, whose fields are collected for
 * GetReplyHeader. On a redirect it resolves the new target, connects again and repeats. The
 * reply's body stays unread in the stream for the caller.
 */
#include "io/ZHTTPStream.h"

#include "io/ZServerAddress.h"

#include "base/ZException.h"
#include "base/ZPath.h"
#include "platform/net/Sockets.h"

namespace {

// Being noreturn, it lets GetReplyHeader end in a call to it without a return value.
[[noreturn]] void ThrowReply(const char* message) {
    throw ZException(ZString::FromNarrow(message), kZErrHttpReply);
}

// The high four bits give the first digit, the low four the second: 0xC3 becomes "%C3".
void AppendPercent(ZString& out, uint8_t byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out.AppendChar('%');
    out.AppendChar((ZChar)kHex[byte >> 4]);
    out.AppendChar((ZChar)kHex[byte & 15]);
}

// Appends the %XX of the UTF-8 bytes of the run of characters beyond ASCII
// that starts at i; returns the index after the run.
int32_t AppendPercentUtf8Run(ZString& out, const ZString& text, int32_t i) {
    int32_t end = i;
    while (end < text.Length() && text.CharAt(end) >= 0x80)
        ++end;
    // The run is converted in one piece, so units that together form one character are not torn
    // apart. Callers come here only with a character beyond ASCII at i, so the returned index has
    // always moved on.
    ZString run = text.Mid(i, end - i);
    ZBuffer bytes = run.ToUTF8Buffer(false);
    for (int64_t k = 0; k < bytes.Size(); ++k)
        AppendPercent(out, bytes.Data()[k]);
    return end;
}

} // namespace

// Only ASCII letters and digits pass unchanged; "a b&c" becomes "a%20b%26c". Since '&' and '=' are
// escaped, a value cannot be mistaken for the separators OpenPost puts between fields.
ZString EncodeFormValue(const ZString& text) {
    ZString out;
    for (int32_t i = 0; i < text.Length();) {
        ZChar c = text.CharAt(i);
        if (c >= 0x80) {
            i = AppendPercentUtf8Run(out, text, i);
            continue;
        }
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            out.AppendChar(c);
        else
            AppendPercent(out, (uint8_t)c);
        ++i;
    }
    return out;
}

// Escapes just blanks, control characters up to 32 and characters beyond ASCII, since a space or
// line end would break the request line. '%' stays, so a path already encoded is not encoded
// twice: "/a b%20c" becomes "/a%20b%20c". '?' stays too, which SendRequest needs after a redirect.
ZString EncodeRequestPath(const ZString& text) {
    ZString out;
    for (int32_t i = 0; i < text.Length();) {
        ZChar c = text.CharAt(i);
        if (c >= 0x80) {
            i = AppendPercentUtf8Run(out, text, i);
            continue;
        }
        if (c <= 32)
            AppendPercent(out, (uint8_t)c);
        else
            out.AppendChar(c);
        ++i;
    }
    return out;
}

ZString ResolveRelativePath(const ZString& path, const ZString& location) {
    // An absolute path names a place on the same host, not one beside the
    // current file.
    if (location.CharAt(0) == '/') return location;
    ZString folder = GetFileDirectory(path);
    if (folder.IsEmpty()) folder = "/";
    return CombinePath(folder, location);
}

namespace {

// One reply line without its line end (CR dropped); false when the stream
// ended before any byte. `budget` is what the header may still take.
bool ReadReplyLine(ZStream& input, ZString& line, int64_t& budget) {
    std::string bytes;
    int64_t count = 0;
    for (;;) {
        char b;
        // Reading single bytes keeps the reader from taking any of the body that follows the
        // header.
        if (input.Read(&b, 1) != 1) break;
        // The budget is shared by all lines of one header and counts line ends too. A budget of N
        // lets N bytes through; the next one throws.
        if (--budget < 0) ThrowReply("HTTP reply header is too long.");
        ++count;
        if (b == '\n') break;
        if (count > kHTTPMaxReplyLine) ThrowReply("HTTP reply header line is too long.");
        if (b != '\r') bytes.push_back(b);
    }
    line = ZString::FromUTF8(bytes);
    // Counts the raw bytes, so an empty line (its '\n' counts) returns true with an empty text,
    // while the end of the stream returns false. A last line cut off by the end still returns
    // true.
    return count > 0;
}

} // namespace

void ReadHTTPReplyHeader(ZStream& input, ZHTTPReplyStatus& reply,
                         const std::function<void(const ZString& name, const ZString& value)>& onHeader) {
    int64_t budget = kHTTPMaxReplyHeader;
    ZString line;
    if (!ReadReplyLine(input, line, budget)) ThrowReply("Invalid HTTP reply header.");
    int32_t space = line.FindChar(' ');
    if (space < 0) ThrowReply("Invalid HTTP reply header line.");
    // For "HTTP/1.0 200 OK" the space is at 8, and the three characters from 9 give 200.
    reply.status = line.Mid(space + 1, 3).ToInt();
    reply.statusLine = line.Trimmed();
    // Stays 0 when the reply names no length, so 0 does not prove an empty body.
    reply.contentLength = 0;
    for (;;) {
        if (!ReadReplyLine(input, line, budget)) ThrowReply("ZHTTPStream reading HTTP reply header.");
        // The empty line ends the header; the next byte read from input is the first of the body.
        if (line.IsEmpty()) break;
        // Only the first colon separates, so a value may contain colons of its own.
        int32_t colon = line.FindChar(':');
        if (colon < 0) ThrowReply("ZHTTPStream invalid HTTP reply header line.");
        ZString name = line.Left(colon).Trimmed();
        ZString value = line.Mid(colon + 1, line.Length()).Trimmed();
        onHeader(name, value);
        if (name.EqualsNoCase(ZString("Content-length"))) reply.contentLength = value.ToInt64();
    }
}

ZHTTPTarget ResolveRedirect(const ZHTTPTarget& current, const ZString& location) {
    // Starting from a copy keeps host and port for a location that gives only a path.
    ZHTTPTarget next = current;
    if (location.Find("://") >= 0)
        ZHTTPStream::SplitURL(location, next.host, next.path, next.port);
    else
        next.path = ResolveRelativePath(current.path, location);
    return next;
}

// "host:8080/a?b" gives host "host", port 8080 and path "/a?b": the query stays in the path, and
// Open splits it off later. Without a slash the path is "/", and without a port, or with port 0,
// the port is 80.
void ZHTTPStream::SplitURL(const ZString& url, ZString& outHost, ZString& outPath, uint16_t& outPort) {
    ZString rest = url;
    int32_t scheme = rest.FindNoCase("://");
    if (scheme >= 0) rest = rest.Mid(scheme + 3, rest.Length());
    int32_t slash = rest.FindChar('/');
    ZString hostPart;
    if (slash >= 0) {
        hostPart = rest.Left(slash);
        outPath = rest.Mid(slash, rest.Length());
    } else {
        hostPart = rest;
        outPath = "/";
    }
    int32_t colon = hostPart.FindChar(':');
    if (colon >= 0) {
        uint16_t p = (uint16_t)hostPart.Mid(colon + 1, hostPart.Length()).ToInt();
        outPort = p ? p : 80;
        outHost = hostPart.Left(colon);
    } else {
        outPort = 80;
        outHost = hostPart;
    }
}

ZHTTPStream::ZHTTPStream() = default;

ZHTTPStream::~ZHTTPStream() = default;

// Headers and status go together, so that GetSize and GetReplyHeader do not answer from an earlier
// reply.
void ZHTTPStream::ClearReply() {
    replyHeaders.clear();
    reply = ZHTTPReplyStatus();
}

void ZHTTPStream::UseResolvedAddress(const ZString& hostName, const ZHostAddress& address) {
    resolvedName = hostName;
    resolvedAddress = address;
}

void ZHTTPStream::Connect() {
    CreateTCPSocket();
    // The given address serves only the host it was given for; a redirect to another host is
    // resolved anew. An empty name turns it off.
    if (!resolvedName.IsEmpty() && resolvedName == host)
        server = resolvedAddress;
    else
        ResolveHostAddress(server, host);
    ZTCPClientStream::Connect(port);
    platform::SetSocketBlocking(socketHandle, true);
}

void ZHTTPStream::Open(const ZString& url) {
    uint16_t p = 80;
    ZString newHost, newPath;
    SplitURL(url, newHost, newPath, p);
    Open(ZServerAddress{newHost, p}, newPath);
}

void ZHTTPStream::Open(const ZServerAddress& server, const ZString& pathAndQuery) {
    host = server.host;
    path = pathAndQuery.IsEmpty() ? ZString("/") : pathAndQuery;
    port = server.PortOrDefault();
    ClearReply();
    method = kGet;
    Connect();
    // A body left from an earlier POST would otherwise be sent along, as SendRequest writes any
    // body that is not empty.
    body.Clear();
    // "/a?x=1" becomes path "/a" and query "x=1". SendRequest joins them again but encodes only
    // the path; the query goes out as given.
    int32_t q = path.FindChar('?');
    if (q >= 0) {
        query = path.Mid(q + 1, path.Length());
        path = path.Left(q);
    } else {
        query.Clear();
    }
}

void ZHTTPStream::OpenPost(const ZString& newHost, const ZString& newPath, const ZHTTPFieldList* fields,
                           uint16_t newPort) {
    ClearReply();
    method = kPost;
    host = newHost;
    // Drops a scheme in front of the host, up to and including the "//".
    int32_t slashes = host.Find("//", 1);
    if (slashes >= 0) host = host.Mid(slashes + 2, host.Length());
    path = newPath;
    query.Clear();
    port = newPort;
    Connect();
    body.Clear();
    // Builds "a=1&b=2". Only values are encoded; names go in as they are. Without fields the body
    // stays empty and the request says Content-Length: 0.
    if (fields && !fields->empty()) {
        ZString form;
        for (size_t i = 0; i < fields->size(); ++i) {
            if (i) form.AppendChar('&');
            form.Append((*fields)[i].name);
            form.AppendChar('=');
            form.Append(EncodeFormValue((*fields)[i].value));
        }
        body = form.ToUTF8Buffer(false);
    }
}

// SendRequest repeats these headers in each request, also in those after a redirect.
void ZHTTPStream::AddHeader(const ZString& name, const ZString& value) {
    requestHeaders.push_back({name, value});
}

int64_t ZHTTPStream::GetSize() {
    return reply.contentLength;
}

void ZHTTPStream::OnReplyHeader(const ZString& name, const ZString& value) {
    replyHeaders.push_back({name, value});
}

// The first header of that name wins when it was sent more than once. A missing one throws, so a
// redirect to be followed without a Location ends SendRequest with an exception.
ZString ZHTTPStream::GetReplyHeader(const ZString& name) const {
    for (const auto& h : replyHeaders)
        if (h.name.EqualsNoCase(name)) return h.value;
    ThrowReply("Requested HTTP header not found.");
}

void ZHTTPStream::ReadReply() {
    // The header is read a byte at a time and each byte restarts the idle
    // time-out: the header as a whole must come within one time-out, or a
    // server trickling it could hold the request for days.
    bool hadDeadline = hasDeadline;
    auto before = deadline;
    ZString beforeReason = deadlineReason;
    int64_t timeout = idleTimeoutMs;
    auto headerDeadline = ZNetworkLimit::Clock::now() + std::chrono::milliseconds(timeout);
    // A deadline already set that comes sooner stays in force with its own reason.
    if (!hadDeadline || headerDeadline < before) {
        ZString reason("The server did not send its reply header within ");
        // Rounds up to whole seconds: 1500 ms is reported as 2.
        reason.Append(ZString::FromInteger((uint64_t)((timeout + 999) / 1000)));
        reason.Append(" seconds.");
        SetDeadline(timeout, reason);
    }
    ReadHTTPReplyHeader(*this, reply,
                        [this](const ZString& name, const ZString& value) { OnReplyHeader(name, value); });
    // The body is then read under the caller's own deadline again, or none.
    hasDeadline = hadDeadline;
    deadline = before;
    deadlineReason = beforeReason;
}

// The count limits the redirects followed: 2 allows up to three requests. Once it is used up, a
// 3xx reply returns false like any other status outside 200 to 299, its header still readable.
bool ZHTTPStream::SendRequest(int32_t redirects) {
    for (;;) {
        ZString request;
        if (method == kPost) {
            request.Append("POST ");
            request.Append(EncodeRequestPath(path));
            request.Append(" HTTP/1.0\nContent-Type: application/x-www-form-urlencoded\nContent-Length: ");
            // The size counts UTF-8 bytes, not characters, and matches what is written after the
            // header.
            request.Append(ZString::FromInteger((uint64_t)body.Size()));
            request.AppendChar('\n');
        } else {
            request.Append("GET ");
            request.Append(EncodeRequestPath(path));
            if (!query.IsEmpty()) {
                request.AppendChar('?');
                request.Append(query);
            }
            request.Append(" HTTP/1.0\n");
        }
        request.Append("Host: ");
        request.Append(host);
        request.AppendChar(':');
        request.Append(ZString::FromInteger(port));
        request.Append("\nConnection: Close\n");
        for (const auto& h : requestHeaders) {
            request.Append(h.name);
            request.Append(": ");
            request.Append(h.value);
            request.AppendChar('\n');
        }
        // The empty line ends the request header; the body must follow it directly.
        request.AppendChar('\n');
        ZBuffer bytes = request.ToUTF8Buffer(false);
        Write(bytes.Data(), bytes.Size());
        if (body.Size() > 0) Write(body.Data(), body.Size());

        ReadReply();
        int32_t status = reply.status;
        bool ok = status >= 200 && status <= 299;
        if (redirects <= 0 || status < 300 || status > 399) return ok;

        // Must come before ClearReply, which drops the Location header it reads.
        ZHTTPTarget next = ResolveRedirect({host, path, port}, GetReplyHeader("Location"));
        host = next.host;
        path = next.path;
        port = next.port;
        // The old query belonged to the old path; a new one arrives inside next.path.
        query.Clear();
        // The next reply must not be read against this one's headers.
        ClearReply();
        // Every request asks for the connection to be closed, so the next needs a new one, made
        // after host and port are updated.
        Connect();
        --redirects;
    }
}
