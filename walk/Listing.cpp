/*
 * Reads a whole directory by repeating Listing's batches until the end; when reading breaks off
 * midway, the result is false but entries already read stay in `entries`.
 */
#include "walk/Listing.h"

namespace walk {

bool ListDirectory(const Directory& directory, std::vector<Entry>& entries, bool withModes) {
    entries.clear();
    Listing listing(withModes);
    if (!listing.Start(directory)) {
        return false;
    }
    for (;;) {
        switch (listing.ReadBatch(entries)) {
            case Listing::Progress::More:
                break;
            case Listing::Progress::End:
                return true;
            case Listing::Progress::Failed:
                return false;
        }
    }
}

}  // namespace walk
