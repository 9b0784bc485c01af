// ResultsModel's quote snapshots: the stored quotes read on another thread,
// for the sort by quote, while the table goes on growing.
#include <algorithm>
#include <iterator>
#include <utility>

#include "ui/results/ResultsModel.h"

// The snapshot's memory: the chunks a Clear took from the table while a
// snapshot still read them.
struct ResultsModel::QuoteSnapshot::Keeper {
    std::vector<std::unique_ptr<char[], LargeChunkFree>> chunks;
};

std::shared_ptr<const ResultsModel::QuoteSnapshot> ResultsModel::SnapshotQuotes() const {
    auto snapshot = std::make_shared<QuoteSnapshot>();
    snapshot->keeper_ = snapshotKeeper_.lock();
    if (!snapshot->keeper_) {
        snapshot->keeper_ = std::make_shared<QuoteSnapshot::Keeper>();
        snapshotKeeper_ = snapshot->keeper_;
    }
    for (const Row* chunk : rows_.ChunkAddresses()) {
        snapshot->rows_.push_back(chunk);
    }
    snapshot->text_ = text_.ChunkAddresses();
    // The last published row may still be filled by the search.
    snapshot->rowCount_ = std::max<qint64>(StoredGridRowCount() - 2, 0);
    return snapshot;
}

void ResultsModel::QuoteSnapshot::Read(qint64 modelRow, QByteArray& out) const {
    constexpr auto kRowsPerChunk = qint64(ChunkedStore<Row>::ChunkLength);
    const Row& row = static_cast<const Row*>(
        rows_[std::size_t(modelRow / kRowsPerChunk)])[modelRow % kRowsPerChunk];
    const std::uint64_t quote = row.Quote();
    const std::uint32_t length = QuoteLength(quote);
    out.resize(qsizetype(length));
    ByteArena::CopyOutOf(text_, QuoteOffset(quote), length, out.data());
    RestoreShape(row, out);
}

void ResultsModel::KeepChunksForSnapshots() {
    if (const std::shared_ptr<QuoteSnapshot::Keeper> keeper = snapshotKeeper_.lock()) {
        auto rows = rows_.TakeChunks();
        auto text = text_.TakeChunks();
        std::move(rows.begin(), rows.end(), std::back_inserter(keeper->chunks));
        std::move(text.begin(), text.end(), std::back_inserter(keeper->chunks));
    }
    snapshotKeeper_.reset();
}
