// A helper of the probe sketch, compiled as a unit of its own.
#ifndef NORV_TESTS_SKETCH_HELPER_H
#define NORV_TESTS_SKETCH_HELPER_H

int twice(int n);

#endif  // NORV_TESTS_SKETCH_HELPER_H
