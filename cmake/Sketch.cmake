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
# default, `uno` or `mega`.

# Builds `target` for `board`: every unit of it sees the board's profile, and one more unit
# gives the emulation the board's pin map at run time.
function(norv_sketch_board target board)
    set(boards host uno mega)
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
    set(inos "")
    set(sources "")
    foreach(file IN LISTS arg_UNPARSED_ARGUMENTS)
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
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${beside} -Wall -Wextra -Wpedantic
        $<$<CXX_COMPILER_ID:GNU>:-fpermissive>)
    target_link_libraries(${name} PRIVATE norv::sketch norv::pid norv::host)
    norv_sketch_board(${name} ${arg_BOARD})
endfunction()
