#include "Options.h"

#include <string>

namespace norv {
namespace sketch {
namespace {

// A decimal count: digits only, within the range of unsigned long.
bool count(const char* text, std::optional<unsigned long>& out) {
    unsigned long value = 0;
    if (*text == '\0') {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        const auto digit = static_cast<unsigned long>(*c - '0');
        if (value > (static_cast<unsigned long>(-1) - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

// A file name: anything but empty.
bool text(const char* value, std::string& out) {
    if (*value == '\0') {
        return false;
    }
    out = value;
    return true;
}

struct Option {
    const char* name;
    const char* value;  // the value's name in the usage text; nullptr for a flag
    const char* help;
    // Stores the value (nullptr for a flag); false when the value is not valid.
    bool (*set)(Options& options, const char* value);
};

const Option kOptions[] = {
    {"--loops", "N", "stop after N calls of loop()",
     [](Options& o, const char* v) { return count(v, o.loops); }},
    {"--millis", "T", "stop before a loop() that would start at millis() T or later",
     [](Options& o, const char* v) { return count(v, o.millis); }},
    {"--virtual", nullptr, "run on board time: waits cost nothing, and T above is board time",
     [](Options& o, const char*) {
         o.virtualTime = true;
         return true;
     }},
    {"--trace", "FILE",
     "write the pins and serial traffic to FILE (VCD if it ends in .vcd, else CSV)",
     [](Options& o, const char* v) { return text(v, o.trace); }},
    {"--serial-input", "TEXT", "TEXT arrives on Serial at the start",
     [](Options& o, const char* v) {
         o.serialInput = v;
         return true;
     }},
    {"--serial-file", "FILE", "the bytes of FILE arrive on Serial at the start",
     [](Options& o, const char* v) { return text(v, o.serialFile); }},
    {"--terminal", nullptr, "Serial also reads what is typed on standard input",
     [](Options& o, const char*) {
         o.terminal = true;
         return true;
     }},
    {"--help", nullptr, "print this text and exit",
     [](Options& o, const char*) {
         o.help = true;
         return true;
     }},
};

const Option* lookup(const std::string& name) {
    for (const Option& option : kOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

Parsed parse(int argc, const char* const* argv) {
    Parsed parsed;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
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
            value = argv[++k];
        } else {
            parsed.error = name + " needs a value " + option->value;
            return parsed;
        }
        if (!option->set(parsed.options, option->value == nullptr ? nullptr : value.c_str())) {
            parsed.error = "invalid value '";
            parsed.error += value;
            parsed.error += "' for ";
            parsed.error += name;
            return parsed;
        }
    }
    return parsed;
}

std::string usage(const char* program) {
    std::string text = std::string("usage: ") + program;
    for (const Option& option : kOptions) {
        text += std::string(" [") + option.name;
        text += option.value != nullptr ? std::string(" ") + option.value + "]" : "]";
    }
    text +=
        "\nRuns the sketch as a board does: setup() once, then loop() until a bound is\n"
        "reached, or forever without one. Exits with 0 at the bound.\n";
    for (const Option& option : kOptions) {
        std::string left = std::string("  ") + option.name;
        if (option.value != nullptr) {
            left += std::string(" ") + option.value;
        }
        left.resize(left.size() < 16 ? 16 : left.size() + 1, ' ');
        text += left + option.help + "\n";
    }
    return text;
}

}  // namespace sketch
}  // namespace norv
