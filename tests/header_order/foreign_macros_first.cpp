// The controllers' headers after a header that defines their kind of names as macros: every
// enumerator and constant they declare must still compile, and the macros stay usable.
#include "foreign_macros.h"

#include "Autotune.h"
#include "Controller.h"
#include "FixedController.h"
#include "PID.h"

int foreignMacrosFirst() {
    typedef norv::Controller<float> C;
    C c(2.0f, 8.0f, 0.02f);
    c.setMode(C::MANUAL_MODE)
        .setMode(C::AUTOMATIC_MODE)
        .setDirection(C::REVERSE_ACTION)
        .setDirection(C::DIRECT_ACTION)
        .setAntiWindup(C::BACK_CALCULATION)
        .setPeriod(10);
    norv::PID<float> pid(2.0f, 8.0f, 0.02f);
    pid.setInput(1.0f);
    norv::Autotune<float> tune(50.0f, 50.0f, 20.0f, 0.5f);
    norv::FixedController fixed(norv::FixedController::ONE, 0, 0);
    fixed.setMode(norv::FixedController::MANUAL_MODE)
        .setDirection(norv::FixedController::REVERSE_ACTION)
        .setAntiWindup(norv::FixedController::NO_ANTI_WINDUP);
    const int sum = static_cast<int>(fixed.getOutput()) + MANUAL + AUTOMATIC + DIRECT + REVERSE +
                    P_ON_M + P_ON_E;
    return sum + static_cast<int>(c.setInput(1.0f) + pid.getOutput() + tune.getOutput()) +
           static_cast<int>(tune.getState() == norv::Autotune<float>::State::Running);
}
