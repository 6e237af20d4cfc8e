# norv_add_sketch(name sketch.ino [more sources...]) builds a board program written as setup()
# and loop() into the host program `name`, whose main (norv::sketch) runs it to the bound its
# command line gives (name --help lists the options).
#
# The .ino files are joined, in the order given, into one C++ unit with the board header first
# and a prototype for each function they define, as the board's tools do; quoted includes look
# beside the first one. .cpp and other sources are compiled as they are. The program links
# norv::sketch, norv::pid and norv::host and is built with -Wall -Wextra -Wpedantic.
function(norv_add_sketch name)
    if(NOT ARGN)
        message(FATAL_ERROR "norv_add_sketch(${name}): no sketch file given")
    endif()
    set(inos "")
    set(sources "")
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        if(file MATCHES "\\.ino$")
            list(APPEND inos "${file}")
        else()
            list(APPEND sources "${file}")
        endif()
    endforeach()
    set(beside "")
    if(inos)
        list(GET inos 0 main)
        cmake_path(GET main STEM stem)
        cmake_path(GET main PARENT_PATH dir)
        set(unit_dir "${CMAKE_CURRENT_BINARY_DIR}/norv_sketch_${name}")
        set(unit "${unit_dir}/${stem}.ino.cpp")
        # Ninja creates an output's folder, the Makefile generators do not.
        add_custom_command(OUTPUT "${unit}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${unit_dir}"
            COMMAND norv::ino2cpp "${unit}" ${inos}
            DEPENDS ${inos} "$<TARGET_FILE:norv::ino2cpp>"
            COMMENT "Generating the C++ unit of sketch ${stem}.ino"
            VERBATIM)
        list(APPEND sources "${unit}")
        set(beside "-iquote${dir}")
    endif()
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${beside} -Wall -Wextra -Wpedantic)
    target_link_libraries(${name} PRIVATE norv::sketch norv::pid norv::host)
endfunction()
