// The program-memory header under the path board libraries include it by.
#include "../pgmspace.h"
