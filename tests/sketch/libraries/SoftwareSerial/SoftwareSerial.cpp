#error "This copy needs the chip's pin-change interrupts."
