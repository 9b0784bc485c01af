// A worker's search inside a file (SearchPlan::inside): an archive's members
// fed to its scanner one by one, a document's text scanned as UTF-8. Places
// left unread are noted after the rows found before them; the search goes on.

#include <array>
#include <cstdio>
#include <utility>

#include "inside/ArchiveWalk.h"
#include "inside/DocumentText.h"
#include "inside/PdfTextPool.h"
#include "inside/ZipDirectory.h"
#include "search/MemberBytes.h"
#include "search/PieceScan.h"
#include "walk/JoinPath.h"

namespace search::job {

namespace {

// Why a member's scan did not read it all, where no read failed.
std::string ScanShortfall(const Job::PieceEnd& end) {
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

engine::Scanner& WorkerScanners::Text() {
    if (!job_.textPattern) {
        return bytes_;
    }
    if (!text_) {
        text_.emplace(*job_.textPattern);
        text_->SetBetweenBlocks(hook_);
    }
    return *text_;
}

void WorkerScanners::SetBetweenBlocks(const engine::BlockHook& hook) {
    hook_ = hook;
    bytes_.SetBetweenBlocks(hook);
    if (text_) {
        text_->SetBetweenBlocks(hook);
    }
}

std::string PieceScan::FilePath() const {
    return walk::JoinPath(task_.folder->path, task_.name);
}

inside::Recognition PieceScan::Recognise(engine::Scan& scan, bool& firstBlockRead) {
    const std::int64_t size = scan.SizeAtOpen();
    if (job_.MaySplit(size)) {
        // A file split into pieces starts its scans with StartRange: one
        // short read of its start, against the megabytes each piece reads.
        std::array<char, inside::RecognitionBytes> head{};
        const std::int64_t got = scan.ReadHead(head.data(), head.size());
        zipHead_ =
            got >= 4 && std::string_view(head.data(), 4) == std::string_view("PK\x03\x04", 4);
        return inside::Recognise(
            std::span(head.data(), static_cast<std::size_t>(std::max<std::int64_t>(got, 0))),
            task_.name, static_cast<std::uint64_t>(size));
    }
    scan.ReadBlock();
    firstBlockRead = true;
    const std::string_view head = scan.FirstBlock();
    return inside::Recognise(std::span(head.data(), head.size()), task_.name,
                             static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
}

std::optional<Job::PieceEnd> PieceScan::SearchInsideBinary() {
    inside::FileSource file(FilePath());
    std::array<char, inside::RecognitionBytes> head{};
    std::size_t got = 0;
    while (got < head.size()) {
        const std::ptrdiff_t n = file.Read(head.data() + got, head.size() - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    const std::int64_t size = file.Seek(0, SEEK_END);
    const inside::Recognition kind =
        inside::Recognise(std::span(head.data(), got), task_.name,
                          static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
    const bool bytes = job_.pattern->Options().kind == engine::PatternKind::Bytes;
    if (kind.kind == inside::Kind::Plain || (!inside::IsContainer(kind.kind) && bytes)) {
        return std::nullopt;  // a binary file the user chose not to search
    }
    sized_ = true;
    fileSize_ = size;
    std::optional<Job::PieceEnd> end = kind.kind == inside::Kind::Pdf        ? SearchPdf()
                                       : kind.kind == inside::Kind::Document ? SearchDocument(kind)
                                                                             : WalkArchive(kind);
    if (!end) {
        // No archive after all: skipped as binary, as it would have been.
        chunk_->ClearRows();
        fallback_.clear();
        return std::nullopt;
    }
    end->opened = true;
    return end;
}

std::optional<Job::PieceEnd> PieceScan::SearchInside(const inside::Recognition& kind,
                                                     engine::Scan& outer) {
    const bool bytes = job_.pattern->Options().kind == engine::PatternKind::Bytes;
    if (!inside::IsContainer(kind.kind) && bytes) {
        return std::nullopt;  // bytes are looked for in the file's bytes, never in its text
    }
    // What the rows show of the file: its size and time now.
    sized_ = true;
    try {
        fileSize_ = outer.Size();
    } catch (const std::system_error&) {
        sizeFailure_ = std::current_exception();
    }
    fileStamp_ = outer.Stamp();
    std::optional<Job::PieceEnd> end;
    switch (kind.kind) {
        case inside::Kind::Archive:
            end = WalkArchive(kind, 0, ShareMembers(kind, outer));
            break;
        case inside::Kind::Compressed:
            end = WalkArchive(kind);
            break;
        case inside::Kind::Document:
            end = SearchDocument(kind);
            break;
        case inside::Kind::Pdf:
            end = SearchPdf();
            break;
        case inside::Kind::Plain:
            break;
    }
    if (!end) {
        // Searched as bytes after all: the size is asked again at its first row.
        sized_ = false;
        sizeFailure_ = nullptr;
    }
    return end;
}

bool PieceScan::BeginInner(Inner inner, std::int64_t size) {
    // The rows and notes so far go first: a chunk's rows lie in one place.
    if (!chunk_->Empty() && !job_.Publish(task_, piece_, chunk_, 0)) {
        return false;
    }
    chunk_->inner = std::make_shared<const Inner>(std::move(inner));
    // Unique in the file: pieces that share a zip number their own.
    chunk_->ordinal = static_cast<std::uint64_t>(piece_) << 32 | ++inners_;
    fileSize_ = size;
    return true;
}

void PieceScan::NoteUnread(std::vector<std::string> member, std::string reason) {
    chunk_->unread.push_back({std::move(member), std::move(reason)});
}

bool PieceScan::MemberAccepted(const std::vector<std::string>& member) const {
    if (member.empty()) {
        return true;
    }
    // The filters see the last member's name, and each folder it lies in.
    const std::string& path = member.back();
    std::size_t from = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', from)) {
        if (slash > from && job_.acceptsMemberFolder &&
            !job_.acceptsMemberFolder(path.substr(from, slash - from))) {
            return false;
        }
        from = slash + 1;
    }
    return !job_.acceptsMember || job_.acceptsMember(path.substr(from));
}

Job::PieceEnd PieceScan::ScanInner(engine::Scanner& scanner, engine::ByteSource& source,
                                   Inner inner, std::int64_t size) {
    Job::PieceEnd end;
    if (!BeginInner(std::move(inner), size)) {
        return end;
    }
    engine::Scan scan = scanner.Feed(source);
    if (!scan) {
        end.completed = true;  // skipped as binary: read, and nothing to find
        return end;
    }
    scan_ = &scan;
    publishedRead_ = -1;
    end = ScanRange();
    scan_ = nullptr;
    return end;
}

Job::PieceEnd PieceScan::ScanText(std::string_view text, const inside::LocationMap& places,
                                  Inner inner) {
    engine::MemorySource source(text);
    places_ = &places;
    pdfPlaces_ = inner.pdf;
    Job::PieceEnd end = ScanInner(scanners_.Text(), source, std::move(inner),
                                  static_cast<std::int64_t>(text.size()));
    places_ = nullptr;
    pdfPlaces_ = false;
    return end;
}

std::uint64_t PieceScan::ShareMembers(const inside::Recognition& kind, engine::Scan& outer) {
    if (kind.kind != inside::Kind::Archive || !zipHead_ || !job_.MaySplit(fileSize_)) {
        return UINT64_MAX;
    }
    inside::FileSource file(FilePath());
    const std::optional<std::uint64_t> entries = inside::ZipEntryCount(file);
    if (!entries || *entries < 2) {
        return UINT64_MAX;
    }
    const std::int64_t end = job_.SplitMembers(task_, *entries, outer.Identity());
    return end == Unbounded ? UINT64_MAX : static_cast<std::uint64_t>(end);
}

Job::PieceEnd PieceScan::SearchMemberPiece(engine::Scan& scan) {
    sized_ = true;
    fileStamp_ = scan.Stamp();
    const std::uint64_t first = static_cast<std::uint64_t>(start_);
    const std::uint64_t end = end_ == Unbounded ? UINT64_MAX : static_cast<std::uint64_t>(end_);
    const std::optional<Job::PieceEnd> walked =
        WalkArchive(inside::Recognition{.kind = inside::Kind::Archive}, first, end);
    Job::PieceEnd result = walked.value_or(Job::PieceEnd{.completed = true, .next = piece_ + 1});
    result.opened = true;
    return result;
}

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
                if (MemberAccepted(walk.MemberPath())) {
                    SearchMember(walk, end);
                }
                break;
        }
        anyStep = true;
    }
}

void PieceScan::SearchMember(inside::ArchiveWalk& walk, Job::PieceEnd& end) {
    const std::vector<std::string>& member = walk.MemberPath();
    const auto size = static_cast<std::int64_t>(walk.MemberSize().value_or(0));
    const inside::Recognition& kind = walk.MemberKind();
    const bool bytes = job_.pattern->Options().kind == engine::PatternKind::Bytes;
    if (kind.kind == inside::Kind::Document && !bytes && size > 0 &&
        static_cast<std::uint64_t>(size) <= inside::NestedCopyLimit) {
        // A document's parts are read twice: from a copy in memory.
        std::string copy;
        copy.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        std::ptrdiff_t n = 0;
        while (got < copy.size() && (n = walk.Read(copy.data() + got, copy.size() - got)) > 0) {
            got += static_cast<std::size_t>(n);
        }
        copy.resize(got);
        if (n < 0) {
            NoteUnread(member, walk.ReadFailure());
            return;
        }
        const inside::DocumentText document =
            inside::ExtractDocument(inside::OpenerOfMemory(copy), kind.document);
        if (!document.failure.empty()) {
            NoteUnread(member, document.failure);
        }
        Job::PieceEnd scanned;
        if (document.text.empty() && !document.failure.empty()) {
            engine::MemorySource raw(copy);
            scanned = ScanInner(scanner_, raw, {.member = member}, size);
        } else {
            scanned = ScanText(document.text, document.locations, {.member = member, .text = true});
        }
        end.bytes += scanned.bytes;
        return;
    }
    MemberBytes source(walk, size);
    // The member's path outlives the scan: the walk moves on only after it.
    const Job::PieceEnd scanned = ScanInner(scanner_, source, {.member = member}, size);
    end.bytes += scanned.bytes;
    if (!source.Failure().empty()) {
        NoteUnread(member, source.Failure());
    } else if (!job_.stop.load(std::memory_order_relaxed)) {
        if (std::string shortfall = ScanShortfall(scanned); !shortfall.empty()) {
            NoteUnread(member, std::move(shortfall));
        }
    }
    if (!walk.NotContainerReason().empty()) {
        NoteUnread(member, walk.NotContainerReason());
    }
}

std::optional<Job::PieceEnd> PieceScan::SearchDocument(const inside::Recognition& kind) {
    const inside::DocumentText document =
        inside::ExtractDocument(inside::OpenerOfFile(FilePath()), kind.document);
    if (document.text.empty() && !document.failure.empty()) {
        fallback_ = document.failure;
        return std::nullopt;
    }
    Job::PieceEnd end = ScanText(document.text, document.locations, {.text = true});
    end.next = NoPiece;
    if (!document.failure.empty()) {
        NoteUnread({}, document.failure);
    } else if (document.truncated) {
        NoteUnread({}, "texto demasiado largo: revisado en parte");
    }
    return end;
}

std::optional<Job::PieceEnd> PieceScan::SearchPdf() {
    if (!job_.pdfs) {
        return std::nullopt;
    }
    const inside::PdfText pdf = job_.pdfs->Extract(FilePath());
    if (pdf.failure == inside::ReasonStopped) {
        return Job::PieceEnd{.completed = false, .next = NoPiece};
    }
    if (pdf.text.empty() && !pdf.failure.empty()) {
        fallback_ = pdf.failure;
        return std::nullopt;
    }
    const inside::LocationMap pages = inside::PagesOfPdfText(pdf.text);
    Job::PieceEnd end = ScanText(pdf.text, pages, {.text = true, .pdf = true});
    end.next = NoPiece;
    if (!pdf.failure.empty()) {
        NoteUnread({}, pdf.failure);
    }
    return end;
}

}  // namespace search::job
