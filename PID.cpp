// Emits both controllers once, whether or not a program uses them.
#include "PID.h"
#include "Controller.h"

template class norv::PID<double>;
template class norv::PID<float>;
template class norv::Controller<double>;
template class norv::Controller<float>;
