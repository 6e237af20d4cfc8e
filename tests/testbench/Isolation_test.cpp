// The wire format between a test's own process and the program that started it.
#include "Isolation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using norv::testbench::isolation::decode;
using norv::testbench::isolation::encode;
using norv::testbench::isolation::Report;

TEST(Isolation, ReportsComeBackAsSent) {
    const std::vector<Report> sent{
        {Report::NonFatal, "a_test.cpp", 12, "Expected equality\n  1\n  2\nwith a 4 2 9\n"},
        {Report::Fatal, "", -1, "unknown file, no line"},
        {Report::Skip, "b.cpp", 3, ""},
        {Report::End, "", 0, ""},
    };
    std::string bytes;
    for (const Report& r : sent) {
        bytes += encode(r);
    }
    const std::vector<Report> got = decode(bytes);
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(got[i].kind, sent[i].kind) << i;
        EXPECT_EQ(got[i].file, sent[i].file) << i;
        EXPECT_EQ(got[i].line, sent[i].line) << i;
        EXPECT_EQ(got[i].message, sent[i].message) << i;
    }
}

// A process that dies while it writes leaves a report cut short: what came whole is kept.
TEST(Isolation, ACutReportIsDropped) {
    const std::string whole = encode({Report::Fatal, "t.cpp", 7, "first"});
    const std::string second = encode({Report::NonFatal, "t.cpp", 8, "second message"});
    for (size_t cut = 0; cut < second.size(); ++cut) {
        const auto got = decode(whole + second.substr(0, cut));
        ASSERT_EQ(got.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(got[0].message, "first");
    }
    EXPECT_TRUE(decode("not a header\n").empty());
}

}  // namespace
