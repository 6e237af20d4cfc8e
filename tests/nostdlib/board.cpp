// Compiled as C++11 without any standard library headers, as a board toolchain would: proves
// that the controller's header needs nothing but the board header.
#include "PID.h"

template class norv::PID<double>;
template class norv::PID<float>;

float boardStep(norv::PID<float>& pid, float measurement) {
    pid.setInput(measurement);
    return pid.setKp(1.0f).setKi(0.5f).setKd(0.25f).setTarget(3.0f).update(measurement, 10UL);
}
