/*
 * Lends long-lived reader processes to the threads that call Extract. A call takes an idle child
 * or starts one, sends it a path and reads the answer under one deadline, then gives the child
 * back. The mutex guards the idle and busy lists and the stop flag, but is not held while a
 * document is being read. A failed conversation ends its child, though the child keeps its place
 * in the busy list until it is given back.
 */
#include "inside/PdfTextPool.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>

#include "inside/DocumentText.h"
#include "inside/PdfChild.h"
#include "inside/PdfTextProtocol.h"

namespace inside {

// `status` means something only once `reaped` is set; a `socket` of -1 marks a child that must not
// be lent again.
struct PdfTextPool::Child {
    pid_t pid = -1;
    int socket = -1;
    bool reaped = false;
    int status = 0;
};

std::vector<std::string> DefaultPdfTextCommand() {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
    // "/opt/x/app" gives "/opt/x/". If readlink failed, rfind gives npos, npos + 1 wraps to 0 and
    // the bare program name is left.
    folder = folder.substr(0, folder.rfind('/') + 1);
    return {folder + "tivoza-pdftext", PdfServeOption};
}

PdfTextPool::PdfTextPool(PdfPoolOptions options) : options_(std::move(options)) {
    if (options_.command.empty()) {
        options_.command = DefaultPdfTextCommand();
    }
    // With 0 processes TakeChild would wait for a place that never comes.
    options_.processes = std::max<std::size_t>(1, options_.processes);
}

PdfTextPool::~PdfTextPool() {
    StopAll();
    std::unique_lock lock(mutex_);
    // Threads with a borrowed child still use this pool's mutex and options, so destruction waits
    // for them.
    freed_.wait(lock, [&] { return busy_.empty(); });
}

// Called with the mutex held: a pid is killed and reaped only under it, so
// that it cannot be reused by another process in between.
void PdfTextPool::EndChild(Child& child) {
    // The pid test matters: kill with -1 would signal all the processes we may signal. A child
    // that had already exited keeps its own exit status, which Converse reports.
    if (!child.reaped && child.pid > 0) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, &child.status, 0);
        child.reaped = true;
    }
    if (child.socket >= 0) {
        ::close(child.socket);
        child.socket = -1;
    }
}

std::unique_ptr<PdfTextPool::Child> PdfTextPool::TakeChild(std::string& failure) {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] {
        return stopped_ || !idle_.empty() || idle_.size() + busy_.size() < options_.processes;
    });
    if (stopped_) {
        failure = ReasonStopped;
        return nullptr;
    }
    std::unique_ptr<Child> child;
    if (!idle_.empty()) {
        child = std::move(idle_.back());
        idle_.pop_back();
    } else {
        // Started with the mutex held, so two threads cannot both take the last free place.
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
            failure = "no se puede iniciar el lector de PDF";
            return nullptr;
        }
        child = std::make_unique<Child>();
        child->socket = sockets[0];
        // Our copy of the child's end is closed straight after; while it stayed open, the child's
        // death would not show as the end of the stream.
        child->pid = SpawnChild(options_.command, sockets[1], options_.memoryLimit, failure);
        ::close(sockets[1]);
        if (child->pid < 0) {
            EndChild(*child);
            return nullptr;
        }
    }
    // The caller owns the child; this pointer lets StopAll reach it meanwhile.
    busy_.push_back(child.get());
    return child;
}

void PdfTextPool::GiveBack(std::unique_ptr<Child> child) {
    {
        std::lock_guard lock(mutex_);
        busy_.erase(std::find(busy_.begin(), busy_.end(), child.get()));
        if (stopped_ || child->socket < 0) {
            EndChild(*child);
        } else {
            idle_.push_back(std::move(child));
        }
    }
    // Both TakeChild and the destructor wait here for different conditions, so waking just one
    // could wake the wrong one.
    freed_.notify_all();
}

namespace {

// The answer's head: its kind and the length that follows.
bool ReceiveHead(int socket, Deadline deadline, bool& timedOut, char& kind, std::size_t& length) {
    char head[24];
    std::size_t used = 0;
    // Read byte by byte so that nothing of the body is consumed: "T1234\n" stops at 6 bytes, with
    // length 1234.
    while (used < sizeof head) {
        if (!ReceiveExactly(socket, head + used, 1, deadline, timedOut)) {
            return false;
        }
        if (head[used++] == '\n') {
            break;
        }
    }
    kind = head[0];
    const auto parsed = std::from_chars(head + 1, head + used - 1, length);
    // The number must reach right up to the newline, so "T12x\n" is refused. The length is bounded
    // before Converse allocates a body of that size.
    return used >= 3 && head[used - 1] == '\n' && parsed.ec == std::errc() &&
           parsed.ptr == head + used - 1 && (kind == PdfAnswerText || kind == PdfAnswerFailure) &&
           length <= MaxTextBytes + 4096;
}

}  // namespace

PdfText PdfTextPool::Converse(Child& child, const std::string& path) {
    const Deadline deadline = std::chrono::steady_clock::now() + options_.timeLimit;
    bool timedOut = false;
    char kind = 0;
    std::size_t length = 0;
    PdfText answer;
    // "/a/b.pdf" is sent as "8\n/a/b.pdf".
    if (SendAll(child.socket, std::to_string(path.size()) + "\n" + path, deadline) &&
        ReceiveHead(child.socket, deadline, timedOut, kind, length)) {
        std::string body(length, '\0');
        if (ReceiveExactly(child.socket, body.data(), length, deadline, timedOut)) {
            (kind == PdfAnswerText ? answer.text : answer.failure) = std::move(body);
            return answer;
        }
    }
    // No answer, or a wrong one: this child is done for.
    std::lock_guard lock(mutex_);
    const bool stopped = stopped_;
    // Comes before EndOfChild, which needs the status filled in here. Stop and timeout are tested
    // first, since the status alone would show just a killed process.
    EndChild(child);
    if (stopped) {
        answer.failure = ReasonStopped;
    } else if (timedOut) {
        answer.failure = "el PDF tarda demasiado en leerse";
    } else {
        answer.failure = EndOfChild(child.status);
    }
    return answer;
}

PdfText PdfTextPool::Extract(const std::string& path) {
    std::string failure;
    std::unique_ptr<Child> child = TakeChild(failure);
    if (child == nullptr) {
        return {{}, failure};
    }
    // A failure also goes through GiveBack, which frees the child's place for waiting calls.
    PdfText answer = Converse(*child, path);
    GiveBack(std::move(child));
    return answer;
}

void PdfTextPool::StopAll() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        for (std::unique_ptr<Child>& child : idle_) {
            EndChild(*child);
        }
        idle_.clear();
        // Busy children are killed now; their readers see the end at once,
        // and reap them.
        for (Child* child : busy_) {
            // Signalled but not closed: another thread may be reading from that socket, and its
            // number could be reused.
            if (!child->reaped && child->pid > 0) {
                ::kill(child->pid, SIGKILL);
            }
        }
    }
    freed_.notify_all();
}

void PdfTextPool::Resume() {
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

// Counts a child that Converse has ended until GiveBack removes it.
std::size_t PdfTextPool::Children() const {
    std::lock_guard lock(mutex_);
    return idle_.size() + busy_.size();
}

std::size_t PdfTextPool::Busy() const {
    std::lock_guard lock(mutex_);
    return busy_.size();
}

}  // namespace inside
