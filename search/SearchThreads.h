#pragma once
// The threads of a search besides its command loop. Internal to the search
// module. Each holds the job until it returns.

#include <memory>

#include "search/Search.h"
#include "search/SearchJob.h"

namespace search::job {

// Rows are handed over once a chunk holds this many bytes, and after each
// block the engine reads, so that the loop sees a large file's rows while it
// is scanned.
inline constexpr std::size_t ChunkBytes = 64 * 1024;

// Scans the pieces the job hands out until there are none left or the job
// stops.
void RunWorker(const std::shared_ptr<Job>& job);

// Queues the plan's files in order: the listed names, then the walk.
void RunLister(const std::shared_ptr<Job>& job, SearchPlan plan);

}  // namespace search::job
