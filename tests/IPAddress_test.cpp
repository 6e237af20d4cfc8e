// IPv4 addresses and the abstract network classes that carry them.
#include "IPAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "Client.h"
#include "Server.h"
#include "Udp.h"

namespace {

// What Print writes, kept as text.
class Text : public Print {
  public:
    // The inherited printing code reaches the text through this one function. Its result of 1 is
    // what Print adds up, so a wrong count here would make the length check in the parse test
    // fail.
    size_t write(uint8_t c) override {
        text += static_cast<char>(c);
        return 1;
    }
    std::string text;
};

struct ParseRow {
    const char* name;
    const char* text;
    bool ok;
    const char* printed;  // the address after the parse, from 9.9.9.9
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failing row would be shown as
// the raw bytes of the struct.
void PrintTo(const ParseRow& row, std::ostream* os) {
    *os << row.name;
}

class FromString : public testing::TestWithParam<ParseRow> {};

// The start address is the result of no row, so a half-done parse shows. "1.2.3.4.5" has four good
// bytes before its fault, and the address must still print as 9.9.9.9.
TEST_P(FromString, TakesFourDecimalBytesOrLeavesTheAddress) {
    IPAddress ip(9, 9, 9, 9);
    EXPECT_EQ(ip.fromString(GetParam().text), GetParam().ok);
    Text out;
    EXPECT_EQ(out.print(ip), strlen(GetParam().printed));
    EXPECT_EQ(out.text, GetParam().printed);
}

// Parts are decimal even with leading zeros: "010" is 10, not octal 8. Three digits are the
// longest part taken, so "0004" is refused although its value would fit a byte.
INSTANTIATE_TEST_SUITE_P(Network, FromString,
                         testing::Values(ParseRow{"Plain", "192.168.1.20", true, "192.168.1.20"},
                                         ParseRow{"Extremes", "0.0.0.255", true, "0.0.0.255"},
                                         ParseRow{"LeadingZeros", "010.001.0.7", true, "10.1.0.7"},
                                         ParseRow{"ByteOverflow", "1.2.3.256", false, "9.9.9.9"},
                                         ParseRow{"FourDigits", "1.2.3.0004", false, "9.9.9.9"},
                                         ParseRow{"ThreeParts", "1.2.3", false, "9.9.9.9"},
                                         ParseRow{"FiveParts", "1.2.3.4.5", false, "9.9.9.9"},
                                         ParseRow{"EmptyPart", "1..3.4", false, "9.9.9.9"},
                                         ParseRow{"TrailingText", "1.2.3.4 ", false, "9.9.9.9"},
                                         ParseRow{"Sign", "1.2.-3.4", false, "9.9.9.9"},
                                         ParseRow{"Empty", "", false, "9.9.9.9"}),
                         [](const testing::TestParamInfo<ParseRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(Network, AddressBytesAndNumberAreTheMemoryOrder) {
    const IPAddress ip(192, 168, 1, 20);
    const uint8_t bytes[] = {192, 168, 1, 20};
    uint32_t n;
    // Copying the bytes gives the number in the host's own order without an aliasing or alignment
    // problem. On a little-endian host n is 0x1401A8C0.
    memcpy(&n, bytes, sizeof n);
    EXPECT_EQ(static_cast<uint32_t>(ip), n);
    EXPECT_EQ(IPAddress(n), ip);
    EXPECT_TRUE(ip == bytes);
    EXPECT_EQ(ip[0], 192);
    IPAddress copy;
    EXPECT_EQ(copy, INADDR_NONE);
    // The assignment takes a bare pointer with no length, so the array has to hold at least four
    // bytes.
    copy = bytes;
    copy[3] = 21;
    EXPECT_NE(copy, ip);
    EXPECT_TRUE(copy.fromString(String("10.0.0.1")));
    EXPECT_EQ(copy, IPAddress(10, 0, 0, 1));
}

// A client over two buffers, as a network library would implement one: what board code does
// with a Client& reaches it, and an address prints through it.
class LoopClient : public Client {
  public:
    int connect(IPAddress ip, uint16_t port) override {
        const uint8_t* raw = rawIPAddress(ip);
        peer = std::to_string(raw[0]) + ":" + std::to_string(port);
        return 1;
    }
    int connect(const char* host, uint16_t port) override {
        peer = std::string(host) + ":" + std::to_string(port);
        return 1;
    }
    size_t write(uint8_t c) override {
        sent += static_cast<char>(c);
        return 1;
    }
    // Both write functions append to the same string, so the text keeps its order whichever one a
    // print call uses.
    size_t write(const uint8_t* buffer, size_t size) override {
        sent.append(reinterpret_cast<const char*>(buffer), size);
        return size;
    }
    int available() override { return static_cast<int>(incoming.size() - at); }
    // The cast keeps a byte of 0xFF apart from the -1 that means no data. The index moves only
    // while it is below the size, which also keeps the subtraction in available() from wrapping.
    int read() override { return at < incoming.size() ? static_cast<uint8_t>(incoming[at++]) : -1; }
    int read(uint8_t* buffer, size_t size) override {
        size_t n = 0;
        for (; n < size && at < incoming.size(); ++n) {
            buffer[n] = static_cast<uint8_t>(incoming[at++]);
        }
        return n == 0 ? -1 : static_cast<int>(n);
    }
    // Unlike read(), this leaves the index alone, so a number parser can look at a character and
    // leave it unread.
    int peek() override { return at < incoming.size() ? static_cast<uint8_t>(incoming[at]) : -1; }
    void flush() override {}
    // Only the flag changes, so sent and peer can still be checked after the connection ends.
    void stop() override { open = false; }
    uint8_t connected() override { return open ? 1 : 0; }
    operator bool() override { return open; }

    std::string peer, sent, incoming;
    size_t at = 0;
    bool open = true;
};

static_assert(std::is_abstract_v<Client> && std::is_abstract_v<Server> && std::is_abstract_v<UDP>);

// Takes the abstract type, so the calls go through virtual functions. It returns -1 if the client
// still counts as open after stop(), which keeps that failure apart from a parsed number.
int talk(Client& client) {
    client.connect(IPAddress(10, 0, 0, 2), 80);
    client.print("GET ");
    client.println(IPAddress(10, 0, 0, 2));
    const int status = static_cast<int>(client.parseInt());
    client.stop();
    return client ? -1 : status;
}

TEST(Network, BoardCodeDrivesAClientThroughItsInterface) {
    LoopClient client;
    client.incoming = "HTTP/1.1 200 OK";
    // With no timeout, a timed read that finds no data gives up at once instead of delaying the
    // test.
    client.setTimeout(0);
    EXPECT_EQ(talk(client), 1);  // parseInt reads the 1 of "1.1"
    EXPECT_EQ(client.peer, "10:80");
    EXPECT_EQ(client.sent, "GET 10.0.0.2\r\n");
    EXPECT_EQ(client.connected(), 0);
}

}  // namespace
