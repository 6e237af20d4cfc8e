/*
 * Holds the emulated memory in bytes_ and mirrors it to an optional file. Single and block writes
 * both lead to save(), but only when a cell was stored and path_ is not empty, so path_ doubles as
 * the switch for persistence. attachFile() fills the memory before it sets path_, and save()
 * replaces the file as a whole. A failed save leaves the new bytes in memory and sets fileError_.
 */
#include "EEPROM.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

EEPROMClass EEPROM;

namespace {

const char kTempSuffix[] = ".tmp";

bool inRange(long address) {
    return address >= 0 && address < EEPROMClass::kSize;
}

// Reads up to `size` bytes, through interruptions and short reads; -1 on an error.
ssize_t readAll(int fd, uint8_t* out, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        // End of file is no error: the rest of out keeps what the caller put there.
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool writeAll(int fd, const uint8_t* in, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, in + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as a failure, since retrying it could loop forever.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

uint8_t EEPROMClass::read(int index) const {
    return inRange(index) ? bytes_[index] : 0xFF;
}

void EEPROMClass::write(int index, uint8_t value) {
    if (!inRange(index) || bytes_[index] == value) {
        return;
    }
    bytes_[index] = value;
    if (path_[0] != '\0') {
        save();
    }
}

void EEPROMClass::update(int index, uint8_t value) {
    write(index, value);
}

void EEPROMClass::readBytes(int index, void* out, size_t size) const {
    uint8_t* bytes = static_cast<uint8_t*>(out);
    for (size_t k = 0; k < size; ++k) {
        const long address = static_cast<long>(index) + static_cast<long>(k);
        bytes[k] = inRange(address) ? bytes_[address] : 0xFF;
    }
}

// Copies without comparing: the padding bytes of a structure have no value to compare, so no
// decision may depend on them. With a file attached, the file is rewritten.
void EEPROMClass::writeBytes(int index, const void* in, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(in);
    bool stored = false;
    for (size_t k = 0; k < size; ++k) {
        // With index 1022 and four bytes, addresses 1022 and 1023 are stored, 1024 and 1025
        // dropped.
        const long address = static_cast<long>(index) + static_cast<long>(k);
        if (inRange(address)) {
            bytes_[address] = bytes[k];
            stored = true;
        }
    }
    if (stored && path_[0] != '\0') {
        save();
    }
}

bool EEPROMClass::attachFile(const char* path) {
    // sizeof kTempSuffix is 5 with its terminator, so the longest path accepted is 4091
    // characters; save() relies on this when it builds the temporary name without a check.
    if (path == nullptr || path[0] == '\0' || strlen(path) + sizeof kTempSuffix > sizeof path_) {
        return false;
    }
    // Loaded apart from bytes_, so a read that fails halfway leaves the memory untouched; the 0xFF
    // fill stands wherever the file supplies nothing.
    uint8_t image[kSize];
    memset(image, 0xFF, sizeof image);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kSize &&
                        readAll(fd, image, sizeof image) >= 0;
        close(fd);
        if (!ok) {
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }
    memcpy(bytes_, image, sizeof bytes_);
    memcpy(path_, path, strlen(path) + 1);
    fileError_ = false;
    return true;
}

void EEPROMClass::detachFile() {
    path_[0] = '\0';
}

void EEPROMClass::save() {
    char temp[sizeof path_];
    const size_t n = strlen(path_);
    memcpy(temp, path_, n);
    memcpy(temp + n, kTempSuffix, sizeof kTempSuffix);
    const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        fileError_ = true;
        return;
    }
    const bool written = writeAll(fd, bytes_, sizeof bytes_);
    // Closed even after a failed write, so the descriptor does not leak; close can also report a
    // late write error.
    const bool closed = close(fd) == 0;
    // The rename comes last, so only a complete image takes the file's place.
    if (!written || !closed || rename(temp, path_) != 0) {
        unlink(temp);
        fileError_ = true;
    }
}
