// The I2C EEPROM model against its part's behaviour: two address bytes, page writes that wrap
// within the page, the write cycle during which it does not acknowledge, reads that wrap.
#include "devices/I2cEeprom.h"

#include <gtest/gtest.h>

#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "Wire.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::I2cEeprom;
using Bytes = std::vector<uint8_t>;

class Eeprom : public BenchTest {
  protected:
    void SetUp() override { bench.attachI2c(0x50, memory); }

    uint8_t writeAt(uint16_t address, const Bytes& data) {
        Wire.beginTransmission(0x50);
        Wire.write(static_cast<uint8_t>(address >> 8));
        Wire.write(static_cast<uint8_t>(address & 0xFF));
        for (const uint8_t b : data) {
            Wire.write(b);
        }
        return Wire.endTransmission();
    }
    Bytes readAt(uint16_t address, uint8_t n) {
        writeAt(address, {});
        Wire.requestFrom(uint8_t{0x50}, n);
        Bytes out;
        while (Wire.available() > 0) {
            out.push_back(static_cast<uint8_t>(Wire.read()));
        }
        return out;
    }
    I2cEeprom memory;
};

TEST_F(Eeprom, AWriteIsKeptAndTheAddressIsNotAcknowledgedDuringTheWriteCycle) {
    EXPECT_EQ(readAt(0x0100, 2), (Bytes{0xFF, 0xFF}));  // erased
    ASSERT_EQ(writeAt(0x0100, {1, 2, 3}), 0);
    const uint64_t end = bench.now();
    EXPECT_TRUE(memory.busy());
    EXPECT_EQ(Wire.requestFrom(0x50, 1), 0) << "a read is not acknowledged either";
    // A driver polls until the part acknowledges again: 5 ms after the stop.
    int polls = 0;
    while (writeAt(0x0100, {}) == 2) {
        ++polls;
    }
    EXPECT_GT(polls, 1);
    // The first poll acknowledged starts within a refused poll (one byte, 90 us) of the end.
    const auto h = bench.i2cHistory(0x50);
    ASSERT_TRUE(h.back().acknowledged);
    EXPECT_GE(h.back().start - end, 5000u);
    EXPECT_LT(h.back().start - end, 5090u);
    EXPECT_FALSE(h[h.size() - 2].acknowledged);
    EXPECT_EQ(readAt(0x0100, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(memory.writeCycles(), 1u);  // an address alone starts no write cycle
}

TEST_F(Eeprom, APageWriteWrapsWithinItsPage) {
    ASSERT_EQ(writeAt(62, {0xA, 0xB, 0xC, 0xD}), 0);  // 62, 63, then 0 and 1 of the same page
    bench.advance(5000);
    EXPECT_EQ(readAt(62, 2), (Bytes{0xA, 0xB}));
    EXPECT_EQ(readAt(0, 2), (Bytes{0xC, 0xD}));
    EXPECT_EQ(memory.at(64), 0xFF);  // the next page is untouched
    // Reads go on across pages and wrap at the end of the memory.
    memory.load(0x7FFF, {0x77});
    EXPECT_EQ(readAt(0x7FFF, 2), (Bytes{0x77, 0x0C}));
    // A current-address read follows on from the last.
    Wire.requestFrom(0x50, 1);
    EXPECT_EQ(Wire.read(), 0x0D);
}

TEST_F(Eeprom, TheHighAddressBitsASmallPartLacksAreIgnored) {
    I2cEeprom small(4096, 32);
    bench.attachI2c(0x51, small);
    Wire.beginTransmission(0x51);
    const uint8_t write[] = {0xF0, 0x10, 0x42};  // 0xF010 is 0x010 in 4 KiB
    Wire.write(write, 3);
    ASSERT_EQ(Wire.endTransmission(), 0);
    EXPECT_EQ(small.at(0x010), 0x42);
}

}  // namespace
