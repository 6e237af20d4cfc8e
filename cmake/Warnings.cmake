# The warning set every target of the project is built with. CI adds
# CMAKE_COMPILE_WARNING_AS_ERROR, so a warning fails the build there.
function(norv_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()
