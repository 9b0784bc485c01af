// Files on Windows: paths handed to the system (UTF-16, "\\?\" long paths,
// shares), files another program holds, and what our own open lets others do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "tests/support/SystemOnly.h"

#ifdef _WIN32
#include "engine/WindowsApi.h"

#include <cerrno>

#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"
#include "engine/WindowsSystem.h"
#endif

namespace {

#ifdef _WIN32

namespace windows = engine::windows;
using enginetest::TempDir;

// An owned handle, closed at the end of the scope.
class Handle {
  public:
    // Takes ownership of the handle; copying is deleted because two copies would close it twice.
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (IsOpen()) {
            CloseHandle(handle_);
        }
    }
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, other system calls as null; both count
    // as not open, so the destructor closes neither.
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Native() const { return handle_; }

  private:
    HANDLE handle_;
};

std::wstring Wide(const std::string& utf8) {
    return windows::ToUtf16(utf8);
}

#endif

TEST(WindowsPath, GivesTheSystemAbsolutePathsWithoutALengthLimit) {
#ifndef _WIN32
    TIVOZA_WINDOWS_ONLY("drive letters and shares");
#else
    struct Case {
        const char* path;
        const wchar_t* system;
    };
    // The system takes a path behind "\\?\" literally, so slashes must be turned and ".." resolved
    // before the prefix goes on: "C:\docs\old\..\a.txt" loses "old\..". A path that already has
    // the prefix keeps its "..", and a share's two leading slashes give way to "\\?\UNC\".
    const Case cases[] = {
        {"C:/docs/a.txt", L"\\\\?\\C:\\docs\\a.txt"},
        {"C:\\docs\\old\\..\\a.txt", L"\\\\?\\C:\\docs\\a.txt"},
        {"\\\\servidor\\recurso\\informe.txt", L"\\\\?\\UNC\\servidor\\recurso\\informe.txt"},
        {"//servidor/recurso/a", L"\\\\?\\UNC\\servidor\\recurso\\a"},
        {"\\\\?\\C:\\as\\is\\..", L"\\\\?\\C:\\as\\is\\.."},
        {"C:\\a\xc3\xb1o\\\xe2\x82\xac.txt", L"\\\\?\\C:\\a\u00f1o\\\u20ac.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windows::SystemPath(c.path), c.system) << c.path;
    }
    // A relative path is taken from the current directory.
    const std::wstring relative = windows::SystemPath("a\xc3\xb1o.txt");
    // The middle depends on where the tests run, so the two ends alone are compared.
    EXPECT_TRUE(relative.starts_with(L"\\\\?\\")) << windows::ToUtf8(relative);
    EXPECT_TRUE(relative.ends_with(L"\\a\u00f1o.txt")) << windows::ToUtf8(relative);
    // U+1F600 takes a surrogate pair in UTF-16 and must come out as one four-byte UTF-8 sequence.
    EXPECT_EQ(windows::ToUtf8(L"a\u00f1o \u20ac \U0001F600"),
              "a\xc3\xb1o \xe2\x82\xac \xf0\x9f\x98\x80");
#endif
}

TEST(WindowsFiles, OpensNamesBeyondAsciiAndPathsPastMaxPath) {
#ifndef _WIN32
    TIVOZA_WINDOWS_ONLY("MAX_PATH and UTF-16 names");
#else
    TempDir dir;
    const std::string name = "a\xc3\xb1o \xe2\x82\xac.txt";  // "año €.txt"
    // Positions count from 1: two dots come first, so the match is at 3.
    EXPECT_EQ(enginetest::ScanFile(dir.Write(name, "..XYZ"), "XYZ").positions,
              std::vector<std::int64_t>{3});

    // 300 bytes of folders below the scratch directory: past MAX_PATH (260).
    std::wstring deep = L"\\\\?\\" + dir.Path().wstring();
    // Each level adds a separator and 100 equal letters, 303 characters in all, while each name
    // stays below the 255 that one component may have. CreateDirectoryW gets this far because
    // `deep` starts with the prefix.
    for (int level = 0; level < 3; ++level) {
        deep += L"\\" + std::wstring(100, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    }
    const std::wstring wideFile = deep + L"\\\u00f1.txt";
    {
        // The inner scope closes this handle before the scan: it shares nothing, so the scan could
        // not open the file while it lived.
        Handle out(CreateFileW(wideFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(out.IsOpen());
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(out.Native(), "..XYZ", 5, &written, nullptr));
    }
    // Cuts the four characters of "\\?\", which leaves it to the engine to lift the length limit.
    const std::string file = windows::ToUtf8(wideFile.substr(4));  // as a user types it
    ASSERT_GT(file.size(), std::size_t{MAX_PATH});
    EXPECT_EQ(enginetest::ScanFile(file, "XYZ").positions, std::vector<std::int64_t>{3});
#endif
}

// A search never stands in another program's way, and a file another program
// holds without sharing is told, not waited for.
TEST(WindowsFiles, SharesWithOtherProgramsAndTellsAFileHeldWithoutSharing) {
#ifndef _WIN32
    TIVOZA_WINDOWS_ONLY("sharing modes");
#else
    TempDir dir;
    const std::string held = dir.Write("held.txt", "XYZ");
    {
        // Share mode 0 refuses other opens for reading or writing until the handle closes at the
        // end of this block.
        Handle locker(CreateFileW(Wide(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(locker.IsOpen());
        engine::Scanner scanner{engine::PreparedPattern("XYZ")};
        engine::Scan scan = scanner.OpenFile(held);
        EXPECT_FALSE(scan.IsOpen());
        EXPECT_EQ(scan.Failure(), engine::OpenFailure::SystemError);
        EXPECT_EQ(scan.Error(), EBUSY);
    }

    const std::string open = dir.Write("open.txt", "..XYZ");
    engine::Scanner scanner{engine::PreparedPattern("XYZ")};
    engine::Scan scan = scanner.OpenFile(open);
    ASSERT_TRUE(scan.IsOpen());
    {
        // The writer has to share reading because the scan already reads the file; otherwise its
        // own mode would make this open fail.
        Handle writer(CreateFileW(Wide(open).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(writer.IsOpen()) << "another program may write the file";
    }
    const std::string moved = (dir.Path() / "moved.txt").string();
    // The writer is closed by now, so the scan's handle is the one that must permit renaming and
    // deleting.
    EXPECT_TRUE(MoveFileExW(Wide(open).c_str(), Wide(moved).c_str(), 0))
        << "another program may rename it";
    EXPECT_TRUE(DeleteFileW(Wide(moved).c_str())) << "and delete it";
    scan.Close();
#endif
}

}  // namespace
