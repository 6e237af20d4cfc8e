// The board once the program is over: every call is taken, nothing shows, waits end.
#include "Halted.h"

#include <gtest/gtest.h>

#include "Arduino.h"
#include "Backend.h"
#include "SPI.h"
#include "Wire.h"
#include "capture.h"

namespace {

// Puts the console back after the test.
class Halt : public testing::Test {
  protected:
    void TearDown() override { norv::setBackend(nullptr); }
};

TEST_F(Halt, NothingShowsAndReadsFindNothing) {
    StdoutCapture capture;
    norv::halt();
    EXPECT_TRUE(norv::halted());
    pinMode(13, OUTPUT);
    digitalWrite(13, HIGH);
    analogWrite(9, 10);
    tone(8, 440);
    noTone(8);
    Servo servo;
    servo.write(90);
    EXPECT_EQ(Serial.println("gone"), 6u) << "bytes count as sent";
    Wire.begin();
    Wire.beginTransmission(0x27);
    EXPECT_EQ(Wire.endTransmission(), 2) << "no device answers";
    SPI.begin();
    EXPECT_EQ(SPI.transfer(0x12), 0xFF);
    EXPECT_EQ(digitalRead(2), 0);
    EXPECT_EQ(Serial.read(), -1);
    delay(100000000UL);  // returns at once
    EXPECT_EQ(capture.text(), "");
}

TEST_F(Halt, ABackendInstalledLaterIsUsedAgain) {
    norv::halt();
    norv::setBackend(nullptr);
    EXPECT_FALSE(norv::halted());
    StdoutCapture capture;
    digitalWrite(13, HIGH);
    EXPECT_EQ(capture.text(), "Set pin[13] value to 1\n");
}

}  // namespace
