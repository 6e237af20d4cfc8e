/*
 * Checks circuits built from JSON text: circuitText() joins parts and connections, Circuit places
 * them on a bench, and the Arduino calls then act on the wired pins. Control runs both ways: a
 * sketch call drives a pin and the test asks the part for its state, or the test moves a part and
 * reads the pin. Parts are fetched by id, either as their own type or through named controls. The
 * circuit must be made while its bench exists, and two tests destroy it early to see that its
 * pending calls do nothing. Tests with a table of rows mostly make a new bench for each row, so
 * that no pin state carries over.
 */
#include "circuit/Circuit.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "Arduino.h"
#include "BenchTest.h"
#include "Export.h"
#include "Wire.h"
#include "circuit/circuits.h"
#include "parts/Indicators.h"
#include "parts/Potentiometer.h"
#include "parts/Registry.h"
#include "parts/Switches.h"

namespace norv::testbench {
namespace {

using CircuitTest = BenchTest;

// Pin 13 feeds the resistor, the resistor the LED's anode, and the cathode goes to ground. These
// connections carry a fourth element, the drawn route of the wire, which other tests here leave
// out; both forms are accepted.
const std::string kLedOnResistor = circuitText(
    {R"({ "type": "wokwi-led", "id": "led1", "attrs": { "color": "red" } })",
     R"({ "type": "wokwi-resistor", "id": "r1", "attrs": { "value": "220" } })"},
    {R"([ "uno:13", "r1:1", "green", [ "v0" ] ])", R"([ "r1:2", "led1:A", "green", [] ])",
     R"([ "led1:C", "uno:GND.1", "black", [] ])"});

// The same LED is seen at a steady level and under PWM: lit() follows the pin at once, and duty()
// and brightness() give the share of time it is on.
TEST_F(CircuitTest, AnLedThroughAResistorLightsWhilePin13IsHigh) {
    Circuit circuit(bench, kLedOnResistor, "led.json");
    Led& led = circuit.part<Led>("led1");
    EXPECT_FALSE(led.lit());
    pinMode(13, OUTPUT);
    digitalWrite(13, HIGH);
    EXPECT_TRUE(led.lit());
    EXPECT_EQ(led.state(), "on");
    digitalWrite(13, LOW);
    EXPECT_FALSE(led.lit());
    analogWrite(13, 64);
    EXPECT_EQ(led.duty(), 64);
    // Brightness is the duty over 255, so 64 gives about 0.25.
    EXPECT_NEAR(led.brightness(), 64 / 255.0, 1e-9);
    // Its changes are in the trace under its id.
    std::ostringstream vcd;
    writeVcd(bench.trace(), vcd);
    EXPECT_NE(vcd.str().find("part_led1"), std::string::npos);
}

// Without a resistor the LED still lights: the circuit follows levels through the wires and does
// not ask for a current limit.
TEST_F(CircuitTest, AnLedStraightOnAPinToGround) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-led", "id": "led1" })"},
                    {R"([ "uno:7", "led1:A", "green" ])", R"([ "led1:C", "uno:GND.2", "black" ])"}),
        "led.json");
    pinMode(7, OUTPUT);
    digitalWrite(7, HIGH);
    EXPECT_TRUE(circuit.part<Led>("led1").lit());
}

// The issue's three button wirings: to ground on an INPUT_PULLUP pin (through a breadboard
// strip and rail, too), and to 5 V with a pull-down resistor.
TEST(Circuit, APushbuttonReadsAsWired) {
    // Each row gives the pin mode the wiring needs and the level read while the button is pressed.
    struct Row {
        const char* name;
        std::string circuit;
        int mode;
        int pressed;
    };
    // The bounce is set to 0 in every row so that the level can be read directly after press()
    // without letting board time pass. In the breadboard row, 12t.c and 12t.a are holes of one
    // strip, and tn.3 and tn.20 lie on one rail.
    const Row rows[] = {
        {"to ground, INPUT_PULLUP",
         circuitText(
             {R"({ "type": "wokwi-pushbutton", "id": "btn1", "attrs": { "bounce": "0" } })"},
             {R"([ "btn1:1.l", "uno:2", "green" ])", R"([ "btn1:2.r", "uno:GND.1", "black" ])"}),
         INPUT_PULLUP, LOW},
        {"through a breadboard",
         circuitText(
             {R"({ "type": "wokwi-breadboard-half", "id": "bb1" })",
              R"({ "type": "wokwi-pushbutton-6mm", "id": "btn1", "attrs": { "bounce": "0" } })"},
             {R"([ "btn1:1.l", "bb1:12t.c", "" ])", R"([ "bb1:12t.a", "uno:2", "green" ])",
              R"([ "btn1:2.l", "bb1:tn.3", "" ])", R"([ "bb1:tn.20", "uno:GND.2", "black" ])"}),
         INPUT_PULLUP, LOW},
        {"to 5V with a pull-down",
         circuitText({R"({ "type": "wokwi-pushbutton", "id": "btn1", "attrs": { "bounce": "0" } })",
                      R"({ "type": "wokwi-resistor", "id": "r1", "attrs": { "value": "10000" } })"},
                     {R"([ "btn1:1.l", "uno:5V", "red" ])", R"([ "btn1:2.l", "uno:2", "green" ])",
                      R"([ "uno:2", "r1:1", "green" ])", R"([ "r1:2", "uno:GND.1", "black" ])"}),
         INPUT, HIGH},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bench fresh;
        Circuit circuit(fresh, row.circuit, "button.json");
        pinMode(2, static_cast<uint8_t>(row.mode));
        // LOW is 0 and HIGH is 1, so 1 - pressed is the level at rest: 1 for the buttons to
        // ground, 0 for the one to 5 V.
        EXPECT_EQ(digitalRead(2), 1 - row.pressed);
        circuit.part<Pushbutton>("btn1").press();
        EXPECT_EQ(digitalRead(2), row.pressed);
        // Setting the control to 0 releases the button, the counterpart of the typed press()
        // above.
        circuit.part("btn1").setControl("pressed", 0);
        EXPECT_EQ(digitalRead(2), 1 - row.pressed);
    }
}

TEST(Circuit, APushbuttonBouncesForAMillisecondUnlessTold) {
    for (const char* bounce : {"", "0"}) {
        SCOPED_TRACE(bounce);
        Bench fresh;
        Circuit circuit(
            fresh,
            circuitText(
                {std::string(R"({ "type": "wokwi-pushbutton", "id": "b", "attrs": { "bounce": ")") +
                 bounce + "\" } }"},
                {R"([ "b:1.l", "uno:2", "green" ])", R"([ "b:2.l", "uno:GND.1", "black" ])"}),
            "button.json");
        pinMode(2, INPUT_PULLUP);
        // Turning on the pull-up may itself change the pin's input. This millisecond puts such a
        // change before pressedAt, where the count of edges leaves it out.
        fresh.advance(1000);
        const uint64_t pressedAt = fresh.now();
        circuit.part<Pushbutton>("b").press();
        // Twice the bounce time, so the contact has settled before the history is read.
        fresh.advance(2000);
        size_t edges = 0;
        uint64_t last = 0;
        for (const auto& change : fresh.pin(2).history(Entry::Input)) {
            if (change.first >= pressedAt) {
                ++edges;
                last = change.first;
            }
        }
        EXPECT_EQ(digitalRead(2), LOW);
        if (*bounce == '\0') {
            // Closing the contact makes one edge, and each listed bounce time adds another. The
            // last falls exactly 1000 us after the press.
            EXPECT_EQ(edges, Contact::bounceTimes().size() + 1);
            EXPECT_EQ(last - pressedAt, 1000u);
        } else {
            EXPECT_EQ(edges, 1u);
        }
    }
}

TEST_F(CircuitTest, ASwitchGoneWithItsCircuitMidBounceLeavesTheBenchRunningOn) {
    // Each is left with calls pending on the bench: a closing contact's bounce (the joystick's
    // button is one too), the encoder's steps. The bench runs on past them, into nothing (under the
    // sanitizers, a call into the part gone would be caught).
    const struct {
        const char* name;
        std::string part;
        std::function<void(Circuit&)> start;
    } rows[] = {
        {"pushbutton", R"({ "type": "wokwi-pushbutton", "id": "sw" })",
         [](Circuit& circuit) { circuit.part<Pushbutton>("sw").press(); }},
        {"slide switch", R"({ "type": "wokwi-slide-switch", "id": "sw" })",
         [](Circuit& circuit) { circuit.part<SlideSwitch>("sw").set(true); }},
        {"joystick's button", R"({ "type": "wokwi-analog-joystick", "id": "sw" })",
         [](Circuit& circuit) { circuit.part("sw").setControl("pressed", 1); }},
        {"rotary encoder", R"({ "type": "wokwi-ky-040", "id": "sw" })",
         [](Circuit& circuit) { circuit.part<RotaryEncoder>("sw").turn(3); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // No connections are needed: the calls come from the part's own contact or steps,
            // wired or not.
            Circuit circuit(bench, circuitText({row.part}, {}), "switch.json");
            row.start(circuit);
            // Only a tenth of the bounce's millisecond passes, so calls are still pending when the
            // block ends and destroys the circuit.
            delayMicroseconds(100);
        }
        // The bench outlives the circuit and now runs past the times of the calls left behind.
        delay(100);
    }
}

// Pin 2 is driven HIGH when the button ties it to ground. The conflict arises with the closing of
// the contact, so the exception comes out of press() itself, and with no bounce it does so at
// once.
TEST_F(CircuitTest, ContentionIsReportedWhenItHappens) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-pushbutton", "id": "btn1", "attrs": { "bounce": "0" } })"},
            {R"([ "btn1:1.l", "uno:2", "green" ])", R"([ "btn1:2.l", "uno:GND.1", "black" ])"}),
        "fight.json");
    pinMode(2, OUTPUT);
    digitalWrite(2, HIGH);
    // Gives the message a board time other than zero to report: 5 ms appears as 0.005000 s.
    bench.advance(ms(5));
    try {
        circuit.part<Pushbutton>("btn1").press();
        ADD_FAILURE() << "no contention";
    } catch (const ContentionError& e) {
        EXPECT_STREQ(e.what(),
                     "fight.json: connection 0 (btn1:1.l - uno:2): uno:2 and uno:GND drive one "
                     "net against each other at 0.005000 s (uno:2, btn1:1.l)");
    }
}

TEST(Circuit, RefusesABadFileWithItsPlaceAndReason) {
    struct Row {
        const char* name;
        std::string text;
        const char* message;
    };
    const std::string led = R"({ "type": "wokwi-led", "id": "led1" })";
    const Row rows[] = {
        {"no such pin", circuitText({led}, {R"([ "led1:B", "uno:13", "green" ])"}),
         "c.json:10:7: connection 0: led1 (wokwi-led) has no pin B (pins: A, C)"},
        {"no such part",
         circuitText({led}, {R"([ "led1:A", "uno:13" ])", R"([ "led2:A", "uno:12" ])"}),
         "c.json:11:7: connection 1: no part has the id led2"},
        {"board pin", circuitText({led}, {R"([ "led1:A", "uno:14" ])"}),
         "c.json:10:17: connection 0: uno (wokwi-arduino-uno) has no pin 14 (pins: 0, 1,"},
        {"two ids", circuitText({led, led}, {}),
         "c.json:8:34: two parts have the id led1 (the first at line 7)"},
        {"unknown type", circuitText({R"({ "type": "wokwi-flux-capacitor", "id": "f" })"}, {}),
         "c.json:7:15: unknown part type wokwi-flux-capacitor (supported: wokwi-arduino-uno,"},
        {"bad attribute",
         circuitText({R"({ "type": "wokwi-resistor", "id": "r", "attrs": { "value": "1k" } })"},
                     {}),
         "c.json:7:64: attribute value: '1k' is not a number"},
        {"unknown key", "{ \"parts\": [], \"wires\": [] }",
         "c.json:1:16: unknown key 'wires' in the circuit"},
        {"not a connection", circuitText({led}, {R"([ "led1:A" ])"}),
         "c.json:10:5: connection 0 must list two endpoints"},
        {"another board",
         "{ \"parts\": [ { \"type\": \"wokwi-arduino-mega\", \"id\": \"mega\" } ] }",
         "c.json:1:24: the board mega (wokwi-arduino-mega) is BOARD atmega2560, but this program "
         "is "
         "built for BOARD atmega328p"},
        {"malformed", "{ \"parts\": [ }", "c.json:1:14: "},
        {"empty", "", "c.json: the file is empty"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bench fresh;
        try {
            Circuit circuit(fresh, row.text, "c.json");
            ADD_FAILURE() << "not refused";
        } catch (const FormatError& e) {
            // Only the start of the message is compared, because some rows stop in the middle of a
            // long list of pins or part types.
            EXPECT_EQ(std::string(e.what()).find(row.message), 0u) << e.what();
        }
    }
}

TEST_F(CircuitTest, APotentiometerIsReadOnItsAnalogPin) {
    Circuit circuit(
        bench,
        circuitText(
            {R"({ "type": "wokwi-potentiometer", "id": "pot", "attrs": { "value": "300" } })"},
            {R"([ "pot:SIG", "uno:A0", "green" ])", R"([ "pot:GND", "uno:GND.1", "black" ])"}),
        "pot.json");
    // The value attribute is the reading itself, 300 of 1023, whereas the controls below take a
    // fraction from 0 to 1.
    EXPECT_EQ(analogRead(A0), 300);
    circuit.part("pot").setControl("position", 0.5);
    // Half of 1023 is 511.5, which is rounded up to 512. Channel 0 and A0 name the same input.
    EXPECT_EQ(analogRead(0), 512);
    circuit.part<Potentiometer>("pot").set(1.0);
    EXPECT_EQ(analogRead(A0), 1023);
    EXPECT_THROW(circuit.part("pot").setControl("angle", 1), std::invalid_argument);
}

TEST_F(CircuitTest, AServoTakesTheAngleOfItsPulseAndABuzzerTheTonesFrequency) {
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "wokwi-servo", "id": "servo" })",
                     R"({ "type": "wokwi-buzzer", "id": "bz" })"},
                    {R"([ "servo:PWM", "uno:9", "orange" ])", R"([ "bz:2", "uno:8", "red" ])",
                     R"([ "bz:1", "uno:GND.1", "black" ])"}),
        "out.json");
    Servo servo;
    servo.attach(9);
    // Attaching alone gives the motor no angle yet, which it reports as -1.
    EXPECT_EQ(circuit.part<ServoMotor>("servo").angle(), -1);
    servo.write(90);
    // The Servo library maps 0 to 180 degrees onto 544 to 2400 us, so 90 degrees is the middle:
    // (544 + 2400) / 2 = 1472.
    EXPECT_EQ(circuit.part<ServoMotor>("servo").pulseWidth(), 1472);
    EXPECT_DOUBLE_EQ(circuit.part<ServoMotor>("servo").angle(), 90.0);
    // The library takes values from 544 up as a pulse width in microseconds, not as degrees, so
    // 2400 is the longest pulse and means 180 degrees.
    servo.write(2400);
    EXPECT_DOUBLE_EQ(circuit.part<ServoMotor>("servo").angle(), 180.0);
    tone(8, 440);
    EXPECT_EQ(circuit.part<Buzzer>("bz").frequency(), 440u);
    noTone(8);
    EXPECT_EQ(circuit.part<Buzzer>("bz").frequency(), 0u);
}

// A part of a program's own: a pin that follows another, inverted.
class Inverter final : public Part {
  public:
    // Adds its two pins under the names that connections use, and puts a driver on OUT so that the
    // part can set that net. A circuit that gives no delay attribute gets 0.
    Inverter(Circuit& c, const PartSpec& s)
        : Part(c, s),
          in_(addPin("IN")),
          out_(addDriver(addPin("OUT"))),
          delay_(s.attrs.number("delay", 0)) {
        // Without this listener a change on IN would never reach changed(), and OUT would keep its
        // first level.
        nets().listen(in_, [this] { changed(); });
    }
    // Sets OUT from the level IN has at the start; the listener alone would leave it undriven
    // until IN first changed.
    void started() override { changed(); }
    void changed() override { nets().drive(out_, Drive::level(!level(in_).high())); }
    std::vector<std::string> controls() const override { return {}; }
    double delay() const { return delay_; }

  private:
    Terminal in_;
    // The number addDriver() returned, which drive() takes; IN is kept as a terminal because it is
    // only read and listened to.
    int out_;
    double delay_;
};

TEST_F(CircuitTest, APartOfTheProgramsOwnIsRegisteredByName) {
    // The type has to be registered before the circuit is built, since the text refers to it by
    // this name.
    registerPart<Inverter>("chip-inverter");
    Circuit circuit(
        bench,
        circuitText({R"({ "type": "chip-inverter", "id": "inv", "attrs": { "delay": "3" } })"},
                    {R"([ "inv:IN", "uno:4", "" ])", R"([ "inv:OUT", "uno:5", "" ])"}),
        "own.json");
    EXPECT_EQ(circuit.part<Inverter>("inv").delay(), 3);
    pinMode(4, OUTPUT);
    digitalWrite(4, LOW);
    EXPECT_EQ(digitalRead(5), HIGH);
    digitalWrite(4, HIGH);
    EXPECT_EQ(digitalRead(5), LOW);
    // Asking for a part as a type it is not throws instead of returning a wrong reference.
    EXPECT_THROW(circuit.part<Led>("inv"), std::invalid_argument);
}

// A part that adds its step to a count of the test's 1 ms after each change of its pin; a part
// gone by then adds nothing (and, under the sanitizers, reads nothing of itself).
int delayedCount = 0;
class Delayed final : public Part {
  public:
    Delayed(Circuit& c, const PartSpec& s) : Part(c, s), in_(addPin("IN")) {
        // The change only schedules the count, 1000 us ahead. The inner call reads step_ through
        // this, so it must not run after the part is destroyed.
        nets().listen(in_, [this] { at(now() + 1000, [this] { delayedCount += step_; }); });
    }

  private:
    Terminal in_;
    int step_ = 1;
};

TEST_F(CircuitTest, WhatAPartScheduledDoesNothingOnceItsCircuitIsGone) {
    registerPart<Delayed>("chip-delayed");
    const std::string text =
        circuitText({R"({ "type": "chip-delayed", "id": "d" })"}, {R"([ "d:IN", "uno:4", "" ])"});
    // The pin becomes an output before the circuit exists, so that the write inside the block is a
    // change the part hears.
    pinMode(4, OUTPUT);
    delayedCount = 0;
    int seen = 0;
    {
        const Circuit circuit(bench, text, "delayed.json");
        digitalWrite(4, HIGH);
        bench.advance(2000);
        seen = delayedCount;
        // Shows that the scheduled call does run while the circuit lives; otherwise the comparison
        // at the end would hold even if nothing had ever been scheduled.
        EXPECT_GT(seen, 0);
        // This change schedules another call, and the block ends at once, so the circuit is gone
        // well before the call is due.
        digitalWrite(4, LOW);
    }
    // Goes past the 1000 us at which the pending call would have added to the count.
    bench.advance(2000);
    EXPECT_EQ(delayedCount, seen);
}

}  // namespace
}  // namespace norv::testbench
