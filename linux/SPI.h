// The SPI bus of the board interface: SPIClass, and SPI, the board's one bus. A transaction's
// settings (clock, bit order, mode) come in an SPISettings; every transfer sends a byte and
// receives one. Selecting a device is the sketch's own digitalWrite of its chip-select pin. The
// bus itself is the active backend's (Backend.h): on the console no device answers and reads
// are 0xFF.
#ifndef NORV_LINUX_SPI_H
#define NORV_LINUX_SPI_H

#include <stddef.h>
#include <stdint.h>

#include "Arduino.h"

// The modes: clock polarity and phase, in the bits a board's control register takes them.
#define SPI_MODE0 0x00
#define SPI_MODE1 0x04
#define SPI_MODE2 0x08
#define SPI_MODE3 0x0C

// Dividers of a 16 MHz system clock, for setClockDivider.
#define SPI_CLOCK_DIV4 0x00
#define SPI_CLOCK_DIV16 0x01
#define SPI_CLOCK_DIV64 0x02
#define SPI_CLOCK_DIV128 0x03
#define SPI_CLOCK_DIV2 0x04
#define SPI_CLOCK_DIV8 0x05
#define SPI_CLOCK_DIV32 0x06

// Macros libraries test for the newer parts of the interface.
#define SPI_HAS_TRANSACTION 1
#define SPI_HAS_NOTUSINGINTERRUPT 1

class SPISettings {
  public:
    constexpr SPISettings() : clock(4000000), bitOrder(MSBFIRST), dataMode(SPI_MODE0) {}
    constexpr SPISettings(uint32_t clock, uint8_t bitOrder, uint8_t dataMode)
        : clock(clock), bitOrder(bitOrder), dataMode(dataMode) {}

    uint32_t clock;
    uint8_t bitOrder;
    uint8_t dataMode;
};

class SPIClass {
  public:
    constexpr SPIClass() {}

    void begin();
    void end();
    void beginTransaction(SPISettings settings);
    void endTransaction();
    // A byte out, the byte that came in at the same time.
    uint8_t transfer(uint8_t data);
    // Two bytes, in the transaction's bit order: the high byte first when MSBFIRST.
    uint16_t transfer16(uint16_t data);
    // Sends the buffer's bytes, replacing each with the byte received.
    void transfer(void* buffer, size_t count);

    // The settings outside a transaction, as older code sets them.
    void setBitOrder(uint8_t bitOrder);
    void setDataMode(uint8_t dataMode);
    void setClockDivider(uint8_t divider);
    // Interrupts that use the bus: a board masks them during a transaction; the host has none
    // that could interfere, so these only keep the interface.
    void usingInterrupt(uint8_t /*interrupt*/) {}
    void notUsingInterrupt(uint8_t /*interrupt*/) {}
    // The bus's own interrupt, at the end of each byte as a target; the host's bus is never a
    // target, so it never fires.
    void attachInterrupt() {}
    void detachInterrupt() {}

  private:
    SPISettings settings_;
};

extern SPIClass SPI;

#endif  // NORV_LINUX_SPI_H
