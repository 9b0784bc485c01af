#pragma once
// What tivoza-pdftext and PdfTextPool say to each other over the child's
// standard input and output, kept alive for many documents:
//   request:  the path's length in decimal, "\n", the path's bytes;
//   answer:   'T' (the text) or 'E' (why there is none, in Spanish), the
//             length in decimal, "\n", the bytes.
// The text is each page's text in reading order, pages separated by a form
// feed (a form feed inside a page's text becomes a space, so that pages can
// be counted by them), cut at MaxTextBytes.

#include <cstddef>

namespace inside {

inline constexpr char PdfAnswerText = 'T';
inline constexpr char PdfAnswerFailure = 'E';
inline constexpr const char* PdfServeOption = "--serve";

}  // namespace inside
