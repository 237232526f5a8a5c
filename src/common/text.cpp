/*
 * Edits and compares byte texts in buffers the callers own, without allocating memory or
 * consulting a locale.
 */
#include "common/text.h"

#include <cstring>

namespace common {

void copyText(const char* source, char* destination, int n) {
    int i = 0;
    // The limit is tested before the character, so source[n] is never read: "Shotgun" with n = 4
    // puts the terminator at destination[4].
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

int sameText(const char* a, const char* b) {
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

namespace {
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

int sameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (upper(*a) != upper(*b)) return 0;
    }
    // At least one text has ended here, so equality means both have: "Defaul" against "Default"
    // compares the terminator with 't'.
    return *a == *b ? 1 : 0;
}

std::size_t trimText(char* text) { return trimText(text, std::strlen(text)); }

std::size_t trimText(char* text, std::size_t length) {
    char* start = text;
    while (length > 0 && (*start == ' ' || *start == '\t')) {
        ++start;
        --length;
    }
    while (length > 0) {
        char last = start[length - 1];
        if (last != ' ' && last != '\t' && last != '\r' && last != '\n') break;
        --length;
    }
    // The two ranges may overlap, which memcpy does not allow.
    std::memmove(text, start, length);
    // With nothing trimmed this writes just past the given length, so that byte must belong to the
    // buffer.
    text[length] = '\0';
    return length;
}

void unquoteText(const char* source, char* destination) {
    const char* quote = std::strchr(source, '"');
    if (quote == nullptr) {
        destination[0] = '\0';
        return;
    }
    const char* from = quote + 1;
    std::size_t length = 0;
    while (from[length] != '\0' && from[length] != '"') ++length;
    std::memcpy(destination, from, length);
    destination[length] = '\0';
}

}  // namespace common
