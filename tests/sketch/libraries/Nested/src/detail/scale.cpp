/*
 * Supplies nestedSum()'s larger term, ten times n, which must fit an int.
 */
#include "scale.h"

int scale(int n) {
    return 10 * n;
}
