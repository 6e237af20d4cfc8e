#include "Halted.h"

#include "Backend.h"

namespace norv {

namespace {

// The console's clock and interrupt record, everything else silent.
class Halted final : public Backend {
  public:
    void delay(unsigned long /*ms*/) override {}
    void delayMicroseconds(unsigned int /*us*/) override {}
    void pinMode(uint8_t /*pin*/, uint8_t /*mode*/) override {}
    void digitalWrite(uint8_t /*pin*/, uint8_t /*value*/) override {}
    int digitalRead(uint8_t /*pin*/) override { return 0; }
    int analogRead(uint8_t /*pin*/) override { return 0; }
    void analogWrite(uint8_t /*pin*/, int /*value*/) override {}
    void tone(uint8_t /*pin*/, unsigned int /*frequency*/, unsigned long /*duration*/) override {}
    void noTone(uint8_t /*pin*/) override {}
    void servoWrite(const void* /*servo*/, int /*value*/) override {}
    size_t serialWrite(uint8_t /*port*/, uint8_t /*c*/) override { return 1; }
    void i2cBegin(int /*ownAddress*/) override {}
    void i2cEnd() override {}
    void i2cSetClock(uint32_t /*hz*/) override {}
    void i2cSetTimeout(uint32_t /*us*/) override {}
    uint8_t i2cWrite(uint8_t /*address*/, const uint8_t* /*data*/, size_t /*n*/,
                     bool /*stop*/) override {
        return 2;
    }
    size_t i2cRead(uint8_t /*address*/, uint8_t* /*data*/, size_t /*n*/, bool /*stop*/) override {
        return 0;
    }
    void spiBegin() override {}
    void spiEnd() override {}
    void spiBeginTransaction(uint32_t /*clock*/, uint8_t /*bitOrder*/,
                             uint8_t /*dataMode*/) override {}
    void spiEndTransaction() override {}
    uint8_t spiTransfer(uint8_t /*out*/) override { return 0xFF; }
};

// Constant-initialized, so it outlives every destructor that may still call the board.
Halted board;

}  // namespace

void halt() {
    setBackend(&board);
}

bool halted() {
    return &backend() == &board;
}

}  // namespace norv
