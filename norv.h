// norv: the library's own header, a name no other library's header takes, so that a board IDE
// finds this library by it. It brings the controllers: norv::PID<V>, norv::Controller<V>,
// norv::FixedController and norv::Autotune<V>. Their own headers stay for code that includes them.
#ifndef NORV_H
#define NORV_H

// Quoted, so that these are the headers beside this one, not another library's of that name.
#include "Autotune.h"
#include "Controller.h"
#include "FixedController.h"
#include "PID.h"

#endif  // NORV_H
