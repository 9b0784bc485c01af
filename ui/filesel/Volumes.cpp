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

#include "ui/common/DisplayText.h"
#include "ui/filesel/NativePath.h"
#include "walk/Directory.h"

namespace {

QString Shown(const QByteArray& root, const QStorageInfo& storage) {
    QString name = storage.isReady() ? storage.name() : QString();
    if (name.isEmpty()) {
        name = QString::fromLocal8Bit(storage.device());
    }
    const QString shownRoot = PathDisplayText(root);
    return name.isEmpty() ? shownRoot : shownRoot + QStringLiteral(" [") + name + u']';
}

#ifdef _WIN32

std::vector<Volume> ListVolumes() {
    std::vector<Volume> volumes;
    for (const QFileInfo& drive : QDir::drives()) {
        const QString root = QDir::toNativeSeparators(drive.absoluteFilePath());
        const QByteArray nativeRoot = root.toLocal8Bit();
        volumes.push_back({nativeRoot, Shown(nativeRoot, QStorageInfo(root))});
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
        const QByteArray root = QFile::encodeName(storage.rootPath());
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
