#include "search/Search.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <thread>
#include <utility>

#include "inside/PdfTextPool.h"
#include "inside/PdfTextProtocol.h"
#include "search/SearchFile.h"
#include "search/SearchThreads.h"
#include "walk/JoinPath.h"
#include "walk/OpenFileLimit.h"

namespace search {

bool StopRequested = false;
std::chrono::steady_clock::duration DispatchInterval = std::chrono::milliseconds(15);
std::chrono::steady_clock::duration WorkerGrace = std::chrono::milliseconds(10);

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
// lister may queue ahead of it. The loop takes the files scanned in batches,
// and a worker out of room tells it: a run of small files costs a lock and a
// wake-up per batch, not per file. A worker's share of small files lasts a
// few of the loop's polls, so that it seldom runs out of room in between.
constexpr std::size_t FilesAheadPerThread = 256;
constexpr std::size_t QueuedFiles = 4096;
// How long the loop waits before it looks again for rows and files the
// workers did not announce.
constexpr auto PollInterval = std::chrono::milliseconds(1);

// Descriptors left free for the rest of the program while a search runs: the
// window's own files (a preview, a save), the system's libraries.
constexpr std::int64_t DescriptorsKeptFree = 16;
// The walk's open folders: a quarter of what the search may hold, within
// these bounds (two: a folder and the one below it).
constexpr std::int64_t FewestWalkDirectories = 2;
constexpr std::int64_t MostWalkDirectories = 64;

// Shares the descriptors the process may still open between the search's
// parts: one file per worker, the walk's folders, and the folders queued
// ahead of the workers, which are reached by their paths once none is left.
void BudgetHandles(Job& job) {
    const auto left =
        static_cast<std::int64_t>(std::min<std::size_t>(walk::OpenFilesLeft(), 1U << 30));
    const std::int64_t spare = left - DescriptorsKeptFree - job.threads;
    const std::int64_t walkDirectories =
        std::clamp(spare / 4, FewestWalkDirectories, MostWalkDirectories);
    job.walkDirectories = static_cast<std::size_t>(walkDirectories);
    job.folderHandles = job::HandleBudget(std::max<std::int64_t>(spare - walkDirectories, 0));
}

// What a search inside archives and documents needs besides the pattern.
void StartInside(Job& job, const SearchPlan& plan) {
    job.inside = true;
    engine::PatternOptions text = plan.pattern.options;
    text.allEncodings = false;
    text.skipBinary = false;
    if (text != plan.pattern.options && text.kind != engine::PatternKind::Bytes) {
        job.textPattern.emplace(plan.pattern.text, text);
    }
    // The PDF reader is installed beside the program; tests and a build
    // tree name it in $TIVOZA_PDFTEXT.
    inside::PdfPoolOptions pdf;
    if (const char* reader = std::getenv("TIVOZA_PDFTEXT"); reader != nullptr && *reader != 0) {
        pdf.command = {reader, inside::PdfServeOption};
    }
    job.pdfs = std::make_shared<inside::PdfTextPool>(std::move(pdf));
    job.members = job::MemberFilter(plan.acceptsFile, plan.acceptsDirectory, plan.choosesArchive);
}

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
    std::shared_ptr<FileTask> NextFile(bool& scanned);
    void TakeScannedFiles();
    void WakeLister();
    void StartFile(const FileTask& task);
    void AddScannedRows(const FileTask& task);
    void AddRows(FileTask& task);
    bool AddChunk(const Chunk& chunk, std::int64_t from);
    bool OpenBlock(const Chunk& chunk);
    bool EndPiece(const Piece& piece, std::size_t pieces, std::size_t& next, std::int64_t& from);
    void EndFile();
    template <typename Ready>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, Ready ready);
    void DispatchIfDue();
    void ShowProgress();

    SearchWindow& window_;
    std::shared_ptr<Job> job_ = std::make_shared<Job>();
    std::vector<std::thread> threads_;
    // Files whose scan is over, taken from the job in one batch: their rows
    // are added without the lock. Their chunks count as held until the batch
    // is done, and go back to the job then.
    std::deque<std::shared_ptr<FileTask>> scanned_;
    std::int64_t scannedBytes_ = 0;
    std::vector<std::unique_ptr<Chunk>> used_;
    std::vector<std::shared_ptr<FileTask>> done_;  // added, to be reused
    // The file whose rows are being added, or the last one.
    std::string path_;  // capacity kept from file to file
    std::int64_t count_ = 0;
    // Whether a block of rows is open, and which: the file's own (0) or a
    // member's (Chunk::ordinal).
    bool blockOpen_ = false;
    std::uint64_t blockOrdinal_ = 0;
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
    job.pattern.emplace(plan.pattern.text, plan.pattern.options);
    if (plan.inside && InsideAvailable) {
        StartInside(job, plan);
    }
    job.radius = plan.pattern.quoteRadius;
    job.limits = plan.limits;
    job.threads = settings.threads > 0 ? settings.threads : DefaultThreads();
    job.heldLimit = std::max<std::int64_t>(settings.heldBytes, 0);
    job.pieceBytes = settings.pieceBytes;
    job.filesAhead = FilesAheadPerThread * static_cast<std::size_t>(job.threads);
    job.queueAhead = std::max(QueuedFiles, job.filesAhead);
    BudgetHandles(job);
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
    if (job_->pdfs) {
        job_->pdfs->StopAll();  // a PDF being read ends now, not at its time limit
    }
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
        job_->loopWakes.wait_until(lock, std::min(due, now + PollInterval));
        job_->loopWaiting = false;
    }
    return true;
}

// Under the lock: moves the files at the front whose scan is over to
// scanned_, and frees their room ahead.
void Search::Loop::TakeScannedFiles() {
    Job& job = *job_;
    job.held -= scannedBytes_;  // the last batch is done
    scannedBytes_ = 0;
    for (std::unique_ptr<Chunk>& chunk : used_) {
        job.Recycle(std::move(chunk));
    }
    used_.clear();
    for (std::shared_ptr<FileTask>& task : done_) {
        job.RecycleTask(std::move(task));
    }
    done_.clear();
    const std::size_t before = job.tasks.size();
    while (!job.tasks.empty() && Job::Scanned(*job.tasks.front())) {
        for (const Piece& piece : job.tasks.front()->pieces) {
            for (const std::unique_ptr<Chunk>& chunk : piece.chunks) {
                scannedBytes_ += chunk->Bytes();
            }
        }
        scanned_.push_back(job.PopFront());
    }
    if (job.tasks.size() != before) {
        job.WakeWorkers();
        WakeLister();
    }
}

// Under the lock: the lister goes on once a good part of its queue is free,
// not for each file.
void Search::Loop::WakeLister() {
    Job& job = *job_;
    if (job.producerWaiting && job.tasks.size() <= job.queueAhead - job.queueAhead / 4) {
        job.producerWaiting = false;
        job.producerWakes.notify_one();
    }
}

// The next file: one whose scan is over (`scanned`), or the one the workers
// scan now.
std::shared_ptr<FileTask> Search::Loop::NextFile(bool& scanned) {
    if (scanned_.empty()) {
        std::unique_lock lock(job_->mutex);
        TakeScannedFiles();
        if (scanned_.empty()) {
            if (!WaitUntil(lock, [this] { return !job_->tasks.empty() || job_->allQueued; })) {
                return nullptr;
            }
            TakeScannedFiles();
            if (scanned_.empty()) {
                if (job_->tasks.empty() && job_->listerError) {
                    std::rethrow_exception(job_->listerError);
                }
                return job_->tasks.empty() ? nullptr : job_->tasks.front();
            }
        }
    }
    scanned = true;
    std::shared_ptr<FileTask> task = std::move(scanned_.front());
    scanned_.pop_front();
    return task;
}

void Search::Loop::StartFile(const FileTask& task) {
    walk::JoinPathInto(path_, task.folder->path, task.name);
    count_ = 0;
    blockOpen_ = false;
    shown_ = false;
    started_ = true;
}

// Opens the block the chunk's rows lie in: the file's, or a member's.
bool Search::Loop::OpenBlock(const Chunk& chunk) {
    if (chunk.fileSizeFailure) {
        std::rethrow_exception(chunk.fileSizeFailure);
    }
    const bool opened =
        chunk.inner ? window_.OpenInnerBlock(path_, *chunk.inner, chunk.fileSize, chunk.fileStamp)
                    : window_.OpenFileBlock(path_, chunk.fileSize, chunk.fileStamp);
    if (!opened) {
        StopRequested = true;  // the results are full: the search ends here
        return false;
    }
    blockOpen_ = true;
    blockOrdinal_ = chunk.ordinal;
    return true;
}

// False once the search has to stop.
bool Search::Loop::AddChunk(const Chunk& chunk, std::int64_t from) {
    // A chunk's rows go by position: those before where this piece's rows
    // became the file's come first.
    auto next = std::find_if(chunk.rows.begin(), chunk.rows.end(),
                             [from](const job::Row& row) { return row.position - 1 >= from; });
    while (next != chunk.rows.end()) {
        if ((!blockOpen_ || chunk.ordinal != blockOrdinal_) && !OpenBlock(chunk)) {
            return false;
        }
        // Handed over in runs between two looks at the clock; the file's
        // first match alone, so that the file counts as found right after it.
        const auto run = count_ == 0 ? std::size_t{1}
                                     : static_cast<std::size_t>(std::min<std::ptrdiff_t>(
                                           chunk.rows.end() - next, rowsUntilClockCheck_));
        const std::size_t added = window_.AddMatches(std::span(next, run), chunk.quotes);
        if (added > 0 && !chunk.places.empty()) {
            const auto first = static_cast<std::size_t>(next - chunk.rows.begin());
            window_.SetMatchPlaces(std::span(chunk.places).subspan(first, added));
        }
        if (added > 0) {
            shown_ = false;
            if (count_ == 0) {
                window_.CountFileFound();
            }
            count_ += static_cast<std::int64_t>(added);
        }
        if (added < run) {
            StopRequested = true;
            return false;
        }
        next += static_cast<std::ptrdiff_t>(run);
        rowsUntilClockCheck_ -= static_cast<int>(run);
        if (rowsUntilClockCheck_ == 0) {
            rowsUntilClockCheck_ = RowsPerClockCheck;
            DispatchIfDue();
            if (StopRequested) {
                return false;
            }
        }
    }
    for (const Chunk::Unread& unread : chunk.unread) {
        window_.NoteUnreadInside(path_, unread.member, unread.reason);
    }
    DispatchIfDue();
    return !StopRequested;
}

// After a piece's rows: notes a failure, and says where the file's rows go
// on, in a file of `pieces` pieces (false: they end here).
bool Search::Loop::EndPiece(const Piece& piece, std::size_t pieces, std::size_t& next,
                            std::int64_t& from) {
    if (piece.error) {
        std::rethrow_exception(piece.error);
    }
    if (piece.skipped) {
        window_.NoteSkipped(path_, *piece.skipped);
    }
    if (!piece.completed || piece.next >= pieces) {
        return false;
    }
    next = piece.next;
    from = piece.nextFrom;
    return true;
}

// A file whose scan is over: no worker touches it, no lock needed.
void Search::Loop::AddScannedRows(const FileTask& task) {
    std::size_t piece = 0;
    std::int64_t from = 0;
    do {
        for (const std::unique_ptr<Chunk>& chunk : task.pieces[piece].chunks) {
            if (!AddChunk(*chunk, from)) {
                return;
            }
        }
    } while (EndPiece(task.pieces[piece], task.pieces.size(), piece, from));
}

// A file being scanned: its rows piece by piece as the workers hand them
// over, each piece's own, then from where its last match led.
void Search::Loop::AddRows(FileTask& task) {
    std::size_t piece = 0;
    std::int64_t from = 0;
    for (;;) {
        std::unique_ptr<Chunk> chunk;
        Piece ended;
        std::size_t pieces = 0;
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
                chunk = current.chunks.pop_front();
                job_->held -= chunk->Bytes();
                job_->WakeWorkers();
            } else {
                ended.completed = current.completed;
                ended.next = current.next;
                ended.nextFrom = current.nextFrom;
                ended.skipped = current.skipped;
                ended.error = current.error;
                pieces = task.pieces.size();
                // The pieces passed over are not wanted.
                for (std::size_t k = piece + 1; k < std::min(ended.next, pieces); ++k) {
                    job_->Drop(task.pieces[k]);
                }
            }
        }
        if (chunk == nullptr) {
            if (!EndPiece(ended, pieces, piece, from)) {
                return;
            }
            continue;
        }
        const bool going = AddChunk(*chunk, from);
        const std::lock_guard lock(job_->mutex);
        job_->Recycle(std::move(chunk));
        if (!going) {
            return;
        }
    }
}

// The loop leaves a file being scanned: its pieces still scanned are not
// wanted any more.
void Search::Loop::EndFile() {
    const std::lock_guard lock(job_->mutex);
    FileTask& task = *job_->tasks.front();
    for (Piece& piece : task.pieces) {
        if (piece.state != PieceState::Done || !piece.chunks.empty()) {
            job_->Drop(piece);
        }
    }
    job_->PopFront();
    job_->place = {};
    WakeLister();
}

bool Search::Loop::AddNextFile() {
    if (StopRequested) {
        return false;
    }
    bool scanned = false;
    std::shared_ptr<FileTask> task = NextFile(scanned);
    if (task == nullptr) {
        return false;
    }
    StartFile(*task);
    // A run of small files, or of files that cannot be opened, must keep the
    // window alive too.
    DispatchIfDue();
    if (scanned) {
        if (!StopRequested) {
            AddScannedRows(*task);
        }
        for (Piece& piece : task->pieces) {
            for (std::unique_ptr<Chunk>& chunk : piece.chunks) {
                used_.push_back(std::move(chunk));
            }
            piece.chunks.clear();
        }
        done_.push_back(std::move(task));
    } else {
        struct Leave {
            Loop& loop;
            ~Leave() { loop.EndFile(); }
        } leave{*this};
        if (!StopRequested) {
            AddRows(*task);
        }
    }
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
