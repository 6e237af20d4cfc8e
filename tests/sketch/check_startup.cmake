# Runs the start-up sketch twice on board time and checks that its constructor ran on the bench:
# the same output and byte-identical traces both times, the constructor at board time 0, its
# pin calls at the head of the trace, and setup() reading the pull-up the constructor set.
# usage: cmake -DPROGRAM=sketch_startup -DDIR=work-dir -P check_startup.cmake
foreach(run IN ITEMS 1 2)
    execute_process(COMMAND "${PROGRAM}" --virtual --loops 1 --trace "${DIR}/startup${run}.csv"
        OUTPUT_VARIABLE out${run} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "run ${run} exited with ${status}")
    endif()
endforeach()
# The pin lines, wherever the runner sends them, come before; Serial's text ends the output
# (its carriage returns are lost on the way into CMake).
if(NOT out1 MATCHES "constructor at 0\r?\npin 2 reads 1\r?\n$")
    message(FATAL_ERROR "the output was\n${out1}")
endif()
if(NOT out1 STREQUAL out2)
    message(FATAL_ERROR "the second run printed\n${out2}\nthe first\n${out1}")
endif()
file(READ "${DIR}/startup1.csv" trace1)
file(READ "${DIR}/startup2.csv" trace2)
if(NOT trace1 STREQUAL trace2)
    message(FATAL_ERROR "the two runs' traces differ:\n${trace1}\n---\n${trace2}")
endif()
# The modes are written as their letters: Z is INPUT_PULLUP, o OUTPUT.
if(NOT trace1 MATCHES "^time_us,kind,where,value\n10,mode,2,Z\n10,mode,13,o\n10,digital,13,1\n")
    message(FATAL_ERROR "the constructor's calls are not at the head of the trace:\n${trace1}")
endif()
message(STATUS "two identical runs, the constructor on board time")
