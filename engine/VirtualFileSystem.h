#pragma once
// Virtual file systems (proc, sysfs, devtmpfs, cgroup, debugfs, ...) show the
// kernel's state as files: endless, changing, some with side effects when
// read, and some whose reads wait for good (/proc/kmsg waits for the kernel's
// next message). Nothing on them is searched: a walk never enters their
// directories, and a file on one is never read, however it was reached. They
// are told by the file system's type, not by where they are mounted, so a
// bind mount, a link or a chroot changes nothing.

#include <cstdint>

#include "engine/FileAccess.h"

namespace engine {

// Whether the open file or directory lies on a virtual file system. False
// where the type cannot be read, and on systems where no check is written yet.
bool IsOnVirtualFileSystem(NativeHandle handle);

// The same for a file the caller has just looked at, on the device `device`
// (st_dev), with the answer kept per device for this thread: asking the file
// system's type costs a system call, which a run of small files would pay once
// each. A device number names one mounted file system while it stays mounted;
// the threads that scan live for one search, so their answers do too.
bool IsFileOnVirtualFileSystem(NativeHandle file, std::uint64_t device);

}  // namespace engine
