// The trace as CSV and VCD: exact rows, a VCD that a reader can take apart, and the same bytes
// for the same run.
#include "Export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Arduino.h"
#include "Bench.h"
#include "temp_path.h"

namespace {

using norv::testbench::Bench;
using norv::testbench::ms;

// A short run touching every kind of entry.
std::string run(bool vcd) {
    Bench bench;
    // In this run only advance() moves the board time, so the rows expected of it stand at exactly
    // 0 and 1000 us.
    bench.setIdleStep(0);
    pinMode(13, OUTPUT);
    digitalWrite(13, 1);
    bench.advance(ms(1));
    digitalWrite(13, 0);
    analogWrite(9, 128);
    bench.pin(2).set(1);
    bench.pin(A0).setAnalog(300);
    Servo s;
    // Attaching leaves no entry of its own; the trace gets its servo row from write().
    s.attach(6);
    s.write(90);
    // Two bytes sent in the same microsecond. VcdIsWellFormed relies on this to see how the VCD
    // keeps them apart.
    Serial.print("hi");
    bench.serial().feed("k");
    std::ostringstream out;
    if (vcd) {
        norv::testbench::writeVcd(bench.trace(), out);
    } else {
        norv::testbench::writeCsv(bench.trace(), out);
    }
    return out.str();
}

TEST(Export, CsvHasARowPerEntry) {
    EXPECT_EQ(run(false),
              "time_us,kind,where,value\n"
              "0,mode,13,o\n"
              "0,digital,13,1\n"
              "1000,digital,13,0\n"
              "1000,pwm,9,128\n"
              "1000,input,2,1\n"
              "1000,analog,14,300\n"
              "1000,servo,6,90\n"
              "1000,tx,0,h\n"
              "1000,tx,0,i\n"
              "1000,rx,0,k\n");
}

// Serial bytes read as text, one field each: no byte may end a row or a field early, and every
// byte can be told apart.
TEST(Export, CsvWritesSerialBytesAsEscapedText) {
    Bench bench;
    // The length is passed because the text holds a NUL as its twelfth byte; without it the string
    // would end before that byte and the \x00 case would be lost.
    const std::string bytes("a ,\"\\\r\n\t\x01\x7f\xff\0", 12);
    Serial.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The two mode rows show that a mode is written as a letter as well: Z for the pull-up, z for
    // a plain input.
    pinMode(2, INPUT_PULLUP);
    pinMode(3, INPUT);
    std::ostringstream out;
    norv::testbench::writeCsv(bench.trace(), out);
    std::istringstream rows(out.str());
    std::string row;
    // Takes the header off, so that only entries are collected below.
    std::getline(rows, row);
    std::vector<std::string> values;
    while (std::getline(rows, row)) {
        // Cutting at the last comma works only while a comma in the data is written as \x2c. A raw
        // one would leave an empty value here, and a raw line feed would add a row.
        values.push_back(row.substr(row.rfind(',') + 1));
    }
    const std::vector<std::string> expected = {"a",     " ",     "\\x2c", "\\\"",  "\\\\",
                                               "\\r",   "\\n",   "\\t",   "\\x01", "\\x7f",
                                               "\\xff", "\\x00", "Z",     "z"};
    EXPECT_EQ(values, expected);
}

TEST(Export, CsvEndsWithWhatWasDropped) {
    Bench bench;
    // There is room for one entry: the HIGH is kept and the LOW is dropped, both at 0 us. The last
    // line then gives one dropped entry, the first at 0.
    bench.setTraceCapacity(1);
    digitalWrite(1, 1);
    digitalWrite(1, 0);
    std::ostringstream out;
    norv::testbench::writeCsv(bench.trace(), out);
    EXPECT_EQ(out.str(), "time_us,kind,where,value\n0,digital,1,1\n# dropped,1,first at,0\n");
}

TEST(Export, TheSameRunGivesTheSameBytes) {
    // Each call builds its own Bench, so anything carried over from an earlier run would show as a
    // difference.
    EXPECT_EQ(run(true), run(true));
    EXPECT_EQ(run(false), run(false));
}

// Takes a VCD apart as a viewer would: declarations up to $enddefinitions, then time stamps
// that never go back and value changes of declared variables with the declared width.
TEST(Export, VcdIsWellFormed) {
    std::istringstream in(run(true));
    // Both maps are keyed by the VCD identifier, the short code that value changes use in place of
    // the name.
    std::map<std::string, int> width;
    std::map<std::string, std::string> name;
    std::string word;
    bool timescale = false;
    while (in >> word && word != "$enddefinitions") {
        if (word == "$timescale") {
            std::string unit;
            // Reads the rest of the line, including the space after the keyword, which is why the
            // expected text starts with one.
            std::getline(in, unit);
            EXPECT_EQ(unit, " 1 ns $end");
            timescale = true;
        } else if (word == "$var") {
            std::string type, id, ref, end;
            int w = 0;
            in >> type >> w >> id >> ref >> end;
            EXPECT_EQ(end, "$end");
            EXPECT_TRUE(type == "wire" || type == "reg") << type;
            // emplace() does not replace an existing key and returns false in second, which
            // exposes a repeated identifier.
            EXPECT_TRUE(width.emplace(id, w).second) << "identifier used twice: " << id;
            name[id] = ref;
        }
    }
    ASSERT_TRUE(timescale);
    in >> word;
    // This $end closes $enddefinitions. The line break after it is still unread and comes out of
    // getline() below as an empty line, which is skipped.
    ASSERT_EQ(word, "$end");
    std::set<std::string> names;
    for (const auto& n : name) {
        names.insert(n.second);
    }
    EXPECT_EQ(names, (std::set<std::string>{"pin13", "pwm9", "pin2_in", "analog14", "servo6",
                                            "Serial_tx", "Serial_rx", "mode13"}));
    // Starts below zero so that a first stamp of #0 counts as rising.
    long long last = -1;
    std::map<std::string, std::string> value;
    std::vector<long long> txTimes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "$dumpvars" || line == "$end") {
            continue;
        }
        if (line[0] == '#') {
            const long long t = std::stoll(line.substr(1));
            EXPECT_GT(t, last) << "time stamps must rise";
            last = t;
            continue;
        }
        // A vector is written as b, its digits, a space and the identifier; a single bit has its
        // identifier directly after the digit.
        std::string v, id;
        if (line[0] == 'b') {
            const size_t space = line.find(' ');
            v = line.substr(1, space - 1);
            id = line.substr(space + 1);
            ASSERT_TRUE(width.count(id)) << line;
            // Leading zeros may be left out, so a value can be shorter than its variable but not
            // longer: the k fed to Serial, 0x6B, appears as 1101011.
            EXPECT_LE(static_cast<int>(v.size()), width[id]) << line;
            EXPECT_GT(width[id], 1) << line;
        } else {
            v = line.substr(0, 1);
            id = line.substr(1);
            ASSERT_TRUE(width.count(id)) << line;
            EXPECT_EQ(width[id], 1) << line;
        }
        // A change to x carries no byte, so it is not counted as a transmission.
        if (name[id] == "Serial_tx" && v != "x") {
            txTimes.push_back(last);
        }
        // Later changes overwrite earlier ones, leaving the final state: pin13 went to 1 and then
        // to 0, so 0 remains.
        value[name[id]] = v;
    }
    EXPECT_EQ(value["pin13"], "0");
    EXPECT_EQ(value["pwm9"], "10000000");
    EXPECT_EQ(value["Serial_rx"], "1101011");
    // Stamps are in nanoseconds: 1000 us is 1000000, and the second byte is moved on by one to get
    // a stamp of its own.
    EXPECT_EQ(txTimes, (std::vector<long long>{1000000, 1000001}))
        << "two bytes in one microsecond show 1 ns apart";
}

TEST(Export, TraceFilesTakeTheirFormatFromTheName) {
    Bench bench;
    digitalWrite(4, 1);
    const std::string vcd = tempPath("t.vcd");
    const std::string csv = tempPath("t.csv");
    ASSERT_TRUE(norv::testbench::writeTrace(bench.trace(), vcd));
    ASSERT_TRUE(norv::testbench::writeTrace(bench.trace(), csv));
    EXPECT_FALSE(norv::testbench::writeTrace(bench.trace(), tempPath("no/such/dir/t.csv")));
    auto head = [](const std::string& path) {
        std::ifstream f(path);
        std::string first;
        std::getline(f, first);
        return first;
    };
    EXPECT_EQ(head(vcd), "$version norv test bench $end");
    EXPECT_EQ(head(csv), "time_us,kind,where,value");
}

TEST(Export, CsvReadsBackAsTheTraceItWasWrittenFrom) {
    Bench bench;
    bench.setIdleStep(0);
    pinMode(13, OUTPUT);
    digitalWrite(13, 1);
    Serial.print("a,\\\"\n\r\t\x01\xff");
    bench.serial().feed("k");
    // Leaves room for exactly one more entry, so the LOW is kept and the HIGH after it is dropped.
    bench.setTraceCapacity(bench.trace().entries().size() + 1);
    digitalWrite(13, 0);
    digitalWrite(13, 1);  // dropped
    std::ostringstream out;
    norv::testbench::writeCsv(bench.trace(), out);
    std::istringstream in(out.str());
    norv::testbench::Trace read(0);
    std::string error;
    ASSERT_TRUE(norv::testbench::readCsv(in, read, &error)) << error;
    EXPECT_EQ(read.entries(), bench.trace().entries());
    // The count and time of the drop are not entries; they can only come from the closing "#
    // dropped" line, so this checks that the reader takes it in.
    EXPECT_EQ(read.dropped(), 1u);
    EXPECT_EQ(read.firstDrop(), bench.trace().firstDrop());
}

TEST(Export, CsvThatIsNoTraceIsRefusedWithItsLine) {
    struct Row {
        const char* name;
        const char* csv;
        const char* error;
    } const rows[] = {
        {"no header", "0,digital,13,1\n", "line 1: not a trace"},
        {"three fields", "time_us,kind,where,value\n0,digital,13\n", "line 2: a row has four"},
        {"unknown kind", "time_us,kind,where,value\n0,blink,13,1\n", "line 2: no such kind"},
        {"time goes back", "time_us,kind,where,value\n9,digital,1,1\n8,digital,1,0\n",
         "line 3: the time goes back"},
        {"where past 255", "time_us,kind,where,value\n0,digital,256,1\n", "line 2: the where"},
        {"a bad escape", "time_us,kind,where,value\n0,tx,0,\\q\n", "line 2: the value"},
        {"a value past 32 bits", "time_us,kind,where,value\n0,pwm,0,2147483648\n",
         "line 2: the value"},
        {"a time that is no number", "time_us,kind,where,value\n1e3,pwm,0,1\n", "line 2: the time"},
    };
    for (const Row& row : rows) {
        std::istringstream in(row.csv);
        norv::testbench::Trace read(0);
        std::string error;
        EXPECT_FALSE(norv::testbench::readCsv(in, read, &error)) << row.name;
        // rfind() with position 0 can match only at the start, so this is a prefix test, and the
        // rest of the message is free to change.
        EXPECT_EQ(error.rfind(row.error, 0), 0u) << row.name << ": " << error;
    }
}

}  // namespace
