// tivoza-pdftext: the text of PDF files through Poppler, in a process of its
// own, so that a crash or an endless loop in the parser costs one document.
//
//   tivoza-pdftext FILE      the text of FILE on standard output
//   tivoza-pdftext -         the text of the PDF read from standard input
//   tivoza-pdftext --serve   answers requests on standard input, one after
//                            another (see PdfTextProtocol.h)
//
// Pages are separated by a form feed. Failures go to standard error (exit
// status 1), or into the answer when serving.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "inside/DocumentText.h"
#include "inside/PdfTextProtocol.h"

namespace {

void Silent(const std::string&, void*) {}

struct Extracted {
    std::string text;
    std::string failure;
};

void AppendPage(std::string& text, const poppler::page& page) {
    const poppler::byte_array utf8 =
        page.text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    const std::size_t start = text.size();
    const std::size_t room = inside::MaxTextBytes - std::min(inside::MaxTextBytes, start);
    text.append(utf8.data(), std::min(utf8.size(), room));
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '\f') {
            text[i] = ' ';
        }
    }
}

Extracted TextOf(std::unique_ptr<poppler::document> document) {
    if (document == nullptr) {
        return {{}, "dañado o no es un PDF"};
    }
    if (document->is_locked()) {
        return {{}, "cifrado"};
    }
    Extracted extracted;
    const int pages = document->pages();
    for (int i = 0; i < pages && extracted.text.size() < inside::MaxTextBytes; ++i) {
        if (i > 0) {
            extracted.text += '\f';
        }
        const std::unique_ptr<poppler::page> page(document->create_page(i));
        if (page != nullptr) {
            AppendPage(extracted.text, *page);
        }
    }
    return extracted;
}

Extracted TextOfFile(const std::string& path) {
    return TextOf(std::unique_ptr<poppler::document>(poppler::document::load_from_file(path)));
}

// Poppler keeps a pointer to the bytes of a document loaded from memory.
Extracted TextOfBytes(const std::vector<char>& bytes) {
    return TextOf(std::unique_ptr<poppler::document>(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size()))));
}

bool ReadRequest(std::string& path) {
    std::size_t length = 0;
    if (!(std::cin >> length) || std::cin.get() != '\n' || length > (1u << 20)) {
        return false;
    }
    path.resize(length);
    return static_cast<bool>(std::cin.read(path.data(), static_cast<std::streamsize>(length)));
}

void Answer(const Extracted& extracted) {
    const bool failed = !extracted.failure.empty();
    const std::string& body = failed ? extracted.failure : extracted.text;
    std::cout << (failed ? inside::PdfAnswerFailure : inside::PdfAnswerText) << body.size() << '\n';
    std::cout.write(body.data(), static_cast<std::streamsize>(body.size()));
    std::cout.flush();
}

// A child outlives a caller that dies only while it reads a document: an
// idle one sees its input end. This bounds how long that can be, even in an
// endless loop; callers give up on a document long before.
constexpr unsigned SelfLimitSeconds = 600;

int Serve() {
    std::string path;
    while (ReadRequest(path)) {
        ::alarm(SelfLimitSeconds);
        Answer(TextOfFile(path));
        ::alarm(0);
    }
    return 0;
}

int Print(const Extracted& extracted) {
    if (!extracted.failure.empty()) {
        std::cerr << "tivoza-pdftext: " << extracted.failure << '\n';
        return 1;
    }
    std::cout.write(extracted.text.data(), static_cast<std::streamsize>(extracted.text.size()));
    return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    poppler::set_debug_error_function(&Silent, nullptr);
    if (argc != 2) {
        std::cerr << "uso: tivoza-pdftext ARCHIVO | - | " << inside::PdfServeOption << '\n';
        return 2;
    }
    const std::string argument = argv[1];
    if (argument == inside::PdfServeOption) {
        return Serve();
    }
    if (argument == "-") {
        const std::vector<char> bytes{std::istreambuf_iterator<char>(std::cin),
                                      std::istreambuf_iterator<char>()};
        return Print(TextOfBytes(bytes));
    }
    return Print(TextOfFile(argument));
}
