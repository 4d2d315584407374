#pragma once
// The address of a download server: a host and a port, parsed and checked
// once where a text enters (the command line, the settings, the addon list)
// and then handed around whole, so no later code joins or splits it again.

#include <cstdint>
#include <string>

#include "base/ZString.h"

struct ZServerAddress {
    ZString host;      // letters, digits, '.' and '-'
    uint16_t port = 0; // 0: none given, the HTTP default

    // "host" or "host:port" (port 1 to 65535). An "http://" in front and one
    // '/' at the end are tolerated; a path is not, since the catalogue always
    // lies below "/download/". False with the reason (which quotes the text)
    // when the text is no such address.
    static bool Parse(const std::string& text, ZServerAddress& address, std::string& error);
    // As Parse; a bad text throws ZException (kZErrInvalidArgument) with the reason.
    static ZServerAddress FromText(const ZString& text);

    // "host" or "host:port", as the log and the messages show the server.
    ZString ToText() const;
    uint16_t PortOrDefault() const { return port ? port : 80; }
    bool IsEmpty() const { return host.IsEmpty(); }
    bool operator==(const ZServerAddress& other) const { return host == other.host && port == other.port; }
};
