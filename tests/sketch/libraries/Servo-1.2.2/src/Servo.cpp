#error "This library does not support the selected architecture."
