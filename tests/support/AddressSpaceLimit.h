#pragma once
// Address space for hardly more than the process has mapped now, plus
// `headroom` bytes, while this lives: allocations past that fail as they do
// on a machine out of memory. The old limit comes back however the scope
// ends. The address sanitizer maps far more than it uses, so tests that need
// this skip under it.

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(long long headroom = 1 << 20) {
        std::ifstream statm("/proc/self/statm");
        long long pages = 0;
        statm >> pages;
        getrlimit(RLIMIT_AS, &old_);
        rlimit tight = old_;
        tight.rlim_cur = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + headroom);
        set_ = setrlimit(RLIMIT_AS, &tight) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool IsSet() const { return set_; }

  private:
    rlimit old_{};
    bool set_ = false;
};
#endif
