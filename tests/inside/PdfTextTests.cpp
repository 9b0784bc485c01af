#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "inside/Location.h"
#include "inside/PdfTextPool.h"

namespace inside {
namespace {

// A PDF with one page per text, in Helvetica, written with its cross
// reference table so that readers need not repair it.
std::string MinimalPdf(const std::vector<std::string>& pages) {
    std::vector<std::string> objects;
    std::string kids;
    const std::size_t firstPage = 4;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(firstPage + 2 * i) + " 0 R ";
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string stream = "BT /F1 24 Tf 72 700 Td (" + pages[i] + ") Tj ET";
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
            "<< /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(firstPage + 2 * i + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream +
                          "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A scratch file removed with the fixture.
class PdfTextPoolTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        paths_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& path : paths_) {
            std::remove(path.c_str());
        }
    }
    static PdfPoolOptions Serving() {
        PdfPoolOptions options;
        options.command = {TIVOZA_PDFTEXT, "--serve"};
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves terabytes of address space for its
        // shadow at start: a reader built with it cannot start under a
        // limit. The limit itself is checked with a child of the test's own.
        options.memoryLimit = 0;
#endif
        return options;
    }
    // A child that runs `script` in the shell instead of reading PDFs.
    static PdfPoolOptions Scripted(const std::string& script) {
        PdfPoolOptions options;
        options.command = {"/bin/sh", "-c", script};
        return options;
    }

  private:
    std::string folder_ = ::testing::TempDir();
    std::vector<std::string> paths_;
};

TEST_F(PdfTextPoolTest, ReadsEachPageInOrderWithFormFeedsBetween) {
    const std::string path = Write("dos.pdf", MinimalPdf({"Hola PDF", "Segunda pagina"}));
    PdfTextPool pool(Serving());
    const PdfText read = pool.Extract(path);
    ASSERT_EQ(read.failure, "");
    const std::size_t feed = read.text.find('\f');
    ASSERT_NE(feed, std::string::npos);
    EXPECT_NE(read.text.substr(0, feed).find("Hola PDF"), std::string::npos) << read.text;
    EXPECT_NE(read.text.find("Segunda pagina", feed), std::string::npos) << read.text;
    EXPECT_EQ(read.text.find('\f', feed + 1), std::string::npos);
    const LocationMap pages = PagesOfPdfText(read.text);
    EXPECT_EQ(LocationText(pages, read.text.find("Hola")), "página 1");
    EXPECT_EQ(LocationText(pages, read.text.find("Segunda")), "página 2");

    // The same child reads the next documents, and a file that is no PDF
    // costs only its own answer.
    const std::string junk = Write("falso.pdf", "%PDF-1.4 nada más");
    EXPECT_NE(pool.Extract(junk).failure, "");
    EXPECT_EQ(pool.Extract(path).text, read.text);
    EXPECT_EQ(pool.Children(), 1u);
}

// Run by hand, the reader takes a path or the PDF's bytes on its input.
TEST_F(PdfTextPoolTest, ReaderAloneReadsAPathOrItsInput) {
    const std::string path = Write("solo.pdf", MinimalPdf({"Por su cuenta"}));
    const auto output = [](const std::string& command) {
        std::string text;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        char piece[4096];
        std::size_t count;
        while (pipe != nullptr && (count = std::fread(piece, 1, sizeof piece, pipe)) > 0) {
            text.append(piece, count);
        }
        const int status = pipe != nullptr ? ::pclose(pipe) : -1;
        return status == 0 ? text : "(failed)";
    };
    const std::string program = std::string("'") + TIVOZA_PDFTEXT + "'";
    const std::string byPath = output(program + " '" + path + "'");
    EXPECT_NE(byPath.find("Por su cuenta"), std::string::npos) << byPath;
    EXPECT_EQ(output(program + " - < '" + path + "'"), byPath);
    EXPECT_EQ(output(program + " /no/existe.pdf 2>/dev/null"), "(failed)");
}

// Many threads share the children: each document goes to a free one, and no
// more are started than the pool allows.
TEST_F(PdfTextPoolTest, ThreadsShareAFewChildren) {
    PdfPoolOptions options = Scripted(
        "while read -r n; do dd bs=1 count=\"$n\" of=/dev/null 2>/dev/null; printf 'T2\\nok'; "
        "done");
    options.processes = 2;
    PdfTextPool pool(options);
    std::vector<std::future<std::vector<PdfText>>> threads;
    for (int t = 0; t < 6; ++t) {
        threads.push_back(std::async(std::launch::async, [&pool, t] {
            std::vector<PdfText> answers;
            for (int i = 0; i < 5; ++i) {
                answers.push_back(pool.Extract("/ruta/" + std::to_string(t * 10 + i) + ".pdf"));
            }
            return answers;
        }));
    }
    for (auto& thread : threads) {
        for (const PdfText& answer : thread.get()) {
            EXPECT_EQ(answer.failure, "");
            EXPECT_EQ(answer.text, "ok");
        }
    }
    EXPECT_LE(pool.Children(), 2u);
    EXPECT_EQ(pool.Busy(), 0u);
}

TEST_F(PdfTextPoolTest, ACrashCostsOneDocument) {
    PdfTextPool pool(Scripted("kill -SEGV $$"));
    const PdfText crashed = pool.Extract("/no/importa.pdf");
    EXPECT_EQ(crashed.failure, "el lector de PDF terminó de forma anómala (señal 11)");
    EXPECT_EQ(pool.Children(), 0u);
    // A new child takes the next document.
    EXPECT_EQ(pool.Extract("/no/importa.pdf").failure, crashed.failure);
}

TEST_F(PdfTextPoolTest, ATimeLimitEndsAChildThatNeverAnswers) {
    PdfPoolOptions options = Scripted("exec sleep 1000");
    options.timeLimit = std::chrono::milliseconds(100);
    PdfTextPool pool(options);
    EXPECT_EQ(pool.Extract("/a.pdf").failure, "el PDF tarda demasiado en leerse");
    EXPECT_EQ(pool.Children(), 0u);
}

TEST_F(PdfTextPoolTest, StopAllEndsADocumentInFlight) {
    PdfPoolOptions options = Scripted("exec sleep 1000");
    options.timeLimit = std::chrono::hours(1);
    PdfTextPool pool(options);
    auto reading = std::async(std::launch::async, [&] { return pool.Extract("/a.pdf"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pool.Busy() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(pool.Busy(), 1u);
    pool.StopAll();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(reading.get().failure, ReasonStopped);
    EXPECT_EQ(pool.Extract("/a.pdf").failure, ReasonStopped);
    EXPECT_EQ(pool.Children(), 0u);
}

// The child reports what it was given: its address space limit (in KiB, as
// `ulimit -v` says) and its open descriptors.
TEST_F(PdfTextPoolTest, ChildHasItsMemoryLimitAndNoDescriptorsOfOurs) {
    // The shell lists its descriptors itself, outside any $(...), whose pipe
    // would show among them; the listing's own, closed once it is read, is
    // left out by the -e.
    PdfPoolOptions options = Scripted(
        "v=$(ulimit -v); for f in /proc/$$/fd/*; do [ -e $f ] && v=\"$v ${f##*/}\"; done; "
        "printf 'T%d\\n%s' ${#v} \"$v\"; exec sleep 1000");
    options.memoryLimit = std::uint64_t{300} << 20;
    const std::string open = Write("abierto.txt", "x");
    std::FILE* leaked = std::fopen(open.c_str(), "r");  // not close-on-exec
    ASSERT_NE(leaked, nullptr);
    PdfTextPool pool(options);
    const PdfText told = pool.Extract("/a.pdf");
    std::fclose(leaked);
    EXPECT_EQ(told.failure, "");
    EXPECT_EQ(told.text, "307200 0 1 2");
}

}  // namespace
}  // namespace inside
