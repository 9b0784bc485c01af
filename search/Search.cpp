#include "search/Search.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "search/JoinPath.h"
#include "search/SearchFile.h"
#include "search/SearchThreads.h"

namespace search {

bool StopRequested = false;
std::chrono::steady_clock::duration DispatchInterval = std::chrono::milliseconds(15);
std::chrono::steady_clock::duration WorkerGrace = std::chrono::milliseconds(20);

int DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

std::int64_t MostHeldBytes(const SearchSettings& settings) {
    // Beyond the bound: the chunk each worker fills, grown by doubling, and
    // one more from the worker the loop waits for.
    const int threads = settings.threads > 0 ? settings.threads : DefaultThreads();
    return std::max<std::int64_t>(settings.heldBytes, 0) +
           4 * static_cast<std::int64_t>(job::ChunkBytes) * threads;
}

namespace {

using Clock = std::chrono::steady_clock;
using job::Chunk;
using job::FileTask;
using job::Job;
using job::Piece;
using job::PieceState;

// Reading the clock costs tens of nanoseconds; on dense matches it is read
// only once in this many rows.
constexpr int RowsPerClockCheck = 64;
// Files the workers may take ahead of the loop, per worker, and files the
// lister may queue ahead of it.
constexpr std::size_t FilesAheadPerThread = 8;
constexpr std::size_t QueuedFiles = 4096;

// When the window last dispatched its events, across searches: the interval
// runs from one dispatch to the next whichever search made it.
Clock::time_point LastDispatch{};

}  // namespace

class Search::Loop {
  public:
    Loop(SearchWindow& window, SearchPlan plan, SearchSettings settings);
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    bool AddNextFile();
    Search::Totals SearchedSoFar() const {
        const std::lock_guard lock(job_->mutex);
        return {job_->filesSearched, job_->bytesScanned, job_->mostHeld};
    }

  private:
    void Start(SearchPlan plan);
    void Stop();
    std::shared_ptr<FileTask> WaitForFile();
    void StartFile(const FileTask& task);
    void AddRows(FileTask& task);
    void AddChunk(const Chunk& chunk, std::int64_t from);
    void EndFile();
    template <typename Ready>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready);
    void DispatchIfDue();
    void ShowProgress();

    SearchWindow& window_;
    std::shared_ptr<Job> job_ = std::make_shared<Job>();
    std::vector<std::thread> threads_;
    // The file whose rows are being added, or the last one.
    std::string path_;  // capacity kept from file to file
    std::int64_t count_ = 0;
    // Whether the status line shows this path and count. Writing it costs
    // far more than adding a small file's rows, so it waits until it could be
    // seen; before this search's first file it shows nothing new.
    bool shown_ = true;
    bool started_ = false;
    std::string status_;
    int rowsUntilClockCheck_ = RowsPerClockCheck;
};

Search::Loop::Loop(SearchWindow& window, SearchPlan plan, SearchSettings settings)
    : window_(window) {
    Job& job = *job_;
    job.text = window.SearchText();
    job.options = window.SearchOptions();
    job.radius = window.QuoteRadius();
    job.threads = settings.threads > 0 ? settings.threads : DefaultThreads();
    job.heldLimit = std::max<std::int64_t>(settings.heldBytes, 0);
    job.pieceBytes = settings.pieceBytes;
    job.filesAhead = FilesAheadPerThread * static_cast<std::size_t>(job.threads);
    job.queueAhead = std::max(QueuedFiles, job.filesAhead);
    try {
        Start(std::move(plan));
    } catch (...) {
        Stop();
        throw;
    }
}

void Search::Loop::Start(SearchPlan plan) {
    const auto run = [](const std::shared_ptr<Job>& job, auto body) {
        return [job, body = std::move(body)]() mutable {
            body(job);
            const std::lock_guard lock(job->mutex);
            if (--job->runningThreads == 0) {
                job->threadsEnd.notify_all();
            }
        };
    };
    const auto count = [this] {
        const std::lock_guard lock(job_->mutex);
        ++job_->runningThreads;
    };
    count();
    threads_.emplace_back(
        run(job_, [plan = std::move(plan)](const std::shared_ptr<Job>& job) mutable {
            job::RunLister(job, std::move(plan));
        }));
    for (int i = 0; i < job_->threads; ++i) {
        count();
        threads_.emplace_back(
            run(job_, [](const std::shared_ptr<Job>& job) { job::RunWorker(job); }));
    }
}

Search::Loop::~Loop() {
    Stop();
}

void Search::Loop::Stop() {
    std::unique_lock lock(job_->mutex);
    job_->stop = true;
    job_->workersWake.notify_all();
    job_->producerWakes.notify_all();
    // A thread started but not yet counted is counted on its way out too:
    // the count only goes to zero once every one has left.
    const bool ended =
        job_->threadsEnd.wait_for(lock, WorkerGrace, [this] { return job_->runningThreads <= 0; });
    lock.unlock();
    for (std::thread& thread : threads_) {
        if (ended) {
            thread.join();
        } else {
            thread.detach();  // it holds the job, and ends once its read does
        }
    }
    threads_.clear();
}

void Search::Loop::DispatchIfDue() {
    if (Clock::now() - LastDispatch < DispatchInterval) {
        return;
    }
    if (started_ && !shown_) {
        ShowProgress();
    }
    window_.ProcessMessages();
    LastDispatch = Clock::now();
}

void Search::Loop::ShowProgress() {
    status_.assign("Revisando: ");
    status_.append(path_);
    if (count_ > 0) {
        status_.append("  Apariciones: ");
        status_.append(std::to_string(count_));
    }
    window_.SetStatusText(status_);
    shown_ = true;
}

// Waits, the lock held, until `ready`, dispatching window events on the
// usual clock meanwhile. False once StopRequested is set.
template <typename Ready>
bool Search::Loop::WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
    while (!ready()) {
        const Clock::time_point now = Clock::now();
        const bool never = DispatchInterval >= Clock::time_point::max() - now;
        const Clock::time_point due =
            never ? Clock::time_point::max() : LastDispatch + DispatchInterval;
        if (now >= due) {
            lock.unlock();
            DispatchIfDue();
            lock.lock();
            if (StopRequested) {
                return false;
            }
            continue;
        }
        job_->loopWaiting = true;
        if (never) {
            job_->loopWakes.wait(lock);
        } else {
            job_->loopWakes.wait_until(lock, due);
        }
        job_->loopWaiting = false;
    }
    return true;
}

std::shared_ptr<FileTask> Search::Loop::WaitForFile() {
    std::unique_lock lock(job_->mutex);
    if (!WaitUntil(lock, [this] { return !job_->tasks.empty() || job_->allQueued; })) {
        return nullptr;
    }
    if (job_->tasks.empty()) {
        if (job_->listerError) {
            std::rethrow_exception(job_->listerError);
        }
        return nullptr;
    }
    return job_->tasks.front();
}

void Search::Loop::StartFile(const FileTask& task) {
    JoinPathInto(path_, task.folder->path, task.name);
    count_ = 0;
    shown_ = false;
    started_ = true;
}

void Search::Loop::AddChunk(const Chunk& chunk, std::int64_t from) {
    for (const job::Row& row : chunk.rows) {
        if (row.position - 1 < from) {
            continue;  // before where this piece's rows became the file's
        }
        if (count_ == 0) {
            if (chunk.fileSizeFailure) {
                std::rethrow_exception(chunk.fileSizeFailure);
            }
            if (!window_.OpenFileBlock(path_, chunk.fileSize)) {
                StopRequested = true;  // the results are full: the search ends here
                return;
            }
        }
        if (!window_.AddMatch(row.position, chunk.Quote(row), row.shape, row.encoding)) {
            StopRequested = true;
            return;
        }
        ++count_;
        shown_ = false;
        if (count_ == 1) {
            window_.CountFileFound();
        }
        if (--rowsUntilClockCheck_ == 0) {
            rowsUntilClockCheck_ = RowsPerClockCheck;
            DispatchIfDue();
            if (StopRequested) {
                return;
            }
        }
    }
    DispatchIfDue();
}

// Adds the file's rows piece by piece: each piece's own, then from where its
// last match led.
void Search::Loop::AddRows(FileTask& task) {
    std::size_t piece = 0;
    std::int64_t from = 0;
    for (;;) {
        std::unique_ptr<Chunk> chunk;
        Piece ended;
        {
            std::unique_lock lock(job_->mutex);
            if (job_->place.task != &task || job_->place.piece != piece) {
                job_->place = {&task, piece};
                job_->WakeWorkers();  // this piece's worker may now run ahead
            }
            // By index: the first piece's worker may split the file meanwhile.
            if (!WaitUntil(lock, [&] {
                    const Piece& current = task.pieces[piece];
                    return !current.chunks.empty() || current.state == PieceState::Done;
                })) {
                return;
            }
            Piece& current = task.pieces[piece];
            if (!current.chunks.empty()) {
                chunk = std::move(current.chunks.front());
                current.chunks.pop_front();
                job_->held -= chunk->Bytes();
                job_->WakeWorkers();
            } else {
                ended.completed = current.completed;
                ended.next = current.next;
                ended.nextFrom = current.nextFrom;
                ended.skipped = current.skipped;
                ended.error = current.error;
                if (ended.completed && ended.next < task.pieces.size()) {
                    for (std::size_t k = piece + 1; k < ended.next; ++k) {
                        job_->Drop(task.pieces[k]);
                    }
                } else {
                    ended.next = job::NoPiece;
                }
            }
        }
        if (chunk != nullptr) {
            AddChunk(*chunk, from);
            const std::lock_guard lock(job_->mutex);
            job_->Recycle(std::move(chunk));
            if (StopRequested) {
                return;
            }
            continue;
        }
        if (ended.error) {
            std::rethrow_exception(ended.error);
        }
        if (ended.skipped) {
            window_.NoteSkipped(path_, *ended.skipped);
        }
        if (ended.next == job::NoPiece) {
            return;
        }
        piece = ended.next;
        from = ended.nextFrom;
    }
}

// The loop leaves the file: pieces still scanned are not wanted any more.
void Search::Loop::EndFile() {
    const std::lock_guard lock(job_->mutex);
    FileTask& task = *job_->tasks.front();
    for (Piece& piece : task.pieces) {
        if (piece.state != PieceState::Done || !piece.chunks.empty()) {
            job_->Drop(piece);
        }
    }
    job_->tasks.pop_front();
    job_->place = {};
    job_->WakeWorkers();
    if (job_->producerWaiting) {
        job_->producerWaiting = false;
        job_->producerWakes.notify_one();
    }
}

bool Search::Loop::AddNextFile() {
    if (StopRequested) {
        return false;
    }
    const std::shared_ptr<FileTask> task = WaitForFile();
    if (task == nullptr) {
        return false;
    }
    struct Leave {
        Loop& loop;
        ~Leave() { loop.EndFile(); }
    } leave{*this};
    StartFile(*task);
    // A run of small files, or of files that cannot be opened, must keep the
    // window alive too.
    DispatchIfDue();
    if (StopRequested) {
        return false;
    }
    AddRows(*task);
    if (!shown_ && count_ > 0) {
        ShowProgress();
    }
    return !StopRequested;
}

Search::Search(SearchWindow& window, SearchPlan plan, SearchSettings settings)
    : loop_(std::make_unique<Loop>(window, std::move(plan), settings)) {}

Search::~Search() = default;

bool Search::AddNextFile() {
    return loop_->AddNextFile();
}

Search::Totals Search::SearchedSoFar() const {
    return loop_->SearchedSoFar();
}

void Search::AddRemainingFiles() {
    while (loop_->AddNextFile()) {
    }
}

}  // namespace search
