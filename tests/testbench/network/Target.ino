// A board of the network tests: an I2C target at 0x08 that answers a read with the last byte
// written to it and that byte plus one, counts the edges on pin 2 (its interrupt), and on Serial
// echoes each letter that arrives in capitals with the edge count so far ("A0", "B1"...). With
// pin 3 high at the start its Serial runs at 4800 baud instead of 9600; pin 4 going high
// makes it crash, pin 5 going high makes it hang in a bare spin.
#include <Wire.h>
#include <stdlib.h>

volatile uint8_t last = 0;
volatile unsigned int edges = 0;

void received(int n) {
    while (n-- > 0) {
        last = static_cast<uint8_t>(Wire.read());
    }
}

void requested() {
    Wire.write(last);
    Wire.write(static_cast<uint8_t>(last + 1));
}

void edge() {
    ++edges;
}

void setup() {
    pinMode(3, INPUT);
    Serial.begin(digitalRead(3) == HIGH ? 4800 : 9600);
    Wire.begin(0x08);
    Wire.onReceive(received);
    Wire.onRequest(requested);
    attachInterrupt(digitalPinToInterrupt(2), edge, CHANGE);
}

void loop() {
    if (digitalRead(4) == HIGH) {
        abort();
    }
    if (digitalRead(5) == HIGH) {
        for (volatile unsigned long spin = 0;; spin = spin + 1) {
        }
    }
    while (Serial.available() > 0) {
        const int c = Serial.read();
        Serial.write(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
        Serial.print(edges);
    }
    delay(1);
}
