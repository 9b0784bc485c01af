#pragma once
// A window for the search tests that records what the search writes into it,
// one line per call, and the stamp of each file's block, and can press
// "Detiene" at a chosen dispatch.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/SearchFile.h"
#include "search/SearchWindow.h"

namespace searchtest {

class RecordingWindow final : public search::SearchWindow {
  public:
    std::vector<std::string> calls;
    // The stamp of each block opened, in order.
    std::vector<engine::FileStamp> stamps;
    int dispatches = 0;
    int stopAfterDispatches = -1;    // sets StopRequested at this dispatch
    std::function<bool()> stopWhen;  // sets StopRequested at the dispatch where it holds
    bool throwOnMatch = false;

    // Rows the results take before they are full; negative: no limit.
    int roomForRows = -1;

    void SetStatusText(const std::string& status) override { calls.push_back("status " + status); }
    bool OpenFileBlock(const std::string& path, std::int64_t size,
                       const engine::FileStamp& stamp) override {
        calls.push_back("block " + path + " " + std::to_string(size));
        stamps.push_back(stamp);
        return true;
    }
    bool AddMatch(std::int64_t position, std::string_view quote, engine::QuoteShape /*shape*/,
                  engine::Encoding encoding) override {
        if (throwOnMatch) {
            throw std::runtime_error("window failed");
        }
        if (roomForRows == 0) {
            calls.push_back("full");
            return false;
        }
        --roomForRows;
        std::string call = "match " + std::to_string(position) + " " + std::string(quote);
        if (encoding != engine::Encoding::Utf8) {
            call += std::string(" ") + engine::EncodingName(encoding);
        }
        calls.push_back(std::move(call));
        return true;
    }
    void CountFileFound() override { calls.push_back("found"); }
    void NoteSkipped(const std::string& path, search::SkipReason reason) override {
        static constexpr const char* Kinds[] = {"virtual", "cannot-open",  "read-failed",
                                                "partly",  "cannot-enter", "cut"};
        calls.push_back("skipped " + path + " " + Kinds[static_cast<int>(reason.kind)] + " " +
                        std::to_string(reason.error));
    }
    void ProcessMessages() override {
        calls.push_back("dispatch");
        if (++dispatches == stopAfterDispatches || (stopWhen && stopWhen())) {
            search::StopRequested = true;
        }
    }
    // The calls that write rows: neither status nor dispatch.
    std::vector<std::string> RowCalls() const {
        std::vector<std::string> rows;
        for (const auto& c : calls) {
            if (!c.starts_with("status") && c != "dispatch") {
                rows.push_back(c);
            }
        }
        return rows;
    }
};

}  // namespace searchtest
