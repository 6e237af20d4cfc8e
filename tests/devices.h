// Test devices: a Print that records what it is given, one whose writes all fail, and a Stream
// that serves a fixed byte string. They keep their bytes in fixed arrays, so a test of the
// library's allocations sees only the library's own.
#ifndef NORV_TESTS_DEVICES_H
#define NORV_TESTS_DEVICES_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "Arduino.h"

// Keeps every byte written and reports each as written. Counts the calls of each write form.
class Recorder : public Print {
  public:
    using Print::write;
    size_t write(uint8_t c) override {
        ++byteWrites;
        if (size < sizeof bytes) {
            bytes[size++] = static_cast<char>(c);
        }
        return 1;
    }
    std::string text() const { return std::string(bytes, size); }
    void setError(int e) { setWriteError(e); }

    char bytes[4096] = {};
    size_t size = 0;
    int byteWrites = 0;
};

// A device whose every byte write fails; it counts the attempts.
class Refuser : public Print {
  public:
    using Print::write;
    size_t write(uint8_t) override {
        ++attempts;
        return 0;
    }
    int attempts = 0;
};

#endif  // NORV_TESTS_DEVICES_H
