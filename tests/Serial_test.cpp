// The console port: bytes to standard output, reads that time out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include "Arduino.h"
#include "capture.h"

namespace {

// Calls a virtual operation of Serial while this unit is being initialized: it works only if
// Serial was ready before any dynamic initialization.
const bool kSerialReadyAtStart = static_cast<bool>(Serial) && Serial.available() == 0 &&
                                 Serial.read() == -1 && Serial.write("", 0) == 0;

TEST(Serial, IsReadyDuringStaticInitialization) {
    EXPECT_TRUE(kSerialReadyAtStart);
}

TEST(Serial, PrintsToStandardOutput) {
    StdoutCapture capture;
    const size_t line = Serial.println("hi");
    const size_t hex = Serial.print(255, HEX);
    const size_t byte = Serial.write('!');
    EXPECT_EQ(capture.text(), "hi\r\nFF!");
    EXPECT_EQ(line, 4u);
    EXPECT_EQ(hex, 2u);
    EXPECT_EQ(byte, 1u);
}

// Standard output on a device that is always full, and unbuffered for the test, so that each
// byte Serial writes reaches the device at once and putchar reports its refusal.
class FullStdout : public testing::Test {
  protected:
    void SetUp() override {
        full_ = open("/dev/full", O_WRONLY);
        if (full_ < 0) {
            GTEST_SKIP() << "no /dev/full";
        }
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(full_, STDOUT_FILENO);
        setvbuf(stdout, nullptr, _IONBF, 0);
    }
    void TearDown() override {
        if (saved_ >= 0) {
            clearerr(stdout);
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
            setvbuf(stdout, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
        }
        if (full_ >= 0) {
            close(full_);
        }
    }

  private:
    int full_ = -1;
    int saved_ = -1;
};

TEST_F(FullStdout, SerialCountsNoRefusedByte) {
    EXPECT_EQ(Serial.write('x'), 0u);
    EXPECT_EQ(Serial.print("ab"), 0u);
    EXPECT_EQ(Serial.println(12), 0u);
}

TEST(Serial, SharesStandardOutputWithTheBoardStubsInCallOrder) {
    StdoutCapture capture;
    Serial.print("a");
    digitalWrite(4, 1);
    Serial.print("b");
    EXPECT_EQ(capture.text(), "aSet pin[4] value to 1\nb");
}

TEST(Serial, HasNoInput) {
    Serial.setTimeout(5);
    EXPECT_EQ(Serial.available(), 0);
    EXPECT_EQ(Serial.peek(), -1);
    EXPECT_EQ(Serial.parseInt(), 0);
    EXPECT_FALSE(Serial.find("OK"));
    char buffer[8] = {'u', 'n', 't', 'o', 'u', 'c', 'h', 'e'};
    EXPECT_EQ(Serial.readBytes(buffer, 8), 0u);
    EXPECT_EQ(std::string(buffer, 8), "untouche");
    Serial.setTimeout(PARSE_TIMEOUT);
}

TEST(Serial, BoardSetUpBuildsAndDoesNothing) {
    StdoutCapture capture;
    Serial.begin(9600);
    while (!Serial) {
    }
    EXPECT_EQ(Serial.availableForWrite(), 64);  // the console never fills
    Serial.print("0123456789012345678901234567890123456789012345678901234567890123456789");
    EXPECT_EQ(Serial.availableForWrite(), 64);
    Serial.flush();
    Serial.end();
    EXPECT_EQ(capture.text(),
              "0123456789012345678901234567890123456789012345678901234567890123456789");
}

TEST(Serial, DefaultTimeOutWaitsAboutOneSecondOfProcessorTime) {
    const unsigned long start = millis();
    EXPECT_EQ(Serial.read(), -1);
    EXPECT_EQ(Serial.parseInt(), 0);
    const unsigned long waited = millis() - start;
    EXPECT_GE(waited, 1000u);
    EXPECT_LT(waited, 1100u);
}

}  // namespace
