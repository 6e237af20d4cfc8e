// A push button between pin 2 and ground toggles the built-in LED on every press. The button's
// contacts bounce, so one press makes a burst of edges: the interrupt only notes when the latest
// edge came, and loop() takes the new level once the input has been still for 50 ms. Each press
// is counted on Serial.
const byte kButton = 2;
const unsigned long kDebounceMs = 50;

volatile bool edges = false;           // an edge came since loop() last looked
volatile unsigned long lastEdgeMs = 0;  // when the latest one came
int stable = HIGH;                      // the level the button has settled at
unsigned long presses = 0;

void onEdge() {
    edges = true;
    lastEdgeMs = millis();
}

void setup() {
    Serial.begin(9600);
    pinMode(LED_BUILTIN, OUTPUT);
    pinMode(kButton, INPUT_PULLUP);
    attachInterrupt(digitalPinToInterrupt(kButton), onEdge, CHANGE);
}

void loop() {
    noInterrupts();
    const bool pending = edges;
    const unsigned long quiet = millis() - lastEdgeMs;
    interrupts();
    if (!pending || quiet < kDebounceMs) {
        return;
    }
    noInterrupts();
    edges = false;
    interrupts();
    const int level = digitalRead(kButton);
    if (level == stable) {
        return;
    }
    stable = level;
    if (level == LOW) {
        ++presses;
        digitalWrite(LED_BUILTIN, !digitalRead(LED_BUILTIN));
        Serial.print("press ");
        Serial.println(presses);
    }
}
