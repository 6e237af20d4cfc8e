// A board of the network tests: pin 4 follows pin 2, driven from pin 2's interrupt, while the
// loop sleeps in delays of 100 ms.
void follow() {
    digitalWrite(4, digitalRead(2));
}

void setup() {
    pinMode(4, OUTPUT);
    attachInterrupt(digitalPinToInterrupt(2), follow, CHANGE);
}

void loop() {
    delay(100);
}
