#pragma once
// A window for the search tests that records what the search asks of it, one
// line per call, and can press "Detiene" at a chosen dispatch.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/SearchFile.h"
#include "search/SearchWindow.h"

namespace searchtest {

class RecordingWindow final : public search::SearchWindow {
  public:
    std::string text;
    int radius = 10;
    std::vector<std::string> calls;
    int dispatches = 0;
    int stopAfterDispatches = -1;  // sets StopRequested at this dispatch
    bool throwOnMatch = false;

    std::string SearchText() const override { return text; }
    int QuoteRadius() const override { return radius; }
    void SetStatusText(const std::string& status) override { calls.push_back("status " + status); }
    void OpenFileBlock(const std::string& path, std::int64_t size) override {
        calls.push_back("block " + path + " " + std::to_string(size));
    }
    void AddMatch(std::int64_t position, std::string_view quote) override {
        if (throwOnMatch) {
            throw std::runtime_error("window failed");
        }
        calls.push_back("match " + std::to_string(position) + " " + std::string(quote));
    }
    void CountFileFound() override { calls.push_back("found"); }
    void ProcessMessages() override {
        calls.push_back("dispatch");
        if (++dispatches == stopAfterDispatches) {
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
