// A sketch in the older .pde form that defines its pins per board, as examples do under the
// macro that names the board; built for each profile, it prints which one it saw.
#if defined(ARDUINO_AVR_MEGA2560)
const char* const kBoard = "atmega2560";
#elif defined(ARDUINO_AVR_UNO)
const char* const kBoard = "atmega328p";
#else
const char* const kBoard = "host";
#endif
// A global that takes a function's address above its definition: the prototypes come first.
void (*const kShow)() = show;

void setup() {
    kShow();
}

void loop() {}

void show() {
    Serial.print(kBoard);
    Serial.print(' ');
    Serial.print(NUM_DIGITAL_PINS);
    Serial.print(' ');
    Serial.print(A0);
    Serial.print(' ');
    Serial.print(digitalPinToInterrupt(3));
    Serial.print(' ');
    Serial.println(analogRead(1));
}
