#include "Runner.h"

#include <Arduino.h>
#include <stdio.h>

namespace norv {
namespace sketch {

void run(const Options& options, Function setup, Function loop) {
    setup();
    for (unsigned long calls = 0;; ++calls) {
        if (options.loops && calls >= *options.loops) {
            return;
        }
        if (options.millis && millis() >= *options.millis) {
            return;
        }
        loop();
    }
}

int run(int argc, const char* const* argv, Function setup, Function loop) {
    const char* program = argc > 0 ? argv[0] : "sketch";
    const Parsed parsed = parse(argc, argv);
    if (!parsed.error.empty()) {
        fprintf(stderr, "%s: %s\n%s", program, parsed.error.c_str(), usage(program).c_str());
        return 2;
    }
    if (parsed.options.help) {
        fputs(usage(program).c_str(), stdout);
        return 0;
    }
    run(parsed.options, setup, loop);
    return 0;
}

}  // namespace sketch
}  // namespace norv
