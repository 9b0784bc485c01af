/*
 * Maps each encoding to a string literal, which callers must not free.
 */
#include "engine/Encoding.h"

namespace engine {

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Windows1252:
            return "Windows-1252";
        case Encoding::Utf16LE:
            return "UTF-16LE";
        case Encoding::Utf16BE:
            return "UTF-16BE";
    }
    // Reached only by a value cast from outside the enumerators.
    return "UTF-8";
}

}  // namespace engine
