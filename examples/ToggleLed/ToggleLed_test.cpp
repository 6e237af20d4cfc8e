// The same circuit from a test, through the parts' handles.
#include "SketchTest.h"
#include "circuit/Circuit.h"
#include "parts/Indicators.h"
#include "parts/Switches.h"

using norv::testbench::Circuit;
using norv::testbench::Led;
using norv::testbench::ms;
using norv::testbench::Pushbutton;

SKETCH_TEST(ToggleLed, ABounceIsOnePress) {
    Circuit circuit(bench, NORV_CIRCUIT_FILE);
    bench.run(setup);
    // Lets loop() run with the button still released before the press.
    bench.loop(loop, ms(100));
    circuit.part<Pushbutton>("btn1").press();
    bench.loop(loop, ms(200));
    EXPECT_TRUE(circuit.part<Led>("led1").lit());
    // Extra presses could still leave the LED lit, so the whole serial text is compared as well.
    EXPECT_EQ(bench.serial().text(), "ready\r\nLED on\r\n");
}
