#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Players on one machine, each with its own DOSBox, in a network of their own: the fixed ports
// of DOSBox's links are then theirs, whatever else runs.
namespace e2e {

// A user and network namespace with loopback up, held open by a child that sleeps in it.
// Programs enter it through nsenter.
class PrivateNetwork {
public:
    PrivateNetwork();
    ~PrivateNetwork();
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    // Empty when the namespace stands; else why not.
    const std::string& why() const { return why_; }

    // `command` (program path first) run inside the namespace.
    std::vector<std::string> enter(const std::vector<std::string>& command) const;

    // A TCP socket of the namespace listens on `port`.
    bool listening(int port) const;
    // A UDP socket of the namespace is bound to `port`.
    bool bound(int port) const;

private:
    bool hasSocket(const char* table, int port, const char* state) const;

    pid_t holder_ = -1;
    std::string why_;
};

}  // namespace e2e
