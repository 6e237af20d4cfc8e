// Outside the root and utility/: no part of the library.
#error "a flat library's other folders are not compiled"
