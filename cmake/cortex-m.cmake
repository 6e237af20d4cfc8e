# What the Cortex-M toolchain files share; they set NORV_CORTEX_M_FLAGS first.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_CXX_FLAGS_INIT "${NORV_CORTEX_M_FLAGS}")
# Semihosting for the console; start-up and memory map are the project's own. Programs link
# with the C driver, so no C++ library is asked for: the controller needs none.
set(CMAKE_EXE_LINKER_FLAGS_INIT "${NORV_CORTEX_M_FLAGS} --specs=rdimon.specs -nostartfiles")
set(CMAKE_CXX_LINK_EXECUTABLE
    "arm-none-eabi-gcc <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(NORV_BOARD cortex-m)
