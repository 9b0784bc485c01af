/*
 * Builds the same test trees on Windows, where deep paths are reached through their "\\?\" form
 * instead of a chain of handles. The making methods turn a path below the root into that form,
 * create the entry and hand the outcome to a shared check that throws; a junction reports false
 * instead. Removal and reading start from an open directory handle: removal asks for the handle's
 * path, while reading opens the entry relative to the handle.
 */
#ifdef _WIN32

#include "engine/WindowsApi.h"

#include <winioctl.h>  // after <windows.h>, which it needs

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

#include "WalkTestSupport.h"
#include "engine/WindowsSystem.h"

namespace walktest {

namespace {

namespace fs = std::filesystem;
namespace windows = engine::windows;

// Paths in the "\\?\" form, which has no length limit, with '/' as '\'.
fs::path Long(const std::string& utf8) {
    return fs::path(windows::SystemPath(utf8));
}

fs::path Below(const std::string& root, const std::string& relative) {
    return Long(root + "/" + relative);
}

void Require(bool done, const std::string& what) {
    if (!done) {
        throw std::runtime_error("cannot make " + what);
    }
}

}  // namespace

ScratchTree::ScratchTree() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    // create_directory returns false without an error when the name exists, so a taken number
    // leads to another try, up to 100 in all. root_ stays empty until a directory is really made,
    // which ends the loop.
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        const fs::path candidate = base / ("tivoza-walk." + std::to_string(random() % 1000000));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            root_ = windows::ToUtf8(candidate.wstring());
        }
    }
    Require(!root_.empty(), "a scratch directory");
}

ScratchTree::~ScratchTree() {
    std::error_code error;
    // The error_code overload keeps file system errors from being thrown out of the destructor.
    fs::remove_all(Long(root_), error);
}

void ScratchTree::Dir(const std::string& relative) const {
    std::error_code error;
    Require(fs::create_directory(Below(root_, relative), error), relative);
}

void ScratchTree::File(const std::string& relative, int) const {
    std::ofstream out(Below(root_, relative), std::ios::binary);
    out << relative;
    Require(static_cast<bool>(out), relative);
}

void ScratchTree::Link(const std::string& relative, const std::string& target) const {
    const fs::path link = Below(root_, relative);
    // Windows fixes at creation whether a link leads to a directory, so the target is looked up
    // from the link's own directory, where the link will resolve it. A target that does not exist
    // yet gives a file link.
    const bool isDirectory =
        fs::is_directory(link.parent_path() / fs::path(windows::ToUtf16(target)));
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                        (isDirectory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    std::wstring wideTarget = windows::ToUtf16(target);
    // The target of a relative link is stored as given, and Windows does not take '/' as a
    // separator when following it.
    for (wchar_t& c : wideTarget) {
        c = c == L'/' ? L'\\' : c;
    }
    CreateSymbolicLinkW(link.c_str(), wideTarget.c_str(), flags);
    // Wine says it made a link and makes none.
    Require(GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES, "the link " + relative);
}

bool ScratchTree::Junction(const std::string& relative, const std::string& target) const {
    const fs::path link = Below(root_, relative);
    std::error_code error;
    if (!fs::create_directory(link, error)) {
        return false;
    }
    // A mount point's reparse data: the target in the NT form ("\??\C:\..."), then
    // its printed form, each ending in a null, after the header of the union's
    // MountPointReparseBuffer (the mingw headers leave the structure out).
    const std::wstring printed = Below(root_, target).wstring().substr(4);
    const std::wstring nt = L"\\??\\" + printed;
    std::vector<WCHAR> names(nt.begin(), nt.end());
    names.push_back(L'\0');
    names.insert(names.end(), printed.begin(), printed.end());
    names.push_back(L'\0');
    struct Header {
        DWORD tag;
        WORD dataLength;
        WORD reserved;
        WORD substituteOffset;
        WORD substituteLength;
        WORD printOffset;
        WORD printLength;
    };
    std::vector<char> buffer(sizeof(Header) + names.size() * sizeof(WCHAR));
    // Lengths and offsets are in bytes and leave out the nulls; dataLength also leaves out the
    // first 8 bytes (tag, length, reserved). For the target "C:\t\a", printed has 6 characters and
    // nt 10: the substitute name takes 20 bytes from offset 0, the printed one 12 bytes from
    // offset 22. With 36 bytes of names after a 16-byte header, the buffer has 52 bytes and
    // dataLength is 44.
    const Header header{IO_REPARSE_TAG_MOUNT_POINT,
                        static_cast<WORD>(buffer.size() - 8),
                        0,
                        0,
                        static_cast<WORD>(nt.size() * sizeof(WCHAR)),
                        static_cast<WORD>((nt.size() + 1) * sizeof(WCHAR)),
                        static_cast<WORD>(printed.size() * sizeof(WCHAR))};
    std::memcpy(buffer.data(), &header, sizeof header);
    std::memcpy(buffer.data() + sizeof header, names.data(), names.size() * sizeof(WCHAR));
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
    // FILE_FLAG_OPEN_REPARSE_POINT makes the handle refer to the entry itself, not to what a
    // reparse point there leads to.
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD returned = 0;
    const bool made =
        DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
    CloseHandle(handle);
    return made && (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void ScratchTree::Fifo(const std::string& relative) const {
    Require(false, "the FIFO " + relative + ": Windows has none");
}

std::string BuildDeepChain(const ScratchTree& tree, const std::string& at, int depth,
                           int nameLength) {
    std::string relative = at;
    for (int level = 0; level < depth; ++level) {
        std::string name = std::to_string(10 + level % 90);
        name.resize(static_cast<std::size_t>(nameLength), 'd');
        if (!relative.empty()) {
            relative += '/';
        }
        relative += name;
        // Each level is created by its whole path, so the parent must have been made in the step
        // before.
        tree.Dir(relative);
    }
    return relative;
}

void RemoveAt(engine::NativeDirectory parent, const std::string& name) {
    std::wstring path = windows::HandlePath(parent);
    if (path.empty()) {
        return;
    }
    // The path of a drive's root, such as "C:\" itself, already ends in the separator.
    if (path.back() != L'\\') {
        path.push_back(L'\\');
    }
    std::error_code error;
    fs::remove_all(fs::path(path + windows::ToUtf16(name)), error);
}

// Counts handles of every kind, events and threads included, so a number means something only next
// to another one.
int OpenDescriptorCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return static_cast<int>(count);
}

std::string ReadAt(engine::NativeDirectory directory, const std::string& name) {
    // Relative to the handle: Wine finds no path for a handle past MAX_PATH.
    HANDLE file = windows::OpenRelative(directory, windows::ToUtf16(name), GENERIC_READ, 0);
    if (file == nullptr) {
        return "(cannot open " + name + ")";
    }
    std::string content;
    char buffer[4096];
    // At the end of a file ReadFile succeeds with zero bytes, so the loop has to test the count
    // too.
    for (DWORD got = 0; ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0;) {
        content.append(buffer, got);
    }
    CloseHandle(file);
    return content;
}

}  // namespace walktest

#endif
