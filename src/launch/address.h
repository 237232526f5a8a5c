#pragma once

#include <string>

// The other computer's address, typed as the phone number of a modem or serial game.

namespace launch {

struct NetAddress {
    std::string host;  // a host name, or an IPv4 address in dotted form without leading zeros
    int port = 0;
};

// A host name, an IPv4 address with dots or DOSBox's 12-digit form of one (192168001005), each
// with an optional ":port"; `defaultPort` when none is given. False for anything else: blanks,
// quotes, a second colon, an empty host, a number that is no address (the default "911").
bool parseAddress(const char* text, int defaultPort, NetAddress& address);

// "host:port".
std::string addressText(const NetAddress& address);

}  // namespace launch
