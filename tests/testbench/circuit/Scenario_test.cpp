/*
 * Runs YAML scenarios against a small sketch on a simulated board and checks the verdict, the
 * message and the board time at the end. A text goes through parseScenario, which checks it
 * against the circuit, and then through runScenario, which works through the steps while the
 * sketch's setup and loop run. Most tests use the Sketch helper for both; the last one only
 * parses. Messages are compared closely, so a change of wording or of a step's place in the text
 * shows up here.
 */
#include "circuit/Scenario.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Arduino.h"
#include "circuit/circuits.h"

namespace norv::testbench {
namespace {

// A sketch: the LED on 13 shows the button on 2 (pressed is LOW); each line it reads is
// answered "got LINE".
void buttonSetup() {
    Serial.begin(115200);
    pinMode(2, INPUT_PULLUP);
    pinMode(13, OUTPUT);
    Serial.println("ready");
}
// The button is looked at once per pass, and a pass takes at least 10 ms, so scenarios wait 50 ms
// between pressing it and checking the LED. readStringUntil drops the newline, which is why
// "abc\n" is answered with "got abc".
void buttonLoop() {
    digitalWrite(13, digitalRead(2) == LOW ? HIGH : LOW);
    if (Serial.available() > 0) {
        const String line = Serial.readStringUntil('\n');
        Serial.print("got ");
        Serial.println(line);
    }
    delay(10);
}

// The button connects pin 2 to ground, so a press reads LOW against the pull-up. With bounce at 0,
// a press is one clean change.
const std::string kCircuit =
    circuitText({R"({ "type": "wokwi-pushbutton", "id": "btn1", "attrs": { "bounce": "0" } })",
                 R"({ "type": "wokwi-led", "id": "led1" })"},
                {R"([ "btn1:1.l", "uno:2", "green" ])", R"([ "btn1:2.l", "uno:GND.1", "black" ])",
                 R"([ "uno:13", "led1:A", "green" ])", R"([ "led1:C", "uno:GND.2", "black" ])"});

// One board with its circuit, made afresh for each run so that board time starts at zero. The
// bench is declared first because the circuit is built on it and has to be destroyed before it.
struct Sketch {
    Bench bench;
    Circuit circuit{bench, kCircuit, "diagram.json"};
    ScenarioResult go(const std::string& text, ScenarioOptions options = {},
                      const std::string& file = "s.test.yaml") {
        // The options are a copy, so silencing the log leaves the caller's object as it was.
        options.log = false;
        const Scenario s = parseScenario(text, file, &circuit);
        return runScenario(bench, circuit, s, buttonSetup, buttonLoop, options);
    }
};

TEST(Scenario, RunsItsStepsOnBoardTime) {
    Sketch run;
    const ScenarioResult r = run.go(
        "name: button\nversion: 1\nsteps:\n"
        "  - wait-serial: ready\n"
        "  - expect-pin: { part-id: led1, pin: A, value: 0 }\n"
        "  - set-control:\n      part-id: btn1\n      control: pressed\n      value: 1\n"
        "  - delay: 50ms\n"
        "  - expect-pin: { part-id: led1, pin: A, expected: 1 }\n"
        "  - write-serial: \"abc\\n\"\n"
        "  - wait-serial: got abc\n"
        "  - write-serial: [120, 10]\n"
        "  - wait-serial: { text: got x }\n");
    EXPECT_TRUE(r.passed()) << r.message;
    // The delay step alone takes 50 ms of board time. The upper bound shows that a wait-serial
    // step ends when its text arrives and not at some fixed time.
    EXPECT_GE(run.bench.now(), ms(50));
    EXPECT_LT(run.bench.now(), ms(200));
}

TEST(Scenario, AFailingStepStopsTheRunWithWhatItExpectedAndSaw) {
    Sketch run;
    const ScenarioResult r = run.go(
        "steps:\n  - delay: 100ms\n  - expect-pin:\n      part-id: led1\n      pin: A\n"
        "      value: 1\n  - wait-serial: never\n");
    // The status is a failure and not a time-out, so the run stopped at step 2 and never began to
    // wait for the text that cannot come.
    EXPECT_EQ(r.status, kScenarioFailed);
    EXPECT_EQ(r.message,
              "s.test.yaml:3:5: step 2 (expect-pin): led1:A expected 1 (HIGH), but it is 0 (LOW) "
              "since 0.000000 s (now 0.100000 s)");
}

TEST(Scenario, AWaitThatNeverMatchesEndsAtTheTimeout) {
    Sketch run;
    ScenarioOptions o;
    o.timeout = seconds(2);
    const ScenarioResult r = run.go("steps:\n  - wait-serial: ready\n  - wait-serial: never\n", o);
    EXPECT_EQ(r.status, kScenarioTimedOut);
    // The first step has used up "ready", so of the line the sketch printed only the "\r\n" from
    // println is left to show.
    EXPECT_EQ(r.message,
              "the time-out of 2.000000 s came at s.test.yaml:3:5: step 2 (wait-serial), waiting "
              "for \"never\"; the last serial lines:\n\r\n");
    EXPECT_EQ(run.bench.now(), seconds(2));
}

TEST(Scenario, ExpectAndFailTextsEndTheRun) {
    {
        Sketch run;
        ScenarioOptions o;
        // There are no steps to wait for, so the run has to go on until the sketch has printed the
        // text; ending at once would fail it.
        o.expectText = {"ready"};
        EXPECT_TRUE(run.go("steps: []\n", o).passed());
    }
    {
        Sketch run;
        ScenarioOptions o;
        // Part of a line is enough: "rea" matches inside "ready" and ends the run during the
        // one-second delay.
        o.failText = {"rea"};
        const ScenarioResult r = run.go("steps:\n  - delay: 1s\n", o);
        EXPECT_EQ(r.status, kScenarioFailed);
        EXPECT_EQ(r.message, "the text \"rea\" was printed (--fail-text)");
    }
}

// A folder of the test's own beside the others', so that runs side by side share no file.
std::string scratch() {
    // Suite, test and process id make up the name, as in /tmp/Scenario.SomeTest.1234. The test
    // info exists only while a test runs, so this cannot be called from a global initialiser.
    const char* dir = getenv("TEST_TMPDIR");
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/" + test->test_suite_name() +
                       "." + test->name() + "." + std::to_string(getpid());
    mkdir(path.c_str(), 0700);
    return path;
}

TEST(Scenario, TakesAPictureAndHoldsItAgainstOneSavedBefore) {
    const std::string dir = scratch();
    {
        Sketch run;
        // The picture's relative name is resolved against the scenario file's folder, hence the
        // path in dir. The last step compares with the file that the step before it has just
        // written.
        const ScenarioResult r = run.go(
            "steps:\n  - set-control: { part-id: btn1, control: pressed, value: 1 }\n"
            "  - delay: 50ms\n  - take-screenshot: { part-id: led1, save-to: lit.png }\n"
            "  - take-screenshot: { part-id: led1, compare-with: lit.png }\n",
            {}, dir + "/s.test.yaml");
        ASSERT_TRUE(r.passed()) << r.message;
        Image saved;
        ASSERT_TRUE(readPng(dir + "/lit.png", saved));
        EXPECT_EQ(saved, run.circuit.part("led1").picture());
    }
    // A new board whose button is not pressed: the LED stays dark and must differ from the lit
    // picture saved above.
    Sketch dark;
    const ScenarioResult r = dark.go(
        "steps:\n  - delay: 50ms\n  - take-screenshot: { part-id: led1, compare-with: lit.png }\n",
        {}, dir + "/s.test.yaml");
    EXPECT_EQ(r.status, kScenarioFailed);
    EXPECT_NE(r.message.find("s.test.yaml:3:5: step 2 (take-screenshot): the picture of led1: "),
              std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find(" pixels differ from " + dir + "/lit.png"), std::string::npos)
        << r.message;
    Image actual;
    // A failed comparison leaves two files beside the saved picture, what was seen and the
    // difference. Here it only matters that both can be read as PNG.
    EXPECT_TRUE(readPng(dir + "/lit.actual.png", actual));
    EXPECT_TRUE(readPng(dir + "/lit.diff.png", actual));
    std::filesystem::remove_all(dir);
}

TEST(Scenario, RefusesABadFileBeforeAnythingRuns) {
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    // The place is that of the offending item, be it a key or a value. In "  - write-serial: [1,
    // 300]" the 300 starts at column 23, and in the delay row the key 'for' at column 26.
    const Row rows[] = {
        {"unknown step", "steps:\n  - press: btn1\n", "s.test.yaml:2:5: unknown step press"},
        {"unknown key", "steps:\n  - delay: { value: 1ms, for: 2 }\n",
         "s.test.yaml:2:26: unknown key 'for' in delay (known: value)"},
        {"time without unit", "steps:\n  - delay: 30\n", "s.test.yaml:2:12: '30' is not a time"},
        {"screenshot of a button",
         "steps:\n  - take-screenshot: { part-id: btn1, save-to: a.png }\n",
         "s.test.yaml:2:33: btn1 (wokwi-pushbutton) has no picture to take"},
        {"screenshot to nowhere", "steps:\n  - take-screenshot: { part-id: led1 }\n",
         "s.test.yaml:2:22: take-screenshot needs save-to, compare-with or both"},
        {"no such part", "steps:\n  - set-control: { part-id: btn9, control: pressed, value: 1 }\n",
         "s.test.yaml:2:29: no part has the id btn9 in diagram.json"},
        {"no such control", "steps:\n  - set-control: { part-id: led1, control: on, value: 1 }\n",
         "s.test.yaml:2:44: led1 (wokwi-led) has no control on (it has none)"},
        {"no such pin", "steps:\n  - expect-pin: { part-id: led1, pin: K, value: 1 }\n",
         "s.test.yaml:2:39: led1 (wokwi-led) has no pin K (pins: A, C)"},
        {"both values",
         "steps:\n  - expect-pin: { part-id: led1, pin: A, value: 1, expected: 1 }\n",
         "expect-pin takes value or expected, not both"},
        {"bad byte", "steps:\n  - write-serial: [1, 300]\n",
         "s.test.yaml:2:23: a byte is 0 to 255"},
        {"no steps", "name: x\n", "s.test.yaml:1:1: a scenario needs steps"},
        {"top key", "steps: []\ntimeout: 3\n", "s.test.yaml:2:1: unknown key 'timeout'"},
    };
    Bench bench;
    // Parsing needs the circuit to look up part ids, pins and controls, but it runs no step, so
    // one circuit serves all the rows.
    Circuit circuit(bench, kCircuit, "diagram.json");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            parseScenario(row.text, "s.test.yaml", &circuit);
            ADD_FAILURE() << "not refused";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace norv::testbench
