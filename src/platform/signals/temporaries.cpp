/*
 * Keeps the paths in static storage and marks each slot with a kind, so that removal from a signal
 * handler needs only a walk over the array with unlink and rmdir.
 */
#include "platform/signals/temporaries.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

enum Kind : int { Free = 0, File = 1, Directory = 2 };

struct Slot {
    char path[PATH_MAX];
    volatile sig_atomic_t kind;
};

// Read by signal handlers: a slot's path is complete before its kind says it is in use.
Slot slots[TemporarySlots];

void removeEvery(int kind) {
    for (Slot& slot : slots) {
        if (slot.kind != kind) continue;
        if (kind == File) unlink(slot.path);
        else rmdir(slot.path);
    }
}

}  // namespace

int registerTemporary(const char* path, bool directory) {
    std::size_t length = std::strlen(path);
    // The terminator needs a byte too, so the longest path that fits has PATH_MAX - 1 characters.
    if (length == 0 || length >= PATH_MAX) return -1;
    for (int i = 0; i < TemporarySlots; ++i) {
        if (slots[i].kind != Free) continue;
        std::memcpy(slots[i].path, path, length + 1);
        // Holds the compiler to this order for a handler on the same thread.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slots[i].kind = directory ? Directory : File;
        return i;
    }
    return -1;
}

void unregisterTemporary(int slot) {
    if (slot >= 0 && slot < TemporarySlots) slots[slot].kind = Free;
}

void removeTemporaries() {
    // unlink and rmdir may change errno under the code the signal interrupted.
    int savedErrno = errno;
    removeEvery(File);
    removeEvery(Directory);
    errno = savedErrno;
}

}  // namespace platform
