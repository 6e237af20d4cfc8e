// The board interface's datagram socket, UDP: what a network library implements to send and
// receive packets. A packet is written between beginPacket and endPacket; parsePacket makes the
// next received one readable through the Stream reads. Nothing on the host implements it.
#ifndef NORV_LINUX_UDP_H
#define NORV_LINUX_UDP_H

#include "Arduino.h"
#include "IPAddress.h"

class UDP : public Stream {
  public:
    // Listens on `port`; 1 on success, 0 when no socket is free.
    virtual uint8_t begin(uint16_t port) = 0;
    // As begin, for a multicast group; 0 where the implementation has none. The address is
    // taken by value, as every implementation's override declares it.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual uint8_t beginMulticast(IPAddress, uint16_t) { return 0; }
    virtual void stop() = 0;

    // Starts a packet to the address or host name; 1 on success, 0 on a bad address or port.
    virtual int beginPacket(IPAddress ip, uint16_t port) = 0;
    virtual int beginPacket(const char* host, uint16_t port) = 0;
    // Sends the packet; 1 on success, 0 on failure.
    virtual int endPacket() = 0;
    using Print::write;
    size_t write(uint8_t c) override = 0;
    size_t write(const uint8_t* buffer, size_t size) override = 0;

    // Makes the next received packet readable; its size, or 0 when none has arrived.
    virtual int parsePacket() = 0;
    // The bytes left of the packet being read.
    int available() override = 0;
    int read() override = 0;
    // Up to `length` bytes of the packet; the count read.
    virtual int read(unsigned char* buffer, size_t length) = 0;
    virtual int read(char* buffer, size_t length) = 0;
    int peek() override = 0;
    void flush() override = 0;

    // The sender of the packet being read.
    virtual IPAddress remoteIP() = 0;
    virtual uint16_t remotePort() = 0;

  protected:
    ~UDP() = default;
    static uint8_t* rawIPAddress(IPAddress& address) { return address.raw_address(); }
};

#endif  // NORV_LINUX_UDP_H
