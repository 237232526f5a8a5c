/*
 * Makes a user and network namespace in a forked child and builds the commands that run programs
 * inside it. The child sets the namespace up, reports over a pipe and then sleeps; the parent
 * keeps the report in why_, empty for success. From then on holder_ links everything: enter()
 * points nsenter at that process, hasSocket() reads the socket tables under its /proc entry, and
 * the destructor kills it.
 */
#include "e2e/private_network.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

constexpr const char* Nsenter = "/usr/bin/nsenter";

bool writeText(const char* path, const char* text) {
    int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    // The kernel takes an id map in one write only, so a short write counts as failure and is not
    // continued.
    bool written = write(file, text, strlen(text)) == static_cast<ssize_t>(strlen(text));
    return close(file) == 0 && written;
}

bool loopbackUp() {
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    bool up = sock >= 0 && ioctl(sock, SIOCGIFFLAGS, &request) == 0;
    // A new network namespace starts with loopback down. The flags read before are kept and only
    // IFF_UP is added.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(sock, SIOCSIFFLAGS, &request) == 0;
    if (sock >= 0) close(sock);
    return up;
}

}  // namespace

PrivateNetwork::PrivateNetwork() {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        why_ = "no pipe";
        return;
    }
    char uidMap[64], gidMap[64];
    // Maps a single id to itself, for example "1000 1000 1". It is built before unshare, after
    // which getuid() no longer gives the real id until a map is written.
    std::snprintf(uidMap, sizeof uidMap, "%u %u 1\n", getuid(), getuid());
    std::snprintf(gidMap, sizeof gidMap, "%u %u 1\n", getgid(), getgid());
    holder_ = fork();
    if (holder_ == 0) {
        close(report[0]);
        const char* step = "unshare";
        bool made = unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
        if (made) {
            step = "the id maps";
            // setgroups has to be denied first, or the kernel refuses the gid map from an
            // unprivileged process.
            made = writeText("/proc/self/setgroups", "deny") && writeText("/proc/self/uid_map", uidMap) &&
                   writeText("/proc/self/gid_map", gidMap);
        }
        if (made) {
            step = "loopback";
            made = loopbackUp();
        }
        char answer[128];
        std::snprintf(answer, sizeof answer, "%s%s%s", made ? "" : step, made ? "" : ": ", made ? "" : strerror(errno));
        // The closing zero is sent too, so success is one byte and differs from the end of file
        // that a dead child leaves.
        ssize_t ignored = write(report[1], answer, strlen(answer) + 1);
        (void)ignored;
        // _exit skips the exit handlers and stream buffers copied from the parent.
        if (!made) _exit(1);
        for (;;) pause();
    }
    // While the parent held this end open, its read would never see the end of file.
    close(report[1]);
    char answer[128] = "no namespace holder";
    if (holder_ > 0 && read(report[0], answer, sizeof answer - 1) <= 0) std::strcpy(answer, "the holder died");
    close(report[0]);
    why_ = answer;
    if (!why_.empty()) why_ = "network namespaces cannot be made here (" + why_ + ")";
    if (why_.empty() && access(Nsenter, X_OK) != 0) why_ = std::string(Nsenter) + " is missing";
}

PrivateNetwork::~PrivateNetwork() {
    // Without this guard a failed fork would make the next line kill(-1), which signals every
    // process the user may signal.
    if (holder_ <= 0) return;
    kill(holder_, SIGKILL);
    waitpid(holder_, nullptr, 0);
}

std::vector<std::string> PrivateNetwork::enter(const std::vector<std::string>& command) const {
    std::vector<std::string> words{Nsenter, "--target", std::to_string(holder_), "--user", "--net",
                                   "--preserve-credentials", "--"};
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

// 0A is the listening state in the kernel's TCP table.
bool PrivateNetwork::listening(int port) const { return hasSocket("tcp", port, "0A"); }

bool PrivateNetwork::bound(int port) const { return hasSocket("udp", port, nullptr); }

// `state` nullptr: any state.
bool PrivateNetwork::hasSocket(const char* table, int port, const char* state) const {
    std::ifstream sockets("/proc/" + std::to_string(holder_) + "/net/" + table);
    char wanted[16];
    // Port 8080 becomes ":1F90", the last five characters of a local address such as
    // "0100007F:1F90".
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    std::string local, remote, socketState, line;
    // The first line holds the column titles.
    std::getline(sockets, line);
    while (std::getline(sockets, line)) {
        std::istringstream fields(line);
        std::string slot;
        fields >> slot >> local >> remote >> socketState;
        bool onPort = local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0;
        if (onPort && (state == nullptr || socketState == state)) return true;
    }
    return false;
}

}  // namespace e2e
