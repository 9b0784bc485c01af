#ifdef _WIN32

// Not written for Windows yet (see DirectoryWindows.cpp): no directory opens,
// so there is nothing to list. GetFileInformationByHandleEx with
// FileIdBothDirectoryInfo is the way to read one, a batch per call.

#include "walk/Listing.h"

namespace walk {

struct Listing::Stream {};

Listing::Listing(bool withModes) : withModes_(withModes) {}

Listing::~Listing() = default;

bool Listing::Start(const Directory&) {
    return false;
}

Listing::Progress Listing::ReadBatch(std::vector<Entry>&) {
    return Progress::Failed;
}

void Listing::Stop() {
    stream_.reset();
}

}  // namespace walk

#endif
