// A push button toggles an LED; the press is debounced, as a real button's contacts bounce.
// The circuit (diagram.json) wires the button to pin 2 and ground, and the LED through a
// resistor to pin 13, on a breadboard; a second LED on pin 12 shows the sketch is alive.
// The scenarios (*.test.yaml) press the button and check the LED.

const int kButton = 2;
const int kLed = 13;
const int kAlive = 12;
const unsigned long kDebounceMs = 20;

bool ledOn = false;
int lastReading = HIGH;
int stableState = HIGH;
unsigned long changedAt = 0;

void setup() {
    Serial.begin(115200);
    pinMode(kButton, INPUT_PULLUP);
    pinMode(kLed, OUTPUT);
    pinMode(kAlive, OUTPUT);
    Serial.println("ready");
}

void loop() {
    const int reading = digitalRead(kButton);
    if (reading != lastReading) {
        changedAt = millis();
        lastReading = reading;
    }
    if (millis() - changedAt >= kDebounceMs && reading != stableState) {
        stableState = reading;
        if (stableState == LOW) {
            ledOn = !ledOn;
            digitalWrite(kLed, ledOn ? HIGH : LOW);
            Serial.println(ledOn ? "LED on" : "LED off");
        }
    }
    digitalWrite(kAlive, (millis() / 500) % 2 == 0 ? HIGH : LOW);
}
