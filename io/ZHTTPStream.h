#pragma once
// ZHTTPStream: a minimal HTTP/1.0 client, one TCP connection per request.
// Open (GET) or OpenPost (form fields), AddHeader, SendRequest, then read the
// body from the stream itself until the server closes the connection.
// Request lines end with LF only; the Host line always carries the port.
// Redirects follow "Location" up to the count the caller gives.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/ZString.h"
#include "io/ZSocketStream.h"

// A name-value pair: a request or reply header, or a form field.
struct ZHTTPField {
    ZString name;
    ZString value;
};
using ZHTTPFieldList = std::vector<ZHTTPField>;

// The longest reply line (status or header) taken, its line end not counted,
// and the most bytes the whole reply header may hold: a server cannot make
// the reader keep more than that.
constexpr int64_t kHTTPMaxReplyLine = 64 * 1024;
constexpr int64_t kHTTPMaxReplyHeader = 1024 * 1024;

// The status of a reply as its header gives it.
struct ZHTTPReplyStatus {
    int32_t status = -1;       // the three digits after the first blank of the status line
    ZString statusLine;        // trimmed
    int64_t contentLength = 0; // "Content-Length", 0 when the reply has none
};

// Reads a reply's status line and header lines from the stream, one byte per
// read so that no byte of the body is taken, and hands each header to
// onHeader. A line longer than kHTTPMaxReplyLine, or a header longer than
// kHTTPMaxReplyHeader, is an error. The status holds what was read when it
// throws.
void ReadHTTPReplyHeader(ZStream& input, ZHTTPReplyStatus& reply,
                         const std::function<void(const ZString& name, const ZString& value)>& onHeader);

// Where a request goes.
struct ZHTTPTarget {
    ZString host;
    ZString path; // with any query
    uint16_t port = 80;
};

// The target a redirect's Location leads to from the current one: a location
// with "://" names its own host, port and path; any other is a path on the
// same host and port (ResolveRelativePath).
ZHTTPTarget ResolveRedirect(const ZHTTPTarget& current, const ZString& location);

struct ZServerAddress;

class ZHTTPStream : public ZTCPClientStream {
public:
    enum Method : int32_t { kGet = 0, kPost = 1 };

    ZHTTPStream();
    ~ZHTTPStream() override;

    // Connects for a GET of the URL ("http://host:port/path?query"; scheme,
    // port and path optional).
    void Open(const ZString& url);
    // Connects for a GET of the path (with any query) on the server.
    void Open(const ZServerAddress& server, const ZString& pathAndQuery);
    // Connects for a POST of the fields (may be null) as a form body. A
    // scheme before "//" in the host is dropped; the path is taken as given.
    void OpenPost(const ZString& host, const ZString& path, const ZHTTPFieldList* fields, uint16_t port = 80);
    // The address a host name was resolved to already: while the stream
    // connects to that host (a redirect to another asks the resolver), it
    // uses the address instead of resolving the name again. The request still
    // names the host.
    void UseResolvedAddress(const ZString& hostName, const ZHostAddress& address);
    // Appended in order; sent after the Host and Connection lines.
    void AddHeader(const ZString& name, const ZString& value);
    // Sends the request and reads the reply header, following up to
    // `redirects` redirects. True when the final status is 200 to 299.
    bool SendRequest(int32_t redirects);

    // The value of the reply header of that name (A-Z case ignored);
    // "Requested HTTP header not found." (513) when there is none.
    ZString GetReplyHeader(const ZString& name) const;
    // Called for every reply header line; appends it to the reply headers.
    virtual void OnReplyHeader(const ZString& name, const ZString& value);

    // The reply's Content-Length, 0 when it had none. Informational only:
    // the body ends when the server closes.
    int64_t GetSize() override;

    int32_t GetStatus() const { return reply.status; }
    const ZString& GetStatusLine() const { return reply.statusLine; }
    const ZString& GetHost() const { return host; }
    const ZString& GetPath() const { return path; }
    const ZString& GetQuery() const { return query; }
    uint16_t GetPort() const { return port; }
    int32_t GetMethod() const { return method; }
    const ZHTTPFieldList& GetReplyHeaders() const { return replyHeaders; }
    const ZBuffer& GetBody() const { return body; }

    // Splits a URL into host, path (with any query, "/" when none) and port
    // (80 when none or 0).
    static void SplitURL(const ZString& url, ZString& host, ZString& path, uint16_t& port);

protected:
    void Connect();
    void ReadReply();
    void ClearReply();

    ZHTTPFieldList requestHeaders;
    ZHTTPFieldList replyHeaders;
    ZString host;
    ZString path;
    ZString query;
    ZBuffer body; // the POST body
    ZHTTPReplyStatus reply;
    int32_t method = kGet;
    ZString resolvedName; // the host name resolvedAddress belongs to; empty when none
    ZHostAddress resolvedAddress;
};

// Form values: everything but 0-9, A-Z and a-z becomes %XX (uppercase hex);
// characters beyond ASCII are sent as the %XX of their UTF-8 bytes.
ZString EncodeFormValue(const ZString& text);
// Request paths: blanks and control characters become %XX, characters
// beyond ASCII the %XX of their UTF-8 bytes; everything else stays.
ZString EncodeRequestPath(const ZString& text);
// The target of a relative redirect: beside the current path's file, with
// leading "../" steps climbing; a location that starts with '/' replaces it.
ZString ResolveRelativePath(const ZString& path, const ZString& location);
