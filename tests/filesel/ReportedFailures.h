#pragma once
#include "ui/common/UnexpectedError.h"

// Counts the failures that widgets report through ReportUnexpectedError while it lives.
class ReportedFailures {
  public:
    ReportedFailures() {
        SetUnexpectedErrorHandler([this] { ++count_; });
    }
    ~ReportedFailures() { SetUnexpectedErrorHandler(nullptr); }
    ReportedFailures(const ReportedFailures&) = delete;
    ReportedFailures& operator=(const ReportedFailures&) = delete;

    int Count() const { return count_; }

  private:
    int count_ = 0;
};
