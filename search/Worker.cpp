// A worker: takes the next piece of the next file, scans it with its own
// scanner and hands its rows over in chunks.

#include <algorithm>
#include <system_error>

#include "engine/Scanner.h"
#include "search/PieceScan.h"
#include "search/SearchThreads.h"
#include "walk/JoinPath.h"

namespace search::job {

namespace {

std::optional<SkipReason> ReasonNotOpened(const engine::Scan& scan) {
    switch (scan.Failure()) {
        case engine::OpenFailure::VirtualFileSystem:
            return SkipReason{SkipReason::Kind::VirtualFileSystem, 0};
        case engine::OpenFailure::SystemError:
            return SkipReason{SkipReason::Kind::CannotOpen, scan.Error()};
        case engine::OpenFailure::None:
        case engine::OpenFailure::NotRegular:
            break;  // FIFOs, devices and the like are no files to search
    }
    return std::nullopt;
}

}  // namespace

// Opens the piece's file.
engine::Scan PieceScan::Open() {
    const Folder& folder = *task_.folder;
    if (folder.handle.IsOpen()) {
        return scanner_.OpenFileAt(folder.handle.Native(), task_.name, task_.listedAsFile);
    }
    return scanner_.OpenFile(walk::JoinPath(folder.path, task_.name));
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
                fileSize_ = scan_->Size();
            } catch (const std::system_error&) {
                sizeFailure_ = std::current_exception();
            }
            fileStamp_ = scan_->Stamp();
        }
        chunk.fileSize = fileSize_;
        chunk.fileSizeFailure = sizeFailure_;
        chunk.fileStamp = fileStamp_;
        chunk.rows.reserve(ChunkBytes / sizeof(Row));
        chunk.quotes.reserve(ChunkBytes);
    }
    engine::Scan& scan = *scan_;
    const std::int64_t position = scan.MatchPosition();
    const auto quoteAt = static_cast<std::uint32_t>(chunk.quotes.size());
    const engine::QuoteShape shape = scan.AppendQuote(position, job_.radius, chunk.quotes);
    chunk.rows.push_back({position, scan.MatchLength(), quoteAt,
                          static_cast<std::uint32_t>(chunk.quotes.size() - quoteAt), shape,
                          scan.MatchEncoding()});
    if (places_ != nullptr) {
        const auto at = static_cast<std::uint64_t>(position - 1);
        const inside::Place* place = places_->PlaceOf(at);
        chunk.places.push_back({inside::LocationText(*places_, at),
                                pdfPlaces_ && place != nullptr ? place->number : 0});
    }
}

Job::PieceEnd PieceScan::ScanRange(bool firstBlockRead) {
    engine::Scan& scan = *scan_;
    Job::PieceEnd end{.completed = false, .next = piece_ + 1, .nextFrom = 0};
    if (firstBlockRead) {
        // Read already, to tell what the file is.
    } else if (start_ == 0 && end_ == Unbounded) {
        scan.ReadBlock();
    } else {
        scan.StartRange(start_, end_);
    }
    bool extended = false;
    while (scan.FindFirstChar()) {
        if (job_.stop.load(std::memory_order_relaxed)) {
            return end;
        }
        if (!scan.MatchRest()) {
            continue;
        }
        const std::int64_t at = scan.MatchPosition() - 1;
        const std::int64_t length = scan.MatchLength();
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
            scan.ExtendRange(Unbounded);
        }
        if (chunk_->rows.size() * sizeof(Row) + chunk_->quotes.size() >= ChunkBytes && !Publish()) {
            return end;
        }
    }
    end.completed = scan.Completed();
    end.bytes = std::max<std::int64_t>(std::min(scan.ReadOffset(), end_) - start_, 0);
    if (extended) {
        end.next = NoPiece;  // it went on to the end of the file
    }
    if (!end.completed && !job_.stop.load(std::memory_order_relaxed)) {
        end.skipped = SkipReason{SkipReason::Kind::ReadFailed, scan.Error()};
    } else if (end.completed && scan.PartlySearched()) {
        end.skipped = SkipReason{SkipReason::Kind::PartlySearched, 0};
    } else if (end.completed && scan.MatchesCut()) {
        end.skipped = SkipReason{SkipReason::Kind::MatchesCut, 0};
    }
    return end;
}

Job::PieceEnd PieceScan::Run() {
    Job::PieceEnd end{.completed = false, .next = NoPiece};
    // Rows of the file's own bytes, until a member's begin.
    chunk_->inner.reset();
    chunk_->ordinal = 0;
    if (task_.known) {
        end.skipped = task_.known;
        return end;
    }
    engine::Scan scan = Open();
    // A file outside the sizes and dates asked for is left unsearched, also one
    // that looks binary (an archive, a document); the open already read both.
    if (piece_ == 0 && (scan || scan.SkippedAsBinary()) && job_.limits.Any() &&
        !job_.limits.Accepts(scan.SizeAtOpen(), scan.ModifiedAtOpen())) {
        return end;
    }
    if (!scan) {
        if (piece_ == 0 && job_.inside && scan.SkippedAsBinary()) {
            // An archive looks binary; it is searched inside all the same.
            if (std::optional<Job::PieceEnd> inside = SearchInsideBinary()) {
                return *inside;
            }
            return end;
        }
        // A later piece that cannot be opened ends the file's rows there.
        end.skipped = piece_ == 0 ? ReasonNotOpened(scan)
                                  : SkipReason{SkipReason::Kind::ReadFailed, scan.Error()};
        return end;
    }
    end.opened = true;
    bool firstBlockRead = false;
    if (piece_ == 0 && job_.inside) {
        const inside::Recognition kind = Recognise(scan, firstBlockRead);
        if (kind.kind != inside::Kind::Plain) {
            if (std::optional<Job::PieceEnd> inside = SearchInside(kind, scan)) {
                inside->opened = true;
                return *inside;
            }
        }
    }
    if (piece_ == 0) {
        // The first piece's worker decides the pieces; a file whose first
        // block was read is too small to split.
        if (!firstBlockRead) {
            end_ = job_.Split(task_, scan.SizeAtOpen(), [&scan] { return scan.Identity(); });
        }
    } else if (scan.Identity() != task_.identity) {
        // Another file took the name since the first piece was opened: the
        // rows end with the pieces of the file first opened.
        end.skipped = SkipReason{SkipReason::Kind::ReadFailed, 0};
        return end;
    } else if (task_.memberPieces) {
        return SearchMemberPiece(scan);
    }
    return ScanFile(scan, firstBlockRead);
}

Job::PieceEnd PieceScan::ScanFile(engine::Scan& scan, bool firstBlockRead) {
    scan_ = &scan;
    Job::PieceEnd scanned = ScanRange(firstBlockRead);
    scan_ = nullptr;
    scanned.opened = true;
    if (!fallback_.empty()) {
        NoteUnread({}, std::move(fallback_));
    }
    return scanned;
}

namespace {

// The piece's file closes when its scan ends, also by an exception.
Job::PieceEnd ScanPiece(PieceScan& piece) {
    Job::PieceEnd end;
    try {
        end = piece.Run();
    } catch (...) {
        end.error = std::current_exception();
    }
    return end;
}

}  // namespace

void RunWorker(const std::shared_ptr<Job>& job) {
    // The worker's own scanners, made once from the search's pattern.
    WorkerScanners scanners(*job);
    PieceScan* current = nullptr;  // the piece being scanned
    scanners.SetBetweenBlocks(
        [&current] { return current == nullptr || current->BetweenBlocks(); });
    std::unique_ptr<Chunk> chunk = [&] {
        const std::lock_guard lock(job->mutex);
        return job->SpareChunk();
    }();
    std::optional<Job::Claim> claim = job->Next(nullptr, chunk, {});
    while (claim) {
        PieceScan piece(*job, *claim, chunk, scanners);
        current = &piece;
        Job::PieceEnd end = ScanPiece(piece);
        current = nullptr;
        claim = job->Next(&*claim, chunk, std::move(end));
    }
}

}  // namespace search::job
