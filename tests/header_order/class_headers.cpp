// Libraries that include the per-class headers, and the program-memory header by its board
// path, without the board header.
#include <Client.h>
#include <IPAddress.h>
#include <Print.h>
#include <Printable.h>
#include <Server.h>
#include <Servo.h>
#include <Stream.h>
#include <Udp.h>
#include <avr/pgmspace.h>
#include <binary.h>

class Reading : public Printable {
  public:
    size_t writeTo(Print& p) const override { return p.print(F("reading")); }
};

size_t classHeaders(Stream& s) {
    static const char kName[] PROGMEM = "name";
    const Reading r;
    Servo servo;
    servo.attach(9, MIN_PULSE_WIDTH, MAX_PULSE_WIDTH);
    return IPAddress(10, 0, 0, 1).printTo(s) + r.printTo(s) + s.println(FPSTR(kName)) +
           static_cast<size_t>(B101) + static_cast<size_t>(s.parseInt());
}
