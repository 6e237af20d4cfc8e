// A temporary file's path that no other test, and no other run of this one, shares: the test
// temporary folder, the test's own name and this process's id, so that suites running side by
// side never meet in a file. A death test's child takes its parent's id, so that both name the
// same file.
#ifndef NORV_TESTS_TEMP_PATH_H
#define NORV_TESTS_TEMP_PATH_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string tempPath(const std::string& name) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string owner = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                        : std::string("norv");
    for (char& c : owner) {
        c = c == '/' ? '_' : c;
    }
    const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const pid_t process = deathTestChild ? getppid() : getpid();
    return testing::TempDir() + owner + "." + std::to_string(process) + "." + name;
}

#endif  // NORV_TESTS_TEMP_PATH_H
