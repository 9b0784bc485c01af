// A worker's search inside an archive: its members, one after the other,
// fed to the worker's scanner; a large zip's entries shared with the other
// workers by ranges. Places left unread are noted after the rows before them.

#include <cstdio>
#include <utility>

#include "inside/ArchiveWalk.h"
#include "inside/DocumentText.h"
#include "inside/PdfTextPool.h"
#include "inside/ZipDirectory.h"
#include "search/MemberBytes.h"
#include "search/PieceScan.h"
#include "search/TemporaryCopy.h"

namespace search::job {

namespace {

// Why a member's scan did not read it all, where no read failed.
std::string ScanShortfall(const Job::PieceEnd& end) {
    // An empty string tells SearchMember that there is nothing to note.
    if (!end.skipped) {
        return {};
    }
    switch (end.skipped->kind) {
        case SkipReason::Kind::PartlySearched:
            return "la expresión regular no pudo revisarlo entero";
        case SkipReason::Kind::MatchesCut:
            return "una coincidencia pudo pasar de 64 KiB y se cortó";
        default:
            return "no se pudo leer entero";
    }
}

}  // namespace

// Returns the entry at which this piece stops. UINT64_MAX means that the zip is not shared and
// this piece walks it to its end, as happens with fewer than two entries or when their number
// cannot be found.
std::uint64_t PieceScan::ShareMembers(const inside::Recognition& kind, engine::Scan& outer) {
    if (kind.kind != inside::Kind::Archive || !zipHead_ || !job_.MaySplit(fileSize_)) {
        return UINT64_MAX;
    }
    inside::FileSource file(FilePath());
    const std::optional<std::uint64_t> entries = inside::ZipEntryCount(file);
    if (!entries || *entries < 2) {
        return UINT64_MAX;
    }
    // The split counts entries, not bytes, and marks an open end with Unbounded, which is
    // translated here to the walk's own mark.
    const std::int64_t end = job_.SplitMembers(task_, *entries, outer.Identity());
    return end == Unbounded ? UINT64_MAX : static_cast<std::uint64_t>(end);
}

// Takes from the open scan only its stamp; the members are read through a second source that
// WalkArchive opens on the same path. The kind is given as an archive without looking at the first
// bytes again.
Job::PieceEnd PieceScan::SearchMemberPiece(engine::Scan& scan) {
    sized_ = true;
    fileStamp_ = scan.Stamp();
    // Both ends are read before WalkArchive runs, because it overwrites start_ and end_ for the
    // members' scans.
    const std::uint64_t first = static_cast<std::uint64_t>(start_);
    const std::uint64_t end = end_ == Unbounded ? UINT64_MAX : static_cast<std::uint64_t>(end_);
    const std::optional<Job::PieceEnd> walked =
        WalkArchive(inside::Recognition{.kind = inside::Kind::Archive}, first, end);
    // WalkArchive gives nothing only in piece 0, so a later piece gets its real result here.
    Job::PieceEnd result = walked.value_or(Job::PieceEnd{.completed = true, .next = piece_ + 1});
    result.opened = true;
    return result;
}

// Steps through the entries in order and adds each searched member's bytes to one result. A stop
// returns that result as not completed; an unreadable place is noted and the walk goes on. Nothing
// is returned only when the file is to be searched as bytes instead.
std::optional<Job::PieceEnd> PieceScan::WalkArchive(const inside::Recognition& kind,
                                                    std::uint64_t firstEntry,
                                                    std::uint64_t endEntry) {
    inside::ArchiveWalk walk(std::make_unique<inside::FileSource>(FilePath()), task_.name, kind,
                             {.firstEntry = firstEntry, .endEntry = endEntry});
    // The members' scans cover them whole; the piece's range counts entries.
    start_ = 0;
    end_ = Unbounded;
    Job::PieceEnd end{.completed = true, .next = piece_ + 1};
    bool anyStep = false;
    for (;;) {
        if (job_.stop.load(std::memory_order_relaxed)) {
            end.completed = false;
            return end;
        }
        switch (walk.Next()) {
            case inside::ArchiveWalk::Step::End:
                return end;
            case inside::ArchiveWalk::Step::NotContainer:
                // Falling back to bytes is possible only before the first step, and only in piece
                // 0. If the archive breaks after one member, that member's rows stay and the note
                // goes to the archive itself, with an empty member path.
                if (!anyStep && piece_ == 0) {
                    fallback_ = walk.Skipped().reason;
                    return std::nullopt;
                }
                NoteUnread({}, walk.Skipped().reason);
                return end;
            case inside::ArchiveWalk::Step::Skipped:
                NoteUnread(walk.Skipped().path, walk.Skipped().reason);
                break;
            case inside::ArchiveWalk::Step::Member:
                if (job_.members.Accepts(task_.name, walk.MemberPath())) {
                    SearchMember(walk, end);
                }
                break;
        }
        anyStep = true;
    }
}

// A member's bytes, in memory, up to NestedCopyLimit; nothing, the reason
// noted, when they cannot be read.
std::optional<std::string> PieceScan::CopyMember(inside::ArchiveWalk& walk, std::int64_t size) {
    // The caller has checked that the size is above 0 and within NestedCopyLimit, so the header's
    // figure can be allocated at once.
    std::string copy(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    std::ptrdiff_t n = 0;
    while (got < copy.size() && (n = walk.Read(copy.data() + got, copy.size() - got)) > 0) {
        got += static_cast<std::size_t>(n);
    }
    if (n < 0) {
        NoteUnread(walk.MemberPath(), walk.ReadFailure());
        return std::nullopt;
    }
    // The header may promise more than the member holds: with a size of 100 and 60 bytes read, the
    // copy shrinks to 60.
    copy.resize(got);
    return copy;
}

// A document or a PDF inside an archive: its text, read from a copy (a
// document's parts are read twice; the PDF reader takes a file).
Job::PieceEnd PieceScan::SearchMemberText(inside::ArchiveWalk& walk, std::int64_t size) {
    const std::vector<std::string>& member = walk.MemberPath();
    const std::optional<std::string> copy = CopyMember(walk, size);
    if (!copy) {
        // CopyMember has already noted the reason.
        return {};
    }
    inside::DocumentText document;
    const bool pdf = walk.MemberKind().kind == inside::Kind::Pdf;
    if (pdf) {
        // Lives until the end of this block, so the file outlasts the extraction. An empty path
        // means that the copy could not be written.
        const TemporaryCopy file(*copy);
        inside::PdfText read = file.Path().empty()
                                   ? inside::PdfText{{}, "no se pudo copiar en la carpeta temporal"}
                                   : job_.pdfs->Extract(file.Path());
        // A stopped search says nothing about the member, so no note is left.
        if (read.failure == inside::ReasonStopped) {
            return {};
        }
        // The pages are worked out before the next line moves the text away.
        document.locations = inside::PagesOfPdfText(read.text);
        document.text = std::move(read.text);
        document.failure = std::move(read.failure);
    } else {
        document =
            inside::ExtractDocument(inside::OpenerOfMemory(*copy), walk.MemberKind().document);
    }
    if (!document.failure.empty()) {
        NoteUnread(member, document.failure);
    }
    // Text that was read in part is still searched, beside its note. With no text at all the raw
    // bytes are scanned, from the copy, because the walk has already handed them out.
    if (document.text.empty() && !document.failure.empty()) {
        engine::MemorySource raw(*copy);
        return ScanInner(scanner_, raw, {.member = member}, size);
    }
    return ScanText(document.text, document.locations,
                    {.member = member, .text = true, .pdf = pdf});
}

// Chooses between the member's text and its bytes. The text needs a whole copy in memory, so a
// member of unknown size (0) or above the limit is streamed as bytes, as is each member when the
// pattern itself is made of bytes.
void PieceScan::SearchMember(inside::ArchiveWalk& walk, Job::PieceEnd& end) {
    const std::vector<std::string>& member = walk.MemberPath();
    const auto size = static_cast<std::int64_t>(walk.MemberSize().value_or(0));
    const inside::Kind kind = walk.MemberKind().kind;
    const bool bytes = job_.pattern->Options().kind == engine::PatternKind::Bytes;
    const bool text =
        kind == inside::Kind::Document || (kind == inside::Kind::Pdf && job_.pdfs != nullptr);
    if (text && !bytes && size > 0 && static_cast<std::uint64_t>(size) <= inside::NestedCopyLimit) {
        end.bytes += SearchMemberText(walk, size).bytes;
        return;
    }
    // Nothing is read yet: the scan pulls the bytes through this window as it goes.
    MemberBytes source(walk, size);
    // The member's path outlives the scan: the walk moves on only after it.
    const Job::PieceEnd scanned = ScanInner(scanner_, source, {.member = member}, size);
    end.bytes += scanned.bytes;
    // A read failure explains more than a scan's shortfall, so only one of the two is noted. After
    // a stop a short scan is expected and leaves no shortfall note.
    if (!source.Failure().empty()) {
        NoteUnread(member, source.Failure());
    } else if (!job_.stop.load(std::memory_order_relaxed)) {
        if (std::string shortfall = ScanShortfall(scanned); !shortfall.empty()) {
            NoteUnread(member, std::move(shortfall));
        }
    }
    // Asked after the scan, so that this note follows the member's rows.
    if (!walk.NotContainerReason().empty()) {
        NoteUnread(member, walk.NotContainerReason());
    }
}
}  // namespace search::job
