// Reads the analog input A0 ten times a second and prints the reading and its voltage through
// Serial. On the host, analogRead gives repeatable pseudo-random readings in 0..1023.
const float kReference = 5.0f;  // volts at the reading 1023

void setup() {
    Serial.begin(9600);
}

void loop() {
    const int reading = analogRead(A0);
    Serial.print("A0 = ");
    Serial.print(reading);
    Serial.print(" (");
    Serial.print(toVolts(reading), 2);
    Serial.println(" V)");
    delay(100);
}

float toVolts(int reading) {
    return reading * kReference / 1023.0f;
}
