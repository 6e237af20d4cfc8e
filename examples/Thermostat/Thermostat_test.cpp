// The thermostat's display, from a test through the parts' handles.
#include "SketchTest.h"
#include "circuit/Circuit.h"
#include "parts/CharacterDisplays.h"
#include "parts/Sensors.h"

using namespace norv::testbench;

SKETCH_TEST(Thermostat, ShowsTheRoomOnTheLcd) {
    Circuit circuit(bench, NORV_CIRCUIT_FILE);
    // Set before the sketch starts, and below the 21.0 set point, so the second row reads heat.
    circuit.part<Dht22>("dht").setTemperature(19.5);
    bench.runSketch(setup, loop, seconds(3));
    const CharacterDisplay& lcd = circuit.part<CharacterDisplay>("lcd");
    EXPECT_EQ(lcd.line(0), "T 19.5 set 21.0 ");
    // Only the first five characters are compared; the rest of the row is left open.
    EXPECT_EQ(lcd.line(1).substr(0, 5), "heat ");
    EXPECT_GE(circuit.part<Dht22>("dht").readings(), 2u);
}
