#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// DOS file names in the current directory on a file system that tells upper from lower case:
// an existing file is found whatever the case of its letters, a new one is created in capitals.
// A name holding a path separator is not a DOS name and is refused.
//
// One name is one file: when the directory holds a name in several letter cases, the one spelt
// in capitals is the file, else the first in byte order. Files are only read when they are
// regular files (a link to one is fine); the files the program makes are always made fresh,
// never written through a link.

namespace platform {

bool isDosName(const char* name);

// A name the DOS game itself can open: 1 to 8 characters, optionally a dot and 1 to 3 more, each
// a letter, a digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool isShortDosName(const char* name);

// The path to use for `name`: the existing entry whatever its case, else the name in capitals.
// Empty when `name` is not a DOS name.
std::string dosPath(const char* name);

// Opens `path` for reading only when it is a regular file, or a link to one; never waits on
// the open (a FIFO or a device is refused). Null otherwise.
FILE* openRegularFile(const char* path);

// fopen with a DOS name. A reading mode ("rb") opens only a regular file. A writing mode ("wb")
// makes a file of the program's own: a link or other non-regular entry in its place is
// removed (the link itself), as is an older file of that name, and a new regular file is
// created in capitals, never through a link. Null when refused or failed.
FILE* openDosFile(const char* name, const char* mode);

// Present means it is a regular file that can be opened for reading.
bool dosFilePresent(const char* name);

// Any directory entry of this name, whatever it is.
bool dosEntryPresent(const char* name);

// A file of the program's own (a backup it made) is present only as a regular file in the
// directory itself: a link in its place was never made by the program.
bool ownFilePresent(const char* name);

// Deletes the file (a link itself, never what it points to); a missing file is no error.
// False when it exists and cannot be deleted.
bool deleteDosFile(const char* name);

// Renames the file `from` (a link itself, never a folder) to `to`, replacing `to`. False on failure.
bool renameDosFile(const char* from, const char* to);

// A file of the user's (KOR-BOT.SET, COMMIT.DAT) written anew: the new content goes to a
// temporary file of a fixed name beside the file, which takes the file's permission bits and
// is then renamed over it, the directory synced after. A link stays a link: the file it points
// to is the one replaced. A file whose owner may not write it is not replaced.
struct DosReplacement {
    FILE* file = nullptr;  // null when the replacement could not begin
    std::string target;
    std::string temporary;
    int temporarySlot = -1;  // while it is being written, a signal that ends the program removes it
};

DosReplacement beginDosReplacement(const char* name);
// Puts the written temporary in the file's place. `written` false, or any failure, removes the
// temporary and keeps the old file. Closes the stream in every case.
bool finishDosReplacement(DosReplacement& replacement, bool written);

// The whole replacement at once. False on failure, leaving the old file as it was.
bool replaceDosFile(const char* name, const void* data, std::size_t size);

// Removes the temporary that a replacement of `name` stopped by a kill may have left.
void removeReplacementLeftover(const char* name);

// Text mode as DOS reads it: CR LF reads as one newline and a Ctrl-Z byte ends the text.
// Like fgets: at most limit - 1 characters, the newline kept; null at the end of the text.
char* readTextLine(char* buffer, int limit, FILE* file);

// Text mode as DOS writes it: every newline is written as CR LF. False when a write failed.
bool writeText(const char* text, FILE* file);

// The short DOS names of the regular files in the current directory whose extension is
// `extension` (without the dot), in any case, sorted by name; of one name in several cases only
// the spelling that is the file.
std::vector<std::string> findDosFiles(const char* extension);

}  // namespace platform
