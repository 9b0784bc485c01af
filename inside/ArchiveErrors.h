#pragma once
// The reasons shown for members and archives that are left unread, in
// Spanish. libarchive's own messages are in English; the common ones are
// told in Spanish, and any other is kept as it is, after a Spanish lead.

#include <string>
#include <string_view>

namespace inside {

inline constexpr std::string_view ReasonBomb = "posible bomba de descompresión";
inline constexpr std::string_view ReasonEncrypted = "cifrado";
inline constexpr std::string_view ReasonTooDeep = "demasiados niveles de comprimidos anidados";
inline constexpr std::string_view ReasonNotContainer = "no se puede abrir como comprimido";

// `message` is libarchive's error text (perhaps empty).
std::string SpanishArchiveError(std::string_view message);

}  // namespace inside
