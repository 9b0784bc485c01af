// A worker's search inside a file (SearchPlan::inside): what the file is, and
// a document's text scanned as UTF-8 (archives: PieceScanArchive.cpp). Places
// left unread are noted after the rows found before them; the search goes on.

#include <array>
#include <cstdio>
#include <utility>

#include "inside/ArchiveWalk.h"
#include "inside/DocumentText.h"
#include "inside/PdfTextPool.h"
#include "search/PieceScan.h"
#include "walk/JoinPath.h"

namespace search::job {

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
