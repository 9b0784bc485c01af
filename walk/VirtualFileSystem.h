#pragma once
// The walk never enters a directory on a virtual file system (see
// engine/VirtualFileSystem.h, where the list of them lives, shared with the
// files the engine opens).

#include "engine/VirtualFileSystem.h"
#include "walk/Directory.h"

namespace walk {

// Whether the open directory lies on a virtual file system. False where the
// type cannot be read, and on systems where no check is written yet.
inline bool IsOnVirtualFileSystem(const Directory& directory) {
    return directory.IsOpen() && engine::IsOnVirtualFileSystem(directory.Native());
}

}  // namespace walk
