// Counts loop() passes in a global and in a function's static: every test of it must find both
// as the program starts.
unsigned long passes = 0;

unsigned long counted() {
    static unsigned long calls = 0;
    return ++calls;
}

void setup() {
    Serial.begin(9600);
}

void loop() {
    ++passes;
    Serial.println(counted());
}
