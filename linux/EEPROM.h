// EEPROM, the board's byte-addressed memory for settings: on the host 1024 bytes in memory, erased
// to 0xFF, optionally kept in a file of the program's choosing so that they survive a restart.
// Nothing here allocates.
#ifndef NORV_LINUX_EEPROM_H
#define NORV_LINUX_EEPROM_H

#include <stddef.h>
#include <stdint.h>

#include <type_traits>

class EEPROMClass;

// One cell, as EEPROM[i] gives it: it reads and writes through to the memory, so it can be used
// like a byte variable (EEPROM[i] = x, EEPROM[i] += 1, uint8_t v = EEPROM[i]).
class EERef {
  public:
    constexpr EERef(EEPROMClass& memory, int index) : index(index), memory_(&memory) {}

    operator uint8_t() const;  // NOLINT(google-explicit-constructor): reads like a variable
    EERef& operator=(uint8_t value);
    // Copies the other cell's value, not the reference.
    EERef& operator=(const EERef& other) {
        if (this != &other) {
            *this = static_cast<uint8_t>(other);
        }
        return *this;
    }
    EERef(const EERef&) = default;
    // Writes only when the value differs.
    EERef& update(uint8_t value);

    EERef& operator+=(uint8_t v) { return *this = static_cast<uint8_t>(*this + v); }
    EERef& operator-=(uint8_t v) { return *this = static_cast<uint8_t>(*this - v); }
    EERef& operator*=(uint8_t v) { return *this = static_cast<uint8_t>(*this * v); }
    EERef& operator&=(uint8_t v) { return *this = static_cast<uint8_t>(*this & v); }
    EERef& operator|=(uint8_t v) { return *this = static_cast<uint8_t>(*this | v); }
    EERef& operator^=(uint8_t v) { return *this = static_cast<uint8_t>(*this ^ v); }
    EERef& operator++() { return *this += 1; }
    EERef& operator--() { return *this -= 1; }
    uint8_t operator++(int) {
        const uint8_t old = *this;
        ++*this;
        return old;
    }
    uint8_t operator--(int) {
        const uint8_t old = *this;
        --*this;
        return old;
    }

    int index;

  private:
    EEPROMClass* memory_;
};

// Walks the cells from begin() to end(), so `for (EERef cell : EEPROM)` visits each one.
class EEPtr {
  public:
    constexpr EEPtr(EEPROMClass& memory, int index) : index(index), memory_(&memory) {}
    EERef operator*() const { return EERef(*memory_, index); }
    EEPtr& operator++() {
        ++index;
        return *this;
    }
    EEPtr& operator--() {
        --index;
        return *this;
    }
    bool operator==(const EEPtr& other) const { return index == other.index; }
    bool operator!=(const EEPtr& other) const { return index != other.index; }

    int index;

  private:
    EEPROMClass* memory_;
};

// The memory. Addresses outside 0..length()-1 read as erased (0xFF) and writes to them are
// dropped, so a value that runs past the end is cut, never stored out of bounds.
class EEPROMClass {
  public:
    static const int kSize = 1024;

    constexpr EEPROMClass() : bytes_(), path_(), fileError_(false) {
        for (uint8_t& b : bytes_) {
            b = 0xFF;
        }
    }

    uint8_t read(int index) const;
    void write(int index, uint8_t value);
    // As write, which on the host already skips a value that is there (a board's write would
    // spend a write cycle on it).
    void update(int index, uint8_t value);
    uint16_t length() const { return kSize; }

    EERef operator[](int index) { return EERef(*this, index); }
    EEPtr begin() { return EEPtr(*this, 0); }
    EEPtr end() { return EEPtr(*this, kSize); }

    // The bytes of `value`, in the machine's order, from `index` on, padding included; put
    // rewrites an attached file even when nothing changed (write and update do not). Either
    // returns its argument.
    template <typename T>
    T& get(int index, T& value) const {
        static_assert(std::is_trivially_copyable<T>::value, "EEPROM holds plain bytes");
        readBytes(index, &value, sizeof value);
        return value;
    }
    template <typename T>
    const T& put(int index, const T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "EEPROM holds plain bytes");
        writeBytes(index, &value, sizeof value);
        return value;
    }

    // Keeps the memory in the file at `path` from now on. The memory becomes the file's
    // content: a missing file is an erased memory (the file appears with the first change) and
    // a shorter one is erased beyond its end. Each change then rewrites the whole file through
    // a temporary beside it ("<path>.tmp") renamed over it, so the file always holds one
    // complete memory, even if the program dies. A file longer than the memory, one that is not
    // a regular file, or one that cannot be read is refused: false, nothing attached, nothing
    // changed, and the file is never written.
    bool attachFile(const char* path);
    // Stops keeping the file; the memory stays as it is.
    void detachFile();
    // True when a change could not be saved to the attached file (which then still holds the
    // last memory saved); cleared by attachFile.
    bool fileError() const { return fileError_; }

  private:
    void readBytes(int index, void* out, size_t size) const;
    void writeBytes(int index, const void* in, size_t size);
    void save();

    uint8_t bytes_[kSize];
    // The attached file, empty when there is none.
    char path_[4096];
    bool fileError_;
};

// Constant-initialized, so usable from other units' static initializers.
extern EEPROMClass EEPROM;

inline EERef::operator uint8_t() const {
    return memory_->read(index);
}
inline EERef& EERef::operator=(uint8_t value) {
    memory_->write(index, value);
    return *this;
}
inline EERef& EERef::update(uint8_t value) {
    memory_->update(index, value);
    return *this;
}

#endif  // NORV_LINUX_EEPROM_H
