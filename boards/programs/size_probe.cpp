// What the controller adds to a board program's flash and RAM. Built three times: without the
// controller, with PID<float> and with PID<double> (NORV_PROBE_TYPE); the three share the same
// board support and volatile inputs and outputs, so the differences are the controller's code
// and the arithmetic routines it pulls in.
#include "board.h"
#ifdef NORV_PROBE_TYPE
#include "PID.h"
#endif

volatile float floatValue;
volatile double doubleValue;
volatile unsigned long timeValue;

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

int main() {
    board::init();
    // Every variant keeps every input, so only the controller differs.
    (void)floatValue;
    (void)doubleValue;
#ifdef NORV_PROBE_TYPE
    use<NORV_PROBE_TYPE>();
#endif
    board::exit(static_cast<int>(timeValue));
}
