// A code lock: a 4x4 keypad (rows on pins 9..6, columns on 5..2) takes a code ended by '#';
// the right one (1234) turns the servo on pin 10 to 90 degrees and puts the red LED on 13
// out; '*' locks again. A line on Serial is taken as typed keys too ("1234#").
#include <Servo.h>

const byte kRows[4] = {9, 8, 7, 6};
const byte kColumns[4] = {5, 4, 3, 2};
const char kKeys[4][4] = {{'1', '2', '3', 'A'}, {'4', '5', '6', 'B'}, {'7', '8', '9', 'C'},
                          {'*', '0', '#', 'D'}};
const char kCode[] = "1234";
const byte kLocked = 13;

Servo bolt;
char entered[8];
byte length = 0;
char lastKey = 0;

void lock(bool locked) {
    bolt.write(locked ? 0 : 90);
    digitalWrite(kLocked, locked ? HIGH : LOW);
    Serial.println(locked ? "locked" : "open");
}

// One scan: each row driven low in turn, the columns read with their pull-ups.
char scan() {
    for (byte r = 0; r < 4; ++r) {
        pinMode(kRows[r], OUTPUT);
        digitalWrite(kRows[r], LOW);
        for (byte c = 0; c < 4; ++c) {
            if (digitalRead(kColumns[c]) == LOW) {
                pinMode(kRows[r], INPUT);
                return kKeys[r][c];
            }
        }
        pinMode(kRows[r], INPUT);
    }
    return 0;
}

void take(char key) {
    if (key == '*') {
        length = 0;
        lock(true);
    } else if (key == '#') {
        entered[length] = '\0';
        if (strcmp(entered, kCode) == 0) {
            lock(false);
        } else {
            Serial.println("wrong code");
        }
        length = 0;
    } else if (length < sizeof entered - 1) {
        entered[length++] = key;
    }
}

void setup() {
    Serial.begin(9600);
    for (byte c = 0; c < 4; ++c) {
        pinMode(kColumns[c], INPUT_PULLUP);
    }
    pinMode(kLocked, OUTPUT);
    bolt.attach(10);
    lock(true);
}

void loop() {
    const char key = scan();
    if (key != 0 && key != lastKey) {
        take(key);
    }
    lastKey = key;
    while (Serial.available() > 0) {
        const char c = Serial.read();
        if (c != '\n' && c != '\r') {
            take(c);
        }
    }
    delay(20);  // a scan every 20 ms, longer than the keys' bounce
}
