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
#include "engine/FileStamp.h"
#include "engine/PreparedPattern.h"
#include "search/HandleBudget.h"
#include "search/MemberFilter.h"
#include "search/SearchWindow.h"
#include "walk/Directory.h"
#include "walk/FileLimits.h"
#include "walk/TreeWalk.h"

namespace inside {
class PdfTextPool;
}

namespace search::job {

inline constexpr std::int64_t Unbounded = std::numeric_limits<std::int64_t>::max();
// As the piece that follows: none, the file's rows end.
inline constexpr std::size_t NoPiece = std::numeric_limits<std::size_t>::max();

// A match as a worker found it, with its quote in the chunk's text.
using Row = engine::QuotedMatch;

// Rows handed from a worker to the loop at once.
struct Chunk {
    std::vector<Row> rows;
    std::string quotes;
    // The file's size when this chunk's first row was found, or what that
    // query threw.
    std::int64_t fileSize = 0;
    std::exception_ptr fileSizeFailure;
    // The file's size and time as the worker saw them then: the window never
    // opens the file again to learn them.
    engine::FileStamp fileStamp;

    // Inside a file (SearchPlan::inside): the member or text every row of
    // this chunk lies in, none for the file's own bytes; `ordinal` tells one
    // member's block from the next (0: the file's own bytes). For text, a
    // place for each row. Places left unread are noted after the rows.
    std::shared_ptr<const Inner> inner;
    std::uint64_t ordinal = 0;
    std::vector<TextPlace> places;
    struct Unread {
        std::vector<std::string> member;
        std::string reason;
    };
    std::vector<Unread> unread;

    // Whether there is nothing to hand to the loop.
    bool Empty() const { return rows.empty() && unread.empty(); }
    // Ready for the next rows; storage kept, the inner place too.
    void ClearRows() {
        rows.clear();
        quotes.clear();
        places.clear();
        unread.clear();
    }

    std::int64_t Bytes() const {
        return static_cast<std::int64_t>(rows.capacity() * sizeof(Row) + quotes.capacity());
    }
};

// Chunks in order, the loop taking them from the front. A vector and the
// index of its first chunk: a file without rows allocates nothing.
class ChunkQueue {
  public:
    bool empty() const { return first_ == chunks_.size(); }
    void push_back(std::unique_ptr<Chunk> chunk) { chunks_.push_back(std::move(chunk)); }
    std::unique_ptr<Chunk> pop_front() {
        std::unique_ptr<Chunk> chunk = std::move(chunks_[first_++]);
        if (empty()) {
            clear();
        }
        return chunk;
    }
    void clear() {
        chunks_.clear();
        first_ = 0;
    }
    auto begin() { return chunks_.begin() + static_cast<std::ptrdiff_t>(first_); }
    auto end() { return chunks_.end(); }
    auto begin() const { return chunks_.begin() + static_cast<std::ptrdiff_t>(first_); }
    auto end() const { return chunks_.end(); }

  private:
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t first_ = 0;
};

// A folder files are opened in: by its handle, or by the joined path where
// the handle could not be opened or the search's budget of handles was spent.
// The lease is given back once the handle is closed.
struct Folder {
    std::string path;
    HandleBudget::Lease lease{};
    walk::Directory handle{};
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
    ChunkQueue chunks;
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
    std::uint64_t index = 0;  // in the search's order of files
    std::shared_ptr<const Folder> folder;
    std::string name;
    // Looked at by index, under the lock: splitting adds pieces.
    std::vector<Piece> pieces = std::vector<Piece>(1);
    // Set by the worker that opened the file: the pieces are final.
    bool split = false;
    engine::FileIdentity identity;
    // Set by the lister for a place it already knows to be unreadable (a
    // folder the walk left out): no worker opens it, the loop notes it in
    // its turn.
    std::optional<SkipReason> known;
    // The walk has just listed it as a regular file (or a link to one).
    bool listedAsFile = false;
    // A zip whose members the pieces share: a piece's start and end count
    // the zip's entries, not bytes (SplitMembers).
    bool memberPieces = false;

    // Ready to be queued again, storage kept.
    void Reset() {
        folder.reset();
        name.clear();
        known.reset();
        listedAsFile = false;
        memberPieces = false;
        pieces.resize(1);
        pieces[0] = Piece{};
        split = false;
        identity = {};
    }
};

// Where the loop stands: the piece whose rows it adds now.
struct LoopPlace {
    const FileTask* task = nullptr;
    std::size_t piece = 0;
};

class Job {
  public:
    // What every worker searches with, from the search's plan, prepared once:
    // each worker's scanner is made from it.
    std::optional<engine::PreparedPattern> pattern;
    // Inside archives and documents (SearchPlan::inside): a document's text
    // is searched with textPattern, UTF-8 only, where the pattern's own
    // options look for more; a PDF's text comes from `pdfs`. `members`
    // chooses the members searched by their names.
    bool inside = false;
    std::optional<engine::PreparedPattern> textPattern;
    std::shared_ptr<inside::PdfTextPool> pdfs;
    MemberFilter members;
    int radius = 10;
    walk::FileLimits limits;  // files outside are left unsearched
    int threads = 1;
    std::int64_t heldLimit = 0;
    std::int64_t pieceBytes = 0;
    std::size_t filesAhead = 0;
    std::size_t queueAhead = 0;
    // The descriptors the search may hold besides each worker's file: the
    // walk's open folders, and the folders queued ahead of the workers.
    std::size_t walkDirectories = 64;
    HandleBudget folderHandles{0};

    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable loopWakes;
    std::condition_variable workersWake;
    std::condition_variable producerWakes;
    std::condition_variable threadsEnd;
    int runningThreads = 0;

    // The files from the loop's current one on, in order; front() is the
    // loop's. Shared so that a worker keeps its file after the loop left it.
    // Changed only through Queue and PopFront.
    std::deque<std::shared_ptr<FileTask>> tasks;
    std::uint64_t frontIndex = 0;  // the index of tasks.front()
    // No piece before this file's waits for a worker.
    std::uint64_t claimFrom = 0;
    // Files queued whose first piece's worker has not yet decided on pieces.
    std::size_t undecided = 0;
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
    std::vector<std::shared_ptr<FileTask>> spareTasks;

    // Worker side, each under the lock.
    struct Claim {
        std::shared_ptr<FileTask> task;
        std::size_t piece = 0;
        std::int64_t start = 0;  // the piece's range, as it stood when taken
        std::int64_t end = Unbounded;
    };
    struct PieceEnd {
        bool completed = false;
        std::size_t next = 0;
        std::int64_t nextFrom = 0;
        std::optional<SkipReason> skipped{};
        std::exception_ptr error{};
        bool opened = false;
        std::int64_t bytes = 0;  // of the piece's own range the scan went through
    };
    // Ends the piece the worker scanned, if any: hands over its last rows in
    // `chunk`, as Publish does without waiting, and how it ended. Then takes
    // the next piece to scan, in order, within filesAhead files of the loop,
    // waiting while there is none. Nothing once the job stops or every file
    // is taken. One lock for both: a run of small files costs few.
    std::optional<Claim> Next(const Claim* scanned, std::unique_ptr<Chunk>& chunk, PieceEnd end);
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
    // Shares the `entries` of a zip that the first piece's worker just
    // opened between pieces, a few for each worker, by their order in the
    // zip; returns the end of the first piece's.
    std::int64_t SplitMembers(FileTask& task, std::uint64_t entries, engine::FileIdentity identity);
    // Whether Split would split a file of `size` bytes.
    bool MaySplit(std::int64_t size) const {
        return threads >= 2 && pieceBytes > 0 && size >= 2 * pieceBytes && pattern->ScansInPieces();
    }
    // Whether the own scan of the piece that `position` (0-based) lies in,
    // after `piece`, found a match there of `length` bytes; sets `meetPiece`
    // to that piece. Never waits: false where it cannot tell yet. A piece no
    // worker has taken yet is left to the caller, who scans past it anyway.
    bool MeetsLaterPiece(FileTask& task, std::size_t piece, std::int64_t position,
                         std::int64_t length, std::size_t& meetPiece);
    std::unique_ptr<Chunk> SpareChunk();

    // Loop side, each under the lock.
    void Recycle(std::unique_ptr<Chunk> chunk);
    // Drops a piece whose rows are not wanted: its chunks go, its worker stops.
    void Drop(Piece& piece);
    // Wake the threads waiting, if any.
    void WakeWorkers();
    void WakeLoop();

    // Whether every piece of the file is scanned: its rows are all there,
    // and no worker touches the file any more.
    static bool Scanned(const FileTask& task);
    void Queue(std::shared_ptr<FileTask> task);
    std::shared_ptr<FileTask> PopFront();
    // Files are reused rather than allocated one by one: the lister takes
    // `count` of them at once, the loop gives them back in batches.
    void TakeSpareTasks(std::vector<std::shared_ptr<FileTask>>& into, std::size_t count);
    void RecycleTask(std::shared_ptr<FileTask> task);

  private:
    bool MayRunAhead(const FileTask& task, std::size_t piece) const;
    std::optional<Claim> Claimable();
    void Finish(const Claim& scanned, std::unique_ptr<Chunk>& chunk, PieceEnd end);
    // Moves the chunk's rows, if any, to the piece.
    void Hand(Piece& piece, std::unique_ptr<Chunk>& chunk);
    // The file's pieces are final.
    void Decide(FileTask& task);
    void SplitLocked(FileTask& task, std::int64_t size, engine::FileIdentity identity);
};

template <typename IdentityOf>
std::int64_t Job::Split(FileTask& task, std::int64_t size, IdentityOf identity) {
    // A file too small to split is marked so when its scan ends: no lock
    // taken here for it.
    if (!MaySplit(size)) {
        return Unbounded;
    }
    const engine::FileIdentity id = identity();
    const std::lock_guard lock(mutex);
    SplitLocked(task, size, id);
    return task.pieces[0].end;
}

}  // namespace search::job
