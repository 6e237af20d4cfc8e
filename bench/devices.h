// Devices over memory for the benchmarks: a Print that only counts what it is given, and a
// Stream that serves a buffer with no waiting, so a row measures the library and not a device.
#ifndef NORV_BENCH_DEVICES_H
#define NORV_BENCH_DEVICES_H

#include <stddef.h>
#include <stdint.h>

#include "Arduino.h"

// Counts the bytes written and adds them up, so the digits must really be produced.
class Counter : public Print {
  public:
    using Print::write;
    size_t write(uint8_t c) override {
        ++bytes;
        sum += c;
        return 1;
    }
    size_t write(const uint8_t* buffer, size_t size) override {
        for (size_t k = 0; k < size; ++k) {
            sum += buffer[k];
        }
        bytes += size;
        return size;
    }
    size_t bytes = 0;
    size_t sum = 0;
};

// Serves the caller's bytes, then -1 at once: the time-out is 0.
class MemoryStream : public Stream {
  public:
    MemoryStream(const char* data, size_t size) : data(data), size(size) { setTimeout(0); }
    void rewind() { pos = 0; }
    size_t consumed() const { return pos; }

    using Print::write;
    size_t write(uint8_t) override { return 1; }
    int available() override { return static_cast<int>(size - pos); }
    int read() override { return pos < size ? static_cast<unsigned char>(data[pos++]) : -1; }
    int peek() override { return pos < size ? static_cast<unsigned char>(data[pos]) : -1; }
    void flush() override {}

  private:
    const char* data;
    size_t size;
    size_t pos = 0;
};

#endif  // NORV_BENCH_DEVICES_H
