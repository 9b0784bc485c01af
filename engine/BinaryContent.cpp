/*
 * Tests for a byte-order mark before searching for a NUL.
 */
#include "engine/BinaryContent.h"

namespace engine {

bool LooksBinary(std::string_view firstBytes) {
    // substr shortens the count itself when fewer bytes were given.
    const std::string_view probe = firstBytes.substr(0, static_cast<std::size_t>(BinaryProbeSize));
    if (probe.starts_with("\xFF\xFE") || probe.starts_with("\xFE\xFF")) {
        return false;
    }
    return probe.find('\0') != std::string_view::npos;
}

}  // namespace engine
