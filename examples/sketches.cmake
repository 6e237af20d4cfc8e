# The example sketches, one row each: norv_example_sketch(Name [runner options...]
# [EXPECT regex]) builds Name/Name.ino beside this file with norv_add_sketch into the program
# Name, and adds the CTest run sketch.Name with the options (a bound, so that it ends), which
# must exit with 0; with EXPECT, a second run sketch.Name.output must print what the regular
# expression matches. The norv project includes this file when its tests are on, and so does
# the examples project.
set(norv_examples_dir "${CMAKE_CURRENT_LIST_DIR}")

function(norv_example_sketch name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPECT" "")
    norv_add_sketch(${name} "${norv_examples_dir}/${name}/${name}.ino")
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
norv_example_sketch(RelayAutotune --millis 1000)
