// A serial port on two pins: on the bench, fed and read as Serial, at its line rate, one port
// listening at a time; on the console, a port that leads nowhere.
#include "SoftwareSerial.h"

#include <gtest/gtest.h>

#include "Arduino.h"
#include "BenchTest.h"
#include "capture.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::Entry;
using norv::testbench::ms;
using norv::testbench::Printed;

using SoftwarePorts = BenchTest;

TEST_F(SoftwarePorts, AreFedAndReadAsSerialAtTheirLineRate) {
    SoftwareSerial gps(10, 11);
    bench.softwareSerial(10, 11).feedAt(ms(5), "$GP");
    gps.begin(9600);
    EXPECT_EQ(gps.available(), 0);
    bench.runTo(ms(5) + 3125);  // three bytes of ten bits at 9600 baud
    EXPECT_EQ(gps.available(), 3);
    EXPECT_EQ(gps.read(), '$');
    EXPECT_EQ(gps.peek(), 'G');
    const uint64_t before = bench.now();
    EXPECT_EQ(gps.println("ok"), 4u);
    // Four bytes of 1041 2/3 us, each write returning at its byte's end, rounded up to a us.
    EXPECT_NEAR(static_cast<double>(bench.now() - before), 4167.0, 2.0)
        << "a write returns once its byte is on the line";
    EXPECT_TRUE(Printed(bench.softwareSerial(10, 11), "ok\r\n"));
    EXPECT_EQ(bench.serial().text(), "") << "Serial is another port";
    const auto sent = bench.softwareSerial(10, 11).written();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].first, before);
    bool onPins = false;
    for (const Entry& e : bench.trace().entries()) {
        onPins = onPins || (e.kind == Entry::PinTx && e.where == 11 && e.value == 'o');
    }
    EXPECT_TRUE(onPins) << "its bytes are in the trace on its transmit pin";
    while (gps.read() >= 0) {
    }
}

// Only one port listens: what arrives for another is lost and reported; listen() moves the
// listening, and the port that stops loses what it had not read, as the board's one buffer.
TEST_F(SoftwarePorts, OneListensAtATime) {
    SoftwareSerial a(2, 3);
    SoftwareSerial b(4, 5);
    a.begin(115200);
    b.begin(115200);  // b listens now
    EXPECT_FALSE(a.isListening());
    EXPECT_TRUE(b.isListening());
    bench.softwareSerial(2, 3).feedWaiting("lost");
    bench.softwareSerial(4, 5).feedWaiting("kept");
    EXPECT_EQ(a.available(), 0);
    EXPECT_EQ(b.read(), 'k');
    EXPECT_TRUE(a.listen()) << "it took over from b";
    EXPECT_FALSE(a.listen()) << "it listened already";
    EXPECT_FALSE(b.isListening());
    EXPECT_EQ(b.read(), -1);
    EXPECT_EQ(bench.softwareSerial(4, 5).unread(), 0u) << "b's unread bytes went with the buffer";
    bench.softwareSerial(2, 3).feedWaiting("x");
    EXPECT_EQ(a.read(), 'x');
    EXPECT_TRUE(a.stopListening());
    EXPECT_FALSE(a.stopListening());
    EXPECT_EQ(bench.report(),
              "SoftwareSerial(2, 3): 4 bytes arrived while it was not listening, lost\n");
}

TEST_F(SoftwarePorts, TheReceiveBufferHoldsSixtyFourBytes) {
    SoftwareSerial port(8, 9);
    port.begin(9600);
    bench.softwareSerial(8, 9).feedWaiting(std::string(70, 'a'));
    EXPECT_TRUE(port.overflow());
    EXPECT_FALSE(port.overflow()) << "the call clears it";
    EXPECT_EQ(port.available(), 64);
    while (port.read() >= 0) {
    }
    EXPECT_EQ(bench.report(),
              "SoftwareSerial(8, 9): receive buffer full at 64 bytes: 6 bytes dropped\n");
}

TEST(SoftwareSerialConsole, LeadsNowhere) {
    SoftwareSerial port(10, 11);
    StdoutCapture capture;
    port.begin(9600);
    EXPECT_TRUE(port.isListening());
    EXPECT_EQ(port.print("gone"), 4u);
    EXPECT_EQ(port.available(), 0);
    EXPECT_EQ(port.read(), -1);
    port.end();
    EXPECT_FALSE(port.isListening());
    EXPECT_EQ(capture.text(), "");
}

}  // namespace
