// An IPv4 address as the network classes of the board interface take it: four bytes, printable
// as "a.b.c.d" and parsed from that text.
#ifndef NORV_LINUX_IPADDRESS_H
#define NORV_LINUX_IPADDRESS_H

#include "Arduino.h"

class IPAddress final : public Printable {
  public:
    constexpr IPAddress() : bytes_{0, 0, 0, 0} {}
    constexpr IPAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) : bytes_{a, b, c, d} {}
    // The four bytes of `address` in memory order, as a board stores them: on a little-endian
    // machine the first byte of the address is the low byte of the number.
    // cppcheck-suppress noExplicitConstructor
    IPAddress(uint32_t address);  // NOLINT(google-explicit-constructor): as on a board
    explicit IPAddress(const uint8_t* address);

    // Reads "a.b.c.d": four decimal numbers of one to three digits, each 0..255, and nothing
    // else. On success the address takes it and the result is true; otherwise it is unchanged.
    bool fromString(const char* address);
    bool fromString(const String& address) { return fromString(address.c_str()); }

    // The bytes in memory order, as the constructor from a number takes them.
    operator uint32_t() const;  // NOLINT(google-explicit-constructor): as on a board
    bool operator==(const IPAddress& other) const;
    bool operator==(const uint8_t* address) const;
    bool operator!=(const IPAddress& other) const { return !(*this == other); }

    uint8_t operator[](int index) const { return bytes_[index]; }
    uint8_t& operator[](int index) { return bytes_[index]; }
    IPAddress& operator=(const uint8_t* address);
    IPAddress& operator=(uint32_t address);

    // "a.b.c.d" in decimal.
    size_t writeTo(Print& p) const override;

  private:
    friend class Client;
    friend class UDP;
    uint8_t* raw_address() { return bytes_; }

    uint8_t bytes_[4];
};

// The address 0.0.0.0 that network code compares with for "none". The host's network headers
// define a macro of this name; where one is, it wins.
#ifndef INADDR_NONE
extern const IPAddress INADDR_NONE;
#endif

#endif  // NORV_LINUX_IPADDRESS_H
