// The thread that queues a search's files in order: the listed names, then
// the files of the walk. It reads the directories, so that a directory whose
// reading never returns holds this thread, never the window.

#include <string_view>
#include <utility>

#include "search/SearchThreads.h"
#include "walk/TreeWalk.h"

namespace search::job {

namespace {

// Files are queued this many at a time, one lock for all of them.
constexpr std::size_t BatchSize = 64;

class Queue {
  public:
    explicit Queue(Job& job) : job_(job) {}

    // False once the job stops. `known`: the place is unreadable, and why.
    // `listedAsFile`: the walk has just listed it as a regular file.
    bool Add(const std::shared_ptr<const Folder>& folder, std::string_view name,
             std::optional<SkipReason> known = std::nullopt, bool listedAsFile = false) {
        if (filled_ == batch_.size()) {
            const std::lock_guard lock(job_.mutex);
            job_.TakeSpareTasks(batch_, BatchSize);
        }
        FileTask& task = *batch_[filled_++];
        task.folder = folder;
        task.name.assign(name);
        task.known = known;
        task.listedAsFile = listedAsFile;
        return filled_ < BatchSize || Flush();
    }

    bool Flush() {
        if (filled_ == 0) {
            return !job_.stop;
        }
        std::unique_lock lock(job_.mutex);
        // The loop waits for files only when none is queued.
        const bool loopMayWait = job_.tasks.empty();
        for (std::size_t i = 0; i < filled_; ++i) {
            while (job_.tasks.size() >= job_.queueAhead && !job_.stop) {
                job_.producerWaiting = true;
                job_.producerWakes.wait(lock);
            }
            if (job_.stop) {
                return false;
            }
            job_.Queue(std::move(batch_[i]));
        }
        batch_.erase(batch_.begin(), batch_.begin() + static_cast<std::ptrdiff_t>(filled_));
        filled_ = 0;
        job_.WakeWorkers();
        if (loopMayWait) {
            job_.WakeLoop();
        }
        return !job_.stop;
    }

  private:
    Job& job_;
    std::vector<std::shared_ptr<FileTask>> batch_;  // the first filled_ are filled
    std::size_t filled_ = 0;
};

// A folder whose files are opened through a handle while the budget allows,
// through its path once it is spent.
template <typename OpenHandle>
std::shared_ptr<const Folder> HeldFolder(Job& job, const std::string& path, OpenHandle open) {
    Folder folder{.path = path, .lease = job.folderHandles.Take()};
    if (folder.lease) {
        folder.handle = open();
    }
    return std::make_shared<const Folder>(std::move(folder));
}

bool QueueWalk(Job& job, Queue& queue, const SearchPlan& plan) {
    // A folder left out goes in the files' order, between the files before
    // it and those after it.
    bool going = true;
    const walk::SkipNote noteSkipped = [&](const std::string& parentPath, const std::string& name,
                                           int error, bool virtualFileSystem) {
        const SkipReason reason = virtualFileSystem
                                      ? SkipReason{SkipReason::Kind::VirtualFileSystem, 0}
                                      : SkipReason{SkipReason::Kind::CannotEnter, error};
        const auto parent = std::make_shared<const Folder>(Folder{.path = parentPath});
        going = going && queue.Add(parent, name, reason);
    };
    walk::TreeWalk tree(plan.directory, {.sortNames = plan.sortNames,
                                         .acceptsFile = plan.acceptsFile,
                                         .acceptsDirectory = plan.acceptsDirectory,
                                         .rootFiles = false,
                                         .skipHidden = plan.skipHidden,
                                         .noteSkipped = noteSkipped,
                                         .maxOpenDirectories = job.walkDirectories});
    // The files of one directory come one after the other; they share a
    // handle on it, which stays open after the walk leaves it.
    std::shared_ptr<const Folder> folder;
    for (;;) {
        if (!going || job.stop.load(std::memory_order_relaxed)) {
            return false;
        }
        switch (tree.Next()) {
            case walk::TreeWalk::Step::File:
                if (folder == nullptr) {
                    folder = HeldFolder(job, tree.DirectoryPath(),
                                        [&tree]() { return tree.FileDirectory().Duplicate(); });
                }
                if (!queue.Add(folder, tree.FileName(), std::nullopt, true)) {
                    return false;
                }
                break;
            case walk::TreeWalk::Step::Busy:
                // The walk moves on, and may take long in the next
                // directory: the files found so far go to the workers.
                folder = nullptr;
                if (!queue.Flush()) {
                    return false;
                }
                break;
            case walk::TreeWalk::Step::End:
                return true;
        }
    }
}

}  // namespace

void RunLister(const std::shared_ptr<Job>& job, SearchPlan plan) {
    Queue queue(*job);
    bool going = true;
    try {
        if (!plan.names.empty()) {
            const auto listed = HeldFolder(
                *job, plan.directory, [&plan]() { return walk::Directory::Open(plan.directory); });
            for (const std::string& name : plan.names) {
                if (!(going = queue.Add(listed, name))) {
                    break;
                }
            }
        }
        if (going && plan.subfolders) {
            going = QueueWalk(*job, queue, plan);
        }
        if (going) {
            queue.Flush();
        }
    } catch (...) {
        const std::lock_guard lock(job->mutex);
        job->listerError = std::current_exception();
    }
    const std::lock_guard lock(job->mutex);
    job->allQueued = true;
    job->WakeWorkers();
    job->WakeLoop();
}

}  // namespace search::job
