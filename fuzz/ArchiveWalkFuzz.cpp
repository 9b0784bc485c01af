// Arbitrary bytes through the recognition and the archive walk, or the
// document readers where the bytes are a document: nothing may crash, leak
// or run away, whatever the container claims. The output is bounded: each
// member is read to at most 1 MiB, the walk to 4096 steps, the bomb floor is
// 16 MiB and a document's text 1 MiB. What the walk reports must hold
// together: a member's path has one to four components, a place left has a
// reason, a read never returns more than was asked.
//
// Input: one byte choosing the file's name (the extension matters for
// documents and ISO images), then the file's bytes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "inside/ArchiveWalk.h"
#include "inside/DocumentText.h"
#include "inside/Recognition.h"

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "archive walk: %s\n", what);
        std::abort();
    }
}

constexpr std::array<const char*, 10> Names{
    "a.zip",  "a.tar.gz", "log.1.gz", "a.7z",   "a.docx",
    "a.xlsx", "a.pptx",   "a.odt",    "a.epub", "a.iso",
};

constexpr inside::BombLimits FuzzBomb{1000, 16 << 20};

void ReadMember(inside::ArchiveWalk& walk) {
    char piece[65536];
    std::size_t total = 0;
    while (total < (1u << 20)) {
        const std::size_t asked = 1 + (total * 7919) % sizeof piece;
        const std::ptrdiff_t count = walk.Read(piece, asked);
        Require(count <= static_cast<std::ptrdiff_t>(asked), "a read past its size");
        if (count < 0) {
            Require(!walk.ReadFailure().empty(), "a failed read without a reason");
            return;
        }
        if (count == 0) {
            return;
        }
        total += static_cast<std::size_t>(count);
    }
}

void Walk(std::string_view bytes, const std::string& name, const inside::Recognition& kind) {
    inside::ArchiveWalk walk(std::make_unique<inside::MemorySource>(bytes), name, kind,
                             inside::WalkLimits{4, FuzzBomb});
    for (int step = 0; step < 4096; ++step) {
        switch (walk.Next()) {
            case inside::ArchiveWalk::Step::End:
                return;
            case inside::ArchiveWalk::Step::NotContainer:
            case inside::ArchiveWalk::Step::Skipped:
                Require(!walk.Skipped().reason.empty(), "a place left without a reason");
                break;
            case inside::ArchiveWalk::Step::Member:
                Require(!walk.MemberPath().empty() && walk.MemberPath().size() <= 4,
                        "a member path of no or too many components");
                ReadMember(walk);
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string name = Names[data[0] % Names.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const inside::Recognition kind = inside::Recognise(bytes, name, bytes.size());
    if (inside::IsContainer(kind.kind)) {
        Walk(bytes, name, kind);
    } else if (kind.kind == inside::Kind::Document) {
        const inside::DocumentText text = inside::ExtractDocument(
            inside::OpenerOfMemory(bytes), kind.document, {1 << 20, FuzzBomb});
        Require(text.text.size() <= (1u << 20) + 4096, "a document's text past its bound");
    }
    return 0;
}
