// The bench's trace as files: CSV for scripts and plots, VCD for a waveform viewer. Both are
// functions of the trace alone, so the same run gives the same bytes.
#ifndef NORV_TESTBENCH_EXPORT_H
#define NORV_TESTBENCH_EXPORT_H

#include <istream>
#include <ostream>
#include <string>

#include "Trace.h"

namespace norv::testbench {

// One row per entry: time_us,kind,where,value (kinds: mode, digital, pwm, servo, input, analog,
// tx, rx, tone, i2c_start, i2c_tx, i2c_rx, i2c_end, spi; Trace.h gives each value's meaning).
// The value of a serial byte (tx, rx) is the character, escaped as in C (\n, \r, \t, \\, \" and
// \xHH for any other byte that is not printable, and for ','), and a mode is its letter (o, z,
// Z) the same way; the rest are decimal. A trace that dropped entries ends with a row
// "# dropped,N,first at,TIME".
void writeCsv(const Trace& trace, std::ostream& out);

// A variable per pin and kind that occurs, one per serial port and direction (the byte values),
// and one per I2C address and kind ("i2c_0x27_tx") and per SPI chip select ("spi_cs10"). The
// time scale is 1 ns with board time in whole microseconds; serial and bus bytes in the same
// microsecond follow each other 1 ns apart so that each one shows.
void writeVcd(const Trace& trace, std::ostream& out);

// Whether `path` names a VCD file (it ends in ".vcd"); any other name is CSV.
bool isVcdName(const std::string& path);

// Writes the trace to an open stream, as VCD or as CSV.
void writeTrace(const Trace& trace, bool vcd, std::ostream& out);

// Writes the trace to `path`: VCD when the name ends in ".vcd", otherwise CSV. False when the
// file cannot be written.
bool writeTrace(const Trace& trace, const std::string& path);

const char* kindName(Entry::Kind kind);

// Reads back what writeCsv wrote, into an empty trace whose capacity holds it. False on
// anything else, with "line N: " and the reason in `error`.
bool readCsv(std::istream& in, Trace& trace, std::string* error = nullptr);

// A byte, or a text, as the CSV writes serial bytes: printable characters as they are, \n, \r,
// \t, \\ and \" for those, and \xHH for the rest, and for ',' unless `comma` is false (a CSV
// field needs it; a message reads better without).
void appendEscaped(std::string& out, uint8_t c, bool comma = true);
std::string escaped(const std::string& text, bool comma = true);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_EXPORT_H
