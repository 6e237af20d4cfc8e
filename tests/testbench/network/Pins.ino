// A board of the network tests whose pins are played from Serial, a command a line: "o PIN",
// "i PIN", "u PIN" (pinMode OUTPUT, INPUT, INPUT_PULLUP), "h PIN", "l PIN" (digitalWrite HIGH,
// LOW), "p PIN DUTY" (analogWrite), "r PIN" (prints "PIN=LEVEL"), "a PIN" (prints
// "PIN~VALUE" of analogRead), "x PIN R|F|C|L" (attachInterrupt RISING, FALLING, CHANGE, LOW),
// "t PIN" (prints "PIN:HIGHus/LOWus", pulseIn of both levels). PIN is a number or A and a
// number, the board's own A0 on. Each interrupt prints "irq@MILLIS".
volatile unsigned long irqAt[16];
volatile unsigned int irqs = 0;
unsigned int printed = 0;
char line[24];
unsigned int length = 0;

void irq() {
    irqAt[irqs % 16] = millis();
    ++irqs;
}

// The pin at `*s` ("7", "A0"), with `*s` moved past it and its spaces.
uint8_t pin(const char*& s, String& name) {
    while (*s == ' ') {
        ++s;
    }
    const bool analog = *s == 'A';
    name = analog ? "A" : "";
    if (analog) {
        ++s;
    }
    unsigned int n = 0;
    while (*s >= '0' && *s <= '9') {
        name += *s;
        n = n * 10 + static_cast<unsigned int>(*s++ - '0');
    }
    while (*s == ' ') {
        ++s;
    }
    return static_cast<uint8_t>(analog ? A0 + n : n);
}

void command(const char* s) {
    const char op = *s++;
    String name;
    const uint8_t p = pin(s, name);
    switch (op) {
        case 'o':
            pinMode(p, OUTPUT);
            break;
        case 'i':
            pinMode(p, INPUT);
            break;
        case 'u':
            pinMode(p, INPUT_PULLUP);
            break;
        case 'h':
            digitalWrite(p, HIGH);
            break;
        case 'l':
            digitalWrite(p, LOW);
            break;
        case 'p':
            analogWrite(p, atoi(s));
            break;
        case 'r':
            Serial.print(name + "=");
            Serial.println(digitalRead(p));
            break;
        case 'a':
            Serial.print(name + "~");
            Serial.println(analogRead(p));
            break;
        case 'x':
            attachInterrupt(digitalPinToInterrupt(p), irq,
                            *s == 'R' ? RISING : *s == 'F' ? FALLING : *s == 'L' ? LOW : CHANGE);
            break;
        case 't': {
            const unsigned long high = pulseIn(p, HIGH, 100000);
            const unsigned long low = pulseIn(p, LOW, 100000);
            Serial.print(name + ":");
            Serial.print(high);
            Serial.print("us/");
            Serial.print(low);
            Serial.println("us");
            break;
        }
        default:
            break;
    }
}

void setup() {
    Serial.begin(115200);
}

void loop() {
    while (printed != irqs) {
        Serial.print("irq@");
        Serial.println(irqAt[printed++ % 16]);
    }
    while (Serial.available() > 0) {
        const int c = Serial.read();
        if (c == '\n') {
            line[length] = 0;
            command(line);
            length = 0;
        } else if (length + 1 < sizeof line) {
            line[length++] = static_cast<char>(c);
        }
    }
}
