#ifndef __linux__

#include "engine/VirtualFileSystem.h"

#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
#include <algorithm>
#include <array>
#include <string_view>

#include <sys/mount.h>
#include <sys/param.h>
#endif

namespace engine {

#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)

bool IsOnVirtualFileSystem(NativeHandle handle) {
    // These systems name the type; the few virtual ones are known by name.
    constexpr std::array<std::string_view, 6> virtualTypes = {
        "devfs", "fdescfs", "procfs", "linprocfs", "linsysfs", "kernfs",
    };
    struct statfs info {};
    if (handle < 0 || ::fstatfs(handle, &info) != 0) {
        return false;
    }
    const std::string_view type(info.f_fstypename);
    return std::find(virtualTypes.begin(), virtualTypes.end(), type) != virtualTypes.end();
}

#else

// Windows has no virtual file systems of this kind.
bool IsOnVirtualFileSystem(NativeHandle) {
    return false;
}

#endif

FileSystemTraits FileSystemOf(NativeHandle file, std::uint64_t) {
    return {.isVirtual = IsOnVirtualFileSystem(file), .readsAlwaysWait = false};
}

}  // namespace engine

#endif
