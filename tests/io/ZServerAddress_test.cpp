/*
 * Checks how a server address written as host[:port] is parsed, and which reason is given for each
 * form that is refused. Every row of one table goes through both entry points: Parse, which
 * returns false and fills in the reason, and FromText, which throws with the same reason as its
 * message. Accepted rows are also turned back into their normal text.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ZException.h"
#include "io/ZServerAddress.h"

namespace {

struct Case {
    const char* text;
    const char* host; // nullptr: refused
    // A port of 0 means that the text named none. That is why "h:0" has to be refused and not
    // stored.
    uint16_t port;
    const char* errorOrText; // the reason when refused, else ToText
};

TEST(ServerAddress, ParsesOnceWithTheReasonOfEveryBadForm) {
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", 0, "127.0.0.1"},
        {"127.0.0.1:8080", "127.0.0.1", 8080, "127.0.0.1:8080"},
        {"downloads.example", "downloads.example", 0, "downloads.example"},
        {"host-1.lan:65535", "host-1.lan", 65535, "host-1.lan:65535"},
        {"h:1", "h", 1, "h:1"},
        {"h:80", "h", 80, "h:80"},
        {"http://127.0.0.1:8080/", "127.0.0.1", 8080, "127.0.0.1:8080"},
        {"h:00080", "h", 80, "h:80"},
        {"h:0", nullptr, 0, "the port \"0\" is not a number from 1 to 65535"},
        {"h:65536", nullptr, 0, "the port \"65536\" is not a number from 1 to 65535"},
        {"h:", nullptr, 0, "the port \"\" is not a number from 1 to 65535"},
        {"h:80x", nullptr, 0, "the port \"80x\" is not a number from 1 to 65535"},
        {"h:-1", nullptr, 0, "the port \"-1\" is not a number from 1 to 65535"},
        {"h:999999", nullptr, 0, "the port \"999999\" is not a number from 1 to 65535"},
        {":8080", nullptr, 0, "\":8080\" names no host"},
        {"", nullptr, 0, "\"\" names no host"},
        {"http://", nullptr, 0, "\"http://\" names no host"},
        {"my host", nullptr, 0, "the host \"my host\" may hold only letters, digits, '.' and '-'"},
        {"evil.example\r\nX: 1", nullptr, 0,
         "the host \"evil.example\r\nX\" may hold only letters, digits, '.' and '-'"},
        {"[::1]:80", nullptr, 0, "the host \"[\" may hold only letters, digits, '.' and '-'"},
        {"h:8080/download/", nullptr, 0,
         "\"h:8080/download/\" holds a path (/download); give only host[:port], the catalogue is always read "
         "from /download/ on it"},
        {"https://h", nullptr, 0,
         "\"https://h\" asks for HTTPS; the download server is reached over plain HTTP"},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so that nothing left by an earlier row can satisfy a check.
        ZServerAddress address;
        std::string error;
        bool ok = ZServerAddress::Parse(c.text, address, error);
        EXPECT_EQ(ok, c.host != nullptr) << c.text;
        if (c.host) {
            EXPECT_EQ(address.host.ToStdString(), c.host) << c.text;
            EXPECT_EQ(address.port, c.port) << c.text;
            EXPECT_EQ(address.ToText().ToStdString(), c.errorOrText) << c.text;
            // Both ways of parsing must agree on an accepted text.
            EXPECT_EQ(ZServerAddress::FromText(ZString::FromUTF8(c.text)), address) << c.text;
        } else {
            EXPECT_EQ(error, c.errorOrText) << c.text;
            try {
                // Reaching the next line means that no exception came, which is a failure for a
                // refused row.
                ZServerAddress::FromText(ZString::FromUTF8(c.text));
                ADD_FAILURE() << c.text << " was taken";
            } catch (const ZException& e) {
                EXPECT_EQ(e.GetMessage().ToStdString(), c.errorOrText);
                EXPECT_EQ(e.GetCode(), kZErrInvalidArgument);
            }
        }
    }
}

TEST(ServerAddress, TheDefaultPortIsHTTPs) {
    // The address itself keeps port 0; 80 is supplied only when the port is asked for this way.
    EXPECT_EQ(ZServerAddress::FromText(ZString("h")).PortOrDefault(), 80);
    EXPECT_EQ(ZServerAddress::FromText(ZString("h:8080")).PortOrDefault(), 8080);
    EXPECT_TRUE(ZServerAddress().IsEmpty());
}

} // namespace
