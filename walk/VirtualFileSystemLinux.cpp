#ifdef __linux__

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include "walk/VirtualFileSystem.h"

namespace walk {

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

bool IsDevTmpFs(int fd) {
    static const std::vector<dev_t> devices = ReadDevTmpFsDevices();
    struct stat info {};
    return ::fstat(fd, &info) == 0 &&
           std::find(devices.begin(), devices.end(), info.st_dev) != devices.end();
}

}  // namespace

bool IsOnVirtualFileSystem(const Directory& directory) {
    struct statfs info {};
    if (!directory.IsOpen() || ::fstatfs(directory.Native(), &info) != 0) {
        return false;
    }
    const auto type = static_cast<std::uint32_t>(info.f_type);
    if (type == TMPFS_MAGIC) {
        return IsDevTmpFs(directory.Native());
    }
    return std::find(VirtualTypes.begin(), VirtualTypes.end(), type) != VirtualTypes.end();
}

}  // namespace walk

#endif
