/*
 * Turns the command line into an Options value or one error text, and writes the help from the
 * same table, so that an option's name, value, help and effect stand in one row. parse() splits
 * each argument, finds its row and lets the row's function store the value, mostly through the
 * small converters above the table. A value is judged as it arrives, while rules that span several
 * options wait until the arguments are used up. An empty error means success; after an error the
 * options may be only partly filled.
 */
#include "Options.h"

#include "Models.h"

#include <string>

#include "InputFile.h"

namespace norv {
namespace sketch {

namespace {

// 2^28 entries of 16 bytes: 4 GiB, reserved only as the trace fills.
constexpr unsigned long kMaxTraceLimit = 1UL << 28;

// A decimal count: digits only, within the range of unsigned long.
bool count(const char* text, std::optional<unsigned long>& out) {
    unsigned long value = 0;
    // Without this test the loop would not run and an empty text would count as 0.
    if (*text == '\0') {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        const auto digit = static_cast<unsigned long>(*c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With a 64-bit
        // unsigned long the maximum ends in ...1615: after 1844674407370955161 a digit 5 still
        // fits, because (max - 5) / 10 is that same number, while for a digit 6 the bound is one
        // lower and the text is refused.
        if (value > (static_cast<unsigned long>(-1) - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    // Written only on success, so a refused text leaves the option as it was, unset or with an
    // earlier value.
    out = value;
    return true;
}

// A time as the scripted inputs write one: 1.5s, 200ms, 0; a refusal says what one looks like.
bool duration(const char* text, std::optional<uint64_t>& out, std::string& error) {
    uint64_t t = 0;
    // parseTime() puts its reason in `error` first; the accepted form is then added to that
    // reason.
    if (!parseTime(text, t, &error)) {
        error += "; ";
        error += kTimeForm;
        return false;
    }
    out = t;
    return true;
}

}  // namespace

// Takes a bare number as milliseconds and anything else as a time with its unit. Both end up in
// microseconds: "250" passes count() and becomes 250000, while "250ms" stops count() at the 'm'
// and goes on to duration(). Used for --millis and --timeout; the other time options call
// duration() directly.
bool parseUntil(const char* text, std::optional<uint64_t>& out, std::string& error) {
    std::optional<unsigned long> ms;
    if (count(text, ms)) {
        // The product below must fit 64 bits, so the largest bare number is 18446744073709551.
        if (*ms > UINT64_MAX / 1000) {
            error = "time out of range";
            return false;
        }
        out = uint64_t{*ms} * 1000;
        return true;
    }
    if (duration(text, out, error)) {
        return true;
    }
    // duration() has already written why the text is no time, so the second accepted form is added
    // to its message.
    error += "; or a number of milliseconds";
    return false;
}

namespace {

// A file name: anything but empty.
bool text(const char* value, std::string& out) {
    if (*value == '\0') {
        return false;
    }
    out = value;
    return true;
}

// A statement of the scripted inputs; a fault names its column in the value.
bool statement(const char* what, const char* value, Options& o, std::string& error) {
    // The --pin, --analog, --serial, --i2c and --spi options all put their inputs in the one list
    // o.inputs, as a script file does. That shared list is what lets checkDevices() compare a
    // device from one option with a reading from another.
    const ScriptError e = parseStatement(what, value, o.inputs);
    if (e.message.empty()) {
        return true;
    }
    error = "column " + std::to_string(e.column) + ": " + e.message;
    return false;
}

// A text with the scripted inputs' escapes; a fault names its column in the value.
bool serialText(const char* value, std::optional<std::string>& out, std::string& error) {
    // The text is decoded into a local, so a fault halfway leaves `out` untouched. Because `out`
    // is optional, an empty text that was given still differs from no option at all.
    std::string bytes;
    const ScriptError e = parseText(value, bytes);
    if (!e.message.empty()) {
        error = "column " + std::to_string(e.column) + ": " + e.message;
        return false;
    }
    out = bytes;
    return true;
}

// A scenario file; a fault names the file, its line and its column.
bool script(const char* path, Options& o, std::string& error) {
    std::string lines;
    if (!readInputFile(path, lines, error)) {
        // A file that cannot be read has no line or column to name, so the message says instead
        // that the script was being read, followed by the reason with the path.
        error = "the script: " + error;
        return false;
    }
    const ScriptResult r = parseScript(lines, o.inputs);
    if (r.error.message.empty()) {
        return true;
    }
    error = std::string(path) + ":" + std::to_string(r.line) + ":" +
            std::to_string(r.error.column) + ": " + r.error.message;
    return false;
}

bool pinLog(const char* value, Options::PinLog& out) {
    // The words must match exactly, case included. A miss leaves no reason of its own, so parse()
    // reports the plain "invalid value". That `trace` also needs a trace file is checked in
    // parse(), since --trace may come later.
    const std::pair<const char*, Options::PinLog> kModes[] = {
        {"stdout", Options::PinLog::Stdout},
        {"stderr", Options::PinLog::Stderr},
        {"trace", Options::PinLog::Trace},
        {"none", Options::PinLog::None},
    };
    for (const auto& mode : kModes) {
        if (std::string(value) == mode.first) {
            out = mode.second;
            return true;
        }
    }
    return false;
}

// A row of the table. `value` does two jobs: it is the placeholder shown in the help, and its
// being nullptr tells parse() that the option takes no value. The setters capture nothing, which
// is what lets the lambdas in the table convert to this plain function pointer.
struct Option {
    const char* name;
    const char* value;  // the value's name in the usage text; nullptr for a flag
    const char* help;
    // Stores the value (nullptr for a flag); false when the value is not valid, with the
    // reason in `error` or, left empty, the plain "invalid value".
    bool (*set)(Options& options, const char* value, std::string& error);
};

// The order here is the order of the help. Help text of more than one line carries its own line
// breaks, each followed by 24 blanks to match the column that usage() pads to; changing one means
// changing the other. A new option needs a row here, and a rule in parse() only where it depends
// on another option.
const Option kOptions[] = {
    {"--loops", "N", "stop after N calls of loop()",
     [](Options& o, const char* v, std::string&) { return count(v, o.loops); }},
    {"--millis", "TIME",
     "stop before a loop() that would start at TIME or later; a bare number\n"
     "                        is milliseconds (--millis 250 is --millis 250ms)",
     [](Options& o, const char* v, std::string& e) { return parseUntil(v, o.until, e); }},
    {"--virtual", nullptr, "run on board time: waits cost nothing, and TIME above is board time",
     [](Options& o, const char*, std::string&) {
         // The setter only records the flag. Its conflict with --realtime is judged after the
         // loop, so the order of the two on the command line makes no difference.
         o.virtualTime = true;
         return true;
     }},
    {"--trace", "FILE",
     "write the pins and serial traffic to FILE (VCD if it ends in .vcd, else CSV)",
     [](Options& o, const char* v, std::string&) { return text(v, o.trace); }},
    {"--trace-limit", "N",
     "the trace keeps the first N entries (1048576 unless set) and counts\n"
     "                        the rest",
     [](Options& o, const char* v, std::string& e) {
         std::optional<unsigned long> n;
         // count() is tested first, as `n` holds nothing to read when it fails. Zero and anything
         // above 268435456 get the range as their reason.
         if (!count(v, n) || *n == 0 || *n > kMaxTraceLimit) {
             e = "a count of entries, 1.." + std::to_string(kMaxTraceLimit);
             return false;
         }
         o.traceLimit = *n;
         return true;
     }},
    {"--display", "FILE",
     "write the displays of the --i2c LCDs at the end of the run to FILE\n"
     "                        (unset, to standard error: standard output is Serial's alone)",
     [](Options& o, const char* v, std::string&) { return text(v, o.display); }},
    {"--html", "FILE",
     "write the run as one HTML page to FILE, however it ends: every pin, port,\n"
     "                        bus address and --i2c LCD on one board-time axis",
     [](Options& o, const char* v, std::string&) { return text(v, o.html); }},
    {"--screenshots", "DIR",
     "write a PNG picture of each display and light (the --i2c LCDs, the\n"
     "                        circuit's parts) to DIR at the end of the run",
     [](Options& o, const char* v, std::string&) { return text(v, o.screenshots); }},
    {"--serial-input", "TEXT",
     "TEXT arrives on Serial at the start; it reads the escapes of --serial's\n"
     "                        TEXT (\\n is a line end), and quotes and '@' are its own",
     [](Options& o, const char* v, std::string& e) { return serialText(v, o.serialInput, e); }},
    {"--serial-file", "FILE", "the bytes of FILE arrive on Serial at the start",
     [](Options& o, const char* v, std::string&) { return text(v, o.serialFile); }},
    {"--terminal", nullptr, "Serial also reads what is typed on standard input",
     [](Options& o, const char*, std::string&) {
         o.terminal = true;
         return true;
     }},
    {"--realtime", nullptr,
     "run on the bench at the wall clock's pace, sleeping while the sketch\n"
     "                        waits (the bench options below and above imply it)",
     [](Options& o, const char*, std::string&) {
         o.realTime = true;
         return true;
     }},
    {"--no-line-rate", nullptr,
     "serial bytes take no board time (by default each takes ten bit times\n"
     "                        at the rate of begin())",
     [](Options& o, const char*, std::string&) {
         o.lineRate = false;
         return true;
     }},
    {"--pin", "PIN=LEVEL@TIME,...", "the input's level from each TIME on (see below)",
     [](Options& o, const char* v, std::string& e) { return statement("pin", v, o, e); }},
    {"--analog", "PIN=VALUE@TIME,...", "the analog input's value from each TIME on",
     [](Options& o, const char* v, std::string& e) { return statement("analog", v, o, e); }},
    {"--serial", "TEXT@TIME,...", "TEXT arrives on Serial at board time TIME",
     [](Options& o, const char* v, std::string& e) { return statement("serial", v, o, e); }},
    {"--script", "FILE", "the scripted inputs of FILE, a statement a line",
     [](Options& o, const char* v, std::string& e) { return script(v, o, e); }},
    {"--pin-log", "WHERE",
     "the pin lines go to WHERE: stdout, stderr, trace (the --trace file\n"
     "                        only) or none; unset, stdout, and under --virtual trace or none",
     [](Options& o, const char* v, std::string&) { return pinLog(v, o.pinLog); }},
    {"--hang-limit", "TIME",
     "board time a setup() or loop() may take before it counts as hung\n"
     "                        (exit status 3), judged at each board call and at the end of\n"
     "                        the pass; 1 h unless set on board time, none on the wall clock",
     [](Options& o, const char* v, std::string& e) { return duration(v, o.hangLimit, e); }},
    {"--watchdog", "TIME",
     "wall time without any board call after which the sketch counts as hung\n"
     "                        (exit status 3); 10 s unless set, 0 for none; in every run",
     [](Options& o, const char* v, std::string& e) { return duration(v, o.watchdog, e); }},
    {"--idle-step", "TIME",
     "how far each clock read (and each read of a pin or port that has nothing)\n"
     "                        moves board time; 10us unless set, 0 stops the clock for reads",
     [](Options& o, const char* v, std::string& e) { return duration(v, o.idleStep, e); }},
    {"--i2c", "ADDRESS=MODEL",
     "a device model on the I2C bus: lcd (a 16x2 LCD backpack, its display\n"
     "                        shown at the end, see --display), lcd20x4, eeprom (32 KiB) or\n"
     "                        sensor (a temperature sensor, 25 degrees unless given: sensor:30);\n"
     "                        ADDRESS=VALUE@TIME,... sets the reading of the device there\n"
     "                        from each TIME on; repeatable",
     [](Options& o, const char* v, std::string& e) { return statement("i2c", v, o, e); }},
    {"--spi", "PIN=MODEL",
     "a device model behind the SPI chip select PIN: thermocouple (a\n"
     "                        thermocouple converter, 25 degrees unless given); "
     "PIN=VALUE@TIME,...\n"
     "                        sets its reading from each TIME on; repeatable",
     [](Options& o, const char* v, std::string& e) { return statement("spi", v, o, e); }},
    {"--circuit", "FILE",
     "the parts and wires of a circuit file (diagram.json) on the bench; the\n"
     "                        README's \"Circuits\" lists the parts",
     [](Options& o, const char* v, std::string&) { return text(v, o.circuit); }},
    {"--circuit-board", "ID",
     "with a circuit of several boards: this program is the board part ID, with\n"
     "                        the parts wired to it (the README's \"Several boards\")",
     [](Options& o, const char* v, std::string&) { return text(v, o.circuitBoard); }},
    {"--scenario", "FILE",
     "run the steps of a scenario file against the circuit, on board time\n"
     "                        (exit status 4 when a step fails, 42 at the time-out)",
     [](Options& o, const char* v, std::string&) { return text(v, o.scenario); }},
    {"--timeout", "TIME",
     "the board time a scenario may take (milliseconds, or a time such as\n"
     "                        10s); 30 s unless set",
     [](Options& o, const char* v, std::string& e) { return parseUntil(v, o.timeout, e); }},
    {"--expect-text", "TEXT",
     "with --circuit: the run passes once Serial has printed TEXT; repeatable",
     [](Options& o, const char* v, std::string&) {
         // Each use adds a text to the list instead of replacing the last one. An empty text is
         // refused by the return value below.
         o.expectText.emplace_back(v);
         return *v != '\0';
     }},
    {"--fail-text", "TEXT", "with --circuit: the run fails (exit status 4) once Serial prints TEXT",
     [](Options& o, const char* v, std::string&) {
         o.failText.emplace_back(v);
         return *v != '\0';
     }},
    {"--help", nullptr, "print this text and exit (also -h)",
     [](Options& o, const char*, std::string&) {
         o.help = true;
         return true;
     }},
};

// Names match in full, so "--pin" never picks "--pin-log" and a shortened name is unknown. "-h"
// has no row of its own and is rewritten to "--help" first. The result points into the static
// table.
const Option* lookup(const std::string& given) {
    const std::string name = given == "-h" ? "--help" : given;
    for (const Option& option : kOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

// Starts at 1 because argv[0] is the program. The first fault ends the parsing with its text in
// `error`, so the caller has to look there before using the options. Even --help doesn't stop the
// loop: arguments after it are still parsed and can still be refused.
Parsed parse(int argc, const char* const* argv) {
    Parsed parsed;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        // Only the first '=' separates name and value, so "--pin=13=1@0" gives the name "--pin"
        // and the value "13=1@0". With no '=' the position is npos and substr() takes the whole
        // argument as the name.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const Option* option = lookup(name);
        if (option == nullptr) {
            parsed.error = "unknown option '" + arg + "'";
            return parsed;
        }
        std::string value;
        if (option->value == nullptr) {
            if (equals != std::string::npos) {
                parsed.error = name + " takes no value";
                return parsed;
            }
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (k + 1 < argc) {
            // The next argument is taken as the value whatever it begins with, and moving `k`
            // keeps the loop from reading it again as an option.
            value = argv[++k];
        } else {
            parsed.error = name + " needs a value " + option->value;
            return parsed;
        }
        std::string why;
        // A flag's setter gets nullptr and must not read it. The text passed otherwise belongs to
        // `value`, which ends with this turn of the loop, so a setter has to copy what it keeps.
        if (!option->set(parsed.options, option->value == nullptr ? nullptr : value.c_str(), why)) {
            parsed.error = "invalid value '";
            parsed.error += value;
            parsed.error += "' for ";
            parsed.error += name;
            if (name == "--script") {
                parsed.error = why;  // it names the file, its line and its column
            } else if (!why.empty()) {
                // By now `k` stands at the argument that holds the value: a bad value in "--millis
                // x" at the start is argument 2, in "--millis=x" argument 1. A column in `why`
                // counts within the value, not within the whole argument.
                parsed.error += ": argument " + std::to_string(k) + ", " + why;
            }
            return parsed;
        }
    }
    Options& o = parsed.options;
    // Any one of the three makes the run a scenario. --timeout alone does not, so it needs a
    // circuit below but doesn't switch to board time.
    const bool scenario = !o.scenario.empty() || !o.expectText.empty() || !o.failText.empty();
    // Tested ahead of the other circuit rules, so a board ID without a circuit is reported as such
    // even when a scenario is given too.
    if (o.circuit.empty() && !o.circuitBoard.empty()) {
        parsed.error = "--circuit-board needs --circuit FILE";
        return parsed;
    }
    if (!o.circuitBoard.empty() && scenario) {
        parsed.error =
            "--scenario, --expect-text and --fail-text run on a circuit of one board, not on "
            "one board of several";
        return parsed;
    }
    if (o.circuit.empty() && (scenario || o.timeout)) {
        parsed.error = "--scenario, --timeout, --expect-text and --fail-text need --circuit FILE";
        return parsed;
    }
    // A scenario's steps and its time-out are in board time.
    if (scenario && !o.realTime) {
        // Skipped when --realtime was given, so a scenario can run at the wall clock's pace.
        // Setting the flag regardless would make the next test refuse that pair, though the user
        // never wrote --virtual.
        o.virtualTime = true;
    }
    if (o.virtualTime && o.realTime) {
        parsed.error = "--virtual and --realtime exclude each other";
    } else if (o.pinLog == Options::PinLog::Trace && o.trace.empty()) {
        parsed.error = "--pin-log trace needs --trace FILE";
    } else {
        // Comes last because it needs the complete list: a reading may stand before the device it
        // is for, as in "--i2c 0x48=30@1s --i2c 0x48=sensor". It returns an empty text when it
        // finds no fault, which leaves `error` meaning success.
        parsed.error = checkDevices(o.inputs);
    }
    return parsed;
}

// Goes through the table twice, first for the one-line summary with each option in brackets, then
// for the help texts. Both follow the table, but the exit statuses between them are written by
// hand and need their own upkeep.
std::string usage(const char* program) {
    std::string text = std::string("usage: ") + program;
    for (const Option& option : kOptions) {
        text += std::string(" [") + option.name;
        text += option.value != nullptr ? std::string(" ") + option.value + "]" : "]";
    }
    text +=
        "\nRuns the sketch as a board does: setup() once, then loop() until a bound is\n"
        "reached, or forever without one. However the run ends, standard output keeps all\n"
        "the sketch printed, the trace all it recorded, and standard error says how it\n"
        "ended. Exit statuses:\n"
        "  0    the run reached its bound (or --help)\n"
        "  1    the runner could not start the run\n"
        "  2    input refused (options, files, devices), before setup()\n"
        "  3    the sketch hung (--hang-limit, --watchdog)\n"
        "  4    with a circuit: a scenario step failed, or parts drove a net against\n"
        "       each other\n"
        "  5    the sketch crashed (a fatal signal, abort(), an uncaught exception)\n"
        "  6    the sketch called exit()\n"
        "  7    an output file (--trace, --display, --html, --screenshots) could not be\n"
        "       written\n"
        "  42   with a circuit: the scenario's time-out\n"
        "  128+N  the runner got signal N (130 for Ctrl-C, 143 for SIGTERM)\n";
    for (const Option& option : kOptions) {
        std::string left = std::string("  ") + option.name;
        if (option.value != nullptr) {
            left += std::string(" ") + option.value;
        }
        // A long option has its text on a line of its own.
        const size_t column = 24;
        // The test is strict, so at least one blank separates the option from its help. "  --loops
        // N" has 11 characters and gets 13 blanks; "  --pin PIN=LEVEL@TIME,..." has 26, so its
        // help starts on the next line, in the same column.
        if (left.size() < column) {
            left.append(column - left.size(), ' ');
        } else {
            left.append("\n").append(column, ' ');
        }
        text += left + option.help + "\n";
    }
    return text + kScriptGrammar;
}

}  // namespace sketch
}  // namespace norv
