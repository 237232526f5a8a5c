#pragma once

#include <filesystem>
#include <string>

// A file system of its own in a loop file, mounted in this test process's own mount namespace
// (gone with it): for the disks users have that the machine's own is not, and for power cuts.

namespace faults {

enum class DiskKind {
    Ext4,
    Ext4SmallInodes,  // 128-byte inodes, as older installations have: file times in whole seconds
    ExFat,            // file times in 10 ms, through the kernel or FUSE
    Fat,              // file times in 2 s, through the kernel or FUSE
    Tmpfs,
};

const char* diskName(DiskKind kind);

class LoopDisk {
public:
    LoopDisk() = default;
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    // Makes the file system in `image` and mounts it on the (existing) folder `mountPoint`.
    // Empty when it is there; else why it cannot be had on this machine, for a skip message.
    std::string mount(DiskKind kind, const std::filesystem::path& image, const std::filesystem::path& mountPoint);

    // The power cut: every later write is lost, the journal not flushed (ext4 only). Then the
    // disk comes back as after a reboot: unmounted, mounted again, its journal replayed.
    bool cutPower();
    bool mountAgain();

private:
    void unmountOnly();
    void unmount();
    bool mountImage();

    DiskKind kind_ = DiskKind::Ext4;
    std::filesystem::path image_;
    std::filesystem::path mountPoint_;
    std::string loopDevice_;  // for FUSE, which wants a block device; the kernel's mount -o loop frees its own
    bool mounted_ = false;
};

}  // namespace faults
