#pragma once
#include <QByteArray>
#include <vector>

// Directory paths as native bytes (see NativeName.h). Paths are cleaned by their text
// alone: "." and empty parts go, ".." removes the part before it. The file system is not
// asked, so a path shows the way the user took, links included.

// Whether a byte separates the parts of a path ('/', and on Windows also '\\').
bool IsSeparator(char c);

// The directory as an absolute, cleaned path: relative paths start at the current
// directory; an empty path is the current directory. A root keeps its separator
// ("/", "C:\"), any other directory has none at its end.
QByteArray AbsoluteDirectory(const QByteArray& path);

struct PathStep {
    QByteArray name;  // the part's own name; for the root, the root itself
    QByteArray path;  // the absolute path down to this part
};

// The root and then each directory down to the given absolute, cleaned directory.
std::vector<PathStep> PathSteps(const QByteArray& absoluteDirectory);

// Whether an absolute, cleaned path is the root or lies below it.
bool PathIsUnder(const QByteArray& path, const QByteArray& root);
