#pragma once
// The state one search shares between its command loop, its workers and the
// thread that lists the files: the files queued in order, the rows found and
// not yet added, and the bounds on both. Internal to the search module.
//
// Everything below the mutex is read and written under it. The job outlives
// the search's own object: each thread holds it, so that a worker whose read
// never returns can end on its own long after the search is over.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Encoding.h"
#include "engine/Engine.h"
#include "search/SearchWindow.h"
#include "walk/Directory.h"

namespace search::job {

inline constexpr std::int64_t Unbounded = std::numeric_limits<std::int64_t>::max();
// As the piece that follows: none, the file's rows end.
inline constexpr std::size_t NoPiece = std::numeric_limits<std::size_t>::max();

// A match as a worker found it, with its quote in the chunk's text.
struct Row {
    std::int64_t position = 0;  // 1-based
    std::int64_t length = 0;
    std::uint32_t quoteAt = 0;
    std::uint32_t quoteSize = 0;
    engine::QuoteShape shape;
    engine::Encoding encoding = engine::Encoding::Utf8;
};

// Rows handed from a worker to the loop at once.
struct Chunk {
    std::vector<Row> rows;
    std::string quotes;
    // The file's size when this chunk's first row was found, or what that
    // query threw.
    std::int64_t fileSize = 0;
    std::exception_ptr fileSizeFailure;

    std::int64_t Bytes() const {
        return static_cast<std::int64_t>(rows.capacity() * sizeof(Row) + quotes.capacity());
    }
    std::string_view Quote(const Row& row) const {
        return std::string_view(quotes).substr(row.quoteAt, row.quoteSize);
    }
};

// A folder files are opened in: by its handle, or by the joined path where
// the handle could not be opened.
struct Folder {
    std::string path;
    walk::Directory handle;
};

enum class PieceState : std::uint8_t {
    Waiting,   // no worker has taken it
    Scanning,  // a worker scans it
    Done,      // scanned: its rows are all in chunks
    Dropped,   // no longer wanted: its rows are thrown away
};

// A range of a file, scanned by one worker. A file starts as one piece that
// covers it whole; the worker that opens a large file splits it.
struct Piece {
    std::int64_t start = 0;
    std::int64_t end = Unbounded;
    PieceState state = PieceState::Waiting;
    std::deque<std::unique_ptr<Chunk>> chunks;
    // Every match this piece's own scan found that starts before this file
    // offset is in its chunks.
    std::int64_t coveredTo = 0;
    // Set when the piece is Done: whether the scan looked at every start of
    // its range; false after a read failure (the file's rows end there).
    bool completed = false;
    // Where the file's rows go on after this piece's: from `nextFrom` (a
    // file offset) in piece `next`. A piece whose last match reaches past its
    // end went on scanning until its matches met those of a later piece's own
    // scan; the pieces in between are left out.
    std::size_t next = 0;
    std::int64_t nextFrom = 0;
    std::optional<SkipReason> skipped;
    std::exception_ptr error;
};

struct FileTask {
    std::shared_ptr<const Folder> folder;
    std::string name;
    // A deque: splitting adds pieces while others are looked at.
    std::deque<Piece> pieces = std::deque<Piece>(1);
    // Set by the worker that opened the file: the pieces are final.
    bool split = false;
    engine::FileIdentity identity;
};

// Where the loop stands: the piece whose rows it adds now.
struct LoopPlace {
    const FileTask* task = nullptr;
    std::size_t piece = 0;
};

class Job {
  public:
    // What every worker searches with, read from the window once.
    std::string text;
    engine::PatternOptions options;
    int radius = 10;
    int threads = 1;
    std::int64_t heldLimit = 0;
    std::int64_t pieceBytes = 0;
    std::size_t filesAhead = 0;
    std::size_t queueAhead = 0;

    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable loopWakes;
    std::condition_variable workersWake;
    std::condition_variable producerWakes;
    std::condition_variable threadsEnd;
    int runningThreads = 0;

    // The files from the loop's current one on, in order; front() is the
    // loop's. Shared so that a worker keeps its file after the loop left it.
    std::deque<std::shared_ptr<FileTask>> tasks;
    bool allQueued = false;
    std::exception_ptr listerError;  // what ended the listing early
    LoopPlace place;
    // Bytes of the chunks waiting for the loop.
    std::int64_t held = 0;
    // Files opened, and bytes their scans went through (each piece its own
    // range), for the search's totals.
    std::int64_t filesSearched = 0;
    std::int64_t bytesScanned = 0;
    std::int64_t mostHeld = 0;
    bool loopWaiting = false;
    int workersWaiting = 0;
    bool producerWaiting = false;
    std::vector<std::unique_ptr<Chunk>> spareChunks;

    // Worker side, each under the lock. The next piece to scan, in order,
    // within filesAhead files of the loop; waits while there is none.
    // Nothing once the job stops or every file is taken.
    struct Claim {
        std::shared_ptr<FileTask> task;
        std::size_t piece = 0;
        std::int64_t start = 0;  // the piece's range, as it stood when taken
        std::int64_t end = Unbounded;
    };
    std::optional<Claim> ClaimNext();
    // Hands `chunk` (rows of the piece, possibly none) to the loop, with the
    // piece's own matches published up to coveredTo; `chunk` comes back empty,
    // ready for more. Waits while the rows held pass the bound, unless the
    // loop is adding this piece's rows and has taken all it had. False when
    // the worker should stop: the job stopped or the piece was dropped.
    bool Publish(FileTask& task, std::size_t piece, std::unique_ptr<Chunk>& chunk,
                 std::int64_t coveredTo);
    // Splits the file the worker of its first piece just opened into pieces
    // of pieceBytes (the last one unbounded), when it is large enough;
    // returns the end of the first piece. `identity` is asked for only then.
    template <typename IdentityOf>
    std::int64_t Split(FileTask& task, std::int64_t size, IdentityOf identity);
    // Whether the own scan of the piece that `position` (0-based) lies in,
    // after `piece`, found a match there of `length` bytes; sets `meetPiece`
    // to that piece. Never waits: false where it cannot tell yet. A piece no
    // worker has taken yet is left to the caller, who scans past it anyway.
    bool MeetsLaterPiece(FileTask& task, std::size_t piece, std::int64_t position,
                         std::int64_t length, std::size_t& meetPiece);
    struct PieceEnd {
        bool completed = false;
        std::size_t next = 0;
        std::int64_t nextFrom = 0;
        std::optional<SkipReason> skipped{};
        std::exception_ptr error{};
        bool opened = false;
        std::int64_t bytes = 0;  // of the piece's own range the scan went through
    };
    // Hands over the piece's last rows in `chunk`, as Publish does without
    // waiting, and how the piece ended.
    void Finish(FileTask& task, std::size_t piece, std::unique_ptr<Chunk>& chunk, PieceEnd end);
    std::unique_ptr<Chunk> SpareChunk();

    // Loop side, each under the lock.
    void Recycle(std::unique_ptr<Chunk> chunk);
    // Drops a piece whose rows are not wanted: its chunks go, its worker stops.
    void Drop(Piece& piece);
    // Wake the threads waiting, if any.
    void WakeWorkers();
    void WakeLoop();

  private:
    bool MayRunAhead(const FileTask& task, std::size_t piece) const;
    // Under the lock: moves the chunk's rows, if any, to the piece.
    void Hand(Piece& piece, std::unique_ptr<Chunk>& chunk);
    void SplitLocked(FileTask& task, std::int64_t size, engine::FileIdentity identity);
};

template <typename IdentityOf>
std::int64_t Job::Split(FileTask& task, std::int64_t size, IdentityOf identity) {
    const bool large = threads > 1 && pieceBytes > 0 && size >= 2 * pieceBytes;
    const std::lock_guard lock(mutex);
    SplitLocked(task, large ? size : 0, large ? identity() : engine::FileIdentity{});
    return task.pieces[0].end;
}

}  // namespace search::job
