// A unit of the Nested library in a subfolder of src/.
#ifndef NESTED_DETAIL_SCALE_H
#define NESTED_DETAIL_SCALE_H

int scale(int n);

#endif  // NESTED_DETAIL_SCALE_H
