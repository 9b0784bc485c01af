#ifdef _WIN32

// A directory is read with FindFirstFileExW: FindExInfoBasic leaves out the
// short 8.3 names, which costs a lookup per entry, and
// FIND_FIRST_EX_LARGE_FETCH asks for larger batches from the file system. The
// attributes come with each entry, so no entry is looked up on its own.

#include "engine/WindowsApi.h"

#include <cerrno>
#include <cwctype>
#include <string_view>

#include "engine/WindowsSystem.h"
#include "walk/Listing.h"

namespace walk {

namespace {

namespace windows = engine::windows;

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Windows runs a file by its extension; these are the ones it runs itself.
bool IsProgramName(std::wstring_view name) {
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos || name.size() - dot != 4) {
        return false;
    }
    wchar_t extension[4] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        extension[i] = static_cast<wchar_t>(std::towlower(name[dot + 1 + i]));
    }
    const std::wstring_view found(extension, 3);
    return found == L"exe" || found == L"com" || found == L"bat" || found == L"cmd";
}

// A junction or a symbolic link names another place (a "name surrogate");
// other reparse points, such as cloud placeholders, are the directory itself.
// Wine reports a link without its tag (0).
bool IsLink(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (data.dwReserved0 == 0 || IsReparseTagNameSurrogate(data.dwReserved0));
}

Entry ToEntry(const WIN32_FIND_DATAW& data, bool withModes) {
    Entry entry;
    entry.name = windows::ToUtf8(data.cFileName);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        entry.kind = IsLink(data) ? EntryKind::DirectoryLink : EntryKind::Directory;
    } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0) {
        entry.kind = EntryKind::File;  // a link to a file counts as the file
        entry.executable = withModes && IsProgramName(data.cFileName);
    }
    return entry;
}

}  // namespace

struct Listing::Stream {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool holdsEntry = false;  // `data` holds an entry not handed out yet

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() {
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
        }
    }
};

Listing::Listing(bool withModes) : withModes_(withModes) {}

Listing::~Listing() = default;

bool Listing::Start(const Directory& directory) {
    Stop();
    if (!directory.IsOpen()) {
        errno = EBADF;
        return false;
    }
    std::wstring pattern = directory.SystemPath();
    if (pattern.back() != L'\\') {
        pattern.push_back(L'\\');
    }
    pattern.push_back(L'*');
    auto stream = std::make_unique<Stream>();
    stream->find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &stream->data,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (stream->find == INVALID_HANDLE_VALUE) {
        // An empty volume root has not even "." to report.
        if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            windows::LastErrno();
            return false;
        }
    } else {
        stream->holdsEntry = true;
    }
    stream_ = std::move(stream);
    directory_ = directory.Native();
    return true;
}

Listing::Progress Listing::ReadBatch(std::vector<Entry>& entries) {
    if (!stream_) {
        errno = EBADF;
        return Progress::Failed;
    }
    Stream& stream = *stream_;
    for (int added = 0; added < BatchSize;) {
        if (!stream.holdsEntry) {
            if (stream.find == INVALID_HANDLE_VALUE) {
                stream_.reset();
                return Progress::End;
            }
            if (!FindNextFileW(stream.find, &stream.data)) {
                const bool end = GetLastError() == ERROR_NO_MORE_FILES;
                if (!end) {
                    windows::LastErrno();
                }
                stream_.reset();
                return end ? Progress::End : Progress::Failed;
            }
        }
        stream.holdsEntry = false;
        if (!IsDotOrDotDot(stream.data.cFileName)) {
            entries.push_back(ToEntry(stream.data, withModes_));
            ++added;
        }
    }
    return Progress::More;
}

void Listing::Stop() {
    stream_.reset();
}

}  // namespace walk

#endif
