/*
 * Turns the text of scripted inputs into Input records, all of them or none. A Reader is a cursor
 * over one text that keeps the first fault; its methods each read one piece of the grammar, move
 * the cursor and return a plain value even after a fault, so a caller tests failed() before it
 * trusts the result. parseStatement() gathers the steps of one statement through a Reader, with
 * device() for the buses. parseScript() cuts a file into lines, strips comments and hands each
 * statement to parseStatement(). parseText() and parseTime() use single pieces of the same Reader,
 * so escapes and times read alike everywhere.
 */
#include "Script.h"

#include <Arduino.h>

#include <stdlib.h>

#include <utility>

#include "HexDigit.h"
#include "Models.h"

namespace norv {
namespace sketch {

// The limits and words here are repeated by hand in Reader (0..1023 in analogValue(), 0x7F in
// address(), the words of level()), so a change to the grammar has to be made in both places.
const char* const kScriptGrammar =
    "Scripted inputs (each flag may repeat; a scenario file has one statement a line, the same\n"
    "statements with their keyword, '#' starting a comment):\n"
    "  --pin PIN=LEVEL@TIME[,LEVEL@TIME...]      pin PIN = LEVEL@TIME, ...\n"
    "  --analog PIN=VALUE@TIME[,VALUE@TIME...]   analog PIN = VALUE@TIME, ...\n"
    "  --serial TEXT@TIME[,\"TEXT\"@TIME...]       serial TEXT@TIME, ...\n"
    "  --i2c ADDRESS=MODEL[:VALUE]               i2c ADDRESS = MODEL[:VALUE]\n"
    "  --i2c ADDRESS=VALUE@TIME[,VALUE@TIME...]  i2c ADDRESS = VALUE@TIME, ...\n"
    "  --spi PIN=MODEL[:VALUE]                   spi PIN = MODEL[:VALUE]\n"
    "  --spi PIN=VALUE@TIME[,VALUE@TIME...]      spi PIN = VALUE@TIME, ...\n"
    "  PIN    a pin of the board (0..21 on the host board), or A0, A1...: its analog\n"
    "         inputs (A0..A7 on the host board);\n"
    "         for analog, their numbers 0, 1... also name them\n"
    "  LEVEL  HIGH, LOW, 1 or 0; an edge fires the pin's attached interrupt\n"
    "  VALUE  0..1023 for analog; for a device its reading in its unit, e.g. 30 or -5.5\n"
    "  ADDRESS  an I2C address, 0x00..0x7F (0..127 is decimal: 27 is 0x1B)\n"
    "  MODEL  on I2C lcd, lcd20x4, eeprom or sensor, on SPI thermocouple (see --i2c, --spi);\n"
    "         MODEL attaches the device, VALUE@TIME sets its reading from TIME on\n"
    "  TEXT   \"...\" with the escapes \\n \\r \\t \\0 \\\\ \\\" \\xHH; unquoted, all up to the "
    "last\n"
    "         '@' with the same escapes, so --serial \"42\\n\"@300ms needs no more quotes;\n"
    "         an unquoted text holding @TIME, is refused: quote each, or repeat --serial\n"
    "  TIME   board time: a number with us, ms or s (decimals allowed: 1.5ms), or 0;\n"
    "         +TIME is that long after the step before it. Steps never go back in time.\n"
    "  e.g. --pin 2=LOW@1200ms,HIGH@+0.3ms,LOW@+0.2ms,HIGH@1300ms --analog A0=512@0\n";

namespace {

using testbench::hexDigit;

// Reads one statement, keeping the position of the first fault.
class Reader {
  public:
    // Holds a reference, not a copy: the string has to outlive the Reader, so a temporary must not
    // be passed.
    explicit Reader(const std::string& text) : s_(text) {}

    // A non-empty message is what marks a fault, so fail() must be given some text.
    bool failed() const { return !error_.message.empty(); }
    ScriptError error() const { return error_; }
    bool atEnd() {
        space();
        return k_ == s_.size();
    }

    size_t position() const { return k_; }

    // The first fault wins. Methods may therefore carry on after one with dummy values: the faults
    // that follow from it are dropped here. `at` is a 0-based position, the stored column is
    // 1-based.
    void fail(size_t at, const std::string& message) {
        if (!failed()) {
            error_.column = at + 1;
            error_.message = message;
        }
    }

    void space() {
        while (k_ < s_.size() && (s_[k_] == ' ' || s_[k_] == '\t')) {
            ++k_;
        }
    }

    // Blanks are skipped even when `c` is not there, so blanks may stand before any punctuation,
    // and a caller that then reports k_ points at the offending character, not at the blank before
    // it.
    bool take(char c) {
        space();
        if (k_ < s_.size() && s_[k_] == c) {
            ++k_;
            return true;
        }
        return false;
    }

    void expect(char c, const char* what) {
        if (!take(c)) {
            fail(k_, std::string("expected ") + what);
        }
    }

    // Decimal digits up to `max`; false (and a fault) when there are none or too many.
    bool number(uint64_t max, uint64_t& out, const char* what) {
        space();
        const size_t start = k_;
        uint64_t v = 0;
        while (k_ < s_.size() && isDigit(s_[k_])) {
            const auto d = static_cast<uint64_t>(s_[k_] - '0');
            // Tests before multiplying, so v * 10 + d cannot wrap even for UINT64_MAX. With max
            // 1023 and v 102, the digit 3 passes (1020 / 10 is 102) and the digit 4 does not (1019
            // / 10 is 101). `max` must be at least 9, or max - d would wrap.
            if (v > (max - d) / 10) {
                fail(start,
                     std::string(what) + " out of range (at most " + std::to_string(max) + ")");
                return false;
            }
            v = v * 10 + d;
            ++k_;
        }
        if (k_ == start) {
            fail(start, std::string("expected ") + what);
            return false;
        }
        // Written on success alone: the callers start their variable at 0 and rely on it staying
        // so after a fault.
        out = v;
        return true;
    }

    // Reads A0, A1... or a bare number and gives the board's pin number. After a fault the value
    // returned means nothing, but it is still computed from an `n` that may be out of range, so
    // the caller has to test failed().
    uint8_t pin(bool analog) {
        space();
        const size_t start = k_;
        uint64_t n = 0;
        // The analog inputs of the board the program is built for, as analogRead maps them.
        const uint8_t inputs = norv::analogInputCount();
        if (take('A')) {
            if (number(255, n, "an analog input number") && n >= inputs) {
                fail(start, "no analog input A" + std::to_string(n) + " (A0 to A" +
                                std::to_string(inputs - 1) + ")");
            }
            return norv::analogInputPin(static_cast<uint8_t>(n));
        }
        const uint8_t pins = norv::boardPinCount();
        if (!number(255, n, "a pin: 0..255 or A0, A1...")) {
            return 0;
        }
        // As analogRead(0) reads A0, an analog number below the count of inputs names one.
        if (analog && n < inputs) {
            // A bare number thus depends on the statement: with 8 analog inputs, "analog 3" is A3
            // while "pin 3" is pin 3, and "analog 9" falls through to pin 9.
            return norv::analogInputPin(static_cast<uint8_t>(n));
        }
        if (n >= pins) {
            fail(start, "no pin " + std::to_string(n) + " on this board: it has " +
                            std::to_string(pins) + " pins, 0.." + std::to_string(pins - 1));
        }
        return static_cast<uint8_t>(n);
    }

    int level() {
        space();
        for (const auto& word : {std::make_pair("HIGH", 1), std::make_pair("LOW", 0),
                                 std::make_pair("1", 1), std::make_pair("0", 0)}) {
            const std::string w = word.first;
            // Matches a prefix and does not look at what follows: in "10@0" the 1 is taken as a
            // level, and it is time() that then refuses the 0 where it expects '@'.
            if (s_.compare(k_, w.size(), w) == 0) {
                k_ += w.size();
                return word.second;
            }
        }
        fail(k_, "expected a level: HIGH, LOW, 1 or 0");
        return 0;
    }

    int analogValue() {
        uint64_t v = 0;
        number(1023, v, "an analog value 0..1023");
        return static_cast<int>(v);
    }

    // TIME after '@': absolute, or +TIME after `previous`; never before `previous`.
    uint64_t time(uint64_t previous) {
        expect('@', "'@' and a time");
        space();
        const size_t start = k_;
        const bool relative = take('+');
        uint64_t t = 0;
        // After an earlier fault no time is read and t stays 0; a fault raised further down is
        // then ignored by fail().
        if (!failed() && !duration(t)) {
            return 0;
        }
        if (relative) {
            if (t > UINT64_MAX - previous) {
                fail(start, "time out of range");
                return 0;
            }
            // HIGH@+0.3ms after LOW@1200ms gives 300 + 1200000 = 1200300. The first step of a
            // statement has `previous` 0, so there +TIME equals TIME.
            t += previous;
        } else if (t < previous) {
            // Equal times are accepted: two steps may fall on the same microsecond and keep their
            // written order.
            fail(start, "a step cannot come before the one before it");
        }
        return t;
    }

    // TEXT: quoted, or everything up to the last '@' of the statement.
    std::string text() {
        space();
        std::string out;
        if (take('"')) {
            // An escaped quote does not end the text, because character() takes the backslash and
            // the quote together. Blanks inside the quotes are kept.
            while (k_ < s_.size() && s_[k_] != '"') {
                character(out);
            }
            if (k_ == s_.size()) {
                fail(k_, "the text has no closing '\"'");
            } else {
                ++k_;
            }
            return out;
        }
        size_t end = s_.rfind('@');
        // The last '@' can lie behind the cursor, when it belongs to an earlier step: in "a"@1s,b
        // it is at 3 while the text b starts at 7.
        if (end == std::string::npos || end < k_) {
            fail(s_.size(), "expected '@' and a time after the text");
            return out;
        }
        // Blanks before the '@' are not part of an unquoted text; one that is wanted there can be
        // written \x20 or the text quoted.
        while (end > k_ && (s_[end - 1] == ' ' || s_[end - 1] == '\t')) {
            --end;
        }
        // A shell takes the quotes off "a"@1s,"b"@2s: both texts would arrive at the last time.
        for (size_t at = s_.find('@', k_); at < end; at = s_.find('@', at + 1)) {
            // In a@1s,b@2s the '@' at 1 starts "@1s,", four characters, so the text is refused. In
            // me@home@1s no time follows the first '@', and the text is me@home.
            const size_t step = stepAt(at);
            if (step != 0) {
                fail(at, "the unquoted text holds '" + s_.substr(at, step) +
                             "', so it would arrive whole at the last time: quote each text "
                             "('\"a\"@1s,\"b\"@2s' on a shell) or give each its own --serial "
                             "(or statement)");
                return out;
            }
        }
        while (k_ < end && !failed()) {
            character(out);
        }
        return out;
    }

    // Every character to the end, escapes read.
    std::string rest() {
        std::string out;
        while (k_ < s_.size() && !failed()) {
            character(out);
        }
        return out;
    }

    // A number with its unit, in microseconds; 0 may stand alone.
    bool duration(uint64_t& out) {
        const size_t start = k_;
        uint64_t whole = 0;
        if (!number(UINT64_MAX, whole, "a time")) {
            return false;
        }
        std::string fraction;
        // No blank is skipped after the digits, so '.' and the unit must follow directly: "5 ms"
        // is refused. ".5ms" has already failed in number(), which needs a digit.
        if (k_ < s_.size() && s_[k_] == '.') {
            ++k_;
            while (k_ < s_.size() && isDigit(s_[k_])) {
                fraction.push_back(s_[k_++]);
            }
            if (fraction.empty()) {
                fail(k_, "expected digits after '.'");
                return false;
            }
        }
        uint64_t scale = 0;
        if (s_.compare(k_, 2, "us") == 0) {
            scale = 1;
            k_ += 2;
        } else if (s_.compare(k_, 2, "ms") == 0) {
            scale = 1000;
            k_ += 2;
        } else if (s_.compare(k_, 1, "s") == 0) {
            scale = 1000000;
            k_ += 1;
        } else if (whole == 0 && fraction.empty()) {
            // Reached by a bare 0 only; "0.0" has a fraction and needs a unit. A letter right
            // after the 0, as in "0x", is still a fault.
            out = 0;
            return !letterFollows();
        } else {
            fail(k_, "a time needs a unit: us, ms or s");
            return false;
        }
        if (letterFollows()) {
            return false;
        }
        if (whole > UINT64_MAX / scale) {
            fail(start, "time out of range");
            return false;
        }
        uint64_t t = whole * scale;
        uint64_t weight = scale;
        // Integer arithmetic, so no rounding: 1.5ms starts at t = 1000, weight falls from 1000 to
        // 100, and 5 * 100 makes 1500. Once weight reaches 0 further zeros are harmless, so
        // 1.5000ms passes, but 0.0005ms would need half a microsecond and is refused.
        for (const char d : fraction) {
            weight /= 10;
            if (weight == 0 && d != '0') {
                fail(start, "a time finer than a microsecond");
                return false;
            }
            t += weight * static_cast<uint64_t>(d - '0');  // below one unit: cannot overflow far
        }
        // The fraction adds less than one unit, so the sum can wrap at most once, and a wrapped
        // sum is smaller than the whole part it started from.
        if (t < whole * scale) {
            fail(start, "time out of range");
            return false;
        }
        out = t;
        return true;
    }

    // An I2C address: 0x00..0x7F in hex, or 0..127 in decimal.
    uint8_t address() {
        space();
        const size_t start = k_;
        uint64_t n = 0;
        if (s_.compare(k_, 2, "0x") == 0 || s_.compare(k_, 2, "0X") == 0) {
            k_ += 2;
            const size_t digits = k_;
            // Stops as soon as n passes 0x7F, which keeps a long run of digits from overflowing
            // it: 0x1234 stops at 0x123 and is refused below. Leading zeros do no harm.
            while (k_ < s_.size() && hexDigit(s_[k_]) >= 0 && n <= 0x7F) {
                n = n * 16 + static_cast<uint64_t>(hexDigit(s_[k_++]));
            }
            if (k_ == digits) {
                fail(start, "expected an I2C address: 0x00..0x7F, or 0..127 in decimal");
            }
        } else {
            // The limit is 255, not 127, so that 128 to 255 get the clearer message about the
            // address range below.
            number(255, n, "an I2C address: 0x00..0x7F, or 0..127 in decimal");
        }
        if (!failed() && n > 0x7F) {
            fail(start, "an I2C address is 0x00..0x7F (0..127 in decimal)");
        }
        return static_cast<uint8_t>(n);
    }

    // Whether a model's name comes next (a reading starts with a digit or a sign).
    bool nameFollows() {
        space();
        return k_ < s_.size() && s_[k_] >= 'a' && s_[k_] <= 'z';
    }

    // Digits count as part of a name, or lcd20x4 would be cut after lcd. Without a lower-case
    // letter or digit at the cursor the result is empty; device() calls this after nameFollows().
    std::string name() {
        space();
        const size_t start = k_;
        while (k_ < s_.size() && ((s_[k_] >= 'a' && s_[k_] <= 'z') || isDigit(s_[k_]))) {
            ++k_;
        }
        return s_.substr(start, k_ - start);
    }

    // A reading: an optional '-', at most seven digits, and at most six decimals.
    double reading() {
        space();
        const size_t start = k_;
        take('-');
        const size_t digits = k_;
        while (k_ < s_.size() && isDigit(s_[k_])) {
            ++k_;
        }
        const size_t whole = k_ - digits;
        size_t decimals = 0;
        if (whole > 0 && k_ < s_.size() && s_[k_] == '.') {
            ++k_;
            for (; k_ < s_.size() && isDigit(s_[k_]); ++k_) {
                ++decimals;
            }
            if (decimals == 0) {
                fail(k_, "expected digits after '.'");
            }
        }
        if (whole == 0) {
            fail(start, "expected a reading: a number such as 30 or -5.5");
        } else if (whole > 7 || decimals > 6) {
            fail(start, "a reading has at most seven digits and six decimals");
        }
        // strtod() sees just the characters checked above, so the other forms it knows (exponents,
        // hex, inf, nan) cannot get in.
        return failed() ? 0 : strtod(s_.substr(start, k_ - start).c_str(), nullptr);
    }

  private:
    // The length of "@TIME," at `at` (spaces allowed as in a step), 0 if there is none.
    size_t stepAt(size_t at) const {
        // A second Reader tries the step, so a failed try leaves this one's position and error
        // untouched. The copy is named because the Reader refers to it.
        const std::string after = s_.substr(at + 1);
        Reader r(after);
        r.take('+');
        r.space();
        uint64_t t = 0;
        if (!r.duration(t) || !r.take(',')) {
            return 0;
        }
        // r.k_ counts from after the '@', so 1 is added for the '@' itself.
        return r.k_ + 1;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // One character of a text, or its escape.
    void character(std::string& out) {
        if (s_[k_] != '\\') {
            out.push_back(s_[k_++]);
            return;
        }
        // Faults point at the backslash. A backslash that ends the text gives c = '\0', which
        // falls to the default case as an unknown escape.
        const size_t at = k_++;
        const char c = k_ < s_.size() ? s_[k_++] : '\0';
        switch (c) {
            case 'n':
                out.push_back('\n');
                return;
            case 'r':
                out.push_back('\r');
                return;
            case 't':
                out.push_back('\t');
                return;
            case '0':
                // Adds a real zero byte, so the text must be handled by its length, not as a C
                // string. There are no octal escapes: \012 is a zero byte, then "12".
                out.push_back('\0');
                return;
            case '\\':
            case '"':
                out.push_back(c);
                return;
            case 'x':
                // Exactly two digits are taken: \x41B is 'A' followed by 'B'.
                if (k_ + 1 < s_.size() && hexDigit(s_[k_]) >= 0 && hexDigit(s_[k_ + 1]) >= 0) {
                    out.push_back(static_cast<char>(hexDigit(s_[k_]) * 16 + hexDigit(s_[k_ + 1])));
                    k_ += 2;
                    return;
                }
                fail(at, "\\x needs two hex digits");
                return;
            default:
                fail(at, "unknown escape (\\n \\r \\t \\0 \\\\ \\\" \\xHH)");
                k_ = s_.size();
        }
    }

    // Records the fault itself, so duration() has only to return false. It is what refuses "5sec",
    // where the unit s has already matched.
    bool letterFollows() {
        if (k_ < s_.size() &&
            ((s_[k_] >= 'a' && s_[k_] <= 'z') || (s_[k_] >= 'A' && s_[k_] <= 'Z'))) {
            fail(k_, "a time needs a unit: us, ms or s");
            return true;
        }
        return false;
    }

    const std::string& s_;
    size_t k_ = 0;
    ScriptError error_;
};

// PLACE = MODEL[:VALUE], or PLACE = VALUE@TIME, ... for the device there.
void device(Reader& r, bool spi, std::vector<Input>& inputs) {
    // A chip select is read as a digital pin: a bare 3 is pin 3, not A3.
    const uint8_t place = spi ? r.pin(false) : r.address();
    r.expect('=', spi ? "'=' after the chip select" : "'=' after the address");
    if (r.failed()) {
        return;
    }
    if (r.nameFollows()) {
        const size_t at = r.position();
        Input in;
        in.kind = spi ? Input::SpiDevice : Input::I2cDevice;
        in.pin = place;
        in.model = r.name();
        const Model* model = findModel(spi, in.model);
        if (model == nullptr) {
            r.fail(at, "no " + std::string(spi ? "SPI" : "I2C") + " model '" + in.model +
                           "'; the models are " + modelNames(spi));
            return;
        }
        // The model's own starting value holds unless ":VALUE" replaces it.
        in.reading = model->initial;
        if (r.take(':')) {
            if (!model->reading) {
                r.fail(at, in.model + " takes no reading");
                return;
            }
            in.reading = r.reading();
        }
        inputs.push_back(in);
        return;
    }
    uint64_t previous = 0;
    do {
        Input in;
        in.kind = spi ? Input::SpiReading : Input::I2cReading;
        in.pin = place;
        in.reading = r.reading();
        in.time = previous = r.failed() ? 0 : r.time(previous);
        inputs.push_back(in);
    } while (!r.failed() && r.take(','));
}

}  // namespace

// Steps gather in a local vector and reach `out` only when the whole statement is without fault.
// On success the error returned has an empty message and column 0.
ScriptError parseStatement(const std::string& what, const std::string& text,
                           std::vector<Input>& out) {
    Reader r(text);
    std::vector<Input> inputs;
    uint64_t previous = 0;
    if (what == "serial") {
        do {
            Input in;
            in.kind = Input::Serial;
            in.bytes = r.text();
            in.time = previous = r.time(previous);
            inputs.push_back(in);
        } while (!r.failed() && r.take(','));
    } else if (what == "i2c" || what == "spi") {
        device(r, what == "spi", inputs);
    } else {
        // Any word not tested above is read as a pin statement, so the caller has to check the
        // keyword first, as parseScript() does.
        const bool analog = what == "analog";
        const uint8_t pin = r.pin(analog);
        r.expect('=', "'=' after the pin");
        do {
            Input in;
            in.kind = analog ? Input::Analog : Input::Level;
            in.pin = pin;
            // After a fault in the pin or '=', the body still runs once and stores a step of
            // zeros; it is dropped with the rest of `inputs`.
            in.value = r.failed() ? 0 : (analog ? r.analogValue() : r.level());
            in.time = previous = r.failed() ? 0 : r.time(previous);
            inputs.push_back(in);
        } while (!r.failed() && r.take(','));
    }
    if (!r.failed() && !r.atEnd()) {
        r.expect(',', "',' and another step, or the end");
    }
    if (!r.failed()) {
        out.insert(out.end(), inputs.begin(), inputs.end());
    }
    return r.error();
}

ScriptResult parseScript(const std::string& text, std::vector<Input>& out) {
    std::vector<Input> inputs;
    ScriptResult result;
    size_t start = 0;
    // `start` passes text.size() only after the last line, so a last line without a newline is
    // read too, and an empty text makes one pass over an empty line.
    for (size_t line = 1; start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string s = text.substr(start, end - start);
        start = end + 1;
        if (!s.empty() && s.back() == '\r') {
            s.pop_back();
        }
        // A byte-order mark, as some editors write one, is no part of the first statement.
        if (line == 1 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            s.erase(0, 3);
        }
        // A '#' outside a quoted text starts a comment.
        bool quoted = false;
        // Inside quotes a backslash skips the next character, so \" does not end the quotes. In an
        // unquoted serial text a '#' cuts the line; it can be written \x23.
        for (size_t k = 0; k < s.size(); ++k) {
            if (quoted && s[k] == '\\') {
                ++k;
            } else if (s[k] == '"') {
                quoted = !quoted;
            } else if (!quoted && s[k] == '#') {
                s.resize(k);
                break;
            }
        }
        size_t k = s.find_first_not_of(" \t");
        if (k == std::string::npos) {
            // The loop still advances `line`, so blank and comment lines count and the number
            // reported is that of the file.
            continue;
        }
        size_t word = k;
        while (word < s.size() &&
               ((s[word] >= 'a' && s[word] <= 'z') || (s[word] >= '0' && s[word] <= '9'))) {
            ++word;
        }
        const std::string keyword = s.substr(k, word - k);
        if (keyword != "pin" && keyword != "analog" && keyword != "serial" && keyword != "i2c" &&
            keyword != "spi") {
            result.line = line;
            result.error.column = k + 1;
            result.error.message = "expected a statement: pin, analog, serial, i2c or spi";
            return result;
        }
        // Each statement starts its times anew from 0: a leading +TIME does not refer to the line
        // above, and statements need not be in time order.
        const ScriptError e = parseStatement(keyword, s.substr(word), inputs);
        if (!e.message.empty()) {
            result.line = line;
            result.error = e;
            // The parser saw the line from `word` on. In "pin 2=UP@0" it reports column 4 for the
            // U; adding word = 3 gives column 7 of the line.
            result.error.column += word;
            return result;
        }
    }
    // Inputs are added in file order, not sorted by time. Doing it after the last line leaves
    // `out` untouched when a later line has a fault.
    out.insert(out.end(), inputs.begin(), inputs.end());
    return result;
}

ScriptError parseText(const std::string& text, std::string& out) {
    Reader r(text);
    std::string bytes = r.rest();
    if (!r.failed()) {
        out = std::move(bytes);
    }
    return r.error();
}

const char* const kTimeForm = "a time is a number with us, ms or s (250us, 1.5ms, 5s), or 0";

// `out` changes on success alone, and `why` on failure alone. Only the message is passed on, not
// the column, which is why the position given to fail() below does not matter.
bool parseTime(const std::string& text, uint64_t& out, std::string* why) {
    Reader r(text);
    r.space();
    uint64_t t = 0;
    if (r.duration(t) && !r.atEnd()) {
        r.fail(0, "text after the time");
    }
    if (r.failed()) {
        if (why != nullptr) {
            *why = r.error().message;
        }
        return false;
    }
    out = t;
    return true;
}

}  // namespace sketch
}  // namespace norv
