// The controller's table of cases on a board, with PID<float> and PID<double>, and the float
// controller's dt where a board's 32-bit double may round differently from the host. Prints
// what it finds; exits with 0 only when every check passes.
#include "PID.h"
#include "board.h"
#include "pid_cases.h"
#include "report.h"

namespace {

template <typename V>
void runCases(const char* type) {
    for (int k = 0; k < pid_cases::kCaseCount; ++k) {
        const pid_cases::Case& c = pid_cases::kCases[k];
        V got = 0;
        const int step = pid_cases::run<norv::PID<V> >(c, &got);
        if (!report::check(step < 0, type, c.name)) {
            report::text("     first wrong step ");
            report::dec(static_cast<unsigned long>(step));
            report::text("\n");
        }
    }
}

// The float controller's dt for a few intervals, as the bits of the float. The host divides
// the exact interval in double and rounds once more to float. A 32-bit double rounds the
// interval itself first, above 2^24 ms: there the board's dt may differ from the host's.
struct DtRow {
    unsigned long interval, host, single;
};
const DtRow kDtRows[] = {
    {3, 0x3b449ba6UL, 0x3b449ba6UL},
    {10, 0x3c23d70aUL, 0x3c23d70aUL},
    {16777219UL, 0x46831270UL, 0x46831271UL},
    {4294967295UL, 0x4a83126fUL, 0x4a83126fUL},
};

unsigned long bitsOf(float f) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&f);
    unsigned long bits = 0;
    for (unsigned k = sizeof f; k-- > 0;) {
        bits = bits << 8 | bytes[k];
    }
    return bits;
}

void runDt() {
    const bool singleDouble = sizeof(double) == sizeof(float);
    for (unsigned k = 0; k < sizeof kDtRows / sizeof kDtRows[0]; ++k) {
        const DtRow& row = kDtRows[k];
        norv::PID<float> pid(0.0f, 1.0f, 0.0f);
        pid.setTarget(1.0f);
        const unsigned long dt = bitsOf(pid.update(0.0f, row.interval));
        report::text("     float  dt of ");
        report::dec(row.interval);
        report::text(" ms: ");
        report::hex(dt);
        report::text(dt == row.host ? ", as on the host\n" : ", the host has another\n");
        report::check(dt == (singleDouble ? row.single : row.host), "float ",
                      singleDouble ? "dt rounds like single precision"
                                   : "dt is the double quotient narrowed");
    }
}

}  // namespace

int main() {
    board::init();
    runCases<float>("float ");
    runCases<double>("double");
    runDt();
    report::finish();
}
