// The board interface's network server: what a network library's server implements. Printing
// through it writes to every connected client. Nothing on the host implements it.
#ifndef NORV_LINUX_SERVER_H
#define NORV_LINUX_SERVER_H

#include "Arduino.h"

class Server : public Print {
  public:
    // Starts listening.
    virtual void begin() = 0;

  protected:
    ~Server() = default;
};

#endif  // NORV_LINUX_SERVER_H
