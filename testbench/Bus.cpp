/*
 * Plays the I2C and SPI buses between a program and its device models, moving board time on as
 * bytes pass and writing them to the trace. Wire and SPI calls come in through Buses, which finds
 * the device by address or by selected pin, calls its start, byte and stop methods, and keeps
 * errors, unanswered addresses and contention for report(). RegisterMap is a ready device built
 * round a register pointer. i2cTransactions() and spiTransactions() rebuild transactions from the
 * trace, so the entry values that Buses writes and those two decode must change together.
 */
#include "Bus.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <exception>

#include <utility>
#include "Wire.h"

namespace norv::testbench {

// ---- RegisterMap

RegisterMap::RegisterMap(size_t size)
    : regs_(size == 0 || size > 256 ? 256 : size),
      access_(regs_.size(), ReadWrite),
      follow_(regs_.size()) {}

// Goes round the access rules and onWrite, so a test can change a read-only register. Numbers wrap
// at the map's size: with 16 registers, 0x12 is register 2.
RegisterMap& RegisterMap::set(uint8_t reg, uint8_t value) {
    regs_[reg % regs_.size()] = value;
    return *this;
}

RegisterMap& RegisterMap::readOnly(uint8_t reg) {
    access_[reg % regs_.size()] = ReadOnly;
    return *this;
}

RegisterMap& RegisterMap::writeOnly(uint8_t reg) {
    access_[reg % regs_.size()] = WriteOnly;
    return *this;
}

// An empty fn ends the following, since read() tests the slot before calling it; the register then
// keeps the last value stored.
RegisterMap& RegisterMap::follow(uint8_t reg, std::function<uint8_t(uint64_t)> fn) {
    follow_[reg % regs_.size()] = std::move(fn);
    return *this;
}

RegisterMap& RegisterMap::onWrite(std::function<void(uint8_t, uint8_t)> fn) {
    onWrite_ = std::move(fn);
    return *this;
}

// chipSelect() always passes false here, so on SPI the first byte of a selection is taken as the
// register byte.
bool RegisterMap::start(bool read) {
    // A read continues from the pointer; a write sets it first.
    first_ = !read;
    return true;
}

bool RegisterMap::write(uint8_t byte) {
    if (first_) {
        pointer_ = static_cast<uint8_t>(byte % regs_.size());
        first_ = false;
        return true;
    }
    const uint8_t reg = pointer_;
    // A read-only register keeps its value, but the pointer still moves below, so the later bytes
    // of a run land in their own registers.
    if (access_[reg] != ReadOnly) {
        regs_[reg] = byte;
    }
    next();
    // The pointer has moved on by now: pointer() inside the callback gives the register after the
    // one written, which is why reg was saved first.
    if (onWrite_) {
        onWrite_(reg, byte);
    }
    return true;
}

uint8_t RegisterMap::read() {
    const uint8_t reg = pointer_;
    next();
    // The pointer has already moved, so a write-only register still counts as one byte of a run.
    if (access_[reg] == WriteOnly) {
        return 0;
    }
    if (follow_[reg]) {
        // The value is stored as well as returned, so get() afterwards shows what the board last
        // read and does not call the function again.
        regs_[reg] = follow_[reg](now());
    }
    return regs_[reg];
}

uint8_t RegisterMap::transfer(uint8_t out) {
    if (first_) {
        // 0x8F starts a read at register 0x0F, and 0x0F a write there. Seven bits reach 0x7F at
        // most; registers above that are reached on SPI only by the pointer moving on.
        pointer_ = static_cast<uint8_t>((out & 0x7F) % regs_.size());
        spiRead_ = (out & 0x80) != 0;
        first_ = false;
        return 0xFF;
    }
    if (spiRead_) {
        return read();
    }
    write(out);
    return 0xFF;
}

// ---- Transactions from the trace

std::vector<Transaction> i2cTransactions(const Trace& trace, uint8_t address) {
    std::vector<Transaction> out;
    bool open = false;
    for (const Entry& e : trace.entries()) {
        if (e.where != address) {
            continue;
        }
        switch (e.kind) {
            case Entry::I2cStart:
                out.emplace_back();
                out.back().start = e.time;
                out.back().where = address;
                // Bit 0 is the direction and bit 1 a refused address: 0 is an acknowledged write,
                // 3 a read that was not acknowledged.
                out.back().read = (e.value & 1) != 0;
                out.back().acknowledged = (e.value & 2) == 0;
                open = true;
                break;
            case Entry::I2cTx:
            case Entry::I2cRx:
                // Without a start seen for this address there may be no transaction to add to, and
                // out.back() on an empty list is undefined.
                if (open) {
                    // A refused byte is recorded with 256 added, 0x41 as 0x141. The mask drops
                    // that mark; the refusal shows as status 3.
                    out.back().bytes.push_back(static_cast<uint8_t>(e.value & 0xFF));
                    out.back().end = e.time;
                }
                break;
            case Entry::I2cEnd:
                if (open) {
                    // The low byte is the status and 256 marks a missing stop: a value of 256
                    // gives status 0 with stop false.
                    out.back().status = e.value & 0xFF;
                    out.back().stop = (e.value & 0x100) == 0;
                    out.back().end = e.time;
                    open = false;
                }
                break;
            default:
                break;
        }
    }
    return out;
}

std::vector<Transaction> spiTransactions(const Trace& trace, uint8_t chipSelect) {
    std::vector<Transaction> out;
    bool open = false;
    for (const Entry& e : trace.entries()) {
        if (e.where != chipSelect) {
            continue;
        }
        if (e.kind == Entry::Digital) {
            open = false;  // the chip select moved: the next byte starts a new selection
        } else if (e.kind == Entry::Spi) {
            // The transaction is made at the first byte, so a selection in which no byte passes
            // leaves none.
            if (!open) {
                out.emplace_back();
                out.back().start = e.time;
                out.back().where = chipSelect;
                open = true;
            }
            // The byte sent is the high one: 0x9F answered by 0x12 is recorded as 0x9F12.
            out.back().bytes.push_back(static_cast<uint8_t>(e.value >> 8));
            out.back().answer.push_back(static_cast<uint8_t>(e.value & 0xFF));
            out.back().end = e.time;
        }
    }
    return out;
}

// ---- The buses

Device::~Device() {
    if (buses_ != nullptr) {
        buses_->detach(this);
    }
}

Buses::Buses(Clock& clock, Trace& trace) : clock_(clock), trace_(trace) {}

Buses::~Buses() {
    // A device may outlive the buses. With its pointer cleared, its destructor does not call
    // detach() on an object that is gone.
    for (Device* d : i2c_) {
        if (d != nullptr) {
            d->buses_ = nullptr;
        }
    }
    for (Device* d : spi_) {
        if (d != nullptr) {
            d->buses_ = nullptr;
        }
    }
}

Device* Buses::bind(Device* device) {
    if (device != nullptr) {
        device->clock_ = &clock_;
        device->buses_ = this;
    }
    return device;
}

// Runs from ~Device(), when the model's own part is already destroyed, so it compares pointers and
// calls none of the device's virtual methods.
void Buses::detach(const Device* device) {
    for (size_t a = 0; a < i2c_.size(); ++a) {
        if (i2c_[a] == device) {
            i2c_[a] = nullptr;
        }
    }
    for (size_t pin = 0; pin < spi_.size(); ++pin) {
        if (spi_[pin] == device) {
            // Goes through attachSpi() so that the selection and spiPins_ are updated too; a
            // selected pin left there would make a transfer call through a null pointer.
            attachSpi(static_cast<uint8_t>(pin), nullptr);
        }
    }
}

Device* Buses::attachedI2c(uint8_t address) const {
    return i2c_[address & 0x7F];
}

void Buses::attachI2c(uint8_t address, Device* device) {
    i2c_[address & 0x7F] = bind(device);
}

void Buses::attachSpi(uint8_t chipSelect, Device* device) {
    spi_[chipSelect] = bind(device);
    // A new device starts unselected whatever level the pin has, and gets its start() when the
    // program next writes the pin low. The one it replaces gets no stop().
    selected_[chipSelect] = false;
    // Rebuilt in ascending pin order, so that a transfer walks the pins in use rather than all
    // 256.
    spiPins_.clear();
    for (size_t pin = 0; pin < spi_.size(); ++pin) {
        if (spi_[pin] != nullptr) {
            spiPins_.push_back(static_cast<uint8_t>(pin));
        }
    }
}

void Buses::failed(const char* bus, uint8_t where, const char* what) {
    char place[16];
    snprintf(place, sizeof place, bus[0] == 'I' ? "0x%02X" : "cs %u", where);
    errors_.push_back(std::string(bus) + " " + place + ": the device threw at " +
                      formatTime(clock_.now()) + ": " + what);
}

namespace {

// The message of the exception being handled.
const char* message() {
    // Rethrows to learn the type, so it must be called inside a catch block; with no exception
    // being handled, the throw would end the program. The text belongs to the exception, which the
    // caller's handler keeps alive while failed() copies it.
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

}  // namespace

// A start to another address than the one a transaction without a stop left holding the bus
// ends that device's transaction.
void Buses::releaseHeld(uint8_t address) {
    // The same address gets no stop(), so writing a register number without a stop and then
    // reading is a repeated start to the device. The device is looked up again because it may have
    // been detached since.
    if (held_ >= 0 && held_ != address && i2cDevice(static_cast<uint8_t>(held_)) != nullptr) {
        i2cDevice(static_cast<uint8_t>(held_))->stop();
    }
    held_ = -1;
}

uint8_t Buses::i2cWrite(uint8_t address, const uint8_t* data, size_t n, bool stop) {
    address &= 0x7F;
    Device* d = i2cDevice(address);
    releaseHeld(address);
    // Counts starts where no device is attached or joined; a device that refuses its address is
    // not counted.
    unanswered_[address] += d == nullptr ? 1 : 0;
    uint8_t status = 0;
    try {
        const bool ack = d != nullptr && d->start(false);
        record(Entry::I2cStart, address, ack ? 0 : 2);
        passNs(i2cByteNs_);
        if (!ack) {
            status = 2;
        }
        // With n 0, as in a bus scan, the address alone decides between status 0 and 2. The first
        // refused byte ends the loop.
        for (size_t k = 0; k < n && status == 0; ++k) {
            const bool taken = d->write(data[k]);
            passNs(i2cByteNs_);
            record(Entry::I2cTx, address, data[k] + (taken ? 0 : 256));
            if (!taken) {
                status = 3;
            }
        }
        // A device that refused a data byte still gets its stop(), one that refused its address
        // does not. An exception from start() or write() skips this call.
        if (stop && d != nullptr && status != 2) {
            d->stop();
        }
    } catch (...) {
        failed("I2C", address, message());
        status = 4;
    }
    if (!stop && status != 4) {
        held_ = address;
    }
    // Written after an exception too, since i2cTransactions() takes the status and the missing
    // stop from this entry.
    record(Entry::I2cEnd, address, status + (stop ? 0 : 256));
    return status;
}

size_t Buses::i2cRead(uint8_t address, uint8_t* data, size_t n, bool stop) {
    address &= 0x7F;
    Device* d = i2cDevice(address);
    releaseHeld(address);
    unanswered_[address] += d == nullptr ? 1 : 0;
    size_t got = 0;
    int status = 0;
    try {
        if (d != nullptr) {
            d->expect(n);
        }
        const bool ack = d != nullptr && d->start(true);
        record(Entry::I2cStart, address, ack ? 1 : 3);
        passNs(i2cByteNs_);
        if (!ack) {
            status = 2;
        } else {
            // The count moves on only once a byte is stored and recorded: if read() throws on the
            // third byte, 2 is returned.
            for (; got < n; ++got) {
                data[got] = d->read();
                passNs(i2cByteNs_);
                record(Entry::I2cRx, address, data[got]);
            }
            if (stop) {
                d->stop();
            }
        }
    } catch (...) {
        failed("I2C", address, message());
        status = 4;
    }
    if (!stop && status == 0) {
        held_ = address;
    }
    record(Entry::I2cEnd, address, status + (stop ? 0 : 256));
    return got;
}

// With the board as the target, the bytes it receives are rx entries and those it sends tx,
// as when it is the controller.
int Buses::toBoard(uint8_t address, const std::vector<uint8_t>& bytes) {
    address &= 0x7F;
    // As the controller ownAddress_ is -1, which no masked address equals, so the answer is status
    // 2.
    const bool ack = ownAddress_ == address;
    record(Entry::I2cStart, address, ack ? 0 : 2);
    passNs(i2cByteNs_);
    if (!ack) {
        record(Entry::I2cEnd, address, 2);
        return 2;
    }
    // The board's buffer holds 32 bytes: it takes those and does not acknowledge the next, which
    // ends the transfer.
    const size_t taken = std::min<size_t>(bytes.size(), BUFFER_LENGTH);
    for (size_t k = 0; k < taken; ++k) {
        passNs(i2cByteNs_);
        record(Entry::I2cRx, address, bytes[k]);
    }
    if (taken < bytes.size()) {
        passNs(i2cByteNs_);
        // Of 40 bytes, 32 are taken, the 33rd is recorded with 256 added as refused, and the last
        // 7 are not sent.
        record(Entry::I2cRx, address, bytes[taken] + 256);
    }
    // The board gets the bytes in one call, after their time on the bus has passed, and gets the
    // first 32 even when the transfer was cut short.
    Wire.targetReceive(bytes.data(), taken);
    const int status = taken < bytes.size() ? 3 : 0;
    record(Entry::I2cEnd, address, status);
    return status;
}

std::vector<uint8_t> Buses::fromBoard(uint8_t address, size_t n) {
    address &= 0x7F;
    const bool ack = ownAddress_ == address;
    record(Entry::I2cStart, address, ack ? 1 : 3);
    passNs(i2cByteNs_);
    std::vector<uint8_t> out(n > BUFFER_LENGTH ? BUFFER_LENGTH : n);
    if (ack) {
        // The count returned sets the length, so bytes past it take no board time and do not reach
        // the trace.
        out.resize(Wire.targetRequest(out.data(), out.size()));
    } else {
        out.clear();
    }
    for (const uint8_t b : out) {
        passNs(i2cByteNs_);
        record(Entry::I2cTx, address, b);
    }
    record(Entry::I2cEnd, address, ack ? 0 : 2);
    return out;
}

void Buses::chipSelect(uint8_t pin, int level) {
    const bool select = level == 0;
    // Only a change counts: writing low twice gives one start().
    if (select == selected_[pin]) {
        return;
    }
    // Set before the call, so a device whose start() throws still counts as selected and gets its
    // stop() when the pin goes high.
    selected_[pin] = select;
    selectedAt_[pin] = clock_.now();
    try {
        if (select) {
            spi_[pin]->start(false);
        } else {
            spi_[pin]->stop();
        }
    } catch (...) {
        failed("SPI", pin, message());
    }
}

uint8_t Buses::spiTransfer(uint8_t out) {
    passNs(spiByteNs_);
    // Several devices selected at once drive the data line together: each gets the byte, and
    // the board reads the bits they all leave high.
    uint8_t in = 0xFF;
    int where = -1;
    bool several = false;
    for (const uint8_t pin : spiPins_) {
        if (!selected_[pin]) {
            continue;
        }
        several = where >= 0;
        where = pin;
        // Caught for each device, so the others still get the byte and the one that threw leaves
        // the answer as it was. Answers of 0xF0 and 0x3C together read as 0x30.
        try {
            in &= spi_[pin]->transfer(out);
        } catch (...) {
            failed("SPI", pin, message());
        }
    }
    if (several) {
        ++contention_;
    }
    // One entry is written, under the highest selected pin, so with several selected
    // spiTransactions() shows the byte for that pin alone. 255 stands for no pin selected.
    record(Entry::Spi, static_cast<uint8_t>(where < 0 ? 255 : where), out * 256 + in);
    return in;
}

// The device takes the run a block at a time, and board time then passes over the block's bytes
// as it does byte by byte (the trace is the same): what the clock fires meanwhile sees the
// device at most a block ahead.
void Buses::spiTransfer(uint8_t* bytes, size_t n) {
    constexpr size_t kBlock = 64;
    size_t done = 0;
    while (done < n) {
        // Worked out anew for each block, because what runs as board time moves on may change the
        // selection.
        int where = -1;
        bool several = false;
        for (const uint8_t pin : spiPins_) {
            if (selected_[pin]) {
                several = several || where >= 0;
                where = pin;
            }
        }
        // The single-byte call handles both cases: 0xFF with nothing selected, and the joined
        // answer and contention count with several.
        if (where < 0 || several) {
            bytes[done] = spiTransfer(bytes[done]);
            ++done;
            continue;
        }
        uint8_t* block = bytes + done;
        const size_t k = std::min(n - done, kBlock);
        uint8_t sent[kBlock];
        // The answers overwrite the block in place, and the trace needs both directions.
        memcpy(sent, block, k);
        try {
            spi_[where]->transferBytes(block, k);
        } catch (...) {
            failed("SPI", static_cast<uint8_t>(where), message());
            // The whole block then reads 0xFF, including bytes answered before the throw. Its time
            // and trace entries still follow.
            memset(block, 0xFF, k);
        }
        for (size_t i = 0; i < k; ++i) {
            passNs(spiByteNs_);
            record(Entry::Spi, static_cast<uint8_t>(where), sent[i] * 256 + block[i]);
        }
        done += k;
    }
}

namespace {

std::string hex(size_t address) {
    char text[8];
    snprintf(text, sizeof text, "0x%02zX", address);
    return text;
}

std::string times(size_t n) {
    return n == 1 ? "once" : std::to_string(n) + " times";
}

// The address a reader of `address` may have meant when it was written in decimal: 0x27's
// digits, 27, are 0x1B. -1 when its digits are no decimal number of a 7-bit address.
int decimalReading(size_t address) {
    const size_t high = address >> 4;
    const size_t low = address & 0xF;
    // 0x3C gives -1 because C is no decimal digit; 0x68 gives 68, which is 0x44.
    return low > 9 || high > 9 || high * 10 + low > 0x7F ? -1 : static_cast<int>(high * 10 + low);
}

}  // namespace

// A bus scan addresses every address: beyond a few, the unanswered ones are one line.
void Buses::reportUnanswered(std::string& out) const {
    std::vector<size_t> silent;
    size_t starts = 0;
    for (size_t a = 0; a < unanswered_.size(); ++a) {
        if (unanswered_[a] > 0) {
            silent.push_back(a);
            starts += unanswered_[a];
        }
    }
    // Four silent addresses get a line each; five share one, whose range is the lowest and highest
    // since the list is in ascending order.
    if (silent.size() > 4) {
        out += "I2C: the sketch addressed " + std::to_string(silent.size()) +
               " addresses where nothing answers (" + hex(silent.front()) + " to " +
               hex(silent.back()) + "), " + times(starts) + " in all\n";
        return;
    }
    for (const size_t a : silent) {
        out += "I2C: the sketch addressed " + hex(a) + " " + times(unanswered_[a]) +
               "; nothing answers there";
        const int meant = decimalReading(a);
        // 0x00 to 0x09 read the same both ways and give no hint. For 0x27 the hint appears only if
        // a device is attached at 0x1B.
        if (meant >= 0 && meant != static_cast<int>(a) &&
            i2c_[static_cast<size_t>(meant)] != nullptr) {
            out += " (a device is at " + hex(static_cast<size_t>(meant)) + ", which is " +
                   std::to_string(meant) + " in decimal: was " + hex(a) + " meant?)";
        }
        out += "\n";
    }
}

void Buses::report(std::string& out) const {
    for (const std::string& e : errors_) {
        out += e + "\n";
    }
    reportUnanswered(out);
    if (contention_ > 0) {
        out += "SPI: " + std::to_string(contention_) +
               " transfers with more than one device selected\n";
    }
    for (size_t pin = 0; pin < spi_.size(); ++pin) {
        // selectedAt_ holds the last change of the pin, which for one still selected is when it
        // went low.
        if (spi_[pin] != nullptr && selected_[pin]) {
            out += "SPI: chip select pin " + std::to_string(pin) + " left low since " +
                   formatTime(selectedAt_[pin]) + "\n";
        }
    }
}

}  // namespace norv::testbench
