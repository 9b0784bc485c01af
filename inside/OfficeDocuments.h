#pragma once
// The readers of each kind of document behind ExtractDocument (see
// DocumentText.h for what each gives).

#include "inside/DocumentText.h"

namespace inside {

DocumentText ReadWord(const SourceOpener& open, const DocumentLimits& limits);
DocumentText ReadWorkbook(const SourceOpener& open, const DocumentLimits& limits);
DocumentText ReadPresentation(const SourceOpener& open, const DocumentLimits& limits);
DocumentText ReadOpenDocument(const SourceOpener& open, DocumentFormat format,
                              const DocumentLimits& limits);
DocumentText ReadEpub(const SourceOpener& open, const DocumentLimits& limits);

}  // namespace inside
