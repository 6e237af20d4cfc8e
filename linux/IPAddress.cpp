/*
 * Keeps an address as four bytes in the order of its text and converts it to and from numbers,
 * byte arrays and dotted text. Numbers are copied bytewise in both directions, so one turned into
 * an address and back is unchanged on any byte order. The pointer forms read four bytes, which the
 * caller must supply.
 */
#include "IPAddress.h"

#include <string.h>

#ifndef INADDR_NONE
const IPAddress INADDR_NONE(0, 0, 0, 0);
#endif

IPAddress::IPAddress(uint32_t address) {
    memcpy(bytes_, &address, sizeof bytes_);
}

IPAddress::IPAddress(const uint8_t* address) {
    memcpy(bytes_, address, sizeof bytes_);
}

bool IPAddress::fromString(const char* address) {
    // Collected here first, because a later part can still fail after earlier ones were accepted.
    uint8_t parsed[4];
    const char* c = address;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *c++ != '.') {
            return false;
        }
        unsigned value = 0;
        int digits = 0;
        // Takes at most four digits, so value stays within 9999 and cannot overflow; the fourth is
        // read only to be refused below, so "001" gives 1 and "0001" fails.
        for (; *c >= '0' && *c <= '9' && digits < 4; ++c, ++digits) {
            value = value * 10 + static_cast<unsigned>(*c - '0');
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return false;
        }
        parsed[part] = static_cast<uint8_t>(value);
    }
    if (*c != '\0') {
        return false;
    }
    memcpy(bytes_, parsed, sizeof bytes_);
    return true;
}

IPAddress::operator uint32_t() const {
    uint32_t address;
    memcpy(&address, bytes_, sizeof address);
    return address;
}

bool IPAddress::operator==(const IPAddress& other) const {
    return memcmp(bytes_, other.bytes_, sizeof bytes_) == 0;
}

bool IPAddress::operator==(const uint8_t* address) const {
    return memcmp(bytes_, address, sizeof bytes_) == 0;
}

IPAddress& IPAddress::operator=(const uint8_t* address) {
    memcpy(bytes_, address, sizeof bytes_);
    return *this;
}

IPAddress& IPAddress::operator=(uint32_t address) {
    memcpy(bytes_, &address, sizeof bytes_);
    return *this;
}

size_t IPAddress::writeTo(Print& p) const {
    size_t n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            n += p.print('.');
        }
        n += p.print(bytes_[i], DEC);
    }
    return n;
}
