# Prints the flash and RAM each controller adds to a board program, from the size tool's
# figures of the size probes, and fails unless each adds flash and no static RAM: a controller
# lives wherever its owner puts it. With CONTROLLER_FLASH, the flash Controller<float> adds as a
# program commonly uses it (limits, a set point, the timed feed) is set against that goal (a
# figure to report, not a failure); with NM, the symbol tool, a float controller must link no double routine.
# With FIXED_FLASH, the same for the fixed-point controller as commonly used.
# Usage: cmake -DSIZE=<size tool> -DDIR=<board build> [-DCONTROLLER_FLASH=<bytes>]
#        [-DFIXED_FLASH=<bytes>] [-DNM=<nm>] -P size.cmake
set(probes base float double controller_float controller_double typical_float typical_fixed fixed_all)
foreach(probe IN LISTS probes)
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
message(STATUS "program without a controller: flash ${flash_base} B, static RAM ${ram_base} B")
set(failed OFF)
set(goal_typical_float "${CONTROLLER_FLASH}")
set(goal_typical_fixed "${FIXED_FLASH}")
set(controllers ${probes})
list(REMOVE_ITEM controllers base)
foreach(probe IN LISTS controllers)
    math(EXPR flash "${flash_${probe}} - ${flash_base}")
    math(EXPR ram "${ram_${probe}} - ${ram_base}")
    string(REGEX REPLACE "^controller_(.*)" "Controller<\\1>, every member," name "${probe}")
    string(REGEX REPLACE "^typical_fixed" "FixedController as commonly used" name "${name}")
    string(REGEX REPLACE "^typical_(.*)" "Controller<\\1> as commonly used" name "${name}")
    string(REGEX REPLACE "^(float|double)$" "PID<\\1>" name "${name}")
    string(REGEX REPLACE "^fixed_all$" "FixedController, every member," name "${name}")
    message(STATUS "${name} adds: flash ${flash} B, static RAM ${ram} B")
    if(flash LESS_EQUAL 0 OR NOT ram EQUAL 0)
        set(failed ON)
    endif()
    if(goal_${probe})
        if(flash GREATER goal_${probe})
            message(STATUS "  goal ${goal_${probe}} B: not met")
        else()
            message(STATUS "  goal ${goal_${probe}} B: met")
        endif()
    endif()
endforeach()
if(NM)
    execute_process(COMMAND ${NM} ${DIR}/size_controller_float.elf
        OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    # The run-time library's double routines: __aeabi_d*, __aeabi_*2d and __*df*.
    string(REGEX MATCHALL "[ \t](__aeabi_d[a-z0-9]+|__aeabi_[a-z0-9]+2d|__[a-z]+df[0-9]?)\n"
        doubles "${symbols}")
    if(NOT rc EQUAL 0 OR doubles)
        message(STATUS "Controller<float> links double routines:${doubles}")
        set(failed ON)
    else()
        message(STATUS "Controller<float> links no double routine")
    endif()
endif()
if(failed)
    message(FATAL_ERROR "a controller must add code and no static RAM, and a float one no double")
endif()
