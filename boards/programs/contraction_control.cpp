// The control of the contraction flag, built with contraction forced on for this unit: on a
// board whose FPU fuses a multiply and an add (the M4F, in single precision), the float trace
// must change. It shows that the board check's trace comparison would catch a fused build.
// Double stays in software there, with nothing to fuse, so its trace keeps its bits.
#include "board.h"
#include "closed_loop.h"
#include "report.h"

int main() {
    board::init();
    closed_loop::TraceHash floats;
    closed_loop::run<float>(floats);
    closed_loop::TraceHash doubles;
    closed_loop::run<double>(doubles);
    report::text("     float  trace ");
    report::hex(floats.value);
    report::text(", double trace ");
    report::hex(doubles.value);
    report::text("\n");
    report::check(floats.value != closed_loop::kFloatTraceHash, "float ",
                  "trace changes when contraction is forced on");
    report::check(doubles.value == closed_loop::kDoubleTraceHash, "double",
                  "trace keeps its bits: software double has nothing to fuse");
    report::finish();
}
