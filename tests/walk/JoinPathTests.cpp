/*
 * Checks against a table for each platform that joining adds a separator only when the directory
 * is not empty and does not already end in one.
 */
#include "walk/JoinPath.h"

#include <gtest/gtest.h>

namespace {

TEST(JoinPath, PutsExactlyOneSeparatorBetweenDirectoryAndName) {
    struct Case {
        const char* directory;
        const char* name;
        const char* path;
    };
#ifdef _WIN32
    const Case cases[] = {
        {"C:\\", "a.txt", "C:\\a.txt"},
        {"C:\\docs", "a.txt", "C:\\docs\\a.txt"},
        {"", "a.txt", "a.txt"},
    };
#else
    // The byte F1 is not valid UTF-8 here and must come through the join unchanged.
    const Case cases[] = {
        {"/", "a.txt", "/a.txt"},
        {"/home/ana", "a.txt", "/home/ana/a.txt"},
        {"/home/ana/", "a.txt", "/home/ana/a.txt"},
        {"/tmp", "a\xf1o.txt", "/tmp/a\xf1o.txt"},
        {"", "a.txt", "a.txt"},
    };
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(walk::JoinPath(c.directory, c.name), c.path) << c.directory;
    }
}

}  // namespace
