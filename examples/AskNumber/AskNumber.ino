// Asks for a number on Serial and waits up to 5 s for it: answers with its square, or says that
// none came, then asks again.
const unsigned long kWaitMs = 5000;

void setup() {
    Serial.begin(9600);
}

void loop() {
    Serial.println("number?");
    const unsigned long asked = millis();
    while (Serial.available() == 0) {
        if (millis() - asked >= kWaitMs) {
            Serial.println("no answer");
            return;
        }
    }
    const long n = Serial.parseInt();
    // The rest of the line (its end, at least) is no part of the next answer; a line after it
    // is.
    while (Serial.available() > 0 && Serial.read() != '\n') {
    }
    Serial.print(n);
    Serial.print(" squared is ");
    Serial.println(n * n);
}
