# The example sketches, one row each: norv_example_sketch(Name [runner options...]
# [EXPECT regex] [BOARD profile]) builds Name/Name.ino beside this file with norv_add_sketch into the program
# Name, and adds the CTest run sketch.Name with the options (a bound, so that it ends), which
# must exit with 0; with EXPECT, a second run sketch.Name.output must print what the regular
# expression matches. The norv project includes this file when its tests are on, and so does
# the examples project.
set(norv_examples_dir "${CMAKE_CURRENT_LIST_DIR}")

function(norv_example_sketch name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPECT;BOARD" "")
    if(DEFINED arg_BOARD)
        norv_add_sketch(${name} "${norv_examples_dir}/${name}/${name}.ino" BOARD ${arg_BOARD})
    else()
        norv_add_sketch(${name} "${norv_examples_dir}/${name}/${name}.ino")
    endif()
    add_test(NAME sketch.${name} COMMAND ${name} ${arg_UNPARSED_ARGUMENTS})
    if(DEFINED arg_EXPECT)
        add_test(NAME sketch.${name}.output COMMAND ${name} ${arg_UNPARSED_ARGUMENTS})
        set_tests_properties(sketch.${name}.output PROPERTIES PASS_REGULAR_EXPRESSION "${arg_EXPECT}")
    endif()
endfunction()

norv_example_sketch(BlinkWithoutDelay --millis 600 EXPECT
    "^Set pin\\[13\\] mode to o\nSet pin\\[13\\] value to 1\nSet pin\\[13\\] value to 0\n$")
norv_example_sketch(AnalogSerial --loops 3 EXPECT "^(A0 = [0-9]+ \\([0-5]\\.[0-9][0-9] V\\)\r\n)+$")
norv_example_sketch(StepResponse --loops 1000 EXPECT "\n10000,30\\.000000,30\\.000000,")
norv_example_sketch(PIDBlink --millis 1200)
norv_example_sketch(ControllerLimits --millis 1000)
norv_example_sketch(RelayAutotune --millis 1000)

# On the test bench: a blink of 10 board seconds finishes at once, and its trace shows the LED's
# changes every 1000 ms; a question answered from the command line; a button pressed by a script.
norv_example_sketch(Blink --virtual --millis 10000 --trace "${CMAKE_CURRENT_BINARY_DIR}/blink.vcd")
set_tests_properties(sketch.Blink PROPERTIES TIMEOUT 10 FIXTURES_SETUP blink_trace)
add_test(NAME sketch.Blink.trace COMMAND ${CMAKE_COMMAND}
    -DTRACE=${CMAKE_CURRENT_BINARY_DIR}/blink.vcd -P "${norv_examples_dir}/Blink/check_trace.cmake")
set_tests_properties(sketch.Blink.trace PROPERTIES FIXTURES_REQUIRED blink_trace)
norv_example_sketch(AskNumber --virtual --serial-input 12 --loops 2 EXPECT
    "^number\\?\r\n12 squared is 144\r\nnumber\\?\r\nno answer\r\n$")
# Two scripted presses whose contacts bounce: one count each.
norv_example_sketch(Button --virtual --millis 1000 --script "${norv_examples_dir}/Button/presses.txt"
    EXPECT "^press 1\r\npress 2\r\n$")
# Settings kept in an I2C EEPROM and shown on an I2C LCD, both modelled on the bench; a line on
# Serial changes the set point, and the display is written to standard error at the end.
norv_example_sketch(SettingsLcd --virtual --i2c 0x27=lcd --i2c 0x50=eeprom
    --serial "set 21.5\\n@500ms" --millis 1000 EXPECT
    "^start 1, set point 20\\.0\r\nsaved 21\\.5\r\nLCD at 0x27:\n\\|Set point 21\\.5  \\|\n\\|Starts 1        \\|\n$")
# Two boards on one board time: the sensor node sends its readings over serial to the display
# node, which shows them on its LCD; the runner prints each board's output after its name.
# Both are Unos (BOARD atmega328p), as the circuit file of the pair (SensorDisplay/) has them.
norv_example_sketch(SensorNode --virtual --analog A0=48@0 --millis 1200 EXPECT "^T=23\\.4\r\n"
    BOARD atmega328p)
norv_add_sketch(DisplayNode "${norv_examples_dir}/DisplayNode/DisplayNode.ino" BOARD atmega328p)
add_test(NAME sketch.SensorDisplay COMMAND DisplayNode
    --board sensor=$<TARGET_FILE:SensorNode> --analog A0=48@0,49@1s
    --board display=$<TARGET_FILE:DisplayNode> --i2c 0x27=lcd
    --wire sensor:Serial=display:Serial --millis 2000)
set_tests_properties(sketch.SensorDisplay PROPERTIES PASS_REGULAR_EXPRESSION
    "display: LCD at 0x27:\ndisplay: \\|Temp 23\\.9 C     \\|\ndisplay: \\|Readings 4      \\|\n")
# The README's answers from a file, one a line: the sketch reads a line per question.
add_test(NAME sketch.AskNumber.file COMMAND AskNumber --virtual
    --serial-file "${norv_examples_dir}/AskNumber/answers.txt" --loops 3)
set_tests_properties(sketch.AskNumber.file PROPERTIES PASS_REGULAR_EXPRESSION
    "^number\\?\r\n12 squared is 144\r\nnumber\\?\r\n7 squared is 49\r\nnumber\\?\r\nno answer\r\n$")

# A sketch with a circuit file and its scenarios, on the 328P board its circuit's board part is:
# norv_example_circuit(Name scenario...) builds Name/Name.ino into the program Name and runs each
# scenario Name/scenario.test.yaml on Name/diagram.json twice, from the command line as
# sketch.Name.scenario (exit status 0 when it passes) and as a sketch test beside those of
# Name/Name_test.cpp.
function(norv_example_circuit name)
    set(dir "${norv_examples_dir}/${name}")
    norv_add_sketch(${name} "${dir}/${name}.ino" BOARD atmega328p)
    set(files "")
    foreach(scenario IN LISTS ARGN)
        add_test(NAME sketch.${name}.${scenario} COMMAND ${name} --circuit "${dir}/diagram.json"
            --scenario "${dir}/${scenario}.test.yaml")
        list(APPEND files "${dir}/${scenario}.test.yaml")
    endforeach()
    norv_add_sketch_test(${name}_test SKETCH "${dir}/${name}.ino" TESTS "${dir}/${name}_test.cpp"
        CIRCUIT "${dir}/diagram.json" SCENARIOS ${files} BOARD atmega328p
        TEST_PREFIX "sketch.${name}.")
endfunction()

if(TARGET norv::circuit)
    # A button that toggles an LED, wired on a breadboard.
    norv_example_circuit(ToggleLed toggle alive)
    # The trace file, which the runner's supervisor writes, names the parts as the circuit does.
    add_test(NAME sketch.ToggleLed.trace_part_names COMMAND sh -c
        "\"$0\" --virtual --circuit \"$1\" --millis 100 --trace \"$2\" >/dev/null && grep -q part_led1 \"$2\""
        $<TARGET_FILE:ToggleLed> "${norv_examples_dir}/ToggleLed/diagram.json"
        "${CMAKE_CURRENT_BINARY_DIR}/ToggleLed_part_names.vcd")
    # A thermostat: a DHT22, an LCD on I2C and the production controller switching a relay.
    norv_example_circuit(Thermostat heats setpoint)
    # Its page carries the LCD's pictures, replayed on the circuit built again, beside the parts'
    # lanes.
    add_test(NAME sketch.Thermostat.page COMMAND sh -c
        "f=$(mktemp) && \"$0\" --circuit \"$1\" --scenario \"$2\" --html \"$f\" >/dev/null 2>&1 && grep -q '\"lane\":\"lcd\",\"png\":\"data:image/png' \"$f\" && grep -q '\"partNames\":{[^}]*\"heater\"' \"$f\"; s=$?; rm -f \"$f\"; exit $s"
        $<TARGET_FILE:Thermostat> "${norv_examples_dir}/Thermostat/diagram.json"
        "${norv_examples_dir}/Thermostat/heats.test.yaml")
    # Its LCD as the run left it, at the end of the run, framed row by row.
    add_test(NAME sketch.Thermostat.display COMMAND Thermostat --virtual
        --circuit "${norv_examples_dir}/Thermostat/diagram.json" --millis 3000)
    set_tests_properties(sketch.Thermostat.display PROPERTIES PASS_REGULAR_EXPRESSION
        "LCD lcd:\n\\|T 18\\.0 set 21\\.0 \\|\n\\|heat 100%       \\|\n")
    # A code lock: a membrane keypad scanned by the sketch, a servo as the bolt.
    norv_example_circuit(KeypadLock opens)
    # The sensor and display nodes as one circuit file of two Unos: a potentiometer as the
    # sensor, the sensor's TX to the display's RX, the LCD part on the display's bus.
    add_test(NAME sketch.SensorDisplay.circuit COMMAND DisplayNode
        --circuit "${norv_examples_dir}/SensorDisplay/diagram.json"
        --board sensor=$<TARGET_FILE:SensorNode> --board display=$<TARGET_FILE:DisplayNode>
        --millis 2000)
    set_tests_properties(sketch.SensorDisplay.circuit PROPERTIES PASS_REGULAR_EXPRESSION
        "display: LCD lcd:\ndisplay: \\|Temp 23\\.4 C     \\|\ndisplay: \\|Readings 4      \\|\n")
endif()
