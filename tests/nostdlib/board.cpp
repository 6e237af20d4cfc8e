// Compiled as C++11 without any standard library headers, as a board toolchain would: proves
// that the controller's header needs nothing but the board header.
#include "PID.h"

template class norv::PID<double>;
template class norv::PID<float>;

float boardStep(norv::PID<float>& pid, float measurement) {
    pid.setInput(measurement);
    return pid.setKp(1.0f).setKi(0.5f).setKd(0.25f).setTarget(3.0f).update(measurement, 10UL);
}

#include "Autotune.h"

template class norv::Autotune<double>;
template class norv::Autotune<float>;

float boardTune(norv::Autotune<float>& tuner, float measurement) {
    tuner.setInput(measurement);
    return tuner.setInput(measurement, 10UL) +
           tuner.getGains(norv::Autotune<float>::Rule::Classic).kp;
}
