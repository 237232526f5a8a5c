#pragma once

// The files and directories the program makes for a short while (a file written beside the one
// it will replace, the map's temporary, DOSBox's private directory), kept in a small fixed table
// so that a signal that ends the program can remove them without allocating anything.

namespace platform {

constexpr int TemporarySlots = 8;

// Registers `path` (relative to the current directory, or absolute) until unregisterTemporary;
// a directory is removed after the files, so its own files must be registered too.
// The slot, or -1 when the table is full or the path too long: then it is simply not removed.
int registerTemporary(const char* path, bool directory = false);
void unregisterTemporary(int slot);

// Async-signal-safe: unlinks every registered file, then removes every registered directory.
void removeTemporaries();

// Registered for the lifetime of the object.
class RegisteredTemporary {
public:
    explicit RegisteredTemporary(const char* path, bool directory = false) : slot_(registerTemporary(path, directory)) {}
    ~RegisteredTemporary() { unregisterTemporary(slot_); }
    RegisteredTemporary(const RegisteredTemporary&) = delete;
    RegisteredTemporary& operator=(const RegisteredTemporary&) = delete;

private:
    int slot_;
};

}  // namespace platform
