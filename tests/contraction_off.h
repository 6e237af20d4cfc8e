// Multiply-add contraction off for the test code that follows in this unit (plants, loops) in a
// build without -ffp-contract=off, as a board IDE's: the controllers' headers switch it off for
// their own code alone, and a check's plant must round as the host's does. Include it after them.
#ifndef NORV_TESTS_CONTRACTION_OFF_H
#define NORV_TESTS_CONTRACTION_OFF_H

#if !defined(NORV_FP_CONTRACT_OFF) && defined(__clang__)
#pragma clang fp contract(off)
#elif !defined(NORV_FP_CONTRACT_OFF) && defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#endif  // NORV_TESTS_CONTRACTION_OFF_H
