// The chip's port registers as libraries reach them: portOutputRegister, portInputRegister and
// portModeRegister of a port that digitalPinToPort names, each bit the pin that
// digitalPinToBitMask names. They are bytes in memory, kept in step with the pins at every
// board call (any function of the board interface): what the program wrote to an output or
// mode register since the last one reaches its pins then, as digitalWrite and pinMode (a mode
// bit of 1 is OUTPUT, 0 INPUT), and the input register then shows the pins' levels. A read of
// the input register in a loop that makes no board call sees no change, and takes no board
// time: nothing runs between two reads of memory.
#ifndef NORV_LINUX_PORTS_H
#define NORV_LINUX_PORTS_H

#include <stdint.h>

#include "Backend.h"

// NOT_A_PORT (or a number beyond the chip's ports) gives a byte that belongs to no pin.
volatile uint8_t* portOutputRegister(uint8_t port);
volatile uint8_t* portInputRegister(uint8_t port);
volatile uint8_t* portModeRegister(uint8_t port);

#ifndef portOutputRegister
#define portOutputRegister portOutputRegister
#endif
#ifndef portInputRegister
#define portInputRegister portInputRegister
#endif
#ifndef portModeRegister
#define portModeRegister portModeRegister
#endif

namespace norv {
namespace detail {

// Once the program has asked for a register (detail::portsInUse, in Backend.h), each board
// call keeps the registers in step (detail::syncPorts). pinMode and digitalWrite set their
// bits at every call.
void portPinMode(uint8_t pin, uint8_t mode);
void portPinWrite(uint8_t pin, uint8_t value);

}  // namespace detail
}  // namespace norv

#endif  // NORV_LINUX_PORTS_H
