// A library laid out flat: its sources at its root and in utility/.
#ifndef FLAT_H
#define FLAT_H

// The board's pin count, as the library was compiled for it.
int flatPins();
int flatTwice(int n);

#endif  // FLAT_H
