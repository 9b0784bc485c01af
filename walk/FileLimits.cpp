/*
 * Turns the text of a size or a day into the numbers FileLimits compares. Both parsers take the
 * whole string or nothing, so leftover characters make the result empty.
 */
#include "walk/FileLimits.h"

#include <cctype>
#include <charconv>
#include <ctime>

namespace walk {

std::optional<std::int64_t> ParseSize(const std::string& text) {
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, number);
    // One character may remain for the unit; "10MB" leaves two and is refused here.
    if (error != std::errc{} || number < 0 || rest + 1 < end) {
        return std::nullopt;
    }
    int shift = 0;
    if (rest != end) {
        switch (std::toupper(static_cast<unsigned char>(*rest))) {
            case 'K':
                shift = 10;
                break;
            case 'M':
                shift = 20;
                break;
            case 'G':
                shift = 30;
                break;
            default:
                return std::nullopt;
        }
    }
    // Tested before shifting, since the shifted value itself could overflow. For G the largest
    // number is 8589934591 (2^33 - 1), so "8589934592G" is refused.
    if (number > (FileLimits::None >> shift)) {
        return std::nullopt;
    }
    return number << shift;
}

std::optional<std::int64_t> ParseDay(const std::string& text) {
    int year = 0;
    int month = 0;
    int day = 0;
    const auto digits = [&](std::size_t at, std::size_t count, int& value) {
        const char* first = text.data() + at;
        const auto [rest, error] = std::from_chars(first, first + count, value);
        return error == std::errc{} && rest == first + count;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4, year) ||
        !digits(5, 2, month) || !digits(8, 2, day)) {
        return std::nullopt;
    }
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    // With -1, mktime works out for itself whether daylight saving time holds at that midnight; a
    // fixed 0 could put the start an hour off in summer.
    fields.tm_isdst = -1;
    const std::time_t start = std::mktime(&fields);
    // mktime moves a day that does not exist (the 31st of April) to another.
    if (start == std::time_t(-1) || fields.tm_mday != day || fields.tm_mon != month - 1) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(start) * 1000000000;
}

}  // namespace walk
