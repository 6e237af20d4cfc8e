/*
 * Carries out the board interface on simulated board time. Constructing a Bench makes it the
 * process's backend, and from then on each Arduino call of the sketch lands in one of the
 * overrides here. An override first names itself to the hang guard through enter(), then hands the
 * work to the clock, pins, buses or a serial port, which share one clock and one trace. Changes to
 * pins and to the board's own I2C address go on to outside_, when one is connected, after the
 * bench's own units have taken them.
 */
#include "Bench.h"

#include <stdio.h>

#include <stdexcept>

#include "Arduino.h"
#include "SerialEvent.h"

namespace norv::testbench {

namespace {

// The bench that exists now, or nullptr: the constructor sets it and the destructor clears it.
// Like startUpBench it is needed before constructors run, so it must stay constant-initialized.
const Bench* installed = nullptr;
// Made before the constructors run, so constant-initialized.
Bench* startUpBench = nullptr;

}  // namespace

__attribute__((weak)) uint64_t startTime() {
    return 0;
}

// Does nothing when a bench exists already, since a second one would throw. The bench made here
// belongs to startUpBench until takeStartUp() hands it over or the Bench constructor deletes it.
void Bench::makeStartUp() {
    if (startUpBench == nullptr && installed == nullptr) {
        startUpBench = new Bench;
        startUpBench->setTime(startTime());
    }
}

// Clearing startUpBench passes ownership to the caller: the Bench constructor then no longer takes
// this bench for one it may drop, and a second bench throws while the caller holds it.
std::unique_ptr<Bench> Bench::takeStartUp() {
    std::unique_ptr<Bench> taken(startUpBench);
    startUpBench = nullptr;
    return taken ? std::move(taken) : std::make_unique<Bench>();
}

Bench::Bench() : pins_(clock_, trace_, *this), buses_(clock_, trace_), guard_(clock_) {
    // An untaken start-up bench goes first: its destructor puts the earlier backend back and
    // clears `installed`, so the check below passes and previous_ does not end up pointing at a
    // deleted bench.
    if (installed != nullptr && installed == startUpBench) {
        delete startUpBench;
        startUpBench = nullptr;
    }
    if (installed != nullptr) {
        throw std::logic_error("a test bench is already installed; one at a time");
    }
    // Set only after the check, so a constructor that throws leaves the bench already installed as
    // it was.
    installed = this;
    previous_ = setBackend(this);
    // A wait in real time is a board call in progress, not a hang.
    clock_.setHeartbeat([this] { guard_.beat(); });
    for (uint8_t k = 0; k < kSerialPorts; ++k) {
        ports_[k].attach(clock_, trace_, k);
    }
    // The ports are globals: a time-out set by an earlier test must not leak into this one.
    Serial.setTimeout(1000);
    Serial1.setTimeout(1000);
    Serial2.setTimeout(1000);
    Serial3.setTimeout(1000);
}

Bench::~Bench() {
    // A backend installed over the bench (the board halted at the end of a run) stays.
    if (&backend() == this) {
        setBackend(previous_);
    }
    // Cleared even when another backend stays on top, so that the next Bench can be made.
    installed = nullptr;
}

void Bench::runSketch(void (*setup)(), void (*loop)(), uint64_t until) {
    run(setup);
    continueSketch(loop, until);
}

// The serial hooks run inside the same guarded pass as loop(), so their time counts towards that
// pass's limit. `this->` is needed because the parameter hides the member loop().
void Bench::continueSketch(void (*loop)(), uint64_t until) {
    this->loop(
        [loop] {
            loop();
            serialEvents();
        },
        until);
}

std::string Bench::report() const {
    std::string out;
    if (trace_.dropped() > 0 && trace_.capacity() > 0) {  // capacity 0: nothing is recorded
        out += "trace full at " + std::to_string(trace_.capacity()) +
               " entries: " + std::to_string(trace_.dropped()) +
               " later entries dropped, the first at " + formatTime(trace_.firstDrop()) + "\n";
    }
    for (const Port& p : ports_) {
        p.report(out);
    }
    for (const auto& p : software_) {
        p->report(out);
    }
    pins_.report(out);
    buses_.report(out);
    return out;
}

Bench::Pin& Bench::pin(uint8_t n) {
    const unsigned count = boardPinCount();
    if (n >= count) {
        // With 20 pins, n = 20 gives "no pin 20 on this board: it has 20 pins, 0..19".
        throw std::out_of_range("no pin " + std::to_string(n) + " on this board: it has " +
                                std::to_string(count) + " pins, 0.." + std::to_string(count - 1));
    }
    return pins_[n];
}

// Both checks come before the attachment, so a throw leaves the bus unchanged. Attaching the same
// device again at its address is accepted.
void Bench::attachI2c(uint8_t address, Device& device) {
    char place[8];
    snprintf(place, sizeof place, "0x%02X", address);
    if (address > 0x7F) {
        throw std::invalid_argument(std::string("no I2C address ") + place +
                                    ": addresses have 7 bits, 0x00..0x7F");
    }
    if (buses_.attachedI2c(address) != nullptr && buses_.attachedI2c(address) != &device) {
        throw std::invalid_argument(std::string("the I2C address ") + place +
                                    " has a device already; detachI2c() it first");
    }
    buses_.attachI2c(address, &device);
}

Bench::Port& Bench::serial(uint8_t port) {
    if (port >= kSerialPorts) {
        throw std::out_of_range("no serial port " + std::to_string(port) + "; there are " +
                                std::to_string(kSerialPorts));
    }
    return ports_[port];
}

// ---- The backend: each call names itself to the guard, then goes to the unit it concerns.

unsigned long Bench::millis() {
    enter("millis()");
    const uint64_t t = clock_.read();
    // The mask makes the wrap the same where unsigned long has 64 bits: at 4294967297500 us the
    // division gives 4294967297 ms, and the result is 1.
    return static_cast<unsigned long>((t / 1000u) & 0xFFFFFFFFu);
}

unsigned long Bench::micros() {
    enter("micros()");
    return static_cast<unsigned long>(clock_.read() & 0xFFFFFFFFu);
}

void Bench::delay(unsigned long msecs) {
    enter("delay()");
    // Widened before multiplying, since unsigned long may have 32 bits: 5000000 ms is 5000000000
    // us, which would not fit.
    clock_.wait(static_cast<uint64_t>(msecs) * 1000u);
    guard_.stamp();
    yield();
}

void Bench::delayMicroseconds(unsigned int us) {
    enter("delayMicroseconds()");
    clock_.wait(us);
    guard_.stamp();
}

void Bench::pinMode(uint8_t pin, uint8_t mode) {
    enter("pinMode()");
    pins_.pinMode(pin, mode);
    if (outside_ != nullptr) {
        outside_->pinChanged(pin, Entry::Mode);
    }
}

void Bench::digitalWrite(uint8_t pin, uint8_t value) {
    enter("digitalWrite()");
    pins_.digitalWrite(pin, value);
    // The buses hear of each write because the pin may be an SPI chip select. They get 0 or 1, so
    // a value of 255 reaches them as 1, while pins_ gets it unchanged.
    buses_.pinWritten(pin, value != 0 ? 1 : 0);
    if (outside_ != nullptr) {
        outside_->pinChanged(pin, Entry::Digital);
    }
}

int Bench::digitalRead(uint8_t pin) {
    enter("digitalRead()");
    return pins_.digitalRead(pin);
}

int Bench::analogRead(uint8_t pin) {
    enter("analogRead()");
    return pins_.analogRead(pin);
}

void Bench::analogWrite(uint8_t pin, int value) {
    enter("analogWrite()");
    pins_.analogWrite(pin, value);
    if (outside_ != nullptr) {
        outside_->pinChanged(pin, Entry::Pwm);
    }
}

void Bench::servoAttach(const void* servo, int pin) {
    enter("Servo::attach()");
    pins_.servoAttach(servo, pin);
}

void Bench::servoDetach(const void* servo) {
    enter("Servo::detach()");
    pins_.servoDetach(servo);
}

void Bench::servoWrite(const void* servo, int value) {
    enter("Servo::write()");
    pins_.servoWrite(servo, value);
}

unsigned long Bench::pulseIn(uint8_t pin, uint8_t state, unsigned long timeout) {
    enter("pulseIn()");
    return pins_.pulseIn(pin, state, timeout);
}

void Bench::tone(uint8_t pin, unsigned int frequency, unsigned long duration) {
    enter("tone()");
    pins_.tone(pin, frequency, duration);
}

void Bench::noTone(uint8_t pin) {
    enter("noTone()");
    pins_.noTone(pin);
}

// The base class takes the handler; then what was pending on this interrupt is dropped, so that an
// earlier edge does not call the new handler.
void Bench::attachInterrupt(uint8_t interrupt, void (*isr)(), int mode) {
    enter("attachInterrupt()");
    Backend::attachInterrupt(interrupt, isr, mode);
    pins_.clearPending(interrupt);
}

void Bench::detachInterrupt(uint8_t interrupt) {
    enter("detachInterrupt()");
    Backend::detachInterrupt(interrupt);
    pins_.clearPending(interrupt);
}

// Interrupts are enabled before the pins serve those that waited while they were off.
void Bench::interrupts() {
    enter("interrupts()");
    Backend::interrupts();
    pins_.serviceInterrupts();
}

void Bench::noInterrupts() {
    enter("noInterrupts()");
    Backend::noInterrupts();
}

size_t Bench::serialWrite(uint8_t port, uint8_t c) {
    enter("Serial.write()");
    return this->port(port).write(c);
}

int Bench::serialAvailable(uint8_t port) {
    enter("Serial.available()");
    return this->port(port).available();
}

int Bench::serialRead(uint8_t port) {
    enter("Serial.read()");
    return this->port(port).read();
}

int Bench::serialPeek(uint8_t port) {
    enter("Serial.peek()");
    return this->port(port).peek();
}

void Bench::serialFlush(uint8_t port) {
    enter("Serial.flush()");
    this->port(port).flush();
}

void Bench::serialBegin(uint8_t port, unsigned long baud) {
    enter("Serial.begin()");
    this->port(port).begin(baud);
}

void Bench::serialEnd(uint8_t port) {
    enter("Serial.end()");
    this->port(port).end();
}

int Bench::serialAvailableForWrite(uint8_t port) {
    enter("Serial.availableForWrite()");
    return this->port(port).availableForWrite();
}

// Kept in lineRate_ as well, for software ports made later.
void Bench::setLineRate(bool on) {
    lineRate_ = on;
    for (Port& p : ports_) {
        p.setLineRate(on);
    }
    for (auto& p : software_) {
        p->setLineRate(on);
    }
}

Bench::Port& Bench::softwareSerial(uint8_t rx, uint8_t tx) {
    return port(softwareSerialPort(rx, tx));
}

// Finds the port by its pins or makes it, so a test and the sketch get the same one whichever asks
// first. The order of the pins matters: (10, 11) and (11, 10) are two ports. Numbers follow the
// hardware ones: with four of those, the first pair gets 4 and the next 5.
uint8_t Bench::softwareSerialPort(uint8_t rx, uint8_t tx) {
    for (size_t k = 0; k < software_.size(); ++k) {
        if (software_[k]->rxWhere_ == rx && software_[k]->txWhere_ == tx) {
            return static_cast<uint8_t>(kSerialPorts + k);
        }
    }
    // Port numbers are uint8_t, so hardware and software ports together can be at most 256.
    if (software_.size() >= 256u - kSerialPorts) {
        throw std::length_error("more software serial ports than the bench numbers");
    }
    // Held by pointer, so a Port& given out earlier stays valid when the vector grows.
    software_.push_back(std::make_unique<Port>());
    software_.back()->attachPins(clock_, trace_, rx, tx);
    software_.back()->setLineRate(lineRate_);
    return static_cast<uint8_t>(kSerialPorts + software_.size() - 1);
}

void Bench::serialListen(uint8_t port, bool on) {
    enter("SoftwareSerial.listen()");
    this->port(port).listen(on);
}

bool Bench::serialOverflow(uint8_t port) {
    enter("SoftwareSerial.overflow()");
    // A hardware port answers false without being asked.
    return port >= kSerialPorts && this->port(port).overflowed();
}

// The buses' stub lines are not printed: the trace has each transaction.

void Bench::i2cBegin(int ownAddress) {
    enter("Wire.begin()");
    buses_.i2cOwnAddress(ownAddress);
    if (outside_ != nullptr) {
        outside_->addressTaken(ownAddress);
    }
}

void Bench::i2cEnd() {
    enter("Wire.end()");
    // -1 stands for no address: the board is no longer a target.
    buses_.i2cOwnAddress(-1);
    if (outside_ != nullptr) {
        outside_->addressTaken(-1);
    }
}

void Bench::i2cSetClock(uint32_t hz) {
    enter("Wire.setClock()");
    buses_.i2cSetClock(hz);
}

// The time-out has no effect on the bench; the call is only named to the guard.
void Bench::i2cSetTimeout(uint32_t /*us*/) {
    enter("Wire.setWireTimeout()");
}

uint8_t Bench::i2cWrite(uint8_t address, const uint8_t* data, size_t n, bool stop) {
    enter("Wire.endTransmission()");
    return buses_.i2cWrite(address, data, n, stop);
}

size_t Bench::i2cRead(uint8_t address, uint8_t* data, size_t n, bool stop) {
    enter("Wire.requestFrom()");
    return buses_.i2cRead(address, data, n, stop);
}

void Bench::spiBegin() {
    enter("SPI.begin()");
}

void Bench::spiEnd() {
    enter("SPI.end()");
}

// Only the clock rate is used; bit order and data mode change nothing here.
void Bench::spiBeginTransaction(uint32_t clock, uint8_t /*bitOrder*/, uint8_t /*dataMode*/) {
    enter("SPI.beginTransaction()");
    buses_.spiSettings(clock);
}

void Bench::spiEndTransaction() {
    enter("SPI.endTransaction()");
}

uint8_t Bench::spiTransfer(uint8_t out) {
    enter("SPI.transfer()");
    return buses_.spiTransfer(out);
}

// The whole block is one board call to the guard, however many bytes it has.
void Bench::spiTransferBytes(uint8_t* bytes, size_t n) {
    enter("SPI.transfer()");
    buses_.spiTransfer(bytes, n);
}

}  // namespace norv::testbench
