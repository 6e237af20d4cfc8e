// The mode, direction and proportional-on names that another controller library defines as
// macros: a program that migrates includes that library's header and these side by side.
#ifndef NORV_TESTS_FOREIGN_MACROS_H
#define NORV_TESTS_FOREIGN_MACROS_H

#define MANUAL 0
#define AUTOMATIC 1
#define DIRECT 0
#define REVERSE 1
#define P_ON_M 0
#define P_ON_E 1

#endif  // NORV_TESTS_FOREIGN_MACROS_H
