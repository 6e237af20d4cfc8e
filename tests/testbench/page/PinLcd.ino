// An LCD on six pins, driven as the parallel LCD library drives it, that crashes at 1 s: the run's
// page still shows each text the LCD showed, at its time.
const int rs = 12, en = 11, d4 = 5, d5 = 4, d6 = 3, d7 = 2;
volatile int* nowhere = nullptr;  // where the crash writes

void nibble(int v) {
    digitalWrite(d4, v & 1);
    digitalWrite(d5, (v >> 1) & 1);
    digitalWrite(d6, (v >> 2) & 1);
    digitalWrite(d7, (v >> 3) & 1);
    digitalWrite(en, HIGH);
    delayMicroseconds(1);
    digitalWrite(en, LOW);
    delayMicroseconds(100);
}

void send(int v, int data) {
    digitalWrite(rs, data);
    nibble(v >> 4);
    nibble(v & 15);
}

void print(const char* s) {
    while (*s) {
        send(*s++, HIGH);
    }
}

void setup() {
    const int pins[] = {rs, en, d4, d5, d6, d7};
    for (int p : pins) {
        pinMode(p, OUTPUT);
    }
    delay(50);
    const int start[] = {3, 3, 3, 2};
    for (int v : start) {
        nibble(v);
        delay(5);
    }
    send(0x28, LOW);
    send(0x0C, LOW);
    send(0x01, LOW);
    delay(2);
    print("one");
}

void loop() {
    delay(500);
    if (millis() < 1000) {
        send(0x01, LOW);
        delay(2);
        print("two");
    } else {
        *nowhere = 1;
    }
}
