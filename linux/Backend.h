// The one place where the board interface meets the host. The board functions, the servo and
// the serial ports call the active backend; the default one is the console emulation (processor
// time, the pin lines on standard output, Serial on standard output with no input), and a test
// tool may install another for a while. Each operation mirrors the board function of its name.
#ifndef NORV_LINUX_BACKEND_H
#define NORV_LINUX_BACKEND_H

#include <stddef.h>
#include <stdint.h>

#include "Tone.h"

namespace norv {

class Backend {
  public:
    constexpr Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // The clock and the waits.
    virtual unsigned long millis();
    virtual unsigned long micros();
    virtual void delay(unsigned long ms);
    virtual void delayMicroseconds(unsigned int us);

    // Pins. Readings are the board's: digitalRead gives 0 or 1, analogRead 0..1023.
    virtual void pinMode(uint8_t pin, uint8_t mode);
    virtual void digitalWrite(uint8_t pin, uint8_t value);
    virtual int digitalRead(uint8_t pin);
    virtual int analogRead(uint8_t pin);
    virtual void analogWrite(uint8_t pin, int value);
    virtual unsigned long pulseIn(uint8_t pin, uint8_t state, unsigned long timeout);
    // The level a port register read shows of the pin (0 or 1), without a board call's side
    // effects: no board time passes. On the console every pin reads 0, as digitalRead.
    virtual int pinLevel(uint8_t pin);
    // One tone at a time, as a board's one timer makes them (Tone.h): a tone asked for on
    // another pin while one plays is not made.
    virtual void tone(uint8_t pin, unsigned int frequency, unsigned long duration);
    virtual void noTone(uint8_t pin);

    // Interrupts. Every backend keeps its own record of the attached routines and of the
    // interrupt flag (so a new one starts with none attached and interrupts on); one that can
    // fire them overrides these to hear of changes and calls them to keep the record.
    virtual void attachInterrupt(uint8_t interrupt, void (*isr)(), int mode);
    virtual void detachInterrupt(uint8_t interrupt);
    virtual void interrupts();
    virtual void noInterrupts();
    struct Interrupt {
        void (*isr)();  // null when none is attached
        int mode;
    };
    Interrupt attached(uint8_t interrupt) const { return attached_[interrupt]; }
    bool interruptsOn() const { return interruptsOn_; }

    // Servos, told apart by the object's address.
    virtual void servoAttach(const void* servo, int pin);
    virtual void servoDetach(const void* servo);
    virtual void servoWrite(const void* servo, int value);

    // Serial ports: 0 is Serial, 1 to 3 are Serial1 to Serial3. Reads give a byte or -1.
    virtual size_t serialWrite(uint8_t port, uint8_t c);
    virtual int serialAvailable(uint8_t port);
    virtual int serialRead(uint8_t port);
    virtual int serialPeek(uint8_t port);
    virtual void serialFlush(uint8_t port);
    // The line rate of begin(baud), and end(). The console takes neither: its bytes take no time.
    virtual void serialBegin(uint8_t port, unsigned long baud);
    virtual void serialEnd(uint8_t port);
    // Bytes that can be written without waiting.
    virtual int serialAvailableForWrite(uint8_t port);
    // A software serial port (SoftwareSerial.h) on two pins: the number the calls above take
    // for it, above those of the hardware ports. The console gives them all one port that
    // leads nowhere.
    virtual uint8_t softwareSerialPort(uint8_t rx, uint8_t tx);
    // Whether the port receives: only one software port listens at a time, and one that stops
    // loses what it had not read. Hardware ports always listen.
    virtual void serialListen(uint8_t port, bool on);
    // Whether the receive buffer overflowed since the last call.
    virtual bool serialOverflow(uint8_t port);

    // The I2C bus, the board as its controller. A write sends `n` bytes to a 7-bit address and
    // gives Wire's status (0 done, 2 address not acknowledged, 3 data not acknowledged, 4 other
    // error, 5 time-out); a read asks for up to `n` bytes and gives how many came. `stop` false
    // keeps the bus for a repeated start.
    virtual void i2cBegin(int ownAddress);  // -1: the controller; else a target's address
    virtual void i2cEnd();
    virtual void i2cSetClock(uint32_t hz);
    virtual void i2cSetTimeout(uint32_t us);  // 0: none
    virtual uint8_t i2cWrite(uint8_t address, const uint8_t* data, size_t n, bool stop);
    virtual size_t i2cRead(uint8_t address, uint8_t* data, size_t n, bool stop);

    // The SPI bus: the settings of a transaction, and a byte out for each byte in.
    virtual void spiBegin();
    virtual void spiEnd();
    virtual void spiBeginTransaction(uint32_t clock, uint8_t bitOrder, uint8_t dataMode);
    virtual void spiEndTransaction();
    virtual uint8_t spiTransfer(uint8_t out);
    // A run of bytes, each replaced by the byte received: spiTransfer() a byte at a time unless
    // a backend takes the run at once.
    virtual void spiTransferBytes(uint8_t* bytes, size_t n);

  protected:
    // Backends are installed by pointer and never deleted through one.
    ~Backend() = default;

  private:
    Interrupt attached_[256] = {};
    bool interruptsOn_ = true;
    ToneGenerator tone_;
};

// Number of serial ports a backend serves.
const uint8_t kSerialPorts = 4;

namespace detail {
// Constant-initialized to the default backend, so board calls work during static
// initialization too.
extern Backend* activeBackend;
}  // namespace detail

namespace detail {
// The port registers (Ports.h), brought in step at each board call once a program uses them.
extern bool portsInUse;
void syncPorts();
}  // namespace detail

// The active backend: the default one unless another is installed. Every board call comes
// through here.
inline Backend& backend() {
    if (detail::portsInUse) {
        detail::syncPorts();
    }
    return *detail::activeBackend;
}
// Installs `b` (nullptr: the default) and returns the one it replaces. The caller keeps `b`
// alive while it is installed.
Backend* setBackend(Backend* b);

}  // namespace norv

#endif  // NORV_LINUX_BACKEND_H
