// What a build without the libraries that read archives and documents
// (libarchive, expat, Poppler) has in their place: the Windows build. Its
// window offers no search inside them, so nothing here is reached in use;
// should it be, every container reads as one that cannot be opened.
#include "inside/ArchiveWalk.h"
#include "inside/ByteSource.h"
#include "inside/DocumentText.h"
#include "inside/PdfTextPool.h"

namespace inside {

namespace {

constexpr const char* ReasonUnavailable = "esta versión no lee comprimidos ni documentos";

}  // namespace

FileSource::FileSource(const std::string& /*path*/) : failure_(ReasonUnavailable) {}

FileSource::~FileSource() = default;

std::ptrdiff_t FileSource::Read(char* /*into*/, std::size_t /*max*/) {
    return -1;
}

std::int64_t FileSource::Seek(std::int64_t /*offset*/, int /*whence*/) {
    return -1;
}

struct ArchiveWalk::Level {};

ArchiveWalk::ArchiveWalk(std::unique_ptr<ByteSource> /*source*/, std::string name,
                         Recognition /*recognition*/, WalkLimits limits)
    : outerName_(std::move(name)), limits_(limits), outerRaw_(false) {}

ArchiveWalk::~ArchiveWalk() = default;

ArchiveWalk::Step ArchiveWalk::Next() {
    if (started_) {
        return Step::End;
    }
    started_ = true;
    skipped_ = {{}, ReasonUnavailable};
    return Step::NotContainer;
}

std::ptrdiff_t ArchiveWalk::Read(char* /*into*/, std::size_t /*max*/) {
    return -1;
}

const std::string& ArchiveWalk::ReadFailure() const {
    return skipped_.reason;
}

DocumentText ExtractDocument(const SourceOpener& /*open*/, DocumentFormat /*format*/,
                             const DocumentLimits& /*limits*/) {
    DocumentText text;
    text.failure = ReasonUnavailable;
    return text;
}

struct PdfTextPool::Child {};

std::vector<std::string> DefaultPdfTextCommand() {
    return {};
}

PdfTextPool::PdfTextPool(PdfPoolOptions options) : options_(std::move(options)) {}

PdfTextPool::~PdfTextPool() = default;

PdfText PdfTextPool::Extract(const std::string& /*path*/) {
    return {{}, ReasonUnavailable};
}

void PdfTextPool::StopAll() {}

void PdfTextPool::Resume() {}

std::size_t PdfTextPool::Children() const {
    return 0;
}

std::size_t PdfTextPool::Busy() const {
    return 0;
}

}  // namespace inside
