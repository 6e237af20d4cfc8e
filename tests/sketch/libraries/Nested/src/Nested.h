// A library with its sources under src/, which uses the Flat library beside it.
#ifndef NESTED_H
#define NESTED_H

// flatTwice(n) + 10 n, from a unit in a subfolder of src/.
int nestedSum(int n);

#endif  // NESTED_H
