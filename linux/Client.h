// The board interface's network client: a Stream to a remote host that a network library
// implements (connect, the byte traffic, stop). Nothing on the host implements it; board code
// and libraries that take a Client& build against it.
#ifndef NORV_LINUX_CLIENT_H
#define NORV_LINUX_CLIENT_H

#include "Arduino.h"
#include "IPAddress.h"

class Client : public Stream {
  public:
    // 1 when connected; other values are the implementation's failure codes.
    virtual int connect(IPAddress ip, uint16_t port) = 0;
    virtual int connect(const char* host, uint16_t port) = 0;
    using Print::write;
    size_t write(uint8_t c) override = 0;
    size_t write(const uint8_t* buffer, size_t size) override = 0;
    int available() override = 0;
    int read() override = 0;
    // Up to `size` bytes that have arrived; the count read, or -1 when none were there.
    virtual int read(uint8_t* buffer, size_t size) = 0;
    int peek() override = 0;
    void flush() override = 0;
    virtual void stop() = 0;
    virtual uint8_t connected() = 0;
    virtual operator bool() = 0;

  protected:
    ~Client() = default;
    // The address's bytes, for an implementation that hands them to its hardware.
    static uint8_t* rawIPAddress(IPAddress& address) { return address.raw_address(); }
};

#endif  // NORV_LINUX_CLIENT_H
