# Test-only dependencies: GoogleTest (GoogleTest.cmake) and Google Benchmark.
include(${CMAKE_CURRENT_LIST_DIR}/GoogleTest.cmake)

# Google Benchmark is needed by the benchmark alone; without it that target is left out.
find_package(benchmark QUIET)
if(TARGET benchmark::benchmark_main)
    set(NORV_HAVE_BENCHMARK ON CACHE INTERNAL "Whether the benchmark target is built")
else()
    set(NORV_HAVE_BENCHMARK OFF CACHE INTERNAL "Whether the benchmark target is built")
    message(STATUS "Google Benchmark not found: the benchmark is left out "
        "(apt-get install libbenchmark-dev)")
endif()
