// A sensor node: a temperature sensor on A0 (10 mV a degree, 0 V at 0 degrees, on a 5 V
// reference) read every half second, each reading sent to a display node as a line "T=23.4"
// on Serial at 9600 baud. A board of its own; DisplayNode shows what it sends.
const unsigned long kPeriodMs = 500;

unsigned long lastSent = 0;
bool sentOnce = false;

void setup() {
    Serial.begin(9600);
}

void loop() {
    const unsigned long now = millis();
    if (sentOnce && now - lastSent < kPeriodMs) {
        delay(1);
        return;
    }
    lastSent = now;
    sentOnce = true;
    const int raw = analogRead(A0);
    const float degrees = raw * (500.0f / 1024.0f);
    Serial.print("T=");
    Serial.println(degrees, 1);
}
