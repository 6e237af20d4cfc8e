/*
 * Maps the type names a circuit file uses to factories for the part classes. The constructor fills
 * the catalogue once, when parts() is first called, and find() then looks a type up by exact name.
 * Entries stay in the order of their first registration, which is also the order types() returns.
 */
#include "parts/Registry.h"

#include "parts/AnalogSensors.h"
#include "parts/Board.h"
#include "parts/BusParts.h"
#include "parts/CharacterDisplays.h"
#include "parts/DotMatrix.h"
#include "parts/I2cSensors.h"
#include "parts/Indicators.h"
#include "parts/Lights.h"
#include "parts/LoadCell.h"
#include "parts/Oled.h"
#include "parts/OneWireThermometer.h"
#include "parts/Passives.h"
#include "parts/Potentiometer.h"
#include "parts/RealTimeClock.h"
#include "parts/Sensors.h"
#include "parts/ShiftRegisters.h"
#include "parts/Steppers.h"
#include "parts/Switches.h"
#include "parts/TftDisplay.h"
#include "parts/Tm1637Display.h"

namespace norv::testbench {

Registry& Registry::parts() {
    // Built on the first call and shared by later callers, so a type added through this reference
    // is seen by them all.
    static Registry registry;
    return registry;
}

// The catalogue. A board part is one per circuit; the rest as many as the file has.
Registry::Registry() {
    for (const char* board : {"wokwi-arduino-uno", "wokwi-arduino-nano", "wokwi-arduino-mega"}) {
        add<Board>(board);
    }
    add<Resistor>("wokwi-resistor");
    // Rail compares its type with "wokwi-gnd" to choose ground; another name registered for it
    // would make a supply.
    for (const char* rail : {"wokwi-gnd", "wokwi-vcc"}) {
        add<Rail>(rail);
    }
    // Breadboard reads these names back to choose 63, 30 or 17 columns, so they must match the
    // ones it compares with; a further name would get 63 columns and rails, but isBreadboardType()
    // would not accept it.
    for (const char* board :
         {"wokwi-breadboard", "wokwi-breadboard-half", "wokwi-breadboard-mini"}) {
        add<Breadboard>(board);
    }
    add<Pushbutton>("wokwi-pushbutton");
    add<Pushbutton>("wokwi-pushbutton-6mm");
    add<SlideSwitch>("wokwi-slide-switch");
    // Both names give the same behaviour, as Potentiometer does not look at its type.
    add<Potentiometer>("wokwi-potentiometer");
    add<Potentiometer>("wokwi-slide-potentiometer");
    add<Led>("wokwi-led");
    add<Buzzer>("wokwi-buzzer");
    add<ServoMotor>("wokwi-servo");
    add<CharacterDisplay>("wokwi-lcd1602");
    add<CharacterDisplay>("wokwi-lcd2004");
    add<Ultrasonic>("wokwi-hc-sr04");
    add<Dht22>("wokwi-dht22");
    add<DipSwitch8>("wokwi-dip-switch-8");
    add<Keypad>("wokwi-membrane-keypad");
    add<RotaryEncoder>("wokwi-ky-040");
    add<RelayModule>("wokwi-relay-module");
    add<Joystick>("wokwi-analog-joystick");
    add<Photoresistor>("wokwi-photoresistor-sensor");
    add<NtcSensor>("wokwi-ntc-temperature-sensor");
    add<GasSensor>("wokwi-gas-sensor");
    add<MotionSensor>("wokwi-pir-motion-sensor");
    add<RgbLed>("wokwi-rgb-led");
    add<LedBarGraph>("wokwi-led-bar-graph");
    add<SevenSegment>("wokwi-7segment");
    add<ShiftRegister595>("wokwi-74hc595");
    add<ShiftRegister165>("wokwi-74hc165");
    add<Oled>("board-ssd1306");
    add<Oled>("wokwi-ssd1306");
    add<TftDisplay>("wokwi-ili9341");
    add<EepromPart>("norv-i2c-eeprom");
    add<TemperaturePart>("norv-i2c-temperature");
    add<Tm1637Display>("wokwi-tm1637-7segment");
    add<DotMatrix>("wokwi-max7219-matrix");
    add<RealTimeClock>("wokwi-ds1307");
    add<Mpu6050>("wokwi-mpu6050");
    add<Bmp180>("board-bmp180");
    add<OneWireThermometer>("wokwi-ds18b20");
    add<LoadCell>("wokwi-hx711");
    add<StepperMotor>("wokwi-stepper-motor");
    add<A4988>("wokwi-a4988");
}

void Registry::add(const std::string& type, PartFactory make) {
    // Adding a known type replaces its factory in place, so names stay unique and the last
    // registration wins.
    for (auto& t : types_) {
        if (t.first == type) {
            t.second = std::move(make);
            return;
        }
    }
    types_.emplace_back(type, std::move(make));
}

// Returns null for an unregistered type. The pointer is to the stored factory, not a copy, so
// adding the same type again changes what it points at.
const PartFactory* Registry::find(const std::string& type) const {
    for (const auto& t : types_) {
        if (t.first == type) {
            return &t.second;
        }
    }
    return nullptr;
}

// The constructor registers no factory for this type, so find() gives null for it as for an
// unknown name; this test tells the two apart.
bool Registry::visual(const std::string& type) const {
    return type == "wokwi-text";
}

std::vector<std::string> Registry::types() const {
    std::vector<std::string> out;
    out.reserve(types_.size());
    for (const auto& t : types_) {
        out.push_back(t.first);
    }
    return out;
}

}  // namespace norv::testbench
