// Reads a fuzzer's bytes as a sequence of fixed-size fields, front to back. A field that runs
// past the end is filled with zeros, so every input, however short, is a valid one.
#ifndef NORV_FUZZ_INPUT_H
#define NORV_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next sizeof(T) bytes as a T, in the machine's byte order (any bit pattern).
    template <typename T>
    T take() {
        unsigned char bytes[sizeof(T)] = {};
        const size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
        memcpy(bytes, data_, n);
        data_ += n;
        size_ -= n;
        T value;
        memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // Up to `count` bytes, as they stand; fewer when the input ends first.
    const uint8_t* takeBytes(size_t count, size_t* got) {
        *got = count < size_ ? count : size_;
        const uint8_t* start = data_;
        data_ += *got;
        size_ -= *got;
        return start;
    }

    const uint8_t* rest() const { return data_; }
    size_t size() const { return size_; }

  private:
    const uint8_t* data_;
    size_t size_;
};

#endif  // NORV_FUZZ_INPUT_H
