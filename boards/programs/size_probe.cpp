// What a controller adds to a board program's flash and RAM. Built without a controller, with
// PID<float> and PID<double> (NORV_PROBE_TYPE), with Controller<float> and Controller<double>
// using every member (and NORV_PROBE_CONTROLLER), and with Controller<float> as a program
// commonly uses it (and NORV_PROBE_TYPICAL), and FixedController (NORV_PROBE_FIXED); all share the
// same board support and volatile inputs and outputs, so the differences are the controller's code
// and the arithmetic routines it pulls in.
#include "board.h"
#ifdef NORV_PROBE_TYPE
#include "Controller.h"
#include "PID.h"
#endif
#ifdef NORV_PROBE_FIXED
#include "FixedController.h"
#endif

volatile float floatValue;
volatile double doubleValue;
volatile unsigned long timeValue;
volatile long fixedValue;

#ifdef NORV_PROBE_TYPE
template <typename V>
volatile V& input();
template <>
volatile float& input<float>() {
    return floatValue;
}
template <>
volatile double& input<double>() {
    return doubleValue;
}

// Makes the controller's state unknown to the compiler, so that the step is built whole and
// not folded for the state a fresh controller starts from.
template <typename C>
void opaque(C& c) {
    __asm__ __volatile__("" : : "r"(&c) : "memory");
}

#if defined(NORV_PROBE_TYPICAL)
// What a board program commonly uses: limits, a set point, the timed feed and the output.
template <typename V>
void use() {
    const V v = input<V>();
    norv::Controller<V> c(v, v, v);
    c.setOutputLimits(v, v).setTarget(v);
    opaque(c);
    c.setInput(v);
    input<V>() = c.getOutput();
}
#elif defined(NORV_PROBE_CONTROLLER)
// Every member, every feature on; the inputs are read once, as a program holds its settings.
template <typename V>
void use() {
    typedef norv::Controller<V> C;
    const V v = input<V>();
    const unsigned long n = timeValue;
    C c(v, v, v);
    c.setKp(v).setKi(v).setKd(v).setTarget(v).setBumpless(n != 0);
    c.setOutputLimits(v, v).setIntegralLimits(v, v);
    c.setAntiWindup(static_cast<typename C::AntiWindup>(n)).setTrackingTime(v);
    c.setProportionalWeight(v).setDerivativeWeight(v).setFeedForward(v);
    c.setFilterTime(v).setFilterN(v);
    c.setDirection(static_cast<typename C::Direction>(n)).setPeriod(n);
    opaque(c);
    c.setInput(v);
    c.setInput(v, n);
    V out = c.update(v, n);
    c.setApplied(out);
    c.setMode(static_cast<typename C::Mode>(n)).setOutput(v).setIntegral(v);
    out = out + c.getOutput() + c.getP() + c.getI() + c.getD();
    out = out + c.getKp() + c.getKi() + c.getKd() + c.getTarget() + c.getFeedForward();
    out = out + c.getOutputMin() + c.getOutputMax() + c.getIntegralMin() + c.getIntegralMax();
    out = out + c.getProportionalWeight() + c.getDerivativeWeight();
    timeValue =
        c.getPeriod() + c.getNonFiniteCount() + c.getMode() + c.getDirection() + c.getAntiWindup();
    c.reset();
    input<V>() = out + c.getOutput();
}
#else
template <typename V>
void use() {
    volatile V& value = input<V>();
    norv::PID<V> pid(value, value, value);
    pid.setKp(value).setKi(value).setKd(value).setTarget(value);
    pid.setInput(value);
    pid.setInput(value, timeValue);
    value = pid.update(value, timeValue);
    value = pid.getOutput();
    value = pid.getKp();
    value = pid.getKi();
    value = pid.getKd();
    value = pid.getTarget();
}
#endif
#endif

#ifdef NORV_PROBE_FIXED

// The fixed-point controller with the peers' features, as a board program commonly uses it:
// limits, a set point, the timed feed and the output; with NORV_PROBE_FIXED_ALL, every member.
void useFixed() {
    typedef norv::FixedController F;
    const F::Value v = fixedValue;
    const unsigned long n = timeValue;
    F c(v, v, v);
    c.setOutputLimits(v, v).setTarget(v);
#ifdef NORV_PROBE_FIXED_ALL
    c.setKp(v).setKi(v).setKd(v).setBumpless(n != 0).setIntegralLimits(v, v);
    c.setAntiWindup(static_cast<F::AntiWindup>(n)).setTrackingTime(v);
    c.setProportionalWeight(v).setDerivativeWeight(v).setFeedForward(v);
    c.setFilterTime(v).setFilterN(v);
    c.setDirection(static_cast<F::Direction>(n)).setPeriod(n);
#endif
    __asm__ __volatile__("" : : "r"(&c) : "memory");
    c.setInput(v, n);
#ifdef NORV_PROBE_FIXED_ALL
    c.setInput(v);
    c.update(v, n);
    c.setApplied(v);
    c.setMode(static_cast<F::Mode>(n)).setOutput(v).setIntegral(v);
    fixedValue = c.getP() + c.getI() + c.getD();
    c.reset();
#endif
    fixedValue = c.getOutput();
}
#endif

int main() {
    board::init();
    // Every variant keeps every input, so only the controller differs.
    (void)floatValue;
    (void)doubleValue;
    (void)fixedValue;
#ifdef NORV_PROBE_TYPE
    use<NORV_PROBE_TYPE>();
#endif
#ifdef NORV_PROBE_FIXED
    useFixed();
#endif
    board::exit(static_cast<int>(timeValue));
}
