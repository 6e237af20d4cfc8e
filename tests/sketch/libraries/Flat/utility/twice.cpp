/*
 * Doubles its argument in int arithmetic for flatTwice(), so twice n must fit an int.
 */
#include "twice.h"

int twice(int n) {
    return 2 * n;
}
