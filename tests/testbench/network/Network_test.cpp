// Boards in a network: two sketch programs, each in a process of its own on one board time,
// wired by serial, pins and I2C (Controller.ino and Target.ino beside this file).
#include "Network.h"

#include "Guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

using norv::testbench::Network;

namespace {

const uint64_t kMs = 1000;

// The two boards, wired: the controller's Serial1 to the target's Serial, its pin 7 to the
// target's pin 2, and their buses joined.
void wired(Network& net, std::vector<std::string> target = {}) {
    net.add("controller", CONTROLLER_PROGRAM).add("target", TARGET_PROGRAM, std::move(target));
    net.wire("controller:Serial1", "target:Serial")
        .wire("controller:7", "target:2")
        .wire("controller:I2C", "target:I2C");
}

std::string merged(const Network& net) {
    std::ostringstream out;
    net.writeTrace(out);
    return out.str();
}

}  // namespace

TEST(Network, BoardsAnswerEachOtherOnOneBoardTime) {
    Network net;
    wired(net);
    ASSERT_EQ(net.run(55 * kMs), 0) << net.report();
    const std::string text = net.board("controller").serial().text();
    // At the same board time the board listed first goes first: the controller's first write
    // comes before the target's Wire.begin and is not acknowledged. From then on the target's
    // onRequest answers within each read with the count just written, which its onReceive has
    // taken. The letters go over serial at 9600 baud and come back in capitals, each with the
    // count of pin 7's edges that the target's interrupt saw by then.
    EXPECT_EQ(text.rfind("2 2 0 1\r\n0 2 1 2\r\nA0", 0), 0u) << text;
    EXPECT_NE(text.find("0 2 4 5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("C2"), std::string::npos) << text;
    // Pin 2 follows pin 7 at the board time of each change, the transactions before each on
    // both boards' clocks alike; the first write drives the level pinMode(OUTPUT) drove
    // already, which is no edge.
    std::vector<std::pair<uint64_t, int>> driven = net.board("controller").history(7);
    ASSERT_FALSE(driven.empty());
    driven.erase(driven.begin());
    EXPECT_EQ(net.board("target").history(2, norv::testbench::Entry::Input), driven);
    const auto starts = [&net](const char* board) {
        std::vector<uint64_t> out;
        for (const auto& e : net.board(board).trace().entries()) {
            if (e.kind == norv::testbench::Entry::I2cStart && e.where == 8) {
                out.push_back(e.time);
            }
        }
        return out;
    };
    // The first write, before the target's Wire.begin, reaches no board.
    std::vector<uint64_t> answered = starts("controller");
    ASSERT_FALSE(answered.empty());
    answered.erase(answered.begin());
    EXPECT_EQ(starts("target"), answered);
}

TEST(Network, TheSameInputsGiveTheSameTraces) {
    Network first;
    wired(first);
    ASSERT_EQ(first.run(40 * kMs), 0) << first.report();
    Network second;
    wired(second);
    ASSERT_EQ(second.run(40 * kMs), 0) << second.report();
    EXPECT_EQ(merged(first), merged(second));
    // The merged trace has every board's rows, each with its board.
    EXPECT_NE(merged(first).find(",controller,i2c_start,8,"), std::string::npos);
    EXPECT_NE(merged(first).find(",target,rx,0,a"), std::string::npos);
}

TEST(Network, AnAnswerToALevelComesBackAtTheBoardTimeOfTheLevel) {
    // The echo board sleeps in long delays; its interrupt answers each of pin 7's edges at once
    // (its digitalRead takes the idle step), within the delay, and the answer reaches the
    // controller at that board time, not at the end of the delay.
    Network net;
    net.add("controller", CONTROLLER_PROGRAM).add("echo", ECHO_PROGRAM);
    net.wire("controller:7", "echo:2").wire("echo:4", "controller:8");
    ASSERT_EQ(net.run(55 * kMs), 0) << net.report();
    const auto echoes = net.board("controller").history(8, norv::testbench::Entry::Input);
    int level = 0;
    size_t edges = 0;
    for (const auto& [time, written] : net.board("controller").history(7)) {
        if (written == level) {
            continue;
        }
        level = written;
        ++edges;
        const auto echo = std::find_if(echoes.begin(), echoes.end(),
                                       [time = time](const auto& e) { return e.first >= time; });
        ASSERT_NE(echo, echoes.end()) << "no echo of the edge at " << time;
        EXPECT_EQ(echo->second, written) << time;
        EXPECT_LE(echo->first - time, 20u) << time;
    }
    EXPECT_GE(edges, 4u);
}

TEST(Network, AnAddressTakenAtTheTimeOfARequestCountsInTheBoardsOrder) {
    // Both at board time 0: the controller's first read comes before the target's Wire.begin
    // when the controller is listed first, however long after it on the wall clock the read is
    // made, and after it when the target is listed first.
    for (const bool controllerFirst : {true, false}) {
        Network net;
        if (controllerFirst) {
            net.add("controller", TIE_CONTROLLER_PROGRAM).add("target", TIE_TARGET_PROGRAM);
        } else {
            net.add("target", TIE_TARGET_PROGRAM).add("controller", TIE_CONTROLLER_PROGRAM);
        }
        net.wire("controller:I2C", "target:I2C");
        ASSERT_EQ(net.run(15 * kMs), 0) << net.report();
        EXPECT_EQ(net.board("controller").serial().text(),
                  controllerFirst ? "0\r\n1\r\n" : "1\r\n1\r\n")
            << controllerFirst;
    }
}

TEST(Network, EndsAtOtherLineRatesReceiveGarbageAndTheReportSaysSo) {
    Network net;
    wired(net, {"--pin", "3=HIGH@0"});
    ASSERT_EQ(net.run(30 * kMs), 0) << net.report();
    EXPECT_EQ(net.board("target").serial().text().find('A'), std::string::npos);
    EXPECT_NE(net.report().find("target: "), std::string::npos) << net.report();
    EXPECT_NE(net.report().find("at 4800 baud received"), std::string::npos) << net.report();
    EXPECT_NE(net.report().find("sent at 9600 baud: garbage"), std::string::npos);
}

TEST(Network, ACrashIsReportedWithTheBoardsNameAndTheOthersRunOn) {
    Network net;
    wired(net, {"--pin", "4=HIGH@20ms"});
    EXPECT_EQ(net.run(60 * kMs), 1);
    EXPECT_NE(net.report().find("board target crashed"), std::string::npos) << net.report();
    EXPECT_NE(net.report().find("the sketch crashed: signal 6 (Aborted), at board time"),
              std::string::npos)
        << net.report();
    EXPECT_EQ(net.board("controller").status(), 0);
    // Once the target is gone its address is not acknowledged.
    EXPECT_NE(net.board("controller").serial().text().find("2 0\r\n"), std::string::npos);
    EXPECT_NE(net.board("target").status(), 0);
}

TEST(Network, AHangIsReportedWithTheBoardsNameAndTheOthersWaitWithoutHanging) {
    Network net;
    wired(net, {"--pin", "5=HIGH@20ms", "--watchdog", "500ms"});
    EXPECT_EQ(net.run(60 * kMs), 1);
    EXPECT_NE(net.report().find("board target hung: its hang guard ended it"), std::string::npos)
        << net.report();
    EXPECT_EQ(net.board("target").status(), norv::testbench::kHangStatus);
    // The controller waited for the target's time meanwhile, on the wall clock, and then ran on
    // to the bound.
    EXPECT_EQ(net.board("controller").status(), 0) << net.report();
}

TEST(Network, RefusesWiresItCannotMake) {
    const struct {
        const char* name;
        const char* a;
        const char* b;
    } cases[] = {
        {"unknown board", "nobody:Serial", "target:Serial"},
        {"unknown end", "controller:Serial4", "target:Serial"},
        {"a port to a pin", "controller:Serial1", "target:2"},
        {"a board to itself", "controller:Serial1", "controller:Serial2"},
        {"a port wired twice", "controller:Serial1", "target:Serial1"},
        {"not a pin's name", "controller:B7", "target:3"},
        {"no number after A", "controller:A", "target:3"},
        {"two pins of one board on one net", "target:2", "controller:8"},
    };
    for (const auto& c : cases) {
        Network net;
        wired(net);
        EXPECT_THROW(net.wire(c.a, c.b), std::invalid_argument) << c.name;
    }
    Network net;
    EXPECT_THROW(net.add("two words", CONTROLLER_PROGRAM), std::invalid_argument);
    net.add("a", CONTROLLER_PROGRAM);
    EXPECT_THROW(net.add("a", TARGET_PROGRAM), std::invalid_argument);
}
