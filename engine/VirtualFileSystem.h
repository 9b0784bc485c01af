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

// What a scan needs to know of the file system a file lies on.
struct FileSystemTraits {
    bool isVirtual = false;
    // A local disk file system (ext4, XFS, Btrfs, F2FS, tmpfs), whose reads of
    // a regular file wait for the bytes whatever the open asked: they never
    // fail with EAGAIN, as those of network and FUSE file systems may.
    bool readsAlwaysWait = false;
};

// The traits of the file system of a file the caller has just looked at, on
// the device `device` (st_dev), with the answer kept per device for this
// thread: asking the file system's type costs a system call, which a run of
// small files would pay once each. A device number names one mounted file
// system while it stays mounted; the threads that scan live for one search,
// so their answers do too. Where the type cannot be read: not virtual, and
// reads that may not wait.
FileSystemTraits FileSystemOf(NativeHandle file, std::uint64_t device);

}  // namespace engine
