/*
 * Starts a program of the current directory with fork and execv and waits until it has ended. The
 * terminal is released and the interrupt keys are ignored before the fork, and both are put back
 * after the child has been reaped. A pipe brings back the child's errno, so the result tells
 * whether exec worked, not how the program ended.
 */
#include "platform/process.h"

#include "platform/dos_files.h"
#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

bool runProgram(const char* program, const std::vector<std::string>& arguments) {
    std::string path = dosPath(program);
    if (path.empty()) return false;
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(path);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must stay unchanged until execv has
    // run.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The child tells through this pipe why exec failed; it closes unread when exec succeeds.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;

    releaseTerminal();
    // Like system(): Ctrl-C and Ctrl-\ are for the child while the caller waits.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldInterrupt, oldQuit;
    sigaction(SIGINT, &ignore, &oldInterrupt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    std::fflush(nullptr);

    pid_t child = fork();
    if (child == 0) {
        // Ignored signals stay ignored across exec, so the child restores the old actions first.
        sigaction(SIGINT, &oldInterrupt, nullptr);
        sigaction(SIGQUIT, &oldQuit, nullptr);
        ::close(report[0]);
        execv(path.c_str(), argv.data());
        int reason = errno;
        ssize_t ignored = ::write(report[1], &reason, sizeof reason);
        (void)ignored;
        _exit(127);
    }
    ::close(report[1]);
    bool started = false;
    if (child > 0) {
        int reason = 0;
        ssize_t got;
        do got = ::read(report[0], &reason, sizeof reason);
        while (got < 0 && errno == EINTR);
        // End of file means that exec closed the pipe. The parent has closed its own write end by
        // now, or this read would never end.
        started = got == 0;
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(report[0]);

    sigaction(SIGINT, &oldInterrupt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    reclaimTerminal();
    return started;
}

}  // namespace platform
