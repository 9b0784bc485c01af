#pragma once
// Tests that make sense on one system only say so with these, first thing in
// the test, and put the system's own calls under the matching #if: on the
// other system they are skipped with a tag that the test scripts count
// ("[POSIX only]", "[Windows only]"), so that none is silently lost.
#include <gtest/gtest.h>

#define TIVOZA_POSIX_ONLY(what) GTEST_SKIP() << "[POSIX only] " << what
#define TIVOZA_WINDOWS_ONLY(what) GTEST_SKIP() << "[Windows only] " << what
