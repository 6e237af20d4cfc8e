// The SettingsLcd sketch on the bench, with the EEPROM and the LCD modelled: the first start on
// an erased part, a later one, a change over Serial, and no EEPROM at all.
#include <gtest/gtest.h>

#include <vector>

#include "Arduino.h"
#include "SketchTest.h"
#include "devices/CharacterLcd.h"
#include "devices/I2cEeprom.h"

namespace {

using norv::testbench::I2cEeprom;
using norv::testbench::LcdBackpack;
using norv::testbench::ms;
using norv::testbench::SketchTest;
using Bytes = std::vector<uint8_t>;

// The LCD is attached for every test, the EEPROM only by the tests that want one, so a test that
// skips it runs the sketch with nothing at 0x50. Attach and load it before setup() runs, which
// reads the settings.
class SettingsLcd : public SketchTest {
  protected:
    void SetUp() override { bench.attachI2c(0x27, lcd); }
    // The five stored bytes: the mark 0xA5, the set point in tenths as a signed 16-bit number,
    // then the count of starts, both high byte first.
    Bytes block() const {
        Bytes out;
        for (size_t a = 0; a < 5; ++a) {
            out.push_back(memory.at(a));
        }
        return out;
    }
    LcdBackpack lcd;
    I2cEeprom memory;
};

SKETCH_TEST_F(SettingsLcd, TheFirstStartStoresTheDefaultsAndShowsThem) {
    bench.attachI2c(0x50, memory);
    bench.run(setup);
    EXPECT_EQ(block(), (Bytes{0xA5, 0, 200, 0, 1}));
    EXPECT_EQ(lcd.text(), "Set point 20.0  \nStarts 1        \n");
    EXPECT_EQ(lcd.lcd().lost(), 0u);
    // A count of 1 means all five bytes went out in a single write.
    EXPECT_EQ(memory.writeCycles(), 1u);
    EXPECT_EQ(bench.serial().text(), "start 1, set point 20.0\r\n");
}

SKETCH_TEST_F(SettingsLcd, ALaterStartReadsTheSettingsAndCountsIt) {
    memory.load(0, {0xA5, 0x01, 0x63, 0x00, 0x07});  // 35.5, seven starts
    bench.attachI2c(0x50, memory);
    bench.run(setup);
    EXPECT_EQ(lcd.line(0), "Set point 35.5  ");
    EXPECT_EQ(lcd.line(1), "Starts 8        ");
    EXPECT_EQ(block(), (Bytes{0xA5, 0x01, 0x63, 0x00, 0x08}));
}

SKETCH_TEST_F(SettingsLcd, ANewSetPointOverSerialIsStoredAndShown) {
    bench.attachI2c(0x50, memory);
    bench.serial().feedLineAt(ms(500), "set -2.5");
    bench.runSketch(setup, loop, ms(1000));
    EXPECT_EQ(lcd.line(0), "Set point -2.5  ");
    // -2.5 is -25 tenths, 0xFFE7 in two's complement; the count stays 1 because setup() ran once.
    EXPECT_EQ(block(), (Bytes{0xA5, 0xFF, 0xE7, 0, 1}));
    // One cycle stored the defaults at the start, the other the new set point.
    EXPECT_EQ(memory.writeCycles(), 2u);
    EXPECT_EQ(bench.serial().text(), "start 1, set point 20.0\r\nsaved -2.5\r\n");
}

SKETCH_TEST_F(SettingsLcd, WithoutAnEepromItSaysSo) {
    bench.serial().feedLineAt(ms(500), "set 1");
    bench.runSketch(setup, loop, ms(1000));
    EXPECT_EQ(lcd.line(0), "no EEPROM       ");
    EXPECT_EQ(bench.serial().text(), "start 1, set point 20.0\r\nnot saved 1.0\r\n");
}

}  // namespace
