#pragma once
// The text of PDF files, read by tivoza-pdftext processes (Poppler) so that
// a crash, an endless loop or a runaway allocation in the parser costs one
// document and never the caller. Up to `processes` children are started as
// they are needed and kept for the next documents, so that a folder of many
// small PDFs pays one process start per child, not per file.
//
// Each child runs without a shell (fork and exec), with no descriptor of
// ours but its end of one socket (its standard input and output), its
// standard error on /dev/null, an address space of at most `memoryLimit`
// bytes (RLIMIT_AS) and no core dumps. Each document has `timeLimit`: a
// child that takes longer is killed, and so is one that answers out of turn.
// Should this process die, an idle child sees its input end and exits, and
// a busy one gives up its document after ten minutes at most.
//
// Extract may be called from any number of threads; each call waits for a
// free child. StopAll ends every child at once: calls in flight and later
// ones fail with "detenido" until Resume.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace inside {

struct PdfPoolOptions {
    // The child's program and arguments; empty: DefaultPdfTextCommand().
    std::vector<std::string> command{};
    std::size_t processes = 2;
    std::chrono::milliseconds timeLimit{60000};
    // 0: none. A reader built with AddressSanitizer reserves terabytes of
    // address space for its shadow and cannot start under a limit.
#if defined(__SANITIZE_ADDRESS__)
    std::uint64_t memoryLimit = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    std::uint64_t memoryLimit = 0;
#else
    std::uint64_t memoryLimit = std::uint64_t{2} << 30;
#endif
#else
    std::uint64_t memoryLimit = std::uint64_t{2} << 30;
#endif
};

struct PdfText {
    std::string text;     // pages separated by form feeds (see PagesOfPdfText)
    std::string failure;  // Spanish; empty when the text was read
};

// tivoza-pdftext beside the running program, serving.
std::vector<std::string> DefaultPdfTextCommand();

inline constexpr const char* ReasonStopped = "detenido";

class PdfTextPool {
  public:
    explicit PdfTextPool(PdfPoolOptions options = {});
    PdfTextPool(const PdfTextPool&) = delete;
    PdfTextPool& operator=(const PdfTextPool&) = delete;
    ~PdfTextPool();

    PdfText Extract(const std::string& path);

    void StopAll();
    void Resume();
    // Children started and alive, and those reading a document now.
    std::size_t Children() const;
    std::size_t Busy() const;

  private:
    struct Child;

    std::unique_ptr<Child> TakeChild(std::string& failure);
    void GiveBack(std::unique_ptr<Child> child);
    PdfText Converse(Child& child, const std::string& path);
    void EndChild(Child& child);

    PdfPoolOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Child>> idle_;
    std::vector<Child*> busy_;  // owned by the threads reading with them
    bool stopped_ = false;
};

}  // namespace inside
