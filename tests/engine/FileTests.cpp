// Which files the engine opens, and how: read only, regular files only,
// never blocking, one at a time, and of any size.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"
#include "engine/VirtualFileSystem.h"
#include "tests/support/SystemOnly.h"

using enginetest::TempDir;

#ifndef _WIN32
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
bool OpensWithoutBlocking(engine::Scanner& scanner, const std::string& fifo) {
    auto opened = std::async(std::launch::async, [&] { return scanner.OpenFile(fifo).IsOpen(); });
    if (opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        return !opened.get();
    }
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    opened.wait();  // the scan closed what it opened
    if (writer >= 0) {
        ::close(writer);
    }
    return false;
}

}  // namespace
#endif

TEST(OpenFile, OpensForReadingOnlyWithReadsThatWait) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("read-only status flags in /proc");
#else
    TempDir dir;
    const auto file = dir.Write("read-only", "a read-only XYZ file");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const int directory = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    engine::Scanner scanner{engine::PreparedPattern("XYZ")};
    const std::vector<std::pair<std::string, std::function<engine::Scan()> > > opens = {
        {"by path", [&] { return scanner.OpenFile(file); }},
        {"in its directory", [&] { return scanner.OpenFileAt(directory, "read-only"); }},
    };
    const engine::ScanHandle& handle = scanner.FileHandle();
    for (const auto& [how, open] : opens) {
        engine::Scan scan = open();
        ASSERT_TRUE(scan) << how;
        const int flags = FlagsOf(handle.NativeHandle());
        ASSERT_GE(flags, 0);
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << how;
        // The open does not block, so that a FIFO is refused safely; reads of
        // the regular file it opened do, or a network or FUSE file answering
        // EAGAIN would end its scan early as if complete. Only a local disk
        // file system, which ignores the flag for regular files, keeps it.
        struct stat info {};
        ASSERT_EQ(::fstat(handle.NativeHandle(), &info), 0);
        const engine::FileSystemTraits traits =
            engine::FileSystemOf(handle.NativeHandle(), static_cast<std::uint64_t>(info.st_dev));
        EXPECT_FALSE(traits.isVirtual);
        EXPECT_EQ((flags & O_NONBLOCK) != 0, traits.readsAlwaysWait) << how;
        scan.Close();
    }
    ::close(directory);
    // Run as root the mode bits do not matter; otherwise this file could not
    // be opened for writing.
    EXPECT_EQ(enginetest::ScanFile(file, "XYZ").positions, std::vector<std::int64_t>{13});
#endif
}

TEST(OpenFile, SearchesALinkToARegularFile) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("symbolic links, which Wine cannot make");
#else
    TempDir dir;
    const auto file = dir.Write("target", "..XYZ");
    const auto link = (dir.Path() / "link").string();
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    EXPECT_EQ(enginetest::ScanFile(link, "XYZ").positions, std::vector<std::int64_t>{3});
#endif
}

TEST(OpenFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("FIFOs, sockets and devices");
#else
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

    engine::Scanner scanner{engine::PreparedPattern("x")};
    const int descriptors = enginetest::OpenDescriptorCount();
    EXPECT_TRUE(OpensWithoutBlocking(scanner, fifo));
    for (const std::string& path : {socketPath, danglingLink, dir.Path().string(),
                                    (dir.Path() / "missing").string(), std::string("/dev/null")}) {
        const engine::Scan scan = scanner.OpenFile(path);
        EXPECT_FALSE(scan) << path;
        EXPECT_EQ(scan.BufLen(), 0);
        EXPECT_EQ(scan.BufPos(), 1);
    }
    EXPECT_EQ(enginetest::OpenDescriptorCount(), descriptors);
    ::close(sock);
#endif
}

// A regular file of /proc may wait for good in its read (/proc/kmsg) or take
// something away from another reader; one reached through a link, or one of
// the folder a search starts in, is refused all the same.
TEST(OpenFile, RefusesFilesOnVirtualFileSystemsHoweverReachedAndSaysWhy) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("/proc");
#else
    TempDir dir;
    dir.Write("plain", "Linux");
    ASSERT_EQ(::symlink("/proc/version", (dir.Path() / "version").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    const int directory = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    ASSERT_GE(proc, 0);
    engine::Scanner scanner{engine::PreparedPattern("Linux")};
    struct Case {
        const char* name;
        std::function<engine::Scan()> open;
        engine::OpenFailure failure;
        int error;
    };
    const Case cases[] = {
        {"a plain file", [&] { return scanner.OpenFileAt(directory, "plain"); },
         engine::OpenFailure::None, 0},
        {"a /proc file by its path", [&] { return scanner.OpenFile("/proc/version"); },
         engine::OpenFailure::VirtualFileSystem, 0},
        {"a /proc file in /proc", [&] { return scanner.OpenFileAt(proc, "version"); },
         engine::OpenFailure::VirtualFileSystem, 0},
        {"a link to a /proc file", [&] { return scanner.OpenFileAt(directory, "version"); },
         engine::OpenFailure::VirtualFileSystem, 0},
        {"a FIFO", [&] { return scanner.OpenFileAt(directory, "fifo"); },
         engine::OpenFailure::NotRegular, 0},
        {"a file that is gone", [&] { return scanner.OpenFileAt(directory, "gone"); },
         engine::OpenFailure::SystemError, ENOENT},
    };
    const int descriptors = enginetest::OpenDescriptorCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scan scan = c.open();
        EXPECT_EQ(scan.IsOpen(), c.failure == engine::OpenFailure::None);
        EXPECT_EQ(scan.Failure(), c.failure);
        EXPECT_EQ(scan.Error(), c.error);
        scan.Close();
        EXPECT_EQ(enginetest::OpenDescriptorCount(), descriptors);
    }
    ::close(proc);
    ::close(directory);
#endif
}

TEST(OpenFile, ClosesAFileAnEarlierScanLeftOpen) {
    TempDir dir;
    const auto first = dir.Write("first", "XYZ");
    const auto second = dir.Write("second", "..XYZ");
    const int descriptors = enginetest::OpenDescriptorCount();
    engine::Scanner scanner{engine::PreparedPattern("XYZ")};
    engine::Scan scan = scanner.OpenFile(first);
    ASSERT_TRUE(scan);
    ASSERT_TRUE(scan.ReadBlock());
    // The first scan is left as an exception would leave it; the scanner's
    // next scan closes its file, and the first one's end leaves the next be.
    EXPECT_EQ(enginetest::ScanFile(scanner, second).positions, std::vector<std::int64_t>{3});
    EXPECT_EQ(enginetest::OpenDescriptorCount(), descriptors);
}

// The size found at the open ends the reads of a small file early only when
// the reads return just that: what was added since is searched too, past the
// first block.
TEST(OpenFile, ReadsOnInAFileThatGrewSinceItWasOpened) {
    constexpr std::int64_t B = engine::BlockSize;
    TempDir dir;
    const auto file = dir.Write("growing", "..XYZ");
    engine::Scanner scanner{engine::PreparedPattern("XYZ")};
    engine::Scan scan = scanner.OpenFile(file);
    ASSERT_TRUE(scan);
    std::ofstream(file, std::ios::binary | std::ios::app)
        << enginetest::Filled(B, '.', {{B - 5, "XYZ"}});
    std::vector<std::int64_t> positions;
    scan.ReadBlock();
    while (scan.FindFirstChar()) {
        if (scan.MatchRest()) {
            positions.push_back(scan.MatchPosition());
        }
    }
    scan.Close();
    EXPECT_EQ(positions, (std::vector<std::int64_t>{3, B + 1}));
}

// A sparse file costs no disk: only the pages written hold data.
TEST(LargeFiles, PositionsAndQuotesPastTwoAndFourGibibytes) {
#ifdef _WIN32
    TIVOZA_POSIX_ONLY("sparse files made with ftruncate");
#else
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
#endif
}
