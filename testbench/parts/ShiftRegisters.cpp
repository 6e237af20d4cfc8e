/*
 * Recomputes a shift register from the levels of its inputs each time one of them changes.
 * changed() finds rising clock edges by comparing each clock with its level on the previous call,
 * updates the stages and then redrives the outputs. The clock levels are stored on every call,
 * also while clearing or loading, because an edge passed over there would otherwise be taken late.
 */
#include "parts/ShiftRegisters.h"

#include "circuit/Circuit.h"

namespace norv::testbench {

ShiftRegister595::ShiftRegister595(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
      ds_(addPin("DS")),
      shcp_(addPin("SHCP")),
      stcp_(addPin("STCP")),
      oe_(addPin("OE")),
      mr_(addPin("MR")),
      q7s_(-1) {
    for (int i = 0; i < 8; ++i) {
        q_[i] = addDriver(addPin("Q" + std::to_string(i)));
    }
    q7s_ = addDriver(addPin("Q7S"));
    addPin("GND");
    addPin("VCC");
    for (Terminal t : {ds_, shcp_, stcp_, oe_, mr_}) {
        nets().listen(t, [this] { changed(); });
    }
}

void ShiftRegister595::started() {
    driveOutputs();
}

void ShiftRegister595::changed() {
    const bool shcp = level(shcp_).high();
    const bool stcp = level(stcp_).high();
    // MR unwired reads as tied high (not cleared).
    const bool clear = level(mr_).driven && level(mr_).low();
    // Clearing empties the stages only: the outputs keep the latch until the next STCP edge copies
    // the zero.
    if (clear) {
        shift_ = 0;
    } else if (shcp && !shcpWas_) {
        // The top stage drops out: 0x81 with DS high becomes 0x03.
        shift_ = static_cast<uint8_t>(shift_ << 1 | (level(ds_).high() ? 1 : 0));
    }
    if (stcp && !stcpWas_) {
        latch_ = shift_;
        trace(latch_);
    }
    shcpWas_ = shcp;
    stcpWas_ = stcp;
    driveOutputs();
}

void ShiftRegister595::driveOutputs() {
    const bool enabled = !level(oe_).high();
    for (int i = 0; i < 8; ++i) {
        nets().drive(q_[i], enabled ? Drive::level((latch_ >> i) & 1u) : Drive::off());
    }
    // Taken from the stages, not the latch, and driven whatever OE says, so a chained chip gets
    // its bits before STCP.
    nets().drive(q7s_, Drive::level((shift_ >> 7) & 1u));
}

std::string ShiftRegister595::state() const {
    std::string s = "Q7..Q0 ";
    for (int i = 7; i >= 0; --i) {
        s += ((latch_ >> i) & 1u) != 0 ? '1' : '0';
    }
    return s;
}

ShiftRegister165::ShiftRegister165(Circuit& circuit, const PartSpec& def)
    : Part(circuit, def),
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
}

void ShiftRegister165::changed() {
    const bool cp = level(cp_).high();
    // A level, not an edge: while PL is low each change of D0..D7 loads again and CP edges shift
    // nothing.
    if (level(pl_).low()) {
        uint8_t v = 0;
        for (int i = 0; i < 8; ++i) {
            v = static_cast<uint8_t>(v | (level(d_[i]).high() ? 1u << i : 0u));
        }
        shift_ = v;
        trace(v);
    } else if (cp && !cpWas_ && !level(ce_).high()) {
        // CE matters only at the CP edge; lowering it with CP already high shifts nothing. 0x82
        // with DS low becomes 0x04, so Q7 goes from 1 to 0.
        shift_ = static_cast<uint8_t>(shift_ << 1 | (level(ds_).high() ? 1 : 0));
    }
    cpWas_ = cp;
    driveOutputs();
}

void ShiftRegister165::driveOutputs() {
    const bool q7 = ((shift_ >> 7) & 1u) != 0;
    nets().drive(q7_, Drive::level(q7));
    nets().drive(q7n_, Drive::level(!q7));
}

std::string ShiftRegister165::state() const {
    return "stages " + std::to_string(shift_);
}

}  // namespace norv::testbench
