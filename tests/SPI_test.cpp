/*
 * Checks the SPI object against two back ends: the console, where calls print lines and a read
 * gives 0xFF, and a loopback device that complements the bytes it is sent. A Loopback is installed
 * as the back end for as long as it lives, so calls on SPI made meanwhile land in its fields,
 * where the test reads them. The test of the printed lines therefore needs to run with no Loopback
 * in place.
 */
#include "SPI.h"

#include <gtest/gtest.h>

#include <vector>

#include "Backend.h"
#include "capture.h"

namespace {

// A bus whose device answers each byte with its complement; it records the settings and bytes.
class Loopback final : public norv::Backend {
  public:
    // Installing hands back the back end that was in place, and the destructor reinstates it, so
    // the device lasts just for its test's scope.
    Loopback() : previous_(norv::setBackend(this)) {}
    ~Loopback() { norv::setBackend(previous_); }
    // A copy would reinstate the previous back end a second time, from its own destructor.
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;

    void spiBeginTransaction(uint32_t c, uint8_t order, uint8_t mode) override {
        clock = c;
        bitOrder = order;
        dataMode = mode;
    }
    uint8_t spiTransfer(uint8_t out) override {
        sent.push_back(out);
        // The complement is computed as an int, so the cast cuts it back to one byte: 0x12 gives
        // 0xED.
        return static_cast<uint8_t>(~out);
    }

    uint32_t clock = 0;
    uint8_t bitOrder = 0xFF;
    uint8_t dataMode = 0xFF;
    std::vector<uint8_t> sent;

  private:
    norv::Backend* previous_;
};

TEST(SPI, OnTheConsoleReadsAre0xFFAndEachCallPrintsALine) {
    StdoutCapture out;
    SPI.begin();
    SPI.beginTransaction(SPISettings(1000000, LSBFIRST, SPI_MODE3));
    EXPECT_EQ(SPI.transfer(0x9F), 0xFF);
    SPI.endTransaction();
    SPI.end();
    EXPECT_EQ(out.text(),
              "Set SPI on\n"
              "Set SPI to 1000000 Hz, LSB first, mode 3\n"
              "SPI transfer 0x9F: read 0xFF\n"
              "Set SPI transaction end\n"
              "Set SPI off\n");
}

TEST(SPI, Transfer16SendsTheHighByteFirstUnlessLsbFirst) {
    Loopback bus;
    SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE1));
    EXPECT_EQ(bus.clock, 8000000u);
    EXPECT_EQ(bus.dataMode, SPI_MODE1);
    EXPECT_EQ(SPI.transfer16(0x1234), 0xEDCB);
    EXPECT_EQ(bus.sent, (std::vector<uint8_t>{0x12, 0x34}));
    bus.sent.clear();
    SPI.beginTransaction(SPISettings(8000000, LSBFIRST, SPI_MODE0));
    // The replies now come as 0xCB, 0xED, and the first becomes the low byte, so the result stays
    // 0xEDCB.
    EXPECT_EQ(SPI.transfer16(0x1234), 0xEDCB);
    EXPECT_EQ(bus.sent, (std::vector<uint8_t>{0x34, 0x12}));
    SPI.beginTransaction(SPISettings());
    EXPECT_EQ(bus.clock, 4000000u);
    EXPECT_EQ(bus.bitOrder, MSBFIRST);
}

TEST(SPI, ABufferTransferReplacesEachByteWithTheOneReceived) {
    Loopback bus;
    uint8_t buffer[3] = {0x00, 0x0F, 0xF0};
    SPI.transfer(buffer, 3);
    EXPECT_EQ(bus.sent, (std::vector<uint8_t>{0x00, 0x0F, 0xF0}));
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xF0);
    EXPECT_EQ(buffer[2], 0x0F);
}

TEST(SPI, ClockDividersGiveTheirShareOfSixteenMegahertz) {
    Loopback bus;
    const struct {
        uint8_t divider;
        uint32_t clock;
    } cases[] = {{SPI_CLOCK_DIV2, 8000000},  {SPI_CLOCK_DIV4, 4000000}, {SPI_CLOCK_DIV8, 2000000},
                 {SPI_CLOCK_DIV16, 1000000}, {SPI_CLOCK_DIV32, 500000}, {SPI_CLOCK_DIV64, 250000},
                 {SPI_CLOCK_DIV128, 125000}};
    for (const auto& c : cases) {
        // No transaction is open here: the new clock has to reach the back end at once, for
        // example 16000000 / 128 = 125000.
        SPI.setClockDivider(c.divider);
        EXPECT_EQ(bus.clock, c.clock) << "divider " << int{c.divider};
    }
}

}  // namespace
