// The sketch of library folders as a sketch test: the same libraries, compiled once for both
// programs, on the bench.
#include "Arduino.h"
#include "SketchTest.h"

using namespace norv::testbench;

SKETCH_TEST(Libraries, AreTheSketchsOnTheBench) {
    bench.runSketch(setup, loop, ms(1));
    EXPECT_EQ(bench.serial().text(), "22 36 7 1024\r\n");
    // The emulation's Servo, SoftwareSerial and Stepper, not the copies'.
    EXPECT_EQ(bench.pin(9).servo(), 90);
    EXPECT_EQ(bench.softwareSerial(10, 11).text(), "x");
    EXPECT_EQ(bench.pin(4).mode(), OUTPUT);
}
