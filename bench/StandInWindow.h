#pragma once
// A window for the benchmarks and the probe, standing in for the real one: it
// takes every row and keeps none, and times the dispatches of window events,
// whose gaps are how long a click on "Detiene" could wait to be seen. A
// benchmark overrides what it watches: the rows, the places left unread, or
// each dispatch, where it may press "Detiene" as a user would.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "search/SearchWindow.h"

namespace bench {

class StandInWindow : public search::SearchWindow {
  public:
    using Clock = std::chrono::steady_clock;

    void SetStatusText(const std::string& /*text*/) override {}
    bool OpenFileBlock(const std::string& /*path*/, std::int64_t /*size*/,
                       const engine::FileStamp& /*stamp*/) override {
        return true;
    }
    bool AddMatch(std::int64_t /*position*/, std::string_view /*quote*/,
                  engine::QuoteShape /*shape*/, engine::Encoding /*encoding*/) override {
        ++matches;
        return true;
    }
    void CountFileFound() override {}
    void NoteSkipped(const std::string& /*path*/, search::SkipReason /*reason*/) override {}
    void ProcessMessages() override {
        const Clock::time_point now = Clock::now();
        if (lastDispatch != Clock::time_point{}) {
            maxGap = std::max(maxGap, now - lastDispatch);
        }
        lastDispatch = now;
        ++dispatches;
        Dispatched(now);
    }

    std::int64_t matches = 0;
    long dispatches = 0;
    // The longest time between two dispatches; from lastDispatch on, where
    // the caller sets it to when the search started.
    Clock::duration maxGap{};
    Clock::time_point lastDispatch{};

  protected:
    // At each dispatch, once its gap is counted.
    virtual void Dispatched(Clock::time_point /*now*/) {}
};

}  // namespace bench
