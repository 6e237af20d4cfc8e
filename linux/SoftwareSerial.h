// A serial port on any two pins, as the board platform's library gives it: the receive pin and
// the transmit pin, a line rate from begin(), a 64-byte receive buffer, and one port at a time
// listening (begin() and listen() make a port the one; what arrives for the others is lost).
// A write returns once its byte is on the line. On the console it leads nowhere: what is
// written counts as sent, and nothing arrives. On the test bench it is the port
// Bench::softwareSerial(rx, tx), fed and read as Serial is.
#ifndef NORV_LINUX_SOFTWARESERIAL_H
#define NORV_LINUX_SOFTWARESERIAL_H

#include "Arduino.h"

class SoftwareSerial : public Stream {
  public:
    // inverseLogic (idle low on the line) is taken and changes nothing: the host sends bytes,
    // not levels.
    SoftwareSerial(uint8_t receivePin, uint8_t transmitPin, bool inverseLogic = false);
    ~SoftwareSerial();
    SoftwareSerial(const SoftwareSerial&) = delete;
    SoftwareSerial& operator=(const SoftwareSerial&) = delete;

    // Sets the line rate and makes this port the one that listens.
    void begin(long speed);
    // Stops listening, and sending takes no time.
    void end();
    // Makes this port the one that listens; true when another one listened before. Unread
    // input of the port that stops is lost.
    bool listen();
    bool isListening();
    // Stops this port listening; true when it was.
    bool stopListening();
    // Whether the receive buffer overflowed since the last call; the call clears it.
    bool overflow();

    using Print::write;
    size_t write(uint8_t c) override;
    int available() override;
    int read() override;
    int peek() override;
    // Writes wait for their byte, so there is nothing to wait for.
    void flush() override;
    explicit operator bool() const { return true; }

  private:
    uint8_t port() const;

    uint8_t rx_;
    uint8_t tx_;
};

#endif  // NORV_LINUX_SOFTWARESERIAL_H
