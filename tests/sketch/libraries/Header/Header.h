// A library of a header alone.
#ifndef HEADER_H
#define HEADER_H

inline int headerOnly() {
    return 7;
}

#endif  // HEADER_H
