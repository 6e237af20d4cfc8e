// The control build of the contraction test: this unit alone is compiled with contraction
// forced on, after the controller's own flag.
#define NORV_CONTRACTION_CONTROL
#include "contraction_test.cpp"  // NOLINT(bugprone-suspicious-include): the same tests, rebuilt
