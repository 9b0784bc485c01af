/*
 * Turns a directory path into an absolute one by editing its text, breaks such a path into steps,
 * and tests whether one path lies below another. AbsoluteDirectory puts the current directory
 * before a relative path, keeps the parts that remain after "." and ".." in a list, and joins them
 * to the root again. PathSteps and PathIsUnder do no cleaning of their own, so they rely on that
 * form: native separators, none doubled, none at the end except a root's.
 */
#include "ui/filesel/NativePath.h"

#include <filesystem>
#include <system_error>

#include "ui/common/NativeBytes.h"
#include "walk/JoinPath.h"

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

namespace {

// Length of the root at the start of an absolute path, 0 for a relative path.
qsizetype RootLength(const QByteArray& path) {
#ifdef _WIN32
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) {
        return 3;
    }
    return 0;
#else
    return path.startsWith('/') ? 1 : 0;
#endif
}

// The current directory's path may be past the system's limit for one lookup; glibc's
// getcwd then climbs ".." itself instead of failing, so the path comes whole.
QByteArray CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) {
        return QByteArray(1, walk::NativeSeparator);
    }
    return FromFileSystemPath(current);
}

QByteArray Join(const QByteArray& directory, const QByteArray& name) {
    return QByteArray::fromStdString(
        walk::JoinPath(std::string_view(directory.constData(), std::size_t(directory.size())),
                       std::string_view(name.constData(), std::size_t(name.size()))));
}

}  // namespace

QByteArray AbsoluteDirectory(const QByteArray& path) {
    const QByteArray absolute = RootLength(path) > 0 ? path : Join(CurrentDirectory(), path);
    const qsizetype rootLength = RootLength(absolute);
    if (rootLength == 0) {
        return absolute;
    }
    QByteArray root = absolute.left(rootLength);
    // "C:/" becomes "C:\" here, because PathSteps looks for the native separator only.
    root.back() = walk::NativeSeparator;

    std::vector<QByteArray> parts;
    qsizetype start = rootLength;
    // For "/a/../b//c/" the list gains "a", loses it at "..", then takes "b" and "c"; the empty
    // parts are skipped and the result is "/b/c".
    while (start <= absolute.size()) {
        qsizetype end = start;
        while (end < absolute.size() && !IsSeparator(absolute[end])) {
            ++end;
        }
        const QByteArray part = absolute.mid(start, end - start);
        if (part == "..") {
            // ".." at the root has nothing to remove, so "/.." stays "/".
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.isEmpty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }

    QByteArray result = root;
    for (const QByteArray& part : parts) {
        result = Join(result, part);
    }
    return result;
}

std::vector<PathStep> PathSteps(const QByteArray& absoluteDirectory) {
    const qsizetype rootLength = RootLength(absoluteDirectory);
    std::vector<PathStep> steps;
    steps.push_back({absoluteDirectory.left(rootLength), absoluteDirectory.left(rootLength)});
    qsizetype start = rootLength;
    while (start < absoluteDirectory.size()) {
        qsizetype end = absoluteDirectory.indexOf(walk::NativeSeparator, start);
        if (end < 0) {
            end = absoluteDirectory.size();
        }
        // "/usr/lib" gives "/" first, then "usr" with "/usr" and "lib" with "/usr/lib".
        steps.push_back({absoluteDirectory.mid(start, end - start), absoluteDirectory.left(end)});
        start = end + 1;
    }
    return steps;
}

bool PathIsUnder(const QByteArray& path, const QByteArray& root) {
#ifdef _WIN32
    const bool prefix = path.toLower().startsWith(root.toLower());
#else
    const bool prefix = path.startsWith(root);
#endif
    if (!prefix) {
        return false;
    }
    // Equal bytes are not enough: "/runner" starts with "/run" but is not below it, so a separator
    // must follow unless the root ends in one. The size test comes first and keeps the index
    // inside the path. The root must not be empty.
    return path.size() == root.size() || IsSeparator(root.back()) || IsSeparator(path[root.size()]);
}
