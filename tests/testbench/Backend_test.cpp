// The seam: the board functions and every serial port go through the installed backend, and the
// console emulation comes back when it is removed.
#include "Backend.h"

#include <gtest/gtest.h>

#include <string>

#include "Arduino.h"
#include "capture.h"

namespace {

// Answers every call with a fixed value and notes which port was asked.
class Fake final : public norv::Backend {
  public:
    unsigned long millis() override { return 1234; }
    int digitalRead(uint8_t pin) override { return pin == 7 ? 1 : 0; }
    int analogRead(uint8_t pin) override { return 100 + pin; }
    size_t serialWrite(uint8_t port, uint8_t c) override {
        written += std::to_string(port) + static_cast<char>(c);
        return 1;
    }
    int serialRead(uint8_t port) override { return 'a' + port; }
    std::string written;
};

TEST(Backend, BoardCallsReachTheInstalledOneAndTheDefaultComesBack) {
    Fake fake;
    norv::Backend* const before = norv::setBackend(&fake);
    EXPECT_EQ(millis(), 1234u);
    EXPECT_EQ(digitalRead(7), 1);
    EXPECT_EQ(analogRead(3), 103);
    Serial.write('x');
    Serial2.print("y");
    EXPECT_EQ(fake.written, "0x2y");
    EXPECT_EQ(Serial.read(), 'a');
    EXPECT_EQ(Serial3.read(), 'd');
    EXPECT_EQ(norv::setBackend(before), &fake);

    StdoutCapture capture;
    Serial.write('z');
    digitalWrite(2, 1);
    EXPECT_EQ(capture.text(), "zSet pin[2] value to 1\n");
}

TEST(Backend, NullInstallsTheDefault) {
    Fake fake;
    norv::Backend* const before = norv::setBackend(&fake);
    EXPECT_EQ(norv::setBackend(nullptr), &fake);
    EXPECT_EQ(&norv::backend(), before);
    EXPECT_EQ(digitalRead(7), 0);
}

TEST(Backend, FurtherPortsOfTheConsoleLeadNowhere) {
    StdoutCapture capture;
    EXPECT_EQ(Serial1.print("lost"), 4u);
    EXPECT_EQ(Serial3.write('!'), 1u);
    EXPECT_EQ(Serial2.available(), 0);
    EXPECT_EQ(Serial1.read(), -1);
    EXPECT_EQ(Serial1.peek(), -1);
    EXPECT_EQ(capture.text(), "");
}

}  // namespace
