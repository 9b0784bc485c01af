// Which files the engine opens, and how: read only, regular files only,
// never blocking, one at a time, and of any size.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/ScanState.h"
#include "engine/VirtualFileSystem.h"

using enginetest::TempDir;

namespace {

// The status flags the kernel recorded for a descriptor of this process.
int FlagsOf(int fd) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string key;
    std::string value;
    while (info >> key >> value) {
        if (key == "flags:") {
            return static_cast<int>(std::stoul(value, nullptr, 8));
        }
    }
    return -1;
}

// Opening a FIFO for reading blocks until a writer comes. If the engine were
// to block, opening the writing end releases it so the test ends anyway.
bool OpensWithoutBlocking(const std::string& fifo) {
    auto opened = std::async(std::launch::async, [&] { return engine::OpenScanFile(fifo); });
    if (opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        return !opened.get();
    }
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    opened.wait();
    engine::CloseScanFile();
    if (writer >= 0) {
        ::close(writer);
    }
    return false;
}

}  // namespace

TEST(OpenScanFile, OpensForReadingOnlyWithReadsThatWait) {
    TempDir dir;
    const auto file = dir.Write("read-only", "a read-only XYZ file");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const int directory = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    engine::SetPattern("XYZ");
    const std::vector<std::pair<std::string, std::function<bool()>>> opens = {
        {"by path", [&] { return engine::OpenScanFile(file); }},
        {"in its directory", [&] { return engine::OpenScanFileAt(directory, "read-only"); }},
    };
    for (const auto& [how, open] : opens) {
        ASSERT_TRUE(open()) << how;
        const int flags = FlagsOf(engine::ScanFile.NativeHandle());
        ASSERT_GE(flags, 0);
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << how;
        // The open does not block, so that a FIFO is refused safely; reads of
        // the regular file it opened do, or a network or FUSE file answering
        // EAGAIN would end its scan early as if complete. Only a local disk
        // file system, which ignores the flag for regular files, keeps it.
        struct stat info {};
        ASSERT_EQ(::fstat(engine::ScanFile.NativeHandle(), &info), 0);
        const engine::FileSystemTraits traits = engine::FileSystemOf(
            engine::ScanFile.NativeHandle(), static_cast<std::uint64_t>(info.st_dev));
        EXPECT_FALSE(traits.isVirtual);
        EXPECT_EQ((flags & O_NONBLOCK) != 0, traits.readsAlwaysWait) << how;
        engine::CloseScanFile();
    }
    ::close(directory);
    // Run as root the mode bits do not matter; otherwise this file could not
    // be opened for writing.
    EXPECT_EQ(enginetest::ScanFile(file, "XYZ").positions, std::vector<std::int64_t>{13});
}

TEST(OpenScanFile, SearchesALinkToARegularFile) {
    TempDir dir;
    const auto file = dir.Write("target", "..XYZ");
    const auto link = (dir.Path() / "link").string();
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    EXPECT_EQ(enginetest::ScanFile(link, "XYZ").positions, std::vector<std::int64_t>{3});
}

TEST(OpenScanFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
    TempDir dir;
    const auto fifo = (dir.Path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto socketPath = (dir.Path() / "socket").string();
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const auto danglingLink = (dir.Path() / "dangling").string();
    ASSERT_EQ(::symlink("nowhere", danglingLink.c_str()), 0);

    engine::SetPattern("x");
    const int descriptors = enginetest::OpenDescriptorCount();
    EXPECT_TRUE(OpensWithoutBlocking(fifo));
    for (const std::string& path : {socketPath, danglingLink, dir.Path().string(),
                                    (dir.Path() / "missing").string(), std::string("/dev/null")}) {
        EXPECT_FALSE(engine::OpenScanFile(path)) << path;
        EXPECT_EQ(engine::BufLen, 0);
        EXPECT_EQ(engine::BufPos, 1);
    }
    EXPECT_EQ(enginetest::OpenDescriptorCount(), descriptors);
    ::close(sock);
}

// A regular file of /proc may wait for good in its read (/proc/kmsg) or take
// something away from another reader; one reached through a link, or one of
// the folder a search starts in, is refused all the same.
TEST(OpenScanFile, RefusesFilesOnVirtualFileSystemsHoweverReachedAndSaysWhy) {
    TempDir dir;
    dir.Write("plain", "Linux");
    ASSERT_EQ(::symlink("/proc/version", (dir.Path() / "version").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    const int directory = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    ASSERT_GE(proc, 0);
    struct Case {
        const char* name;
        std::function<bool()> open;
        engine::OpenFailure failure;
        int error;
    };
    const Case cases[] = {
        {"a plain file", [&] { return engine::OpenScanFileAt(directory, "plain"); },
         engine::OpenFailure::None, 0},
        {"a /proc file by its path", [] { return engine::OpenScanFile("/proc/version"); },
         engine::OpenFailure::VirtualFileSystem, 0},
        {"a /proc file in /proc", [&] { return engine::OpenScanFileAt(proc, "version"); },
         engine::OpenFailure::VirtualFileSystem, 0},
        {"a link to a /proc file", [&] { return engine::OpenScanFileAt(directory, "version"); },
         engine::OpenFailure::VirtualFileSystem, 0},
        {"a FIFO", [&] { return engine::OpenScanFileAt(directory, "fifo"); },
         engine::OpenFailure::NotRegular, 0},
        {"a file that is gone", [&] { return engine::OpenScanFileAt(directory, "gone"); },
         engine::OpenFailure::SystemError, ENOENT},
    };
    engine::SetPattern("Linux");
    const int descriptors = enginetest::OpenDescriptorCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.open(), c.failure == engine::OpenFailure::None);
        EXPECT_EQ(engine::ScanOpenFailure(), c.failure);
        EXPECT_EQ(engine::ScanFileError(), c.error);
        engine::CloseScanFile();
        EXPECT_EQ(enginetest::OpenDescriptorCount(), descriptors);
    }
    ::close(proc);
    ::close(directory);
}

TEST(OpenScanFile, ClosesAFileAnEarlierScanLeftOpen) {
    TempDir dir;
    const auto first = dir.Write("first", "XYZ");
    const auto second = dir.Write("second", "..XYZ");
    const int descriptors = enginetest::OpenDescriptorCount();
    engine::SetPattern("XYZ");
    ASSERT_TRUE(engine::OpenScanFile(first));
    ASSERT_TRUE(engine::ReadBlock());
    EXPECT_EQ(enginetest::ScanFile(second, "XYZ").positions, std::vector<std::int64_t>{3});
    EXPECT_EQ(enginetest::OpenDescriptorCount(), descriptors);
}

// The size found at the open ends the reads of a small file early only when
// the reads return just that: what was added since is searched too, past the
// first block.
TEST(OpenScanFile, ReadsOnInAFileThatGrewSinceItWasOpened) {
    constexpr std::int64_t B = engine::BlockSize;
    TempDir dir;
    const auto file = dir.Write("growing", "..XYZ");
    engine::SetPattern("XYZ");
    ASSERT_TRUE(engine::OpenScanFile(file));
    std::ofstream(file, std::ios::binary | std::ios::app)
        << enginetest::Filled(B, '.', {{B - 5, "XYZ"}});
    std::vector<std::int64_t> positions;
    engine::ReadBlock();
    while (engine::FindFirstChar()) {
        if (engine::MatchRest()) {
            positions.push_back(engine::MatchPosition());
        }
    }
    engine::CloseScanFile();
    EXPECT_EQ(positions, (std::vector<std::int64_t>{3, B + 1}));
}

// A sparse file costs no disk: only the pages written hold data.
TEST(LargeFiles, PositionsAndQuotesPastTwoAndFourGibibytes) {
    constexpr std::int64_t GiB = std::int64_t{1} << 30;
    const std::vector<std::int64_t> offsets = {2 * GiB + 5, 4 * GiB + 7, 4 * GiB + 4096 - 2};
    TempDir dir;
    const auto file = (dir.Path() / "sparse").string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const bool grown = ::ftruncate(fd, 4 * GiB + 4096) == 0;
    for (const std::int64_t offset : offsets) {
        ASSERT_EQ(::pwrite(fd, "<<Tivoza>>", 10, offset - 2), 10);
    }
    ::close(fd);
    if (!grown) {
        GTEST_SKIP() << "the file system holds no file this large";
    }
    const auto found = enginetest::ScanFile(file, "Tivoza");
    std::vector<std::int64_t> positions;
    for (const std::int64_t offset : offsets) {
        positions.push_back(offset + 1);
    }
    EXPECT_EQ(found.positions, positions);
    const std::string zeros(8, '\0');
    EXPECT_EQ(found.quotes,
              (std::vector<std::string>{zeros + "<<[Tivoza]>>" + zeros,
                                        zeros + "<<[Tivoza]>>" + zeros, zeros + "<<[Tivoza]>>"}));
}
