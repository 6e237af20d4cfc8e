// Blinks the board's LED without delay(): loop() returns at once and watches millis(), so the
// sketch stays free for other work between the changes. On the host each change prints the
// pin's line, "Set pin[13] value to 1".
const unsigned long kInterval = 250;  // ms between changes

unsigned long lastChange = 0;
byte ledState = LOW;

void setup() {
    pinMode(LED_BUILTIN, OUTPUT);
}

void loop() {
    const unsigned long now = millis();
    if (now - lastChange >= kInterval) {
        lastChange = now;
        toggleLed();
    }
}

// Called above its definition: the build gives the sketch its prototypes, as the board's
// tools do.
void toggleLed() {
    ledState = ledState == LOW ? HIGH : LOW;
    digitalWrite(LED_BUILTIN, ledState);
}
