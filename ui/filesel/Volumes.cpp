#include "ui/filesel/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include "engine/WindowsApi.h"
#endif

#include "ui/common/DisplayText.h"
#include "ui/common/NativeBytes.h"
#include "ui/filesel/NativePath.h"
#include "walk/Directory.h"

namespace {

#ifndef _WIN32
QString Shown(const QByteArray& root, const QStorageInfo& storage) {
    QString name = storage.isReady() ? storage.name() : QString();
    if (name.isEmpty()) {
        name = QString::fromLocal8Bit(storage.device());
    }
    const QString shownRoot = PathDisplayText(root);
    return name.isEmpty() ? shownRoot : shownRoot + QStringLiteral(" [") + name + u']';
}
#endif

#ifdef _WIN32

// Each drive letter, shown as "c: [Sistema]". Only fixed drives are asked for
// their label: a removable, optical or network drive may not be ready, and
// asking would wait for it (or for a disk); such a drive is listed by its
// letter, and reading it when chosen says what is wrong.
std::vector<Volume> ListVolumes() {
    std::vector<Volume> volumes;
    const DWORD drives = GetLogicalDrives();
    for (int index = 0; index < 26; ++index) {
        if ((drives & (DWORD{1} << index)) == 0) {
            continue;
        }
        const wchar_t root[] = {wchar_t(L'A' + index), L':', L'\\', L'\0'};
        const UINT type = GetDriveTypeW(root);
        if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) {
            continue;
        }
        QString shown = QString(QChar(u'a' + index)) + u':';
        wchar_t label[MAX_PATH + 1] = {};
        if ((type == DRIVE_FIXED || type == DRIVE_RAMDISK) &&
            GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr,
                                  0) &&
            label[0] != L'\0') {
            shown += QStringLiteral(" [") + QString::fromWCharArray(label) + u']';
        }
        volumes.push_back({QString::fromWCharArray(root).toUtf8(), shown});
    }
    return volumes;
}

#else

// Files bind-mounted into a container (/etc/hosts and the like) are mounts too. A mount
// point whose path is too long for one lookup is reached a component at a time.
bool IsDirectory(const QByteArray& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path.toStdString(), error)) {
        return true;
    }
    return error == std::errc::filename_too_long &&
           walk::Directory::Open(path.toStdString()).IsOpen();
}

std::vector<Volume> ListVolumes() {
    std::vector<Volume> volumes;
    auto add = [&volumes](const QStorageInfo& storage) {
        const QByteArray root = NativeBytes(storage.rootPath());
        const bool known = std::any_of(volumes.begin(), volumes.end(),
                                       [&root](const Volume& v) { return v.root == root; });
        if (!known && IsSearchableMount(root, storage.fileSystemType()) && IsDirectory(root)) {
            volumes.push_back({root, Shown(root, storage)});
        }
    };
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        add(storage);
    }
    add(QStorageInfo::root());  // some Qt versions leave out an overlay root
    return volumes;
}

#endif

}  // namespace

bool IsSearchableMount(const QByteArray& root, const QByteArray& fileSystemType) {
    if (root == "/") {
        return true;
    }
    static constexpr std::string_view kernelTypes[] = {
        "proc",       "sysfs",      "cgroup",    "cgroup2",     "devpts",    "devtmpfs",
        "mqueue",     "securityfs", "debugfs",   "tracefs",     "configfs",  "fusectl",
        "pstore",     "bpf",        "autofs",    "binfmt_misc", "hugetlbfs", "nsfs",
        "rpc_pipefs", "efivarfs",   "selinuxfs", "rootfs"};
    const std::string_view type(fileSystemType.constData(), std::size_t(fileSystemType.size()));
    if (std::find(std::begin(kernelTypes), std::end(kernelTypes), type) != std::end(kernelTypes)) {
        return false;
    }
    if (type == "tmpfs") {
        for (const char* system : {"/run", "/dev", "/sys"}) {
            if (PathIsUnder(root, system)) {
                return false;
            }
        }
    }
    return true;
}

std::vector<Volume> SearchableVolumes() {
    std::vector<Volume> volumes = ListVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& left, const Volume& right) { return left.root < right.root; });
    return volumes;
}
