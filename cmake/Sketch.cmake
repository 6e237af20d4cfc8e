# norv_add_sketch(name [SKETCH] sketch.ino [more sources...] [BOARD board]
# [LIBRARIES folder...]) builds a board program written as setup() and loop() into the host
# program `name`, whose main (norv::sketch) runs it to the bound its command line gives (name
# --help lists the options). The sketch's files follow SKETCH, or the name directly.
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
#
# LIBRARIES takes library folders as the board's tools lay them out (see norv_sketch_library):
# each is compiled once per board profile, however many sketches use it, and its include folder
# is on the sketch's path.

# Compiles every unit of `target` for `board`: the profile's macros and pin map.
function(norv_sketch_profile target board)
    set(boards host atmega328p atmega2560)
    if(NOT board IN_LIST boards)
        list(JOIN boards ", " known)
        message(FATAL_ERROR "${target}: unknown BOARD '${board}' (known: ${known})")
    endif()
    if(NOT board STREQUAL "host")
        target_compile_definitions(${target} PRIVATE "NORV_BOARD_PROFILE=\"boards/${board}.h\"")
    endif()
endfunction()

# Builds the program `target` for `board`: every unit of it sees the board's profile, and one
# more unit gives the emulation the board's pin map at run time.
function(norv_sketch_board target board)
    norv_sketch_profile(${target} ${board})
    if(board STREQUAL "host")
        return()
    endif()
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/norv_sketch_${target}/board_${board}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include <boards/runtime.h>\n")
    target_sources(${target} PRIVATE "${unit}")
endfunction()

# Sets `out` to the target of the library folder `dir` built for `board`, made on first use and
# the same for every later sketch; empty for a library the host gives itself. The folder is laid
# out as the board's tools lay one out: with a src/ folder, every .c and .cpp under it (in any
# subfolder) and src/ on the include path; without one, the .c and .cpp at its root and in
# utility/, the root on the include path (utility/ too, for the library's own units). Its
# examples and other folders are not compiled. It is built as the sketch is, with -fpermissive
# under g++, but without the sketch's warnings, which are not its user's to mend.
#
# A copy of a library that the host emulation gives itself, as the board platform does, is left
# out with a line saying so, and the sketch sees the emulation's headers.
function(norv_sketch_library out dir board)
    set(given Servo Wire SPI EEPROM SoftwareSerial Stepper)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" dir "${dir}")
    get_property(known GLOBAL PROPERTY "NORV_LIBRARY ${board} ${dir}" SET)
    get_property(replaced GLOBAL PROPERTY "NORV_LIBRARY given ${dir}" SET)
    if(replaced)
        set(${out} "" PARENT_SCOPE)
        return()
    elseif(known)
        get_property(target GLOBAL PROPERTY "NORV_LIBRARY ${board} ${dir}")
        set(${out} "${target}" PARENT_SCOPE)
        return()
    endif()
    if(NOT IS_DIRECTORY "${dir}")
        message(FATAL_ERROR "LIBRARIES: ${dir} is not a folder (a library folder holds the "
            "library's sources at its root or under src/)")
    endif()

    # Its name: the folder's, and the one its manifests give (a fetched copy's folder may be
    # named otherwise).
    cmake_path(GET dir FILENAME folder)
    set(names "${folder}")
    if(EXISTS "${dir}/library.properties")
        file(STRINGS "${dir}/library.properties" line REGEX "^[ \t]*name[ \t]*=" LIMIT_COUNT 1)
        string(REGEX REPLACE "^[ \t]*name[ \t]*=" "" name "${line}")
        string(STRIP "${name}" name)
        list(APPEND names "${name}")
    endif()
    if(EXISTS "${dir}/library.json")
        file(READ "${dir}/library.json" manifest)
        string(JSON name ERROR_VARIABLE unreadable GET "${manifest}" name)
        if(NOT unreadable)
            list(APPEND names "${name}")
        endif()
    endif()
    foreach(name IN LISTS names)
        if(name IN_LIST given)
            message(STATUS "norv: ${dir} is a copy of the ${name} library, which the host "
                "emulation gives itself: the emulation's ${name} is used")
            set_property(GLOBAL PROPERTY "NORV_LIBRARY given ${dir}" "${name}")
            set(${out} "" PARENT_SCOPE)
            return()
        endif()
    endforeach()

    set(own_includes "")
    if(IS_DIRECTORY "${dir}/src")
        set(include "${dir}/src")
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${include}/*.c" "${include}/*.cpp")
        file(GLOB_RECURSE headers "${include}/*.h" "${include}/*.hpp")
    else()
        set(include "${dir}")
        file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.c" "${dir}/*.cpp" "${dir}/utility/*.c"
            "${dir}/utility/*.cpp")
        file(GLOB headers "${dir}/*.h" "${dir}/*.hpp")
        if(IS_DIRECTORY "${dir}/utility")
            set(own_includes "${dir}/utility")
        endif()
    endif()
    if(NOT sources AND NOT headers)
        message(FATAL_ERROR "LIBRARIES: ${dir} holds no library: no sources or headers at its "
            "root or under src/")
    endif()
    get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.c$" AND NOT "C" IN_LIST languages)
            message(FATAL_ERROR "LIBRARIES: ${dir} has C sources (${source}), and the project "
                "does not compile C: name it in project() (LANGUAGES C CXX)")
        endif()
    endforeach()

    string(MAKE_C_IDENTIFIER "norv_library_${folder}" target)
    if(NOT board STREQUAL "host")
        string(APPEND target "_${board}")
    endif()
    # Another folder of the same name has it.
    set(base "${target}")
    set(n 1)
    while(TARGET ${target})
        math(EXPR n "${n} + 1")
        set(target "${base}_${n}")
    endwhile()
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${include}" PRIVATE ${own_includes})
        target_link_libraries(${target} PUBLIC norv::host)
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fpermissive>)
        set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
        norv_sketch_profile(${target} ${board})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${include}")
    endif()
    set_property(GLOBAL PROPERTY "NORV_LIBRARY ${board} ${dir}" "${target}")
    set(${out} "${target}" PARENT_SCOPE)
endfunction()

# Links the program `target` with the library folders `ARGN` built for `board`. The libraries
# of one call may use each other's headers and functions, as they do on a board.
function(norv_sketch_libraries target board)
    set(libraries "")
    foreach(dir IN LISTS ARGN)
        norv_sketch_library(library "${dir}" ${board})
        if(library)
            list(APPEND libraries ${library})
        endif()
    endforeach()
    foreach(library IN LISTS libraries)
        get_target_property(type ${library} TYPE)
        if(NOT type STREQUAL "STATIC_LIBRARY")
            continue()
        endif()
        get_target_property(linked ${library} LINK_LIBRARIES)
        foreach(other IN LISTS libraries)
            if(NOT other STREQUAL library AND NOT other IN_LIST linked)
                target_link_libraries(${library} PRIVATE ${other})
            endif()
        endforeach()
    endforeach()
    target_link_libraries(${target} PRIVATE ${libraries})
endfunction()

function(norv_add_sketch name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "BOARD" "SKETCH;LIBRARIES")
    if(arg_SKETCH AND arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "norv_add_sketch(${name}): the sketch's files are given both after "
            "SKETCH and before it (${arg_UNPARSED_ARGUMENTS}): list them all after SKETCH")
    endif()
    set(files ${arg_SKETCH} ${arg_UNPARSED_ARGUMENTS})
    if(NOT files)
        message(FATAL_ERROR "norv_add_sketch(${name}): no sketch file given")
    endif()
    if(NOT arg_BOARD)
        set(arg_BOARD host)
    endif()
    norv_sketch_sources(${name} sources beside ${files})
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${beside} -Wall -Wextra -Wpedantic
        $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fpermissive>)
    target_link_libraries(${name} PRIVATE norv::sketch norv::pid norv::host)
    norv_sketch_board(${name} ${arg_BOARD})
    norv_sketch_libraries(${name} ${arg_BOARD} ${arg_LIBRARIES})
endfunction()

# norv_add_sketch_test(name SKETCH sketch.ino [more sources...] TESTS test.cpp [...]
# [BOARD board] [LIBRARIES folder...] [TEST_PREFIX prefix]) builds the sketch as
# norv_add_sketch does (-fpermissive for its sources alone), with the tests into the GoogleTest
# program `name` on the test bench (norv::sketch_test: SketchTest.h and a main), and registers
# each of its tests with CTest as a test of its own (prefix, then Suite.Name). GoogleTest is the
# project's GTest::gtest target, or found as norv's own tests find it.
#
# CIRCUIT diagram.json puts a circuit file beside the tests: NORV_CIRCUIT_FILE is its path, and
# each of SCENARIOS (a.test.yaml ...) becomes the test Scenario.<name> (the file's name without
# .test.yaml or .yaml), which runs the scenario against the sketch and the circuit; TESTS may
# then be left out.
function(norv_add_sketch_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "BOARD;TEST_PREFIX;CIRCUIT"
        "SKETCH;TESTS;LIBRARIES;SCENARIOS")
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
        set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS
            $<$<COMPILE_LANGUAGE:CXX>:-fpermissive>)
    endif()
    add_executable(${name} ${sources} ${arg_TESTS})
    target_compile_options(${name} PRIVATE ${beside} -Wall -Wextra -Wpedantic)
    target_link_libraries(${name} PRIVATE norv::sketch_test norv::pid norv::host GTest::gtest)
    norv_sketch_board(${name} ${arg_BOARD})
    norv_sketch_libraries(${name} ${arg_BOARD} ${arg_LIBRARIES})
    if(arg_CIRCUIT)
        norv_sketch_scenarios(${name} "${arg_CIRCUIT}" ${arg_SCENARIOS})
    endif()
    # Each test's XML result goes into a folder of the program's, where a failing test leaves
    # the run's page and its displays' pictures too.
    set(results "${CMAKE_CURRENT_BINARY_DIR}/${name}.results")
    gtest_discover_tests(${name} TEST_PREFIX "${arg_TEST_PREFIX}" XML_OUTPUT_DIR "${results}"
        PROPERTIES ENVIRONMENT "NORV_TEST_PICTURES=${results}")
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
