// Compiled as C++11 without any standard library headers, as a board toolchain would: proves
// that the controllers' headers need nothing but the board header.
#include "Autotune.h"
#include "Controller.h"
#include "FixedController.h"
#include "PID.h"

// Explicit instantiation makes the compiler generate the members of each template for both types,
// so a member that no function below calls still has to compile.
template class norv::PID<double>;
template class norv::PID<float>;
template class norv::Controller<double>;
template class norv::Controller<float>;
template class norv::Autotune<double>;
template class norv::Autotune<float>;

float boardStep(norv::PID<float>& pid, float measurement) {
    pid.setInput(measurement);
    // The setters are chained on what each one returns. The 10UL is an interval in milliseconds,
    // not a time stamp.
    return pid.setKp(1.0f).setKi(0.5f).setKd(0.25f).setTarget(3.0f).update(measurement, 10UL);
}

float boardStep(norv::Controller<float>& controller, float measurement) {
    controller.setOutputLimits(0.0f, 255.0f).setFilterN(10.0f).setTarget(3.0f);
    controller.setInput(measurement);
    return controller.update(measurement, 10UL);
}

float boardTune(norv::Autotune<float>& tuner, float measurement) {
    tuner.setInput(measurement);
    // The sum has no meaning for control; it only puts both results to use.
    return tuner.setInput(measurement, 10UL) +
           tuner.getGains(norv::Autotune<float>::Rule::Classic).kp;
}

norv::FixedController::Value boardStep(norv::FixedController& controller,
                                       norv::FixedController::Value measurement) {
    // Each number is scaled by 65536: 255 becomes 16711680, too large for a 16-bit int, hence the
    // long factors.
    controller.setOutputLimits(0, 255L * 65536L).setFilterN(10L * 65536L).setTarget(3L * 65536L);
    controller.setInput(measurement);
    return controller.update(measurement, 10UL);
}
