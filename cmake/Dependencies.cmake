# Test-only dependencies, found on the system; a missing one stops the configure step with the
# package that provides it.
find_package(GTest CONFIG QUIET)
if(NOT GTest_FOUND)
    find_package(GTest QUIET)
endif()
if(NOT TARGET GTest::gtest)
    message(FATAL_ERROR
        "GoogleTest was not found. Install it: apt-get install libgtest-dev "
        "(or set GTest_DIR to its CMake package directory).")
endif()

find_package(benchmark QUIET)
if(NOT TARGET benchmark::benchmark_main)
    message(FATAL_ERROR
        "Google Benchmark was not found. Install it: apt-get install libbenchmark-dev "
        "(or set benchmark_DIR to its CMake package directory).")
endif()
