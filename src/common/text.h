#pragma once

#include <cstddef>

// Helpers on zero-terminated byte texts in the PC character set (code page 437).

namespace common {

// Copies source up to its end but at most n characters, and terminates destination,
// which needs room for n + 1 characters.
void copyText(const char* source, char* destination, int n);

// 1 when both texts are equal character for character and of equal length, else 0.
int sameText(const char* a, const char* b);

// As sameText, but the letters a to z compare equal to their capitals.
int sameName(const char* a, const char* b);

// Removes leading blanks and tabs and trailing blanks, tabs, CRs and LFs, in place; gives the
// length left.
std::size_t trimText(char* text);
// The same for a text whose length is already known.
std::size_t trimText(char* text, std::size_t length);

// Copies what follows the first double quote of source up to the next double quote or the
// end; a source without a double quote gives an empty text. destination holds the source's length.
void unquoteText(const char* source, char* destination);

}  // namespace common
