#pragma once
#include <string>
#include <string_view>

namespace walk {

#ifdef _WIN32
inline constexpr char NativeSeparator = '\\';
#else
inline constexpr char NativeSeparator = '/';
#endif

// A file's full path from its directory and its name, with exactly one
// separator between them: none is added when the directory already ends in
// one (a root such as "/" or "C:\"). Bytes are kept as they are, so names that
// are not valid text still reach the right file. Written into `path`, whose
// storage is reused.
inline void JoinPathInto(std::string& path, std::string_view directory, std::string_view name) {
    path.reserve(directory.size() + 1 + name.size());
    path.assign(directory);
    if (!directory.empty() && directory.back() != NativeSeparator) {
        path.push_back(NativeSeparator);
    }
    path.append(name);
}

inline std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string path;
    JoinPathInto(path, directory, name);
    return path;
}

}  // namespace walk
