// The production controller's table of cases on a board, with Controller<float> and
// Controller<double>: every case must give the host's values. A program of its own beside the
// loops', so that each fits the ATmega328P's flash. Exits with 0 only when every case passes.
#include "controller_cases.h"
#include "Controller.h"
#include "board.h"
#include "report.h"

namespace {

template <typename V>
void runCases(const char* type) {
    for (int k = 0; k < controller_cases::kCaseCount; ++k) {
        V got = 0;
        const int step = controller_cases::run<V>(k, &got);
        controller_cases::Case c;
        controller_cases::load(&c, &controller_cases::kCases[k]);
        if (!report::check(step < 0, type, c.name)) {
            report::text("     first wrong step ");
            report::dec(static_cast<unsigned long>(step));
            report::text("\n");
        }
    }
}

}  // namespace

int main() {
    board::init();
    runCases<float>("float ");
    runCases<double>("double");
    report::finish();
}
