#include "search/SearchJob.h"

#include <algorithm>

namespace search::job {

namespace {

// Chunks kept for reuse beyond those in use: enough for every worker to swap
// one in without allocating.
constexpr std::size_t SpareChunksPerThread = 2;

}  // namespace

std::optional<Job::Claim> Job::Claimable() {
    const std::uint64_t end = frontIndex + std::min(tasks.size(), filesAhead);
    for (std::uint64_t i = std::max(claimFrom, frontIndex); i < end; ++i) {
        FileTask& task = *tasks[i - frontIndex];
        for (std::size_t k = 0; k < task.pieces.size(); ++k) {
            Piece& piece = task.pieces[k];
            if (piece.state == PieceState::Waiting) {
                piece.state = PieceState::Scanning;
                claimFrom = i;
                return Claim{tasks[i - frontIndex], k, piece.start, piece.end};
            }
        }
        claimFrom = i + 1;  // a split moves it back
    }
    return std::nullopt;
}

void Job::Queue(std::shared_ptr<FileTask> task) {
    task->index = frontIndex + tasks.size();
    ++undecided;
    tasks.push_back(std::move(task));
}

std::shared_ptr<FileTask> Job::PopFront() {
    std::shared_ptr<FileTask> task = std::move(tasks.front());
    tasks.pop_front();
    ++frontIndex;
    return task;
}

void Job::TakeSpareTasks(std::vector<std::shared_ptr<FileTask>>& into, std::size_t count) {
    while (into.size() < count && !spareTasks.empty()) {
        into.push_back(std::move(spareTasks.back()));
        spareTasks.pop_back();
    }
    while (into.size() < count) {
        into.push_back(std::make_shared<FileTask>());
    }
}

void Job::RecycleTask(std::shared_ptr<FileTask> task) {
    // Only a file no worker holds any more; enough for a few batches.
    constexpr std::size_t KeptTasks = 1024;
    if (task.use_count() == 1 && spareTasks.size() < KeptTasks) {
        task->Reset();
        spareTasks.push_back(std::move(task));
    }
}

void Job::Decide(FileTask& task) {
    if (!task.split) {
        task.split = true;
        --undecided;
    }
}

std::optional<Job::Claim> Job::Next(const Claim* scanned, std::unique_ptr<Chunk>& chunk,
                                    PieceEnd end) {
    std::unique_lock lock(mutex);
    if (scanned != nullptr) {
        Finish(*scanned, chunk, std::move(end));
    }
    for (;;) {
        if (stop) {
            return std::nullopt;
        }
        if (auto claim = Claimable()) {
            return claim;
        }
        // A file being opened may still be split into pieces to take.
        if (allQueued && tasks.size() <= filesAhead && undecided == 0) {
            return std::nullopt;
        }
        // Out of room ahead of the loop: it may be waiting to be told.
        WakeLoop();
        ++workersWaiting;
        workersWake.wait(lock);
        --workersWaiting;
    }
}

bool Job::Scanned(const FileTask& task) {
    return task.split && std::all_of(task.pieces.begin(), task.pieces.end(), [](const Piece& p) {
               return p.state == PieceState::Done || p.state == PieceState::Dropped;
           });
}

bool Job::MayRunAhead(const FileTask& task, std::size_t piece) const {
    // The loop adds this piece's rows and has taken all it had: held rows
    // elsewhere must not keep it waiting for these.
    return place.task == &task && place.piece == piece && task.pieces[piece].chunks.empty();
}

void Job::WakeLoop() {
    if (loopWaiting) {
        loopWaiting = false;
        loopWakes.notify_one();
    }
}

void Job::WakeWorkers() {
    if (workersWaiting > 0) {
        workersWake.notify_all();
    }
}

std::unique_ptr<Chunk> Job::SpareChunk() {
    if (spareChunks.empty()) {
        return std::make_unique<Chunk>();
    }
    std::unique_ptr<Chunk> chunk = std::move(spareChunks.back());
    spareChunks.pop_back();
    return chunk;
}

void Job::Recycle(std::unique_ptr<Chunk> chunk) {
    if (spareChunks.size() < SpareChunksPerThread * static_cast<std::size_t>(threads)) {
        chunk->ClearRows();
        chunk->inner.reset();
        chunk->ordinal = 0;
        spareChunks.push_back(std::move(chunk));
    }
}

bool Job::Publish(FileTask& task, std::size_t piece, std::unique_ptr<Chunk>& chunk,
                  std::int64_t coveredTo) {
    std::unique_lock lock(mutex);
    Piece& own = task.pieces[piece];
    if (own.state == PieceState::Dropped || stop) {
        chunk->ClearRows();
        return false;
    }
    own.coveredTo = std::max(own.coveredTo, coveredTo);
    Hand(own, chunk);
    while (held > heldLimit && !stop && task.pieces[piece].state != PieceState::Dropped &&
           !MayRunAhead(task, piece)) {
        WakeLoop();  // it has rows to take
        ++workersWaiting;
        workersWake.wait(lock);
        --workersWaiting;
    }
    return !stop && task.pieces[piece].state != PieceState::Dropped;
}

void Job::Hand(Piece& piece, std::unique_ptr<Chunk>& chunk) {
    if (chunk->Empty()) {
        return;
    }
    held += chunk->Bytes();
    mostHeld = std::max(mostHeld, held);
    // The next rows lie in the same member until the worker says otherwise.
    std::shared_ptr<const Inner> inner = chunk->inner;
    const std::uint32_t ordinal = chunk->ordinal;
    piece.chunks.push_back(std::move(chunk));
    chunk = SpareChunk();
    chunk->inner = std::move(inner);
    chunk->ordinal = ordinal;
}

void Job::SplitLocked(FileTask& task, std::int64_t size, engine::FileIdentity identity) {
    task.identity = identity;
    Decide(task);
    claimFrom = std::min(claimFrom, task.index);
    const std::int64_t count = size / pieceBytes;
    task.pieces[0].end = pieceBytes;
    for (std::int64_t i = 1; i < count; ++i) {
        Piece piece;
        piece.start = i * pieceBytes;
        // The last one takes the rest, and whatever the file grows by.
        piece.end = i + 1 < count ? (i + 1) * pieceBytes : Unbounded;
        piece.coveredTo = piece.start;
        task.pieces.push_back(std::move(piece));
    }
    WakeWorkers();
}

std::int64_t Job::SplitMembers(FileTask& task, std::uint64_t entries,
                               engine::FileIdentity identity) {
    // More pieces than workers: members differ in size, and a worker that
    // ends early takes the next piece.
    constexpr std::uint64_t PiecesPerThread = 4;
    const std::uint64_t count =
        std::min<std::uint64_t>(entries, PiecesPerThread * static_cast<std::uint64_t>(threads));
    const auto bound = [&](std::uint64_t i) {
        return static_cast<std::int64_t>(entries * i / count);
    };
    const std::lock_guard lock(mutex);
    task.identity = identity;
    Decide(task);
    claimFrom = std::min(claimFrom, task.index);
    task.memberPieces = true;
    task.pieces[0].end = bound(1);
    for (std::uint64_t i = 1; i < count; ++i) {
        Piece piece;
        piece.start = bound(i);
        // The last one takes whatever entries the count missed.
        piece.end = i + 1 < count ? bound(i + 1) : Unbounded;
        piece.coveredTo = piece.start;
        task.pieces.push_back(std::move(piece));
    }
    WakeWorkers();
    return task.pieces[0].end;
}

void Job::Drop(Piece& piece) {
    if (piece.state == PieceState::Dropped) {
        return;
    }
    piece.state = PieceState::Dropped;
    for (std::unique_ptr<Chunk>& chunk : piece.chunks) {
        held -= chunk->Bytes();
        Recycle(std::move(chunk));
    }
    piece.chunks.clear();
    WakeWorkers();
}

bool Job::MeetsLaterPiece(FileTask& task, std::size_t piece, std::int64_t position,
                          std::int64_t length, std::size_t& meetPiece) {
    const std::lock_guard lock(mutex);
    std::size_t later = piece + 1;
    while (later + 1 < task.pieces.size() && position >= task.pieces[later].end) {
        ++later;
    }
    // The pieces before the one reached are passed over whole: their rows
    // will not be wanted.
    for (std::size_t k = piece + 1; k < later; ++k) {
        Drop(task.pieces[k]);
    }
    meetPiece = later;
    if (later >= task.pieces.size()) {
        return false;
    }
    Piece& other = task.pieces[later];
    if (other.state == PieceState::Waiting) {
        Drop(other);  // the caller's scan goes through it anyway
    }
    if (other.state == PieceState::Dropped || position >= other.coveredTo) {
        return false;
    }
    for (const std::unique_ptr<Chunk>& chunk : other.chunks) {
        if (chunk->rows.empty() || chunk->rows.back().position - 1 < position) {
            continue;
        }
        const auto at = std::lower_bound(
            chunk->rows.begin(), chunk->rows.end(), position + 1,
            [](const Row& row, std::int64_t wanted) { return row.position < wanted; });
        return at != chunk->rows.end() && at->position == position + 1 && at->length == length;
    }
    return false;
}

void Job::Finish(const Claim& scanned, std::unique_ptr<Chunk>& chunk, PieceEnd end) {
    FileTask& task = *scanned.task;
    Decide(task);  // a file too small to split, or one that failed to open
    filesSearched += scanned.piece == 0 && end.opened ? 1 : 0;
    bytesScanned += end.bytes;
    Piece& own = task.pieces[scanned.piece];
    if (own.state == PieceState::Dropped || stop) {
        chunk->ClearRows();
        own.state = PieceState::Dropped;
        return;
    }
    Hand(own, chunk);
    own.state = PieceState::Done;
    own.completed = end.completed;
    if (end.completed) {
        own.coveredTo = std::max(own.coveredTo, own.end);
    }
    own.next = end.next;
    own.nextFrom = end.nextFrom;
    own.skipped = end.skipped;
    own.error = end.error;
}

}  // namespace search::job
