# norv_add_sketch(name sketch.ino [more sources...] [BOARD board]) builds a board program
# written as setup() and loop() into the host program `name`, whose main (norv::sketch) runs it
# to the bound its command line gives (name --help lists the options).
#
# The .ino (or .pde) files are joined, in the order given, into one C++ unit with the board
# header first and a prototype for each function they define, as the board's tools do; quoted
# includes look beside the first one. .cpp and other sources are compiled as they are. The
# program links norv::sketch, norv::pid and norv::host and is built with -Wall -Wextra
# -Wpedantic, and under g++ with -fpermissive, as the board's tools build sketches and their
# libraries.
#
# BOARD picks the board profile (linux/boards/): its identity macros and pin map. `host`, the
# default, `atmega328p` or `atmega2560`.

# Builds `target` for `board`: every unit of it sees the board's profile, and one more unit
# gives the emulation the board's pin map at run time.
function(norv_sketch_board target board)
    set(boards host atmega328p atmega2560)
    if(NOT board IN_LIST boards)
        list(JOIN boards ", " known)
        message(FATAL_ERROR "${target}: unknown BOARD '${board}' (known: ${known})")
    endif()
    if(board STREQUAL "host")
        return()
    endif()
    target_compile_definitions(${target} PRIVATE "NORV_BOARD_PROFILE=\"boards/${board}.h\"")
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/norv_sketch_${target}/board_${board}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include <boards/runtime.h>\n")
    target_sources(${target} PRIVATE "${unit}")
endfunction()

function(norv_add_sketch name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "BOARD" "")
    if(NOT arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "norv_add_sketch(${name}): no sketch file given")
    endif()
    if(NOT arg_BOARD)
        set(arg_BOARD host)
    endif()
    norv_sketch_sources(${name} sources beside ${arg_UNPARSED_ARGUMENTS})
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${beside} -Wall -Wextra -Wpedantic
        $<$<CXX_COMPILER_ID:GNU>:-fpermissive>)
    target_link_libraries(${name} PRIVATE norv::sketch norv::pid norv::host)
    norv_sketch_board(${name} ${arg_BOARD})
endfunction()

# norv_add_sketch_test(name SKETCH sketch.ino [more sources...] TESTS test.cpp [...]
# [BOARD board] [TEST_PREFIX prefix]) builds the sketch as norv_add_sketch does (-fpermissive
# for its sources alone), with the tests into the GoogleTest program `name` on the test bench
# (norv::sketch_test: SketchTest.h and a main), and registers each of its tests with CTest as a
# test of its own (prefix, then Suite.Name). GoogleTest is the project's GTest::gtest target, or
# found as norv's own tests find it.
#
# CIRCUIT diagram.json puts a circuit file beside the tests: NORV_CIRCUIT_FILE is its path, and
# each of SCENARIOS (a.test.yaml ...) becomes the test Scenario.<name> (the file's name without
# .test.yaml or .yaml), which runs the scenario against the sketch and the circuit; TESTS may
# then be left out.
function(norv_add_sketch_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "BOARD;TEST_PREFIX;CIRCUIT" "SKETCH;TESTS;SCENARIOS")
    if(NOT arg_SKETCH OR NOT (arg_TESTS OR arg_SCENARIOS) OR arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "norv_add_sketch_test(${name} SKETCH sketch.ino... TESTS test.cpp...): "
            "a sketch and a test file are needed (unexpected: ${arg_UNPARSED_ARGUMENTS})")
    endif()
    if(arg_SCENARIOS AND NOT arg_CIRCUIT)
        message(FATAL_ERROR "norv_add_sketch_test(${name}): SCENARIOS need a CIRCUIT file")
    endif()
    if(arg_CIRCUIT AND NOT TARGET norv::circuit)
        message(FATAL_ERROR "norv_add_sketch_test(${name}): CIRCUIT needs norv's circuits, built "
            "with libyaml (apt-get install libyaml-dev)")
    endif()
    if(NOT arg_BOARD)
        set(arg_BOARD host)
    endif()
    if(NOT TARGET GTest::gtest)
        if(EXISTS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GoogleTest.cmake")
            include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GoogleTest.cmake")
        else()
            include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/norvGoogleTest.cmake")
        endif()
    endif()
    include(GoogleTest)
    norv_sketch_sources(${name} sources beside ${arg_SKETCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -fpermissive)
    endif()
    add_executable(${name} ${sources} ${arg_TESTS})
    target_compile_options(${name} PRIVATE ${beside} -Wall -Wextra -Wpedantic)
    target_link_libraries(${name} PRIVATE norv::sketch_test norv::pid norv::host GTest::gtest)
    norv_sketch_board(${name} ${arg_BOARD})
    if(arg_CIRCUIT)
        norv_sketch_scenarios(${name} "${arg_CIRCUIT}" ${arg_SCENARIOS})
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${arg_TEST_PREFIX}")
endfunction()

# A sketch test's circuit and scenarios: the circuit's path for the tests, and one test a
# scenario, in a unit written at configure time.
function(norv_sketch_scenarios name circuit)
    cmake_path(ABSOLUTE_PATH circuit BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    target_link_libraries(${name} PRIVATE norv::circuit)
    target_compile_definitions(${name} PRIVATE "NORV_CIRCUIT_FILE=\"${circuit}\"")
    if(NOT ARGN)
        return()
    endif()
    set(content "// Written by norv_add_sketch_test: a test for each scenario of ${name}.\n")
    string(APPEND content "#include \"SketchTest.h\"\n#include \"circuit/ScenarioTest.h\"\n")
    foreach(scenario IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH scenario BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        cmake_path(GET scenario FILENAME file)
        string(REGEX REPLACE "(\\.test)?\\.ya?ml$" "" test "${file}")
        string(MAKE_C_IDENTIFIER "${test}" test)
        string(APPEND content "SKETCH_TEST(Scenario, ${test}) {\n"
            "    EXPECT_TRUE(::norv::testbench::scenarioPasses(bench, \"${circuit}\", \"${scenario}\"));\n}\n")
    endforeach()
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/norv_sketch_${name}/scenarios.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "${content}" @ONLY)
    target_sources(${name} PRIVATE "${unit}")
endfunction()

# The sources of a sketch: .ino (and .pde) files become one generated unit (out_sources lists it
# with the other sources) and out_flags holds what lets its quoted includes look beside the first.
function(norv_sketch_sources name out_sources out_flags)
    set(inos "")
    set(sources "")
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        if(file MATCHES "\\.(ino|pde)$")
            list(APPEND inos "${file}")
        else()
            list(APPEND sources "${file}")
        endif()
    endforeach()
    set(beside "")
    if(inos)
        list(GET inos 0 main)
        cmake_path(GET main STEM stem)
        cmake_path(GET main FILENAME file_name)
        cmake_path(GET main PARENT_PATH dir)
        set(unit_dir "${CMAKE_CURRENT_BINARY_DIR}/norv_sketch_${name}")
        set(unit "${unit_dir}/${stem}.ino.cpp")
        # Ninja creates an output's folder, the Makefile generators do not.
        add_custom_command(OUTPUT "${unit}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${unit_dir}"
            COMMAND norv::ino2cpp "${unit}" ${inos}
            DEPENDS ${inos} "$<TARGET_FILE:norv::ino2cpp>"
            COMMENT "Generating the C++ unit of sketch ${file_name}"
            VERBATIM)
        list(APPEND sources "${unit}")
        set(beside "-iquote${dir}")
    endif()
    set(${out_sources} "${sources}" PARENT_SCOPE)
    set(${out_flags} "${beside}" PARENT_SCOPE)
endfunction()

# CMake compiles no .ino: listed in add_executable it is dropped without a word and the program
# fails to link. At the end of the configure step every target of the project is looked at, and
# one that lists a sketch file stops it with the call that builds it.
function(norv_check_sketch_sources dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.(ino|pde)$")
                message(FATAL_ERROR "Target ${target} lists the sketch ${source} among its "
                    "sources, which CMake does not compile. Build the sketch with "
                    "norv_add_sketch(${target} ${source} ...), or test it with "
                    "norv_add_sketch_test(${target} SKETCH ${source} TESTS test.cpp).")
            endif()
        endforeach()
    endforeach()
    get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        norv_check_sketch_sources("${subdirectory}")
    endforeach()
endfunction()
get_property(norv_sketch_check_deferred GLOBAL PROPERTY NORV_SKETCH_CHECK_DEFERRED)
if(NOT norv_sketch_check_deferred)
    set_property(GLOBAL PROPERTY NORV_SKETCH_CHECK_DEFERRED ON)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
        CALL norv_check_sketch_sources "${CMAKE_SOURCE_DIR}")
endif()
