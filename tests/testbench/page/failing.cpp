// A sketch test that fails on purpose with an LCD on its bus: failure_pictures.sh runs it and
// looks for what it must leave behind.
#include <gtest/gtest.h>

#include "SketchTest.h"
#include "devices/CharacterLcd.h"
#include "testbench/devices/lcd_driver.h"

void setup() {
    Wire.begin();
    lcd_driver::start();
    lcd_driver::print("Temp 31.5");
}
void loop() {
    delay(100);
}

namespace {

struct Failing : norv::testbench::SketchTest {
    norv::testbench::LcdBackpack lcd;
    Failing() { bench.attachI2c(0x27, lcd); }
};

SKETCH_TEST_F(Failing, ShowsItsDisplay) {
    bench.runSketch(setup, loop, norv::testbench::ms(500));
    EXPECT_EQ(lcd.line(0), "Temp 21.5       ") << "a failure on purpose";
}

}  // namespace
