// Where a failing test leaves its pictures: the folder the environment names, else the folder of
// the XML result GoogleTest was asked for, else nowhere.
#include "page/FailurePictures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(FailurePictures, GoBesideTheXmlResultOrWhereTheEnvironmentSays) {
    struct Row {
        const char* name;
        const char* env;  // nullptr: unset
        const char* output;
        const char* folder;
    } const rows[] = {
        {"the environment first", "/tmp/results", "xml:/elsewhere/a.xml", "/tmp/results"},
        {"an empty setting is none", "", "xml:out/a.xml", "out"},
        {"a file's folder", nullptr, "xml:/r/Suite.Name.xml", "/r"},
        {"a folder given as one", nullptr, "xml:/r/", "/r/"},
        {"a bare file name", nullptr, "xml:a.xml", "."},
        {"no XML result", nullptr, "", ""},
        {"another format", nullptr, "json:/r/a.json", ""},
    };
    const char* saved = getenv("NORV_TEST_PICTURES");
    const std::string keep = saved != nullptr ? saved : "";
    for (const Row& row : rows) {
        if (row.env != nullptr) {
            setenv("NORV_TEST_PICTURES", row.env, 1);
        } else {
            unsetenv("NORV_TEST_PICTURES");
        }
        EXPECT_EQ(norv::testbench::picturesFolder(row.output), row.folder) << row.name;
    }
    if (saved != nullptr) {
        setenv("NORV_TEST_PICTURES", keep.c_str(), 1);
    } else {
        unsetenv("NORV_TEST_PICTURES");
    }
}

}  // namespace
