// The LCD backpack model against its parts' behaviour: the expander's pins, the controller's
// four-bit start-up, instructions, text on two lines, the busy times.
#include "devices/CharacterLcd.h"

#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "Wire.h"
#include "testbench/devices/lcd_driver.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::LcdBackpack;

using namespace lcd_driver;

using Lcd = BenchTest;

TEST_F(Lcd, FourBitTextOnTwoLinesReadsBackAsText) {
    LcdBackpack lcd;
    bench.attachI2c(0x27, lcd);
    Wire.begin();
    start();
    print("Hello,");
    command(0x80 | 0x40);  // line 2
    print("world");
    EXPECT_EQ(lcd.line(0), "Hello,          ");
    EXPECT_EQ(lcd.line(1), "world           ");
    EXPECT_EQ(lcd.text(), "Hello,          \nworld           \n");
    EXPECT_TRUE(lcd.lcd().fourBit());
    EXPECT_TRUE(lcd.lcd().displayOn());
    EXPECT_FALSE(lcd.lcd().cursorOn());
    EXPECT_TRUE(lcd.backlight());
    EXPECT_EQ(lcd.lcd().lost(), 0u);
    EXPECT_EQ(lcd.line(2), "");
}

TEST_F(Lcd, ShiftsCursorMovesAndTheCounterReadBack) {
    LcdBackpack lcd;
    bench.attachI2c(0x27, lcd);
    start();
    print("abc");
    command(0x18);  // the display shifts left
    EXPECT_EQ(lcd.line(0), "bc              ");
    command(0x1C);  // and back right
    command(0x10);  // the cursor one left: "c" is overwritten
    print("Z");
    EXPECT_EQ(lcd.line(0), "abZ             ");
    // The busy flag and the address counter, read through the expander with RW high.
    expander(0xF0 | kRw | kLight);
    expander(0xF0 | kRw | kE | kLight);
    Wire.requestFrom(0x27, 1);
    const int high = Wire.read();
    expander(0xF0 | kRw | kLight);
    expander(0xF0 | kRw | kE | kLight);
    Wire.requestFrom(0x27, 1);
    const int low = Wire.read();
    expander(0xF0 | kRw | kLight);
    EXPECT_EQ((high & 0xF0) | (low >> 4), 0x03);  // not busy, counter at 3
    EXPECT_EQ(high & 0x0F, kRw | kE | kLight) << "RS, written low, reads low";
}

TEST_F(Lcd, WhatArrivesWhileAClearRunsIsLostAsOnThePart) {
    LcdBackpack lcd;
    bench.attachI2c(0x27, lcd);
    start();
    send(0x01);  // clear, with no wait after it
    print("x");
    EXPECT_EQ(lcd.lcd().lost(), 1u);
    EXPECT_EQ(lcd.line(0), std::string(16, ' '));
}

TEST_F(Lcd, FourRowsContinueTheTwoLines) {
    LcdBackpack lcd(20, 4);
    bench.attachI2c(0x27, lcd);
    start();
    command(0x80 | 20);  // row 2 is line 1 from column 20
    print("third");
    command(0x80 | 0x54);  // row 3 is line 2 from column 20
    print("fourth");
    EXPECT_EQ(lcd.line(2), "third               ");
    EXPECT_EQ(lcd.line(3), "fourth              ");
}

}  // namespace
