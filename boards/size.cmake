# Prints the flash and RAM the controller adds to a board program, from the size tool's
# figures of the three size probes, and fails unless the controller adds flash and no static
# RAM: it lives wherever its owner puts it.
# Usage: cmake -DSIZE=<size tool> -DDIR=<board build> -P size.cmake
foreach(probe IN ITEMS base float double)
    execute_process(COMMAND ${SIZE} ${DIR}/size_${probe}.elf
        OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${SIZE} failed on size_${probe}.elf")
    endif()
    # Berkeley format: a header line, then text data bss dec hex filename.
    string(REGEX MATCH "\n *([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)" row "${out}")
    math(EXPR flash_${probe} "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
    math(EXPR ram_${probe} "${CMAKE_MATCH_2} + ${CMAKE_MATCH_3}")
endforeach()
message(STATUS "program without the controller: flash ${flash_base} B, static RAM ${ram_base} B")
set(failed OFF)
foreach(type IN ITEMS float double)
    math(EXPR flash "${flash_${type}} - ${flash_base}")
    math(EXPR ram "${ram_${type}} - ${ram_base}")
    message(STATUS "PID<${type}> adds: flash ${flash} B, static RAM ${ram} B")
    if(flash LESS_EQUAL 0 OR NOT ram EQUAL 0)
        set(failed ON)
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "the controller must add code and no static RAM")
endif()
