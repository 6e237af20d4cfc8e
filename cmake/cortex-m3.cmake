# Cross build for the Cortex-M3 of QEMU's mps2-an385 with the bare-metal toolchain and
# newlib (Debian: gcc-arm-none-eabi libnewlib-arm-none-eabi). No C++ library is needed.
set(NORV_CORTEX_M_FLAGS "-mcpu=cortex-m3 -mthumb")
include(${CMAKE_CURRENT_LIST_DIR}/cortex-m.cmake)
