# GoogleTest: the installed package when there is one; otherwise it is
# built from the sources that Debian's googletest package ships in /usr/src/googletest (a fresh
# machine has those and nothing else: no download). The configure output names the route taken.
# CMAKE_DISABLE_FIND_PACKAGE_GTest=ON hides the installed package, so the source route can be
# exercised on a machine that has both. The project's tests include this, and so does
# norv_add_sketch_test in a project that has no GoogleTest target of its own yet.
set(NORV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built when no installed GoogleTest is found")

find_package(GTest CONFIG QUIET)
if(NOT GTest_FOUND)
    find_package(GTest QUIET)
endif()
if(TARGET GTest::gtest)
    set(norv_gtest_route "installed package (${GTest_DIR})")
    if(NOT GTest_DIR)
        set(norv_gtest_route "installed package (found by CMake's FindGTest)")
    endif()
elseif(EXISTS "${NORV_GTEST_SOURCE_DIR}/CMakeLists.txt")
    # Built only for the tests that link it, quietly: its warnings are not ours, and SYSTEM keeps
    # its headers out of our own warning set, as an installed package's are.
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory("${NORV_GTEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/_deps/googletest"
        EXCLUDE_FROM_ALL SYSTEM)
    foreach(target IN ITEMS gtest gtest_main gmock gmock_main)
        set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    endforeach()
    set(norv_gtest_route "built from the sources in ${NORV_GTEST_SOURCE_DIR}")
else()
    message(FATAL_ERROR
        "GoogleTest was not found, neither installed nor as sources in ${NORV_GTEST_SOURCE_DIR}. "
        "Install one: apt-get install googletest (the sources) or libgtest-dev.")
endif()
message(STATUS "GoogleTest: ${norv_gtest_route}")
include(GoogleTest)

