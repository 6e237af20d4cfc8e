// Emits both controllers once, whether or not a program uses them.
#include "PID.h"

template class norv::PID<double>;
template class norv::PID<float>;
