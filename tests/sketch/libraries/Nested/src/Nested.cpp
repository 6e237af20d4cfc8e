/*
 * Sums Flat's doubling and the subfolder unit's scaling: 3 gives 6 + 30 = 36.
 */
#include "Nested.h"

#include <Flat.h>

#include "detail/scale.h"

int nestedSum(int n) {
    return flatTwice(n) + scale(n);
}
