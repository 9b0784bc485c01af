#ifdef __linux__

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include "engine/VirtualFileSystem.h"

namespace engine {

namespace {

// Types without a constant in every version of <linux/magic.h>.
constexpr std::uint32_t ConfigFsMagic = 0x62656570;
constexpr std::uint32_t MqueueMagic = 0x19800202;
constexpr std::uint32_t FuseCtlMagic = 0x65735543;

constexpr std::array<std::uint32_t, 23> VirtualTypes = {
    PROC_SUPER_MAGIC,      SYSFS_MAGIC,        CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,   DEBUGFS_MAGIC,      TRACEFS_MAGIC,
    SECURITYFS_MAGIC,      DEVPTS_SUPER_MAGIC, PSTOREFS_MAGIC,
    BPF_FS_MAGIC,          ConfigFsMagic,      EFIVARFS_MAGIC,
    MqueueMagic,           FuseCtlMagic,       BINFMTFS_MAGIC,
    AUTOFS_SUPER_MAGIC,    HUGETLBFS_MAGIC,    NSFS_MAGIC,
    SELINUX_MAGIC,         SMACK_MAGIC,        RDTGROUP_SUPER_MAGIC,
    USBDEVICE_SUPER_MAGIC, DEVMEM_MAGIC,
};

// The devices of the devtmpfs mounts, read once from this process's mount
// table. devtmpfs reports the type of tmpfs, which is an ordinary file
// system, so only its mounts tell it apart.
std::vector<dev_t> ReadDevTmpFsDevices() {
    std::vector<dev_t> devices;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // "id parent major:minor root mountpoint options [tags...] - type source options"
        std::istringstream fields(line);
        std::string id, parent, device, field;
        fields >> id >> parent >> device;
        while (fields >> field && field != "-") {
        }
        std::string type;
        fields >> type;
        unsigned major = 0, minor = 0;
        if (type == "devtmpfs" && std::sscanf(device.c_str(), "%u:%u", &major, &minor) == 2) {
            devices.push_back(makedev(major, minor));
        }
    }
    return devices;
}

bool IsDevTmpFs(dev_t device) {
    static const std::vector<dev_t> devices = ReadDevTmpFsDevices();
    return std::find(devices.begin(), devices.end(), device) != devices.end();
}

// Whether the type statfs reported is a virtual one; `device` (asked only for
// tmpfs) tells devtmpfs apart.
template <typename DeviceOf>
bool IsVirtualType(const struct statfs& info, DeviceOf device) {
    const auto type = static_cast<std::uint32_t>(info.f_type);
    if (type == TMPFS_MAGIC) {
        const auto known = device();
        return known && IsDevTmpFs(static_cast<dev_t>(*known));
    }
    return std::find(VirtualTypes.begin(), VirtualTypes.end(), type) != VirtualTypes.end();
}

// Local disk file systems: a regular file's reads there ignore O_NONBLOCK.
constexpr std::array<std::uint32_t, 5> WaitingTypes = {
    EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, TMPFS_MAGIC,
};

}  // namespace

bool IsOnVirtualFileSystem(NativeHandle handle) {
    struct statfs info {};
    return handle >= 0 && ::fstatfs(handle, &info) == 0 &&
           IsVirtualType(info, [handle]() -> std::optional<std::uint64_t> {
               struct stat status {};
               if (::fstat(handle, &status) != 0) {
                   return std::nullopt;
               }
               return status.st_dev;
           });
}

FileSystemTraits FileSystemOf(NativeHandle file, std::uint64_t device) {
    // A search meets few devices; the last ones asked are kept.
    constexpr std::size_t Kept = 8;
    thread_local std::vector<std::pair<std::uint64_t, FileSystemTraits>> known;
    for (const auto& [knownDevice, traits] : known) {
        if (knownDevice == device) {
            return traits;
        }
    }
    struct statfs info {};
    if (file < 0 || ::fstatfs(file, &info) != 0) {
        return {};  // not kept: the next file asks again
    }
    FileSystemTraits traits;
    traits.isVirtual =
        IsVirtualType(info, [device] { return std::optional<std::uint64_t>(device); });
    const auto type = static_cast<std::uint32_t>(info.f_type);
    traits.readsAlwaysWait =
        !traits.isVirtual &&
        std::find(WaitingTypes.begin(), WaitingTypes.end(), type) != WaitingTypes.end();
    if (known.size() == Kept) {
        known.erase(known.begin());
    }
    known.emplace_back(device, traits);
    return traits;
}

}  // namespace engine

#endif
