// A project's copy of the board platform's serial-on-any-pins library, laid out flat: it drives
// the chip's pin-change interrupts, which the host has not.
#ifndef SOFTWARESERIAL_COPY_H
#define SOFTWARESERIAL_COPY_H

#error "This copy needs the chip's pin-change interrupts."

#endif  // SOFTWARESERIAL_COPY_H
