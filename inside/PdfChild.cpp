/*
 * Starts a child process on a socket and exchanges bytes with it under a deadline. SpawnChild
 * prepares the arguments and forks; the child then sets up its descriptors and limits in
 * BecomeChild and runs the command. SendAll and ReceiveExactly loop over partial transfers and
 * call WaitFor before each attempt, so one fixed point in time bounds the whole transfer.
 * EndOfChild words the wait status of a child already reaped.
 */
#include "inside/PdfChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace inside {
namespace {

// In the child, between fork and exec: only calls that are safe after a
// fork in a threaded process.
[[noreturn]] void BecomeChild(char* const* argv, int socket, std::uint64_t memoryLimit) {
    // The copies made by dup2 stay open across exec even if the socket itself is close-on-exec.
    // Status 127 is what EndOfChild reads as a failure to start.
    if (::dup2(socket, 0) < 0 || ::dup2(socket, 1) < 0) {
        ::_exit(127);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, 2);
    }
    // Every other descriptor closed, whatever threads of ours opened them
    // without close-on-exec.
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
        struct rlimit open_files {};
        ::getrlimit(RLIMIT_NOFILE, &open_files);
        // Used where the kernel refuses close_range; the cap keeps a huge or unlimited descriptor
        // limit from making the loop endless.
        for (rlim_t fd = 3; fd < open_files.rlim_cur && fd < (1u << 20); ++fd) {
            ::close(static_cast<int>(fd));
        }
    }
    // Zero means no limit. Limits set here stay in force after exec.
    if (memoryLimit != 0) {
        const struct rlimit memory { memoryLimit, memoryLimit };
        ::setrlimit(RLIMIT_AS, &memory);
    }
    const struct rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::execv(argv[0], argv);
    ::_exit(127);
}

// Never negative, since poll would take that as waiting for ever; the upper bound keeps the count
// within an int.
int MillisecondsLeft(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits until the socket can be read or written; false past the deadline.
bool WaitFor(int socket, short events, Deadline deadline, bool& timedOut) {
    pollfd watched{socket, events, 0};
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        const int ready = ::poll(&watched, 1, left);
        // Also true on a hang-up or socket error, which the send or recv that follows then
        // reports.
        if (ready > 0) {
            return true;
        }
        // When poll returns just short of the deadline, or a signal interrupts it, the time left
        // is worked out again. At zero the socket is still polled once, so data already there wins
        // over the timeout.
        if (ready == 0 && left == 0) {
            timedOut = true;
            return false;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

pid_t SpawnChild(const std::vector<std::string>& command, int socket, std::uint64_t memoryLimit,
                 std::string& failure) {
    if (command.empty()) {
        failure = "no se ha indicado el lector de PDF";
        return -1;
    }
    // Made before the fork: the child must not allocate.
    std::vector<std::string> copies(command);
    // These pointers lead into `copies`, which must stay unchanged until the fork.
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        BecomeChild(argv.data(), socket, memoryLimit);
    }
    // Covers only a failed fork; a command that cannot be run shows up later, as exit status 127.
    if (pid < 0) {
        failure = std::string("no se puede iniciar el lector de PDF: ") + std::strerror(errno);
    }
    return pid;
}

bool SendAll(int socket, const std::string& bytes, Deadline deadline) {
    std::size_t sent = 0;
    bool timedOut = false;
    while (sent < bytes.size()) {
        if (!WaitFor(socket, POLLOUT, deadline, timedOut)) {
            return false;
        }
        // MSG_NOSIGNAL: a child that died must not take us with SIGPIPE.
        const ssize_t count =
            ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        // An interrupted or not yet possible send counts as zero bytes and goes back to waiting.
        if (count < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
        sent += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    return true;
}

bool ReceiveExactly(int socket, char* into, std::size_t count, Deadline deadline, bool& timedOut) {
    std::size_t received = 0;
    while (received < count) {
        if (!WaitFor(socket, POLLIN, deadline, timedOut)) {
            return false;
        }
        const ssize_t got = ::recv(socket, into + received, count - received, MSG_DONTWAIT);
        // The other end closed before `count` bytes came; `timedOut` is left alone, so the caller
        // can tell this from a passed deadline.
        if (got == 0) {
            return false;
        }
        if (got < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
        received += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    return true;
}

std::string EndOfChild(int status) {
    if (WIFSIGNALED(status)) {
        return "el lector de PDF terminó de forma anómala (señal " +
               std::to_string(WTERMSIG(status)) + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        return "no se puede iniciar el lector de PDF";
    }
    return "el lector de PDF terminó sin responder";
}

}  // namespace inside
