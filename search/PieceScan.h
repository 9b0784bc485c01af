#pragma once
// The scan of one piece of a file by a worker: the file's bytes, or, for a
// file the search looks inside (SearchPlan::inside), its members' bytes and
// its text. Internal to the search module; Worker.cpp scans files,
// PieceScanInside.cpp documents, PieceScanArchive.cpp archives.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Scanner.h"
#include "inside/Location.h"
#include "inside/Recognition.h"
#include "search/SearchJob.h"

namespace inside {
class ArchiveWalk;
}

namespace search::job {

// The scanners a worker owns: one for bytes, and, where the search looks
// inside documents with options that are not UTF-8 only, one for their text.
class WorkerScanners {
  public:
    explicit WorkerScanners(const Job& job) : job_(job), bytes_(*job.pattern) {}
    engine::Scanner& Bytes() { return bytes_; }
    // The scanner of extracted text, made at its first use.
    engine::Scanner& Text();
    void SetBetweenBlocks(const engine::BlockHook& hook);

  private:
    const Job& job_;
    engine::Scanner bytes_;
    std::optional<engine::Scanner> text_;
    engine::BlockHook hook_;
};

class PieceScan {
  public:
    PieceScan(Job& job, const Job::Claim& claim, std::unique_ptr<Chunk>& chunk,
              WorkerScanners& scanners)
        : job_(job),
          scanners_(scanners),
          scanner_(scanners.Bytes()),
          task_(*claim.task),
          piece_(claim.piece),
          chunk_(chunk),
          start_(claim.start),
          end_(claim.end) {}

    Job::PieceEnd Run();
    // The scanner's between-blocks hook: hands over what was found so far,
    // once per block read. A regular expression also calls it every few
    // PCRE2 calls, many times a block where matches are dense: there it only
    // looks for a stop, which costs no lock.
    bool BetweenBlocks() {
        if (scan_ == nullptr) {
            return !job_.stop.load(std::memory_order_relaxed);
        }
        const std::int64_t read = scan_->ReadOffset();
        if (read == publishedRead_) {
            return !job_.stop.load(std::memory_order_relaxed);
        }
        publishedRead_ = read;
        return Publish();
    }

  private:
    engine::Scan Open();
    bool Publish() { return job_.Publish(task_, piece_, chunk_, scan_->Offset()); }
    void Record();
    // With firstBlockRead, the scan's first ReadBlock is done already.
    Job::PieceEnd ScanRange(bool firstBlockRead = false);
    Job::PieceEnd ScanFile(engine::Scan& scan, bool firstBlockRead);

    // PieceScanInside.cpp and PieceScanArchive.cpp. What the file's first bytes say it is, from the
    // first block (read here, firstBlockRead) or, for a file to be split,
    // from a short read of its start.
    inside::Recognition Recognise(engine::Scan& scan, bool& firstBlockRead);
    // Searches inside the file: nothing when it proved no archive or
    // document, and is to be searched as bytes (with fallback_ set).
    std::optional<Job::PieceEnd> SearchInside(const inside::Recognition& kind, engine::Scan& outer);
    // The same for a file the scan skipped as binary: its first bytes are
    // read again here. Nothing when it is no archive.
    std::optional<Job::PieceEnd> SearchInsideBinary();
    // The members of the archive, or of the zip entries [firstEntry,
    // endEntry) where its pieces share them.
    std::optional<Job::PieceEnd> WalkArchive(const inside::Recognition& kind,
                                             std::uint64_t firstEntry = 0,
                                             std::uint64_t endEntry = UINT64_MAX);
    // A large zip: its entries shared between pieces. The end of this
    // piece's entries.
    std::uint64_t ShareMembers(const inside::Recognition& kind, engine::Scan& outer);
    // A later piece of a zip whose pieces share its members.
    Job::PieceEnd SearchMemberPiece(engine::Scan& scan);
    void SearchMember(inside::ArchiveWalk& walk, Job::PieceEnd& end);
    Job::PieceEnd SearchMemberText(inside::ArchiveWalk& walk, std::int64_t size);
    std::optional<std::string> CopyMember(inside::ArchiveWalk& walk, std::int64_t size);
    std::optional<Job::PieceEnd> SearchDocument(const inside::Recognition& kind);
    std::optional<Job::PieceEnd> SearchPdf();
    // Scans `text` as UTF-8; its rows lie in `inner`.
    Job::PieceEnd ScanText(std::string_view text, const inside::LocationMap& places, Inner inner);
    Job::PieceEnd ScanInner(engine::Scanner& scanner, engine::ByteSource& source, Inner inner,
                            std::int64_t size);
    // Hands over the rows so far; the next rows lie in `inner`.
    bool BeginInner(Inner inner, std::int64_t size);
    void NoteUnread(std::vector<std::string> member, std::string reason);
    std::string FilePath() const;

    Job& job_;
    WorkerScanners& scanners_;
    engine::Scanner& scanner_;
    engine::Scan* scan_ = nullptr;  // the piece's file, once open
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
    // Inside a file: the places of the text being scanned, if any, and why a
    // file that looked like an archive or a document is searched as bytes.
    std::uint32_t inners_ = 0;  // members and texts begun in this piece
    bool zipHead_ = false;      // a large file's first bytes open a zip's first entry
    const inside::LocationMap* places_ = nullptr;
    bool pdfPlaces_ = false;
    std::string fallback_;
};

}  // namespace search::job
