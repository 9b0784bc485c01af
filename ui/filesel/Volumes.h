#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

struct Volume {
    QByteArray root;  // the mount point or drive root, native bytes
    QString shown;    // the root and the volume's name or device, for showing
};

// The volumes a user may search, sorted by root: on Windows the drives, elsewhere the
// mount points of real file systems, always with "/" among them.
std::vector<Volume> SearchableVolumes();

// Whether a mount point holds files of the user rather than a kernel interface; "/" always
// does, also where it is a container's overlay.
bool IsSearchableMount(const QByteArray& root, const QByteArray& fileSystemType);
