// A library with a src/ folder has its sources there: its root is not compiled.
#error "the root of a library with src/ is not compiled"
