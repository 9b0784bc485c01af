#pragma once
// Virtual file systems (proc, sysfs, devtmpfs, cgroup, debugfs, ...) show the
// kernel's state as files: endless, changing, some with side effects when
// read. A walk never enters them. They are told by the file system's type,
// not by where they are mounted, so a bind mount or a chroot changes nothing.

#include "walk/Directory.h"

namespace walk {

// Whether the open directory lies on a virtual file system. False where the
// type cannot be read, and on systems where no check is written yet.
bool IsOnVirtualFileSystem(const Directory& directory);

}  // namespace walk
