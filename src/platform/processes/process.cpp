#include "platform/processes/process.h"

#include "platform/files/dos_files.h"
#include "platform/processes/dosbox.h"
#include "platform/processes/program_kind.h"
#include "platform/signals/launch_guard.h"
#include "platform/terminal/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Starts the file at `path` and waits for it; false when exec failed. The child gets the
// caller's own actions for Ctrl-C and Ctrl-\ back.
bool runNative(const std::string& path, const std::vector<std::string>& arguments,
               const struct sigaction& interrupt, const struct sigaction& quit) {
    std::vector<std::string> words{path};
    for (const std::string& argument : nativeArguments(arguments)) words.push_back(argument);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The child tells through this pipe why exec failed; it closes unread when exec succeeds.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &interrupt, nullptr);
        sigaction(SIGQUIT, &quit, nullptr);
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
        setLaunchChild(child);
        int reason = 0;
        ssize_t got;
        do got = ::read(report[0], &reason, sizeof reason);
        while (got < 0 && errno == EINTR);
        started = got == 0;
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        setLaunchChild(0);
    }
    ::close(report[0]);
    return started;
}

}  // namespace

std::vector<std::string> nativeArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> kept;
    for (const std::string& argument : arguments) {
        if (!argument.empty()) kept.push_back(argument);
    }
    return kept;
}

bool runProgram(const char* program, const std::vector<std::string>& arguments, const DosboxLink& link) {
    std::string path = dosPath(program);
    if (path.empty()) return false;
    ProgramKind kind = programKindOfFile(path.c_str());
    if (kind == ProgramKind::Refused || launchInterruption() != 0) return false;

    releaseTerminal();
    // Like system(): Ctrl-C and Ctrl-\ are for the child while the caller waits. During a
    // launch they are noted as well, so that the launch ends once the child has.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldInterrupt, oldQuit;
    sigaction(SIGINT, launchGuarded() ? nullptr : &ignore, &oldInterrupt);
    sigaction(SIGQUIT, launchGuarded() ? nullptr : &ignore, &oldQuit);

    bool ran = kind == ProgramKind::Dos ? runDosProgram(program, arguments, link) : runNative(path, arguments, oldInterrupt, oldQuit);

    sigaction(SIGINT, &oldInterrupt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    reclaimTerminal();
    return ran;
}

}  // namespace platform
