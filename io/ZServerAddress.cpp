/*
 * Turns a text typed by a user into a host and port, or into a message saying why it cannot be
 * one. Parse strips the tolerated decoration, splits at the colon and checks both halves; FromText
 * wraps it for callers that prefer an exception. ToText gives the short form back.
 */
#include "io/ZServerAddress.h"

#include "base/ZException.h"

namespace {

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// A port: digits only (leading zeros allowed), 1 to 65535.
bool ParsePort(const std::string& text, uint16_t& port) {
    // The length cap keeps the sum far inside 64 bits, so the range test below sees the true
    // value. "000000000080" has 12 digits and gives 80.
    if (text.empty() || text.size() > 12) return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = (uint16_t)value;
    return true;
}

} // namespace

// For example "files:8080/" loses its slash and splits into "files" and 8080. The address is
// written only after every check has passed, so on failure the caller's value is unchanged.
bool ZServerAddress::Parse(const std::string& text, ZServerAddress& address, std::string& error) {
    std::string rest = text;
    if (rest.compare(0, 8, "https://") == 0) {
        error = "\"" + text + "\" asks for HTTPS; the download server is reached over plain HTTP";
        return false;
    }
    if (rest.compare(0, 7, "http://") == 0) rest = rest.substr(7);
    // Only one slash is dropped: "files//" still holds one and is refused as a path.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        error = "\"" + text + "\" holds a path (" + rest.substr(slash) +
                "); give only host[:port], the catalogue is always read from /download/ on it";
        return false;
    }
    std::string host = rest, port;
    // Splits at the first colon, so "a:1:2" leaves "1:2" as the port, which ParsePort refuses.
    size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty()) {
        error = "\"" + text + "\" names no host";
        return false;
    }
    for (char c : host) {
        if (!IsHostCharacter(c)) {
            error = "the host \"" + host + "\" may hold only letters, digits, '.' and '-'";
            return false;
        }
    }
    uint16_t number = 0;
    // A colon requires a port, so "files:" is an error. ParsePort refuses 0 as well, which keeps 0
    // free to mean that none was given.
    if (colon != std::string::npos && !ParsePort(port, number)) {
        error = "the port \"" + port + "\" is not a number from 1 to 65535";
        return false;
    }
    address.host = ZString::FromUTF8(host);
    address.port = number;
    return true;
}

ZServerAddress ZServerAddress::FromText(const ZString& text) {
    ZServerAddress address;
    std::string error;
    if (!Parse(text.ToStdString(), address, error))
        throw ZException(ZString::FromUTF8(error), kZErrInvalidArgument);
    return address;
}

ZString ZServerAddress::ToText() const {
    if (port == 0) return host;
    return host + ZString(":") + ZString::FromInteger((uint64_t)port);
}
