#include "parts/ShiftRegisters.h"

#include "circuit/Circuit.h"

namespace norv::testbench {

namespace {

std::string bits(uint8_t v) {
    std::string s;
    for (int i = 7; i >= 0; --i) {
        s += ((v >> i) & 1u) != 0 ? '1' : '0';
    }
    return s;
}

}  // namespace

ShiftRegister595::ShiftRegister595(Circuit& circuit, const PartSpec& spec)
    : Part(circuit, spec),
      ds_(addPin("DS")),
      shcp_(addPin("SHCP")),
      stcp_(addPin("STCP")),
      oe_(addPin("OE")),
      mr_(addPin("MR")),
      q7s_(0) {
    for (int i = 0; i < 8; ++i) {
        q_[i] = addDriver(addPin("Q" + std::to_string(i)));
    }
    q7s_ = addDriver(addPin("Q7S"));
    addPin("GND");
    addPin("VCC");
    for (Terminal t : {shcp_, stcp_, oe_, mr_}) {
        nets().listen(t, [this] { changed(); });
    }
    for (int q : q_) {
        nets().drive(q, Drive::level(false));
    }
    nets().drive(q7s_, Drive::level(false));
}

void ShiftRegister595::started() {
    drive();
}

bool ShiftRegister595::enabled() const {
    return !level(oe_).high();
}

void ShiftRegister595::changed() {
    const bool shcp = level(shcp_).high();
    const bool stcp = level(stcp_).high();
    const bool cleared = level(mr_).low();
    if (cleared) {
        shift_ = 0;
    } else if (shcp && !shcpWas_) {
        shift_ = static_cast<uint8_t>(shift_ << 1 | (level(ds_).high() ? 1u : 0u));
    }
    if (stcp && !stcpWas_) {
        latch_ = shift_;
        ++latches_;
        trace(latch_);
    }
    shcpWas_ = shcp;
    stcpWas_ = stcp;
    drive();
}

void ShiftRegister595::drive() {
    const bool on = enabled();
    for (int i = 0; i < 8; ++i) {
        nets().drive(q_[i], on ? Drive::level(output(i)) : Drive::off());
    }
    nets().drive(q7s_, Drive::level((shift_ & 0x80u) != 0));
}

std::string ShiftRegister595::state() const {
    return "outputs " + bits(latch_) + (enabled() ? "" : " (disabled)");
}

ShiftRegister165::ShiftRegister165(Circuit& circuit, const PartSpec& spec)
    : Part(circuit, spec),
      pl_(addPin("PL")),
      cp_(addPin("CP")),
      ce_(addPin("CE")),
      ds_(addPin("DS")),
      q7_(addDriver(addPin("Q7"))),
      q7n_(addDriver(addPin("Q7_N"))) {
    for (int i = 0; i < 8; ++i) {
        d_[i] = addPin("D" + std::to_string(i));
        nets().listen(d_[i], [this] { changed(); });
    }
    addPin("GND");
    addPin("VCC");
    for (Terminal t : {pl_, cp_, ce_}) {
        nets().listen(t, [this] { changed(); });
    }
    drive();
}

uint8_t ShiftRegister165::inputs() const {
    uint8_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = static_cast<uint8_t>(v | (level(d_[i]).high() ? 1u << i : 0u));
    }
    return v;
}

void ShiftRegister165::changed() {
    const bool cp = level(cp_).high();
    const bool load = level(pl_).low();
    if (load) {
        if (!loading_) {
            ++loads_;
        }
        shift_ = inputs();
        trace(shift_);
    } else if (cp && !cpWas_ && !level(ce_).high()) {
        shift_ = static_cast<uint8_t>(shift_ << 1 | (level(ds_).high() ? 1u : 0u));
    }
    loading_ = load;
    cpWas_ = cp;
    drive();
}

void ShiftRegister165::drive() {
    const bool top = (shift_ & 0x80u) != 0;
    nets().drive(q7_, Drive::level(top));
    nets().drive(q7n_, Drive::level(!top));
}

std::string ShiftRegister165::state() const {
    return "register " + bits(shift_);
}

}  // namespace norv::testbench
