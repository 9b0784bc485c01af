// A worker: takes the next piece of the next file, scans it with the engine
// (whose state is this thread's own) and hands its rows over in chunks.

#include <algorithm>
#include <system_error>

#include "engine/Engine.h"
#include "search/SearchThreads.h"
#include "walk/JoinPath.h"

namespace search::job {

namespace {

std::optional<SkipReason> ReasonNotOpened() {
    switch (engine::ScanOpenFailure()) {
        case engine::OpenFailure::VirtualFileSystem:
            return SkipReason{SkipReason::Kind::VirtualFileSystem, 0};
        case engine::OpenFailure::SystemError:
            return SkipReason{SkipReason::Kind::CannotOpen, engine::ScanFileError()};
        case engine::OpenFailure::None:
        case engine::OpenFailure::NotRegular:
            break;  // FIFOs, devices and the like are no files to search
    }
    return std::nullopt;
}

class PieceScan {
  public:
    PieceScan(Job& job, const Job::Claim& claim, std::unique_ptr<Chunk>& chunk)
        : job_(job),
          task_(*claim.task),
          piece_(claim.piece),
          chunk_(chunk),
          start_(claim.start),
          end_(claim.end) {}

    Job::PieceEnd Run();
    // The engine's between-blocks hook: hands over what was found so far,
    // once per block read. A regular expression also calls it every few
    // PCRE2 calls, many times a block where matches are dense: there it only
    // looks for a stop, which costs no lock.
    bool BetweenBlocks() {
        const std::int64_t read = engine::ReadOffset();
        if (read == publishedRead_) {
            return !job_.stop.load(std::memory_order_relaxed);
        }
        publishedRead_ = read;
        return Publish();
    }

  private:
    bool Open();
    bool Publish() { return job_.Publish(task_, piece_, chunk_, engine::ScanOffset()); }
    void Record();
    Job::PieceEnd Scan();

    Job& job_;
    FileTask& task_;
    std::size_t piece_;
    std::unique_ptr<Chunk>& chunk_;
    std::int64_t start_;
    std::int64_t end_;
    bool sized_ = false;
    std::int64_t fileSize_ = 0;
    std::exception_ptr sizeFailure_;
    engine::FileStamp fileStamp_;
    std::int64_t publishedRead_ = -1;  // ReadOffset at the last hook's publish
};

thread_local PieceScan* Current = nullptr;

bool CurrentBetweenBlocks() {
    return Current == nullptr || Current->BetweenBlocks();
}

// Opens the piece's file; the first piece's worker decides the pieces.
bool PieceScan::Open() {
    const Folder& folder = *task_.folder;
    if (folder.handle.IsOpen()) {
        if (!engine::OpenScanFileAt(folder.handle.Native(), task_.name, task_.listedAsFile)) {
            return false;
        }
    } else if (!engine::OpenScanFile(walk::JoinPath(folder.path, task_.name))) {
        return false;
    }
    return true;
}

void PieceScan::Record() {
    Chunk& chunk = *chunk_;
    if (chunk.rows.empty()) {
        // The size is shown on a file's first row. It is asked at the piece's
        // first match; a failed query throws where that size is shown, in
        // the loop.
        if (!sized_) {
            sized_ = true;
            try {
                fileSize_ = engine::ScanFileSize();
            } catch (const std::system_error&) {
                sizeFailure_ = std::current_exception();
            }
            fileStamp_ = engine::ScanFileStamp();
        }
        chunk.fileSize = fileSize_;
        chunk.fileSizeFailure = sizeFailure_;
        chunk.fileStamp = fileStamp_;
        chunk.rows.reserve(ChunkBytes / sizeof(Row));
        chunk.quotes.reserve(ChunkBytes);
    }
    const std::int64_t position = engine::MatchPosition();
    const auto quoteAt = static_cast<std::uint32_t>(chunk.quotes.size());
    const engine::QuoteShape shape = engine::AppendQuote(position, job_.radius, chunk.quotes);
    chunk.rows.push_back({position, engine::MatchLength(), quoteAt,
                          static_cast<std::uint32_t>(chunk.quotes.size() - quoteAt), shape,
                          engine::MatchEncoding()});
}

Job::PieceEnd PieceScan::Scan() {
    Job::PieceEnd end{.completed = false, .next = piece_ + 1, .nextFrom = 0};
    if (start_ == 0 && end_ == Unbounded) {
        engine::ReadBlock();
    } else {
        engine::StartRange(start_, end_);
    }
    bool extended = false;
    while (engine::FindFirstChar()) {
        if (job_.stop.load(std::memory_order_relaxed)) {
            return end;
        }
        if (!engine::MatchRest()) {
            continue;
        }
        const std::int64_t at = engine::MatchPosition() - 1;
        const std::int64_t length = engine::MatchLength();
        std::size_t meetPiece = NoPiece;
        if (at >= end_ && job_.MeetsLaterPiece(task_, piece_, at, length, meetPiece)) {
            // From this match on, that piece's own rows are the file's.
            end.completed = true;
            end.next = meetPiece;
            end.nextFrom = at;
            end.bytes = end_ - start_;
            return end;
        }
        Record();
        if (!extended && at < end_ && at + length > end_) {
            // The match reaches into the next piece, whose own scan began
            // inside it: this scan goes on until the two meet.
            extended = true;
            engine::ExtendRange(Unbounded);
        }
        if (chunk_->rows.size() * sizeof(Row) + chunk_->quotes.size() >= ChunkBytes && !Publish()) {
            return end;
        }
    }
    end.completed = engine::ScanCompleted();
    end.bytes = std::max<std::int64_t>(std::min(engine::ReadOffset(), end_) - start_, 0);
    if (extended) {
        end.next = NoPiece;  // it went on to the end of the file
    }
    if (!end.completed && !job_.stop.load(std::memory_order_relaxed)) {
        end.skipped = SkipReason{SkipReason::Kind::ReadFailed, engine::ScanFileError()};
    } else if (end.completed && engine::ScanIncomplete()) {
        end.skipped = SkipReason{SkipReason::Kind::PartlySearched, 0};
    }
    return end;
}

Job::PieceEnd PieceScan::Run() {
    Job::PieceEnd end{.completed = false, .next = NoPiece};
    if (task_.known) {
        end.skipped = task_.known;
        return end;
    }
    if (!Open()) {
        // A later piece that cannot be opened ends the file's rows there.
        end.skipped = piece_ == 0
                          ? ReasonNotOpened()
                          : SkipReason{SkipReason::Kind::ReadFailed, engine::ScanFileError()};
        return end;
    }
    end.opened = true;
    if (piece_ == 0) {
        end_ = job_.Split(task_, engine::ScanFileSizeAtOpen(), engine::ScanFileIdentity);
    } else if (engine::ScanFileIdentity() != task_.identity) {
        // Another file took the name since the first piece was opened: the
        // rows end with the pieces of the file first opened.
        end.skipped = SkipReason{SkipReason::Kind::ReadFailed, 0};
        return end;
    }
    Job::PieceEnd scanned = Scan();
    scanned.opened = true;
    return scanned;
}

Job::PieceEnd ScanPiece(Job& job, const Job::Claim& claim, std::unique_ptr<Chunk>& chunk) {
    PieceScan scan(job, claim, chunk);
    Current = &scan;
    Job::PieceEnd end;
    try {
        end = scan.Run();
    } catch (...) {
        end.error = std::current_exception();
    }
    Current = nullptr;
    engine::CloseScanFile();
    return end;
}

}  // namespace

void RunWorker(const std::shared_ptr<Job>& job) {
    engine::SetPattern(job->text, job->options);
    engine::BetweenBlocks = &CurrentBetweenBlocks;
    std::unique_ptr<Chunk> chunk = [&] {
        const std::lock_guard lock(job->mutex);
        return job->SpareChunk();
    }();
    std::optional<Job::Claim> claim = job->Next(nullptr, chunk, {});
    while (claim) {
        Job::PieceEnd end = ScanPiece(*job, *claim, chunk);
        claim = job->Next(&*claim, chunk, std::move(end));
    }
    engine::BetweenBlocks = nullptr;
}

}  // namespace search::job
