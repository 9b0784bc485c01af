// The tree walk: order and filter from the caller, links, directories that
// vanish, deep trees, and virtual file systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "WalkTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/SystemOnly.h"
#include "walk/TreeWalk.h"
#include "walk/VirtualFileSystem.h"

namespace {

using walk::TreeWalk;
using walktest::ScratchTree;

// Walks to the end and lists each file visited by its path below the root.
// Each file is read through the handle the walk gives; a file whose content
// is not its own path (a link) shows as "path -> content". `eachStep` runs
// after every step.
std::vector<std::string> Visit(const std::string& root, walk::WalkOptions options,
                               const std::function<void(TreeWalk::Step)>& eachStep = {}) {
    std::vector<std::string> visited;
    TreeWalk tree(root, std::move(options));
    for (TreeWalk::Step step; (step = tree.Next()) != TreeWalk::Step::End;) {
        if (step == TreeWalk::Step::File) {
            std::string path =
                tree.DirectoryPath().substr(std::min(root.size() + 1, tree.DirectoryPath().size()));
            if (!path.empty()) {
                path += '/';
            }
            path += tree.FileName();
            std::replace(path.begin(), path.end(), '\\', '/');
            const std::string content =
                walktest::ReadAt(tree.FileDirectory().Native(), tree.FileName());
            visited.push_back(content == path ? path : path + " -> " + content);
        }
        if (eachStep) {
            eachStep(step);
        }
    }
    return visited;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A refused directory is never entered: nothing below it is asked about,
// and files keep to their own filter.
TEST(TreeWalk, NeverEntersADirectoryTheCallerRefuses) {
    ScratchTree tree;
    tree.File("a.txt");
    tree.Dir(".git");
    tree.File(".git/config");
    tree.Dir(".git/objects");
    tree.File(".git/objects/x");
    tree.Dir("src");
    tree.File("src/b.txt");
    tree.File("src/.git");
    tree.Dir("src/build1");
    tree.File("src/build1/c.txt");
    tree.Dir("src/kept");
    tree.File("src/kept/d.txt");

    std::vector<std::string> asked;
    const walk::FileFilter refusesGitAndBuild = [&asked](const std::string& name) {
        asked.push_back(name);
        return name != ".git" && name.rfind("build", 0) != 0;
    };
    EXPECT_EQ(Visit(tree.Root(), {.acceptsDirectory = refusesGitAndBuild}),
              (std::vector<std::string>{"a.txt", "src/.git", "src/b.txt", "src/kept/d.txt"}));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{".git", "build1", "kept", "src"}));
}

TEST(TreeWalk, VisitsFilesThenSubdirectoriesInTheCallersOrderWithoutFollowingDirectoryLinks) {
    ScratchTree tree;
    tree.File("a.txt");
    tree.File("B.txt");
    tree.File("c.log");
    tree.Dir("sub1");
    tree.File("sub1/x.txt");
    tree.File("sub1/Y.log");
    tree.Dir("sub1/deeper");
    tree.File("sub1/deeper/z.txt");
    tree.Dir("Sub2");
    tree.File("Sub2/w.txt");
    tree.File("Sub2/p.log");
#ifdef _WIN32
    // Wine makes no links: a plain file stands in for the link to a file.
    const std::string fileLink = "lf";
    tree.File("lf");
#else
    const std::string fileLink = "lf -> a.txt";
    tree.Link("lf", "a.txt");
    tree.Link("loop", ".");
    tree.Link("broken", "nowhere");
    tree.Fifo("fifo");
    tree.Link("sub1/up", "..");
    tree.Fifo("Sub2/fifo2");
    tree.Link("sub1-link", "sub1");
#endif

    const walk::NameSorter ignoringCase = [](std::vector<std::string>& names) {
        std::sort(names.begin(), names.end(),
                  [](const std::string& l, const std::string& r) { return Lower(l) < Lower(r); });
    };
    const walk::NameSorter reversed = [](std::vector<std::string>& names) {
        std::sort(names.rbegin(), names.rend());
    };
    const walk::FileFilter textOnly = [](const std::string& name) {
        return name.ends_with(".txt");
    };
    struct Case {
        const char* name;
        walk::WalkOptions options;
        std::vector<std::string> visited;
    };
    const Case cases[] = {
        {"byte order, every file",
         {},
         {"B.txt", "a.txt", "c.log", fileLink, "Sub2/p.log", "Sub2/w.txt", "sub1/Y.log",
          "sub1/x.txt", "sub1/deeper/z.txt"}},
        {"reversed",
         {.sortNames = reversed},
         {fileLink, "c.log", "a.txt", "B.txt", "sub1/x.txt", "sub1/Y.log", "sub1/deeper/z.txt",
          "Sub2/w.txt", "Sub2/p.log"}},
        {"letter case ignored, .txt only, not the root's files",
         {.sortNames = ignoringCase, .acceptsFile = textOnly, .rootFiles = false},
         {"sub1/x.txt", "sub1/deeper/z.txt", "Sub2/w.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Visit(tree.Root(), c.options), c.visited);
    }
}

// A junction back up the tree would make the walk endless if it were entered.
TEST(TreeWalk, NeverEntersAJunction) {
#ifndef _WIN32
    TIVOZA_WINDOWS_ONLY("junctions (links to directories are tested above)");
#else
    ScratchTree tree;
    tree.Dir("a");
    tree.File("a/x.txt");
    if (!tree.Junction("a/loop", "")) {
        GTEST_SKIP() << "[no junctions here] the file system makes none (Wine)";
    }
    std::vector<walk::Entry> entries;
    ASSERT_TRUE(walk::ListDirectory(walk::Directory::Open(tree.Root() + "/a"), entries));
    const auto loop = std::find_if(entries.begin(), entries.end(),
                                   [](const walk::Entry& entry) { return entry.name == "loop"; });
    ASSERT_NE(loop, entries.end());
    EXPECT_EQ(loop->kind, walk::EntryKind::DirectoryLink);
    EXPECT_FALSE(walk::Directory::Open(tree.Root() + "/a").OpenChild("loop").IsOpen());
    EXPECT_EQ(Visit(tree.Root(), {}), (std::vector<std::string>{"a/x.txt"}));
#endif
}

TEST(TreeWalk, LeavesOutDirectoriesThatCannotBeOpened) {
    // Permissions would not do: tests may run as root, who reads anything. A
    // directory removed after its parent was listed cannot be opened by anyone.
    ScratchTree tree;
    for (const char* dir : {"a", "b", "c"}) {
        tree.Dir(dir);
        tree.File(std::string(dir) + "/1");
    }
    bool removed = false;
    std::vector<std::string> notes;
    walk::WalkOptions options;
    options.noteSkipped = [&](const std::string& parent, const std::string& name, int error,
                              bool virtualFileSystem) {
        notes.push_back(parent + "|" + name + "|" + std::to_string(error) + "|" +
                        (virtualFileSystem ? "virtual" : "plain"));
    };
    const auto visited = Visit(tree.Root(), options, [&](TreeWalk::Step step) {
        if (step == TreeWalk::Step::File && !removed) {
            const walk::Directory root = walk::Directory::Open(tree.Root());
            walktest::RemoveAt(root.Native(), "b");
            removed = true;
        }
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"a/1", "c/1"}));
    // The caller is told which, and why.
    EXPECT_EQ(notes,
              (std::vector<std::string>{tree.Root() + "|b|" + std::to_string(ENOENT) + "|plain"}));
    EXPECT_TRUE(Visit(tree.Root() + "/missing", {}).empty());
}

TEST(TreeWalk, ReachesFilesBelowPathsPastTheSystemLimit) {
    ScratchTree tree;
    const walktest::LongChain chain = walktest::PastPathLimit;
    const std::string deep = walktest::BuildDeepChain(tree, "", chain.depth, chain.nameLength);
    tree.File(deep + "/deepest");
    tree.File("z");
    ASSERT_GT(tree.Root().size() + deep.size(), chain.systemLimit);
    EXPECT_EQ(Visit(tree.Root(), {}), (std::vector<std::string>{"z", deep + "/deepest"}));
}

// 1,200 levels of 250-byte names: 300 KB of path at the bottom, 180 MB if
// every level kept its own. The walk gets 32 MiB more than the process has;
// on the way back up, the path is the level's own again.
TEST(TreeWalk, MemoryGrowsWithTheDepthNotWithItsSquare) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("an address-space limit");
#elif !defined(__linux__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs an address-space limit, which the address sanitizer does not take";
#else
    constexpr int kDepth = 1200;
    constexpr int kNameLength = 250;
    ScratchTree tree;
    const std::string deep = walktest::BuildDeepChain(tree, "", kDepth, kNameLength);
    const std::string middle = deep.substr(0, kDepth / 2 * (kNameLength + 1) - 1);
    tree.File(deep + "/deepest");
    tree.Dir(middle + "/~");
    tree.File(middle + "/~/back");
    std::vector<std::string> visited;
    {
        AddressSpaceLimit limit(32 << 20);
        ASSERT_TRUE(limit.IsSet());
        visited = Visit(tree.Root(), {});
    }
    EXPECT_EQ(visited, (std::vector<std::string>{deep + "/deepest", middle + "/~/back"}));
#endif
}

TEST(TreeWalk, KeepsFewDirectoriesOpenInADeepTree) {
    // Each level: a file, the next level, then a sibling visited on the way
    // back, which needs the level's handle again.
    ScratchTree tree;
    std::string level;
    for (int depth = 0; depth < 8; ++depth) {
        tree.File(level + "f");
        tree.Dir(level + "e");
        tree.File(level + "e/g");
        level += "d/";
        tree.Dir(level.substr(0, level.size() - 1));
    }
    const auto everyHandle = Visit(tree.Root(), {});
    ASSERT_EQ(everyHandle.size(), 16u);

    const int before = walktest::OpenDescriptorCount();
    int most = before;
    const auto fewHandles = Visit(tree.Root(), {.maxOpenDirectories = 2}, [&](TreeWalk::Step) {
        most = std::max(most, walktest::OpenDescriptorCount());
    });
    EXPECT_EQ(fewHandles, everyHandle);
    EXPECT_LE(most - before, 3);  // two directories and a listing
    EXPECT_EQ(walktest::OpenDescriptorCount(), before);
}

// The first mount point of `type` in this process's mount table, or "".
std::string MountOfType(const std::string& type) {
    std::ifstream mounts("/proc/self/mounts");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, mountPoint, mountType;
        fields >> device >> mountPoint >> mountType;
        if (mountType == type && mountPoint.find('\\') == std::string::npos) {
            return mountPoint;
        }
    }
    return {};
}

TEST(VirtualFileSystem, ToldByTheFileSystemType) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("/proc and /sys");
#else
    ScratchTree tree;
    struct Case {
        std::string path;
        bool isVirtual;
    };
    std::vector<Case> cases = {
        {"/proc", true}, {"/proc/self", true}, {"/sys", true}, {tree.Root(), false}, {"/", false}};
    // devtmpfs calls itself tmpfs; a plain tmpfs is an ordinary file system.
    if (const std::string dev = MountOfType("devtmpfs"); !dev.empty()) {
        cases.push_back({dev, true});
    }
    if (const std::string tmp = MountOfType("tmpfs"); !tmp.empty()) {
        cases.push_back({tmp, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const walk::Directory directory = walk::Directory::Open(c.path);
        ASSERT_TRUE(directory.IsOpen());
        EXPECT_EQ(walk::IsOnVirtualFileSystem(directory), c.isVirtual);
    }
#endif
}

TEST(VirtualFileSystem, NeverEnteredByTheWalk) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("/proc");
#else
    // Rooted at /proc, every subdirectory is on proc: nothing below is visited.
    int steps = 0;
    std::vector<std::string> notes;
    const auto note = [&](const std::string& parent, const std::string& name, int error,
                          bool virtualFileSystem) {
        EXPECT_EQ(parent, "/proc");
        // A process may end between the listing and the open of its folder.
        EXPECT_TRUE((virtualFileSystem && error == 0) || (!virtualFileSystem && error == ENOENT))
            << name;
        notes.push_back(name);
    };
    const auto visited =
        Visit("/proc", {.rootFiles = false, .noteSkipped = note}, [&](TreeWalk::Step) { ++steps; });
    EXPECT_TRUE(visited.empty());
    EXPECT_LT(steps, 100000);
    // Each one is told to the caller.
    EXPECT_NE(std::find(notes.begin(), notes.end(), "sys"), notes.end());
#endif
}

}  // namespace
