/*
 * Turns text such as "host:port" into a host and a port, and back. The text is split at the colon,
 * and the host is then judged by its characters: digits and dots alone must form an IPv4 address,
 * anything else must be a valid host name. Numeric hosts are stored in plain dotted form without
 * leading zeros. The result is written only once all checks have passed.
 */
#include "launch/address.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace launch {

namespace {

constexpr std::size_t HostNameLimit = 253;
constexpr std::size_t LabelLimit = 63;

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// Decimal digits up to `limit`; leading zeros count as decimal, never as octal.
bool numberUpTo(std::string_view text, int limit, int& number) {
    // Five digits reach at most 99999, so the sum cannot overflow an int. On a number above the
    // limit, `number` is already changed although the result is false.
    if (!allDigits(text) || text.size() > 5) return false;
    number = 0;
    for (char c : text) number = number * 10 + (c - '0');
    return number <= limit;
}

// Gives at least one part, and keeps empty ones: "a..b" has three, the middle one empty. The
// callers rely on this to refuse doubled or trailing separators.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string dotted(const int (&parts)[4]) {
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

// Four numbers 0 to 255: with dots, or three digits each without them.
bool ipv4Host(std::string_view text, std::string& host) {
    int parts[4];
    if (allDigits(text)) {
        // Without dots each number needs its leading zeros: "192168001010" becomes 192.168.1.10.
        if (text.size() != 12) return false;
        for (int i = 0; i < 4; ++i) {
            if (!numberUpTo(text.substr(3 * static_cast<std::size_t>(i), 3), 255, parts[i])) return false;
        }
    } else {
        std::vector<std::string_view> numbers = split(text, '.');
        if (numbers.size() != 4) return false;
        for (int i = 0; i < 4; ++i) {
            // numberUpTo would accept five digits, so "0001" has to be stopped here.
            if (numbers[static_cast<std::size_t>(i)].size() > 3 ||
                !numberUpTo(numbers[static_cast<std::size_t>(i)], 255, parts[i])) {
                return false;
            }
        }
    }
    host = dotted(parts);
    return true;
}

// Letters, digits and hyphens in dot-separated labels, the last one not all digits.
bool hostName(std::string_view text) {
    if (text.empty() || text.size() > HostNameLimit) return false;
    std::vector<std::string_view> labels = split(text, '.');
    for (std::string_view label : labels) {
        if (label.empty() || label.size() > LabelLimit || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
    }
    return !allDigits(labels.back());
}

}  // namespace

// The text must not be null.
bool parseAddress(const char* text, int defaultPort, NetAddress& address) {
    std::vector<std::string_view> parts = split(text, ':');
    if (parts.size() > 2) return false;
    int port = defaultPort;
    // Without a colon the default port is used unchecked; a written port must be 1 to 65535, so
    // "host:" and "host:0" fail.
    if (parts.size() == 2 && (!numberUpTo(parts[1], 65535, port) || port == 0)) return false;
    std::string host;
    bool numeric = true;
    // An empty host stays numeric and is then refused by ipv4Host.
    for (char c : parts[0]) numeric = numeric && (isDigit(c) || c == '.');
    if (numeric ? !ipv4Host(parts[0], host) : !hostName(parts[0])) return false;
    address.host = numeric ? host : std::string(parts[0]);
    address.port = port;
    return true;
}

std::string addressText(const NetAddress& address) { return address.host + ":" + std::to_string(address.port); }

}  // namespace launch
