// A project's copy of the board platform's EEPROM library, laid out flat: it reaches the chip's
// registers, which the host has not.
#ifndef EEPROM_COPY_H
#define EEPROM_COPY_H

#error "This copy needs the chip's registers."

#endif  // EEPROM_COPY_H
