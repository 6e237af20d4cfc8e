#include "devices/PortExpander.h"

namespace norv::testbench {

bool PortExpander::write(uint8_t byte) {
    pins_ = byte;
    if (output_) {
        output_(pins_);
    }
    return true;
}

uint8_t PortExpander::read() {
    // A pin written low is held low; one written high follows what drives it.
    const uint8_t driven = inputs_ ? inputs_() : 0xFF;
    return static_cast<uint8_t>(pins_ & driven);
}

}  // namespace norv::testbench
