// ResultsOrder's sort by keys, on the sort's own thread: a radix sort, a
// byte of the key at a time from the lowest, which is stable and takes a
// few passes over the rows where a comparison sort takes n log n steps.
#include <array>
#include <cstddef>
#include <utility>

#include "ui/results/ResultsOrder.h"

void ResultsOrder::SortByKeys(std::vector<KeyedRow>& rows, bool descending) {
    // Descending is ascending by the key's complement; either way equal keys
    // keep the rows' order.
    const std::uint64_t flip = descending ? ~std::uint64_t{0} : 0;
    std::uint64_t common = ~std::uint64_t{0};
    std::uint64_t any = 0;
    for (const KeyedRow& keyed : rows) {
        common &= keyed.key ^ flip;
        any |= keyed.key ^ flip;
    }
    // Bytes every key shares need no pass: a position or a size takes three
    // or four, a file's rank two.
    const std::uint64_t differing = common ^ any;
    std::vector<KeyedRow> moved;
    for (int shift = 0; shift < 64; shift += 8) {
        if ((differing >> shift & 0xFF) == 0) {
            continue;
        }
        std::array<std::size_t, 256> start{};
        for (const KeyedRow& keyed : rows) {
            ++start[((keyed.key ^ flip) >> shift) & 0xFF];
        }
        std::size_t total = 0;
        for (std::size_t& count : start) {
            total += std::exchange(count, total);
        }
        moved.resize(rows.size());
        for (const KeyedRow& keyed : rows) {
            moved[start[((keyed.key ^ flip) >> shift) & 0xFF]++] = keyed;
        }
        rows.swap(moved);
    }
}
