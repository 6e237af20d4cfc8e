// The serial ports as a test sees them: input fed on time or answering the program, output with
// board times, the line rate and the bounds of what waits unread.
#include "SerialPort.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Arduino.h"
#include "BenchTest.h"
#include "capture.h"

namespace {

using norv::testbench::BenchTest;
using norv::testbench::Entry;
using norv::testbench::ms;
using norv::testbench::Printed;

using SerialPorts = BenchTest;

TEST_F(SerialPorts, EchoCopiesOutputToStandardOutput) {
    bench.serial().echo(true);
    StdoutCapture capture;
    Serial.print("seen");
    EXPECT_EQ(capture.text(), "seen");
    EXPECT_EQ(bench.serial().text(), "seen");
}

TEST_F(SerialPorts, ParseIntWithInputWithoutAndLate) {
    bench.serial().feed("x42 ");
    EXPECT_EQ(Serial.parseInt(), 42);
    EXPECT_LT(bench.now(), ms(1));

    const uint64_t t0 = bench.now();
    EXPECT_EQ(Serial.parseInt(), 0);
    EXPECT_GE(bench.now() - t0, ms(1000));
    EXPECT_LT(bench.now() - t0, ms(1001));

    const uint64_t t1 = bench.now();
    bench.serial().feedLineAt(t1 + ms(600), "-7");
    EXPECT_EQ(Serial.parseInt(), -7);
    EXPECT_GE(bench.now(), t1 + ms(600));
    EXPECT_LT(bench.now(), t1 + ms(601));
}

TEST_F(SerialPorts, OutputIsTextWithBoardTimes) {
    Serial.print("ab");
    bench.advance(ms(2));
    Serial.println(7);
    EXPECT_EQ(bench.serial().text(), "ab7\r\n");
    EXPECT_TRUE(Printed(bench.serial(), "7\r\n"));
    EXPECT_FALSE(Printed(bench.serial(), "nope"));
    const auto w = bench.serial().written();
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[0], std::make_pair(uint64_t{0}, uint8_t{'a'}));
    EXPECT_EQ(w[2], std::make_pair(ms(2), uint8_t{'7'}));
}

TEST_F(SerialPorts, EachPortIsItsOwn) {
    bench.serial(2).feed("b");
    Serial1.print("one");
    Serial3.print("three");
    EXPECT_EQ(Serial.available(), 0);
    EXPECT_EQ(Serial2.read(), 'b');
    EXPECT_EQ(bench.serial(0).text(), "");
    EXPECT_EQ(bench.serial(1).text(), "one");
    EXPECT_EQ(bench.serial(3).text(), "three");
    EXPECT_THROW(bench.serial(4), std::out_of_range);
}

TEST_F(SerialPorts, AResponderAnswersEachLineAfterItsDelay) {
    bench.serial(1).respond(
        [](const std::string& line) { return line == "PING" ? std::string("PONG\n") : ""; }, ms(5));
    Serial1.println("PING");
    const uint64_t asked = bench.now();
    char reply[8] = {};
    Serial1.setTimeout(100);
    EXPECT_EQ(Serial1.readBytesUntil('\n', reply, sizeof reply), 4u);
    EXPECT_STREQ(reply, "PONG");
    EXPECT_GE(bench.now(), asked + ms(5));
    Serial1.println("other");
    EXPECT_EQ(Serial1.readBytes(reply, 1), 0u) << "an empty answer sends nothing";
}

// At 9600 baud a byte takes 10 / 9600 s, 1041 2/3 us: the first ends at 1042 us, the 65th at
// 67709 us.
TEST_F(SerialPorts, OutputTakesTenBitTimesAByteThroughA64ByteBuffer) {
    Serial.begin(9600);
    EXPECT_EQ(Serial.availableForWrite(), 64);
    EXPECT_EQ(Serial.print(std::string(64, 'x').c_str()), 64u);
    EXPECT_EQ(bench.now(), 0u) << "the buffer takes 64 bytes at once";
    EXPECT_EQ(Serial.availableForWrite(), 0) << "and costs an idle step to ask";
    Serial.write('y');
    EXPECT_EQ(bench.now(), 1042u) << "a full buffer waits for its first byte to go";
    EXPECT_EQ(bench.serial().written().back(), std::make_pair(uint64_t{1042}, uint8_t{'y'}));
    bench.advance(ms(10));
    EXPECT_EQ(Serial.availableForWrite(), 9) << "nine bytes sent in the 10 ms since";
    Serial.flush();
    EXPECT_EQ(bench.now(), 67709u) << "flush waits for the last byte's stop bit";
    EXPECT_EQ(Serial.availableForWrite(), 64);
}

TEST_F(SerialPorts, InputArrivesAtTheLineRateUnlessFedAsWaiting) {
    bench.serial(1).feed("ab");  // before begin(): no line rate yet, so waiting at once
    EXPECT_EQ(bench.serial(1).unread(), 2u);
    Serial1.begin(115200);  // 86 4/5 us a byte
    Serial1.readString();
    const uint64_t t = bench.now();
    bench.serial(1).feed("xyz");
    bench.serial(1).feedWaiting("!");
    EXPECT_EQ(Serial1.read(), '!');
    bench.runTo(t + 86);
    EXPECT_EQ(bench.serial(1).unread(), 0u);
    bench.runTo(t + 87);
    EXPECT_EQ(bench.serial(1).unread(), 1u);
    bench.runTo(t + 261);
    EXPECT_EQ(bench.serial(1).unread(), 3u);
    EXPECT_EQ(Serial1.readString(), "xyz");
    std::vector<std::pair<uint64_t, int>> arrivals;  // the trace has each byte as it arrived
    for (const Entry& e : bench.trace().entries()) {
        if (e.kind == Entry::Rx && e.where == 1 && e.time >= t) {
            arrivals.emplace_back(e.time - t, e.value);
        }
    }
    EXPECT_EQ(arrivals,
              (std::vector<std::pair<uint64_t, int>>{{0, '!'}, {87, 'x'}, {174, 'y'}, {261, 'z'}}));
}

TEST_F(SerialPorts, TheLineRateCanBeTurnedOff) {
    bench.setLineRate(false);
    Serial.begin(300);
    Serial.print(std::string(1000, 'x').c_str());
    Serial.flush();
    EXPECT_EQ(bench.now(), 0u);
    EXPECT_EQ(bench.serial().baud(), 0u);
    bench.serial().feed("now");
    EXPECT_EQ(bench.serial().unread(), 3u);
    Serial.readString();
}

// A read that finds nothing has looked before its idle step: what arrives during the step is for
// the next read.
TEST_F(SerialPorts, AnEmptyReadMissesWhatArrivesDuringItsStep) {
    bench.serial().feedAt(5, "a");
    EXPECT_EQ(Serial.peek(), -1);
    EXPECT_EQ(Serial.read(), 'a');
    bench.serial().feedAt(bench.now() + 5, "b");
    EXPECT_EQ(Serial.read(), -1);
    EXPECT_EQ(Serial.peek(), 'b');
}

// Input to a port that is never read waits there, up to the receive capacity; the rest is
// dropped, counted and reported.
TEST_F(SerialPorts, InputNobodyReadsIsBoundedAndReported) {
    bench.serial(3).setReceiveCapacity(4);
    bench.serial(3).feed("abcdef");
    EXPECT_EQ(bench.serial(3).unread(), 4u);
    EXPECT_EQ(bench.serial(3).receiveDropped(), 2u);
    EXPECT_NE(bench.report().find("Serial3: receive buffer full at 4 bytes: 2 bytes dropped"),
              std::string::npos);
    EXPECT_NE(bench.report().find("Serial3: 4 bytes arrived and never read"), std::string::npos);
    char buf[4];
    EXPECT_EQ(Serial3.readBytes(buf, 4), 4u);
    EXPECT_EQ(bench.report().find("never read"), std::string::npos);
}

// What was fed but never came: still on the line at the run's end, or due after it; beside
// what came and was never read.
TEST_F(SerialPorts, InputThatNeverArrivedIsReportedToo) {
    Serial.begin(9600);  // 960 bytes a second
    bench.serial().feed(std::string(2000, 'x'));
    bench.serial().feedAt(norv::testbench::seconds(10), "late");
    bench.advance(norv::testbench::seconds(1));
    const std::string report = bench.report();
    EXPECT_NE(report.find("Serial: 960 bytes arrived and never read"), std::string::npos) << report;
    EXPECT_NE(report.find("Serial: 1044 bytes fed and never delivered (1040 bytes still on the "
                          "line at the end, 4 bytes due after it)"),
              std::string::npos)
        << report;
}

}  // namespace
