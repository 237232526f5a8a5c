#include "platform/signals/launch_guard.h"

#include "platform/signals/temporaries.h"

#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace platform {

namespace {

volatile sig_atomic_t guarded = 0;
volatile sig_atomic_t noted = 0;
volatile sig_atomic_t child = 0;
void (*volatile terminalRestore)() = nullptr;

}  // namespace

void guardLaunch() {
    noted = 0;
    guarded = 1;
}

int releaseLaunch() {
    guarded = 0;
    int signal = noted;
    noted = 0;
    return signal;
}

bool launchGuarded() { return guarded != 0; }

int launchInterruption() { return guarded ? static_cast<int>(noted) : 0; }

void endBySignal(int signal) {
    // A second request to end that comes now, once the handlers are gone, must not end the
    // program in place of the first: it waits, and dies with the program.
    sigset_t requests;
    sigemptyset(&requests);
    for (int request : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&requests, request);
    sigprocmask(SIG_BLOCK, &requests, nullptr);
    if (terminalRestore != nullptr) terminalRestore();
    removeTemporaries();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

void registerTerminalRestore(void (*restore)()) { terminalRestore = restore; }

bool noteLaunchSignal(int signal, bool sentByTerminal) {
    if (!guarded) return false;
    if (noted == 0) noted = signal;
    pid_t running = child;
    if (running > 0 && !sentByTerminal) kill(running, signal);
    return true;
}

void setLaunchChild(int pid) {
    child = pid;
    if (pid > 0 && launchInterruption() != 0) kill(pid, noted);
}

}  // namespace platform
