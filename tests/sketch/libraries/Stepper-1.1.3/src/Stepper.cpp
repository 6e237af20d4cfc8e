#error "This copy is not the emulation's Stepper."
