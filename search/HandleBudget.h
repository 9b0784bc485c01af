#pragma once
// The folder handles a search may hold open at once, ahead of its workers.
// Internal to the search module. A folder queued without a handle is reached
// by its path instead: slower to open files in, but never short of a
// descriptor, so every file is read whatever the process's limit.

#include <atomic>
#include <cstdint>
#include <memory>

namespace search::job {

class HandleBudget {
  public:
    // One handle taken from the budget, given back when the lease ends.
    class Lease {
      public:
        Lease() = default;
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&& other) noexcept {
            Return();
            left_ = std::move(other.left_);
            return *this;
        }
        ~Lease() { Return(); }
        explicit operator bool() const { return left_ != nullptr; }

      private:
        friend class HandleBudget;
        explicit Lease(std::shared_ptr<std::atomic<std::int64_t>> left) : left_(std::move(left)) {}
        void Return() {
            if (left_) {
                left_->fetch_add(1, std::memory_order_relaxed);
                left_.reset();
            }
        }
        std::shared_ptr<std::atomic<std::int64_t>> left_;
    };

    explicit HandleBudget(std::int64_t handles)
        : left_(std::make_shared<std::atomic<std::int64_t>>(handles)) {}

    // A lease on one handle; an empty one when the budget is spent.
    Lease Take() {
        std::int64_t left = left_->load(std::memory_order_relaxed);
        while (left > 0 && !left_->compare_exchange_weak(left, left - 1)) {
        }
        return left > 0 ? Lease(left_) : Lease();
    }

  private:
    // Shared with the leases, which may outlive the search's job.
    std::shared_ptr<std::atomic<std::int64_t>> left_;
};

}  // namespace search::job
