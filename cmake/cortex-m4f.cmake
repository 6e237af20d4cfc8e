# Cross build for the Cortex-M4F of QEMU's mps2-an386: single precision in the FPU, passed in
# its registers; double stays in software.
set(NORV_CORTEX_M_FLAGS "-mcpu=cortex-m4 -mthumb -mfpu=fpv4-sp-d16 -mfloat-abi=hard")
include(${CMAKE_CURRENT_LIST_DIR}/cortex-m.cmake)
set(NORV_BOARD_HAS_FMA ON)
