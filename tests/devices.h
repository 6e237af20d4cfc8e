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

// Serves a fixed byte string, then -1 for ever. It opens Stream's protected operations to the
// tests and counts how often it is asked for a byte.
class ScriptedStream : public Stream {
  public:
    // Serves the caller's bytes, which must outlive the device.
    ScriptedStream(const char* bytes, size_t size) : data(bytes), size(size) { setTimeout(0); }
    // Serves a copy of up to 1024 bytes.
    explicit ScriptedStream(const std::string& bytes) : data(own), size(0) {
        size = bytes.copy(own, sizeof own);
        setTimeout(0);
    }

    using Print::write;
    size_t write(uint8_t) override { return 1; }
    int available() override { return static_cast<int>(size - pos); }
    int read() override {
        ++reads;
        return pos < size ? static_cast<unsigned char>(data[pos++]) : -1;
    }
    int peek() override {
        ++peeks;
        return pos < size ? static_cast<unsigned char>(data[pos]) : -1;
    }
    void flush() override {}

    // What is still unread.
    std::string rest() const { return std::string(data + pos, size - pos); }
    size_t consumed() const { return pos; }

    using Stream::_startMillis;
    using Stream::_timeout;
    using Stream::findMulti;
    using Stream::MultiTarget;
    using Stream::parseFloat;
    using Stream::parseInt;
    using Stream::peekNextDigit;
    using Stream::timedPeek;
    using Stream::timedRead;

    int reads = 0;
    int peeks = 0;

  private:
    char own[1024] = {};
    const char* data;
    size_t size;
    size_t pos = 0;
};

#endif  // NORV_TESTS_DEVICES_H
