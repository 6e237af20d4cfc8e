// Code that g++ accepts only with -fpermissive, as the board's tools build sketches: a pointer
// to const passed where the callee forgot the const.
void shout(char* text) {
    Serial.println(text);
}

void setup() {
    const char greeting[] = "permissive";
    shout(greeting);
}

void loop() {}
