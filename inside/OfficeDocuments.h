#pragma once
// The readers of each kind of document behind ExtractDocument (see
// DocumentText.h for what each gives).

#include "inside/DocumentParts.h"
#include "inside/DocumentText.h"

namespace inside {

DocumentText ReadWord(DocumentZip& zip, const DocumentLimits& limits);
DocumentText ReadWorkbook(DocumentZip& zip, const DocumentLimits& limits);
DocumentText ReadPresentation(DocumentZip& zip, const DocumentLimits& limits);
DocumentText ReadOpenDocument(DocumentZip& zip, DocumentFormat format,
                              const DocumentLimits& limits);
DocumentText ReadEpub(DocumentZip& zip, const DocumentLimits& limits);

}  // namespace inside
