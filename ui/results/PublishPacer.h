#pragma once
// Decides when a running search announces its new rows to the view.
//
// An announcement costs time that grows with the table: the view keeps one
// entry per row and measures them all again after an insertion. Announcing at
// every dispatch would spend most of a long search on that, so after each
// announcement the pacer waits Ratio times what it cost. Small tables are
// announced at every dispatch; large ones a few times a second.

#include <chrono>

class PublishPacer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int Ratio = 2;

    bool Due(Clock::time_point now) const { return now >= next_; }
    void Announced(Clock::time_point started, Clock::time_point finished) {
        next_ = finished + (finished - started) * Ratio;
    }
    void Reset() { next_ = {}; }

  private:
    Clock::time_point next_{};
};
