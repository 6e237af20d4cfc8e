// A helper unit of the Flat library, in its utility/ folder.
#ifndef FLAT_UTILITY_TWICE_H
#define FLAT_UTILITY_TWICE_H

int twice(int n);

#endif  // FLAT_UTILITY_TWICE_H
