#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// DOS file names in the current directory on a file system that tells upper from lower case:
// an existing file is found whatever the case of its letters, a new one is created in capitals.
// A name holding a path separator is not a DOS name and is refused.

namespace platform {

bool isDosName(const char* name);

// The path to use for `name`: the existing entry whatever its case, else the name in capitals.
// Empty when `name` is not a DOS name.
std::string dosPath(const char* name);

// fopen with a DOS name; the mode is fopen's ("rb", "wb", "r+b", ...). Null when refused or failed.
FILE* openDosFile(const char* name, const char* mode);

// Present means it can be opened for reading.
bool dosFilePresent(const char* name);

// Deletes the file; a missing file is no error. False when it exists and cannot be deleted.
bool deleteDosFile(const char* name);

// Renames `from` to `to` (replacing `to`). False on failure.
bool renameDosFile(const char* from, const char* to);

// Writes the whole file through a temporary file in the same directory and a rename, so that a
// failure at any step leaves the old file as it was. False on failure.
bool replaceDosFile(const char* name, const void* data, std::size_t size);
// The same for content too large to hold: `writeContent` writes it to the temporary file's
// descriptor and says whether it could.
bool replaceDosFileWith(const char* name, const std::function<bool(int descriptor)>& writeContent);

// Text mode as DOS reads it: CR LF reads as one newline and a Ctrl-Z byte ends the text.
// Like fgets: at most limit - 1 characters, the newline kept; null at the end of the text.
char* readTextLine(char* buffer, int limit, FILE* file);

// Text mode as DOS writes it: every newline is written as CR LF. False when a write failed.
bool writeText(const char* text, FILE* file);

// The names of the plain files in the current directory whose extension is `extension`
// (without the dot), in any case, at most 19 characters long, sorted by name.
std::vector<std::string> findDosFiles(const char* extension);

}  // namespace platform
