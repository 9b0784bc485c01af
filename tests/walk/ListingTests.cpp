// Directory handles and listings: what each entry counts as, reading in
// batches, paths past the system's limit, and files opened relative to a
// handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "WalkTestSupport.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"
#include "tests/support/SystemOnly.h"
#include "walk/Directory.h"
#include "walk/Listing.h"

namespace {

using walk::EntryKind;
using walktest::ScratchTree;

// One of each kind of entry a directory can hold; on Windows, which has no
// FIFOs and whose links Wine cannot make, the plain ones only.
void MakeOneOfEach(const ScratchTree& tree) {
#ifdef _WIN32
    tree.File("plain");
    tree.File("program.exe");
    tree.Dir("dir");
#else
    tree.File("plain");
    tree.File("program", 0750);
    tree.Dir("dir");
    tree.Link("file-link", "program");
    tree.Link("dir-link", "dir");
    tree.Link("loop", ".");
    tree.Link("broken", "nowhere");
    tree.Fifo("fifo");
#endif
}

std::map<std::string, walk::Entry> ListByName(const walk::Directory& directory, bool withModes) {
    std::vector<walk::Entry> entries;
    EXPECT_TRUE(walk::ListDirectory(directory, entries, withModes));
    std::map<std::string, walk::Entry> byName;
    for (walk::Entry& entry : entries) {
        byName[entry.name] = entry;
    }
    return byName;
}

TEST(Listing, TellsEachKindOfEntry) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("links and FIFOs");
#else
    ScratchTree tree;
    MakeOneOfEach(tree);
    const walk::Directory directory = walk::Directory::Open(tree.Root());
    ASSERT_TRUE(directory.IsOpen());

    struct Expected {
        const char* name;
        EntryKind kind;
        bool executable;  // when modes are read
    };
    const Expected expected[] = {
        {"plain", EntryKind::File, false},
        {"program", EntryKind::File, true},
        {"dir", EntryKind::Directory, false},
        {"file-link", EntryKind::File, true},
        {"dir-link", EntryKind::DirectoryLink, false},
        {"loop", EntryKind::DirectoryLink, false},
        {"broken", EntryKind::Other, false},
        {"fifo", EntryKind::Other, false},
    };
    for (const bool withModes : {false, true}) {
        const auto byName = ListByName(directory, withModes);
        EXPECT_EQ(byName.size(), std::size(expected));  // no "." or ".."
        for (const Expected& e : expected) {
            SCOPED_TRACE(std::string(e.name) + (withModes ? " with modes" : ""));
            ASSERT_EQ(byName.count(e.name), 1u);
            EXPECT_EQ(byName.at(e.name).kind, e.kind);
            if (withModes) {
                EXPECT_EQ(byName.at(e.name).executable, e.executable);
            }
        }
    }
#endif
}

// Names are UTF-8 inside on every system, whatever the system's own form.
TEST(Listing, ListsNamesAsUtf8AndOpensThemBack) {
    ScratchTree tree;
    const std::string name = "a\xc3\xb1o \xe2\x82\xac.txt";  // "año €.txt"
    const std::string folder = "carpeta \xc3\xb1";
    tree.Dir(folder);
    tree.File(folder + "/" + name);
    const walk::Directory directory = walk::Directory::Open(tree.Root() + "/" + folder);
    ASSERT_TRUE(directory.IsOpen());
    const auto byName = ListByName(directory, false);
    ASSERT_EQ(byName.count(name), 1u);
    EXPECT_EQ(byName.at(name).kind, EntryKind::File);
    EXPECT_EQ(walktest::ReadAt(directory.Native(), name), folder + "/" + name);
    const walk::Directory root = walk::Directory::Open(tree.Root());
    EXPECT_EQ(root.OpenChild(folder).Identity(), directory.Identity());
}

TEST(Listing, ReadsALargeDirectoryInBatches) {
    ScratchTree tree;
    const int count = 2 * walk::Listing::BatchSize + 3;
    for (int i = 0; i < count; ++i) {
        tree.File(std::to_string(i) + ".txt");
    }
    const walk::Directory directory = walk::Directory::Open(tree.Root());
    walk::Listing listing;
    ASSERT_TRUE(listing.Start(directory));
    std::vector<walk::Entry> entries;
    int batches = 0;
    for (walk::Listing::Progress progress = walk::Listing::Progress::More;
         progress == walk::Listing::Progress::More; ++batches) {
        const std::size_t before = entries.size();
        progress = listing.ReadBatch(entries);
        EXPECT_LE(entries.size() - before, std::size_t{walk::Listing::BatchSize});
        ASSERT_NE(progress, walk::Listing::Progress::Failed);
    }
    EXPECT_GE(batches, 3);
    EXPECT_EQ(entries.size(), std::size_t(count));

    // Started again, the listing reads the directory from its first entry.
    ASSERT_TRUE(listing.Start(directory));
    std::vector<walk::Entry> again;
    while (listing.ReadBatch(again) == walk::Listing::Progress::More) {
    }
    EXPECT_EQ(again.size(), entries.size());
}

TEST(Directory, OpensPathsPastTheSystemLimitAndRefusesLinksAsChildren) {
    ScratchTree tree;
    tree.Dir("real");
#ifndef _WIN32
    tree.Link("link", "real");
#endif
    const walktest::LongChain chain = walktest::PastPathLimit;
    const std::string deep = walktest::BuildDeepChain(tree, "real", chain.depth, chain.nameLength);
    tree.File(deep + "/inside");
    const std::string longPath = tree.Root() + "/" + deep;
    ASSERT_GT(longPath.size(), chain.systemLimit);

    const walk::Directory directory = walk::Directory::Open(longPath);
    ASSERT_TRUE(directory.IsOpen());
    EXPECT_EQ(walktest::ReadAt(directory.Native(), "inside"), deep + "/inside");
    const walk::Directory root = walk::Directory::Open(tree.Root());
    EXPECT_TRUE(root.OpenChild("real").IsOpen());
#ifndef _WIN32
    // The whole path through a link opens, as a path does; the child does not.
    EXPECT_TRUE(walk::Directory::Open(tree.Root() + "/link").IsOpen());
    EXPECT_FALSE(root.OpenChild("link").IsOpen());
#endif
    EXPECT_FALSE(root.OpenChild("missing").IsOpen());
    EXPECT_EQ(root.OpenChild("real").OpenParent().Identity(), root.Identity());
    EXPECT_FALSE(walk::Directory::Open(tree.Root() + "/missing/" + deep).IsOpen());
}

TEST(OpenFileAt, OpensRegularFilesAndLinksToThemOnly) {
    ScratchTree tree;
    MakeOneOfEach(tree);
    const walk::Directory directory = walk::Directory::Open(tree.Root());
    engine::Scanner scanner{engine::PreparedPattern("a")};
    const int descriptors = walktest::OpenDescriptorCount();
    struct Case {
        const char* name;
        std::int64_t position;  // of the "a" in the file's content; 0: refused
    };
    // A FIFO is refused before it is opened: opening it would wait for a writer.
#ifdef _WIN32
    const Case cases[] = {{"plain", 3}, {"program.exe", 6}, {"dir", 0}, {"missing", 0}};
#else
    const Case cases[] = {{"plain", 3},    {"program", 6}, {"file-link", 6}, {"dir", 0},
                          {"dir-link", 0}, {"broken", 0},  {"fifo", 0},      {"missing", 0}};
#endif
    // Said to be listed as files, as after a walk whose entries were replaced
    // since: the same answers, and the FIFO's open still does not wait.
    for (const bool listedAsFile : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (listedAsFile ? ", listed as a file" : ""));
            engine::Scan scan = scanner.OpenFileAt(directory.Native(), c.name, listedAsFile);
            ASSERT_EQ(scan.IsOpen(), c.position != 0);
            if (scan) {
                scan.ReadBlock();
                ASSERT_TRUE(scan.FindFirstChar() && scan.MatchRest());
                EXPECT_EQ(scan.MatchPosition(), c.position);
            }
            scan.Close();
        }
    }
    EXPECT_EQ(walktest::OpenDescriptorCount(), descriptors);
}

}  // namespace
