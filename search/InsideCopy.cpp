/*
 * Fetches a member's bytes out of a container, or the text of a document or PDF, be it a file or a
 * member. ReadInside chooses the route: without a member it recognises the file and extracts its
 * text; with one, FindMember walks the container and copies the member into memory, and when text
 * is wanted that copy is recognised in turn and extracted. An empty `failure` means success; test
 * it before using `bytes`, which may hold a partial copy beside a failure.
 */
#include "search/InsideCopy.h"

#include <array>
#include <cstdlib>
#include <memory>

#include "inside/ArchiveWalk.h"
#include "inside/DocumentText.h"
#include "inside/PdfTextPool.h"
#include "inside/PdfTextProtocol.h"
#include "inside/Recognition.h"
#include "search/TemporaryCopy.h"

namespace search {

namespace {

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

inside::Recognition RecogniseFile(const std::string& path) {
    inside::FileSource file(path);
    std::array<char, inside::RecognitionBytes> head{};
    std::size_t got = 0;
    std::ptrdiff_t n = 0;
    // A read may return less than asked, so it goes on until the head is full or the file ends or
    // fails.
    while (got < head.size() && (n = file.Read(head.data() + got, head.size() - got)) > 0) {
        got += static_cast<std::size_t>(n);
    }
    const std::int64_t size = file.Seek(0, SEEK_END);
    // An unknown size counts as 0, which only rules out the guess at an ISO image.
    return inside::Recognise(std::span(head.data(), got), path,
                             static_cast<std::uint64_t>(size < 0 ? 0 : size));
}

const char* const Stopped = "detenido";

bool Stops(const std::atomic<bool>* stop) {
    // A null `stop` means the work cannot be interrupted. Relaxed order is enough, as the flag
    // guards no other data.
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Reads what the walk hands out for the current member, up to the limit.
InsideBytes ReadMember(inside::ArchiveWalk& walk, const std::atomic<bool>* stop) {
    InsideBytes read;
    std::array<char, 1 << 16> block{};
    for (;;) {
        // Asked before each block of 64 KiB, so a large member can be left halfway; what was read
        // is then dropped.
        if (Stops(stop)) {
            return {{}, Stopped};
        }
        const std::ptrdiff_t n = walk.Read(block.data(), block.size());
        if (n < 0) {
            read.failure = walk.ReadFailure();
            return read;
        }
        if (n == 0) {
            return read;
        }
        // Tested before appending, so `bytes` never grows past the limit; a member of exactly that
        // size still passes.
        if (read.bytes.size() + static_cast<std::size_t>(n) > MostInsideBytes) {
            read.failure = "demasiado grande para copiarlo";
            return read;
        }
        read.bytes.append(block.data(), static_cast<std::size_t>(n));
    }
}

InsideBytes FindMember(const std::string& path, const std::vector<std::string>& member,
                       const std::atomic<bool>* stop) {
    const inside::Recognition kind = RecogniseFile(path);
    inside::ArchiveWalk walk(std::make_unique<inside::FileSource>(path), NameOf(path), kind);
    for (;;) {
        if (Stops(stop)) {
            return {{}, Stopped};
        }
        switch (walk.Next()) {
            case inside::ArchiveWalk::Step::Member:
                // The whole path is compared, so {"b.zip", "c.txt"} is not taken for {"c.txt"}.
                // The first match ends the walk, even if a later member has the same path.
                if (walk.MemberPath() == member) {
                    return ReadMember(walk, stop);
                }
                break;
            case inside::ArchiveWalk::Step::Skipped:
                // Other skipped members are passed over; only the one asked for ends the walk with
                // its reason.
                if (walk.Skipped().path == member) {
                    return {{}, walk.Skipped().reason};
                }
                break;
            case inside::ArchiveWalk::Step::NotContainer:
                return {{}, walk.Skipped().reason};
            case inside::ArchiveWalk::Step::End:
                return {{}, "ya no está en el comprimido"};
        }
    }
}

InsideBytes PdfText(const std::string& path) {
    // One process is enough, as the pool serves a single file and ends with this call.
    inside::PdfPoolOptions options{.processes = 1};
    // An unset or empty variable leaves the options' own command in place.
    if (const char* reader = std::getenv("TIVOZA_PDFTEXT"); reader != nullptr && *reader != 0) {
        options.command = {reader, inside::PdfServeOption};
    }
    inside::PdfTextPool pool(std::move(options));
    inside::PdfText pdf = pool.Extract(path);
    return {std::move(pdf.text), std::move(pdf.failure)};
}

InsideBytes DocumentTextOf(const inside::SourceOpener& open, const inside::Recognition& kind) {
    inside::DocumentText document = inside::ExtractDocument(open, kind.document);
    return {std::move(document.text), std::move(document.failure)};
}

}  // namespace

InsideBytes ReadInside(const std::string& path, const std::vector<std::string>& member, bool text,
                       const std::atomic<bool>* stop) {
    if (member.empty()) {
        if (!text) {
            return {{}, "no es un miembro"};
        }
        const inside::Recognition kind = RecogniseFile(path);
        if (kind.kind == inside::Kind::Pdf) {
            return PdfText(path);
        }
        return DocumentTextOf(inside::OpenerOfFile(path), kind);
    }
    InsideBytes copy = FindMember(path, member, stop);
    // The raw copy is the answer when no text is wanted, and a failed copy is not worth parsing.
    if (!text || !copy.failure.empty()) {
        return copy;
    }
    // Told by the member's own first bytes and last component; the container's name plays no part.
    const inside::Recognition kind = inside::Recognise(
        std::span(copy.bytes.data(), std::min(copy.bytes.size(), inside::RecognitionBytes)),
        member.back(), copy.bytes.size());
    if (kind.kind == inside::Kind::Pdf) {
        // PdfText takes a path, so the copy goes through a temporary file. `file` must live until
        // PdfText returns; an empty Path() means it could not be written.
        const TemporaryCopy file(copy.bytes);
        return file.Path().empty() ? InsideBytes{{}, "no se pudo copiar en la carpeta temporal"}
                                   : PdfText(file.Path());
    }
    return DocumentTextOf(inside::OpenerOfMemory(copy.bytes), kind);
}

}  // namespace search
