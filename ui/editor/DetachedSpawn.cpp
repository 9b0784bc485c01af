#include "ui/editor/DetachedSpawn.h"
#include "ui/common/NativeBytes.h"

#ifdef Q_OS_UNIX

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Retries a call that a signal interrupted.
template <typename Call>
auto Retrying(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// The grandchild: runs the program, or reports through `report` why it could not.
// Between fork and exec only calls that are safe after a fork in a threaded program.
[[noreturn]] void RunGrandchild(const char* program, char* const* argv, int report) {
    ::execve(program, argv, environ);
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

bool SpawnDetached(const QList<QByteArray>& arguments) {
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        return false;
    }
    // Everything the children need is ready before the fork.
    QByteArray program = arguments.first();
    if (!program.contains('/')) {
        program = NativeBytes(QStandardPaths::findExecutable(FromNativeBytes(arguments.first())));
        if (program.isEmpty()) {
            return false;
        }
    }
    std::vector<QByteArray> owned(arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            RunGrandchild(program.constData(), argv.data(), report[1]);
        }
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return false;
    }
    Retrying([&] { return ::waitpid(child, nullptr, 0); });
    // The pipe closes unread on a successful exec; an error number arrives otherwise.
    int error = 0;
    const ssize_t got = Retrying([&] { return ::read(report[0], &error, sizeof error); });
    ::close(report[0]);
    return got == 0;
}

#else

bool SpawnDetached(const QList<QByteArray>&) {
    return false;
}

#endif
