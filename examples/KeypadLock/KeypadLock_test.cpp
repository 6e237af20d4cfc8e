// The lock from its keypad, through the parts' handles: keys pressed as a person does.
#include "SketchTest.h"
#include "circuit/Circuit.h"
#include "parts/Indicators.h"
#include "parts/Switches.h"

using namespace norv::testbench;

// Setup runs once, in runSketch; continueSketch is given only loop, so the lock keeps its state
// from key to key.
SKETCH_TEST(KeypadLock, TheKeypadsCodeTurnsTheBolt) {
    Circuit circuit(bench, NORV_CIRCUIT_FILE);
    Keypad& keypad = circuit.part<Keypad>("keypad");
    bench.runSketch(setup, loop, ms(100));
    EXPECT_DOUBLE_EQ(circuit.part<ServoMotor>("servo").angle(), 0.0);
    for (const char* key : {"1", "2", "3", "4", "#"}) {
        keypad.press(key);
        // The second argument is an end time on the bench's clock, so each key spends 100 ms down
        // and then 100 ms up.
        bench.continueSketch(loop, bench.now() + ms(100));
        keypad.release(key);
        bench.continueSketch(loop, bench.now() + ms(100));
    }
    EXPECT_DOUBLE_EQ(circuit.part<ServoMotor>("servo").angle(), 90.0);
    EXPECT_FALSE(circuit.part<Led>("led1").lit());
    EXPECT_EQ(bench.serial().text(), "locked\r\nopen\r\n");
}
