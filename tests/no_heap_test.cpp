// Shows that no operation of the controllers, the autotuner, Print, Stream, Serial, EEPROM, the
// board stubs or the rest of the board interface allocates: this binary replaces the global
// allocation functions with ones that count, and runs every operation between two readings of
// the count. String is the one part that allocates, as on a board; what uses one allocates only
// through it.
//
// operator new and delete are replaced in every build. malloc, calloc and realloc are replaced
// too (forwarding to the C library's own entry points, so that the C library's internal calls
// are seen as well), except under AddressSanitizer, which owns them there: its allocation hook
// counts them instead, operator new's included.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <new>
#include <string>

#include "Autotune.h"
#include "Controller.h"
#include "EEPROM.h"
#include "PID.h"
#include "capture.h"
#include "devices.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define NORV_ASAN 1
#endif

namespace {

unsigned long allocations = 0;

}  // namespace

#if !defined(NORV_ASAN)
// The C library's own allocator, under the names it exports for replacements like this one.
extern "C" {
void* __libc_malloc(size_t size);                // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(size_t count, size_t size);  // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* p, size_t size);      // NOLINT(bugprone-reserved-identifier)
void __libc_free(void* p);                       // NOLINT(bugprone-reserved-identifier)

void* malloc(size_t size) noexcept {
    ++allocations;
    return __libc_malloc(size);
}
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's are reserved
void* calloc(size_t count, size_t size) noexcept {
    ++allocations;
    return __libc_calloc(count, size);
}
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): as for calloc
void* realloc(void* p, size_t size) noexcept {
    ++allocations;
    return __libc_realloc(p, size);
}
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): as for calloc
void free(void* p) noexcept {
    __libc_free(p);
}
}
const bool kCountsMalloc = true;

namespace {
// operator new counts once, not again in malloc.
void* uncounted(size_t size) {
    return __libc_malloc(size);
}
}  // namespace
const bool kNewCounts = true;
#else
#include <sanitizer/allocator_interface.h>

namespace {
void countAllocation(const volatile void* /*p*/, size_t /*size*/) {
    ++allocations;
}
void onFree(const volatile void* /*p*/) {}
// Every allocation the sanitizer makes for the program, malloc's and operator new's alike.
const int kHooks = __sanitizer_install_malloc_and_free_hooks(countAllocation, onFree);

void* uncounted(size_t size) {
    return malloc(size);
}
}  // namespace
const bool kCountsMalloc = kHooks != 0;
// The hook sees operator new's allocations; operator new does not count them again.
const bool kNewCounts = false;
#endif

namespace {

void* counted(size_t size) {
    allocations += kNewCounts ? 1 : 0;
    void* p = uncounted(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* countedAligned(size_t size, std::align_val_t align) {
    allocations += kNewCounts ? 1 : 0;
    const size_t a = static_cast<size_t>(align);
    void* p = aligned_alloc(a, (size + a - 1) / a * a);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

void* operator new(size_t size) {
    return counted(size);
}
void* operator new[](size_t size) {
    return counted(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    allocations += kNewCounts ? 1 : 0;
    return uncounted(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    allocations += kNewCounts ? 1 : 0;
    return uncounted(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t align) {
    return countedAligned(size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
    return countedAligned(size, align);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    free(p);
}

namespace {

template <typename F>
unsigned long allocationsDuring(F f) {
    // Read through volatile: under the sanitizer the count rises in its hook, behind calls the
    // compiler takes for the C library's, which touch no program data.
    const volatile unsigned long& count = allocations;
    const unsigned long before = count;
    f();
    return count - before;  // cppcheck-suppress duplicateExpression ; volatile, raised by f()
}

// Keep the optimizer from dropping an allocation or a computation whose result is unused.
void* volatile sink;
volatile double result;

class Text : public Printable {
  public:
    size_t writeTo(Print& p) const override { return p.print("text"); }
};

TEST(NoHeap, TheCountSeesOperatorNew) {
    EXPECT_EQ(allocationsDuring([] {
                  sink = ::operator new(8);
                  ::operator delete(sink);
              }),
              1u);
    EXPECT_GE(allocationsDuring([] { std::string s(100, 'x'); }), 1u);
}

TEST(NoHeap, TheCountSeesMallocAndTheCLibrary) {
    if (!kCountsMalloc) {
        GTEST_SKIP() << "malloc belongs to the sanitizer in this build";
    }
    EXPECT_EQ(allocationsDuring([] {
                  sink = malloc(16);
                  free(sink);
              }),
              1u);
    // The C library's own allocations count too: a new stream allocates its buffer on first use.
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_GE(allocationsDuring([f] { fputc('x', f); }), 1u);
    fclose(f);
}

template <typename V>
void driveController() {
    norv::PID<V> pid(V(1), V(0.5), V(0.9));
    pid.setTarget(V(30)).setKp(V(2)).setKi(V(1)).setKd(V(0.5));
    pid.setInput(V(0));
    pid.setInput(V(1), 10);
    pid.setInput(V(2), 5);
    pid.update(V(3), 0);
    pid.update(V(4), 1000);
    const norv::PID<V> copy = pid;
    result = static_cast<double>(copy.getOutput() + pid.getKp() + pid.getKi() + pid.getKd() +
                                 pid.getTarget());
}

TEST(NoHeap, Controller) {
    EXPECT_EQ(allocationsDuring(driveController<double>), 0u);
    EXPECT_EQ(allocationsDuring(driveController<float>), 0u);
}

template <typename V>
void driveProductionController() {
    typedef norv::Controller<V> C;
    C c(V(1), V(0.5), V(0.9));
    c.setTarget(V(30)).setOutputLimits(V(0), V(50)).setIntegralLimits(V(-10), V(10));
    c.setAntiWindup(C::BACK_CALCULATION).setTrackingTime(V(0.5)).setFilterN(V(8));
    c.setProportionalWeight(V(0.5)).setDerivativeWeight(V(0.25)).setFeedForward(V(2));
    c.setInput(V(0));
    c.setInput(V(1), 10);
    c.update(V(NAN), 10);
    c.setApplied(V(3));
    c.setKp(V(2)).setKi(V(1)).setKd(V(0.5)).setBumpless(false);
    c.setMode(C::MANUAL_MODE).setOutput(V(4)).update(V(2), 10);
    c.setMode(C::AUTOMATIC_MODE).setDirection(C::REVERSE_ACTION).setPeriod(10).setInput(V(3));
    c.setIntegral(V(1)).setFilterTime(V(0.1));
    const C copy = c.reset();
    result = static_cast<double>(copy.getOutput() + c.getP() + c.getI() + c.getD() + c.getKp() +
                                 c.getTarget()) +
             c.getNonFiniteCount();
}

TEST(NoHeap, ProductionController) {
    EXPECT_EQ(allocationsDuring(driveProductionController<double>), 0u);
    EXPECT_EQ(allocationsDuring(driveProductionController<float>), 0u);
}

volatile bool tunerDone;

// Every member of the autotuner, through an experiment on a lag to its result and a failure.
template <typename V>
void driveAutotune() {
    typedef norv::Autotune<V> T;
    T tuner(V(0), V(0), V(1), V(0.05));
    tuner.setCycles(3, 1).setTolerance(V(0.1)).setTimeout(600000UL).setReverse(false);
    tuner.setTarget(V(0)).setOutput(V(0), V(1)).setHysteresis(V(0.05));
    V y = V(0);
    for (unsigned long t = 0; t < 20000 && tuner.getState() == T::State::Running; t += 10) {
        y = y + V(0.05) * (tuner.setInput(y, t) - y);
    }
    const typename T::Gains g = tuner.getGains(T::Rule::NoOvershoot);
    const T copy = tuner;
    result =
        static_cast<double>(g.kp + g.ki + g.kd + g.pWeight + g.dWeight + copy.getUltimateGain() +
                            copy.getUltimatePeriod() + copy.getAmplitude() + copy.getOutput()) +
        static_cast<double>(copy.getCycles());
    tunerDone = copy.getState() == T::State::Done;
    tuner.restart().setInput(V(1));
    tuner.setInput(V(NAN), 10);
    result = result + static_cast<double>(tuner.getFailure());
}

TEST(NoHeap, Autotune) {
    EXPECT_EQ(allocationsDuring(driveAutotune<double>), 0u);
    EXPECT_TRUE(tunerDone);
    EXPECT_EQ(allocationsDuring(driveAutotune<float>), 0u);
    EXPECT_TRUE(tunerDone);
}

void drivePrint(Print& out) {
    out.write(static_cast<uint8_t>('a'));
    out.write(reinterpret_cast<const uint8_t*>("bc"), 2);
    out.write("de");
    out.write("fg", 2);
    out.write(static_cast<const char*>(nullptr));
    out.print("s");
    out.print('c');
    out.print(static_cast<unsigned char>(200), HEX);
    out.print(-42, DEC);
    out.print(42u, OCT);
    out.print(-9223372036854775807L - 1, DEC);
    out.print(-1L, BIN);
    out.print(18446744073709551615UL, 36);
    out.print(300UL, 0);
    out.print(65, 200);
    out.print(3.14159, 2);
    out.print(-0.001, 40);
    out.print(1e300, 2);
    out.print(4294967040.0, 0);
    out.print(-static_cast<double>(INFINITY), 2);
    out.print(static_cast<double>(NAN), 2);
    out.print(Text());
    out.println();
    out.println("s");
    out.println('c');
    out.println(static_cast<unsigned char>(1), DEC);
    out.println(1, DEC);
    out.println(1u, DEC);
    out.println(1L, DEC);
    out.println(1UL, DEC);
    out.println(1.5, 1);
    out.println(Text());
}

TEST(NoHeap, Print) {
    Recorder out;
    Refuser refuser;
    EXPECT_EQ(allocationsDuring([&out] { drivePrint(out); }), 0u);
    EXPECT_EQ(allocationsDuring([&refuser] { drivePrint(refuser); }), 0u);
    EXPECT_GT(out.size, 100u);
}

const char kInput[] = "ab-12,345x 3.25;abc\ndef xERRxOK aaab ababac 99999999999999999999 1.2.3";

void driveStream(ScriptedStream& in) {
    char buf[16];
    uint8_t bytes[16];
    in.timedPeek();
    in.timedRead();
    in.peekNextDigit();
    in.parseInt(',');
    in.parseFloat();
    in.readBytesUntil('\n', buf, sizeof buf);
    in.readBytesUntil('\n', bytes, 0);
    in.readBytes(buf, 3);
    in.readBytes(bytes, 1);
    in.findUntil("OK", "ERR");
    in.findUntil("OK", 2, nullptr, 0);
    in.find("aab");
    in.find(reinterpret_cast<const uint8_t*>("abac"));
    in.find("", 0);
    in.find(static_cast<const char*>(nullptr));
    ScriptedStream::MultiTarget targets[] = {{"zz", 2, 0}, {"99", 2, 0}};
    in.findMulti(targets, 2);
    in.parseInt();
    in.parseFloat('.');
    in.parseInt('\xFF');
    in.find("never");
    in.available();
    in.flush();
}

TEST(NoHeap, Stream) {
    ScriptedStream in(kInput, sizeof kInput - 1);
    EXPECT_EQ(allocationsDuring([&in] { driveStream(in); }), 0u);
    EXPECT_EQ(in.rest(), "");
}

void driveStdout() {
    Serial.begin(9600);
    Serial.setTimeout(0);
    Serial.print("hi");
    Serial.println(255, HEX);
    Serial.write(static_cast<uint8_t>('!'));
    Serial.println(-2.5, 1);
    Serial.parseInt();
    Serial.parseFloat();
    Serial.find("OK");
    Serial.findUntil("OK", "ERR");
    char buf[8];
    Serial.readBytes(buf, sizeof buf);
    Serial.readBytesUntil('\n', buf, sizeof buf);
    Serial.available();
    Serial.read();
    Serial.peek();
    Serial.flush();
    Serial.end();
    sink = static_cast<bool>(Serial) ? &Serial : nullptr;
    pinMode(13, OUTPUT);
    digitalWrite(13, 1);
    analogWrite(3, 200);
    digitalRead(2);
    analogRead(0);
    millis();
    Servo servo;
    servo.attach(9);
    servo.write(90);
    servo.detach();
}

TEST(NoHeap, SerialAndBoardStubs) {
    // Standard output's buffer is the C library's, allocated on its first use, which the
    // capture's own writes have made before the count starts.
    StdoutCapture capture;
    putchar('\n');
    const unsigned long count = allocationsDuring(driveStdout);
    const std::string text = capture.text();
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(text,
              "\nhiFF\r\n!-2.5\r\nSet pin[13] mode to o\nSet pin[13] value to 1\n"
              "Set pin[3] value to 200\nServo -> 90\n");
}

void isr() {}

const char kFlash[] PROGMEM = "flash";
const uint16_t kFlashWords[] PROGMEM = {1, 2};
const char* const kFlashTable[] PROGMEM = {kFlash};

// Everything beside the console stubs: pins, clock, arithmetic, program memory, F() strings.
void driveAdditions(Print& out) {
    attachInterrupt(digitalPinToInterrupt(2), isr, RISING);
    result = norv::attachedInterrupt(2).mode;
    detachInterrupt(2);
    noInterrupts();
    interrupts();
    result = norv::interruptsEnabled() ? 1 : 0;
    result = static_cast<double>(pulseIn(3, HIGH) + pulseInLong(3, LOW, 10));
    shiftOut(4, 5, MSBFIRST, 0xA5);
    result = shiftIn(4, 5, LSBFIRST);
    tone(8, 440);
    tone(8, 440, 100);
    noTone(8);
    result = static_cast<double>(micros());
    delay(1);
    delayMicroseconds(10);
    yield();
    result = min(1UL, 2) + max(1.5, 2) + constrain(5, 0, 3) + sq(3) + radians(90) + degrees(PI);
    result = static_cast<double>(map(5, 0, 10, 0, 100) + abs(-3) + abs(3UL));
    randomSeed(3);
    result = static_cast<double>(random(10) + random(-5, 5) + random(LONG_MIN, LONG_MAX));
    unsigned int bits = 0;
    bitSet(bits, 3);
    bitClear(bits, 3);
    bitWrite(bits, 1, true);
    result = static_cast<double>(bitRead(bits, 1) + bit(4) + lowByte(bits) + highByte(bits) +
                                 word(1, 2) + B101);
    char buf[16];
    result = pgm_read_byte(kFlash) + pgm_read_word(kFlashWords) + pgm_read_dword(kFlashWords);
    result = pgm_read_float(kFlashWords);
    sink = pgm_read_ptr(kFlashTable);
    strcpy_P(buf, kFlash);
    memcpy_P(buf, kFlash, 2);
    result = static_cast<double>(strlen_P(PSTR("abc")) + strcmp_P(buf, kFlash));
    snprintf_P(buf, sizeof buf, PSTR("%d"), 12);
    itoa(-12, buf, 10);
    char wide[72];
    ltoa(-1L, wide, 2);
    utoa(255u, buf, 16);
    ultoa(ULONG_MAX, buf, 36);
    dtostrf(-3.14159, 9, 3, buf);
    out.print(F("flash"));
    out.println(F("flash"));
    out.print(FPSTR(kFlash));
}

TEST(NoHeap, BoardAdditions) {
    Recorder out;
    StdoutCapture capture;
    putchar('\n');
    EXPECT_EQ(allocationsDuring([&out] { driveAdditions(out); }), 0u);
    EXPECT_EQ(allocationsDuring([] { driveAdditions(Serial); }), 0u);
    const std::string text = capture.text();
    EXPECT_NE(text.find("Set pin[8] tone off\n"), std::string::npos);
    EXPECT_NE(text.find("flashflash\r\nflash"), std::string::npos);
    EXPECT_EQ(out.text(), "flashflash\r\nflash");
}

void driveEEPROM(EEPROMClass& memory, const char* path) {
    memory.attachFile(path);
    memory.write(0, 1);
    memory.update(1, 2);
    memory[2] = 3;
    memory[2] += 1;
    memory[3] = memory[2];
    memory.put(10, 2.5);
    double d = 0;
    memory.get(10, d);
    for (EERef cell : memory) {
        result = cell;
    }
    result = memory.read(5) + memory.length() + d;
    memory.write(-1, 0);
    memory.detachFile();
    memory.write(0, 9);
}

TEST(NoHeap, EEPROMAndItsFile) {
    char dir[] = "/tmp/no_heap_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/eeprom";
    const std::string other = std::string(dir) + "/other";
    EXPECT_EQ(allocationsDuring([&path] { driveEEPROM(EEPROM, path.c_str()); }), 0u);
    EEPROMClass local;
    EXPECT_EQ(allocationsDuring([&other, &local] { driveEEPROM(local, other.c_str()); }), 0u);
    EXPECT_EQ(remove(path.c_str()), 0);  // both were written
    EXPECT_EQ(remove(other.c_str()), 0);
    EXPECT_EQ(rmdir(dir), 0);
}

TEST(NoHeap, StringOnlyWhenItNeedsRoom) {
    // Arguments that are Strings are made before the count: a text given where a String is
    // expected becomes a temporary String, which allocates.
    const String text("some text");
    const String needle("text");
    const String prefix("some");
    Recorder out;
    EXPECT_EQ(allocationsDuring([&] {
                  const String empty;
                  out.print(text);
                  out.println(text);
                  result = text.indexOf(needle) + text.lastIndexOf('e') + text.compareTo(empty) +
                           static_cast<double>(text == "x") + text.toInt() + text.toFloat();
                  result = static_cast<double>(text.startsWith(prefix)) + text.charAt(2);
                  char buf[4];
                  text.toCharArray(buf, sizeof buf);
                  const String none = text.substring(4, 4);
                  result = none.length();
              }),
              0u);
    ScriptedStream nothing("", 0);
    EXPECT_EQ(allocationsDuring([&nothing] {
                  result = nothing.readString().length() + nothing.readStringUntil('\n').length();
              }),
              0u);
}

TEST(NoHeap, ReadStringAllocatesOnlyThroughString) {
    if (!kCountsMalloc) {
        GTEST_SKIP() << "malloc belongs to the sanitizer in this build";
    }
    const char input[] = "a line of text";
    ScriptedStream in(input, sizeof input - 1);
    const unsigned long reading = allocationsDuring([&in] { result = in.readString().length(); });
    const unsigned long building = allocationsDuring([&input] {
        String s;
        for (const char* c = input; *c != '\0'; ++c) {
            s += *c;
        }
        result = s.length();
    });
    EXPECT_GT(reading, 0u);
    EXPECT_EQ(reading, building);
}

}  // namespace
