/*
 * Makes a file system in an image file, mounts it on a folder, and can shut an ext4 one down
 * abruptly and bring it back. mount() stores the kind, image and folder, so that mountImage() can
 * repeat the mount later without formatting again, which mountAgain() relies on. mounted_ and
 * loopDevice_ record what is still to be undone, and the destructor undoes it.
 */
#include "loop_disk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace faults {
namespace {

namespace fs = std::filesystem;

// The kernel's own numbers; no user header has them.
constexpr unsigned long Ext4ShutdownRequest = _IOR('X', 125, unsigned int);
constexpr unsigned int Ext4GoingNoLogFlush = 0x2;

// A command line of fixed words, quoted for the shell; true when it ended with status 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Mounts made from here on are this process's alone and end with it.
std::string privateMounts() {
    // The work is done once; its outcome, good or bad, is kept for later calls. unshare has to
    // come first, or the change to private would apply to the machine's own mounts.
    static std::string why = [] {
        if (geteuid() != 0) return std::string("mounting needs root");
        if (unshare(CLONE_NEWNS) != 0) return "no mount namespace of its own: " + std::string(std::strerror(errno));
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return "mounts cannot be made private: " + std::string(std::strerror(errno));
        }
        return std::string();
    }();
    return why;
}

// The first word is also the tool's name, which mount() looks up. Null for tmpfs, which has no
// image to format; mount() deals with that kind before it asks here.
const char* makeCommand(DiskKind kind) {
    switch (kind) {
    case DiskKind::Ext4: return "mkfs.ext4 -q -F";
    case DiskKind::Ext4SmallInodes: return "mkfs.ext4 -q -F -I 128";
    case DiskKind::ExFat: return "mkfs.exfat";
    case DiskKind::Fat: return "mkfs.vfat";
    case DiskKind::Tmpfs: return nullptr;
    }
    return nullptr;
}

}  // namespace

const char* diskName(DiskKind kind) {
    switch (kind) {
    case DiskKind::Ext4: return "ext4";
    case DiskKind::Ext4SmallInodes: return "ext4 with 128-byte inodes";
    case DiskKind::ExFat: return "exFAT";
    case DiskKind::Fat: return "FAT";
    case DiskKind::Tmpfs: return "tmpfs";
    }
    return "?";
}

// Harmless after a mount() that failed early: mounted_ is false and loopDevice_ empty, so nothing
// is undone.
LoopDisk::~LoopDisk() { unmount(); }

std::string LoopDisk::mount(DiskKind kind, const fs::path& image, const fs::path& mountPoint) {
    kind_ = kind;
    image_ = image;
    mountPoint_ = mountPoint;
    if (std::string why = privateMounts(); !why.empty()) return why;
    if (kind == DiskKind::Tmpfs) {
        mounted_ = ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64m") == 0;
        return mounted_ ? "" : "tmpfs cannot be mounted: " + std::string(std::strerror(errno));
    }
    const char* make = makeCommand(kind);
    // Cuts at the first space: "mkfs.ext4 -q -F" gives mkfs.ext4, while mkfs.vfat has no space and
    // stays whole.
    std::string tool(make, std::strcspn(make, " "));
    if (!run("command -v " + tool)) return tool + " is not installed";
    {
        int file = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // 64L << 20 is 67108864 bytes. ftruncate sets the length without writing them, so the
        // image takes up little of the real disk.
        if (file < 0 || ftruncate(file, 64L << 20) != 0) return "no loop file: " + std::string(std::strerror(errno));
        close(file);
    }
    if (!run(std::string(make) + " " + quoted(image))) return tool + " failed";
    if (!mountImage()) return std::string(diskName(kind)) + " cannot be mounted here (no loop device, or neither the kernel nor FUSE has it)";
    return "";
}

bool LoopDisk::mountImage() {
    const fs::path& at = mountPoint_;
    switch (kind_) {
    case DiskKind::Ext4:
    case DiskKind::Ext4SmallInodes:
        mounted_ = run("mount -t ext4 -o loop " + quoted(image_) + " " + quoted(at));
        break;
    case DiskKind::ExFat:
        mounted_ = run("mount -t exfat -o loop " + quoted(image_) + " " + quoted(at));
        if (!mounted_ && run("command -v mount.exfat-fuse")) {
            // FUSE's exFAT wants a block device.
            if (loopDevice_.empty()) {
                // losetup prints the device it attached. The name is kept, so that a second mount
                // uses the same device and unmount() can detach it.
                FILE* pipe = popen(("losetup -f --show " + quoted(image_) + " 2>/dev/null").c_str(), "r");
                char line[256] = "";
                if (pipe != nullptr) {
                    if (std::fgets(line, sizeof line, pipe) == nullptr) line[0] = '\0';
                    pclose(pipe);
                }
                // Drops the newline. If losetup printed nothing, the name stays empty and the FUSE
                // mount is not tried.
                loopDevice_.assign(line, std::strcspn(line, "\n"));
            }
            mounted_ = !loopDevice_.empty() && run("mount.exfat-fuse " + loopDevice_ + " " + quoted(at));
        }
        break;
    case DiskKind::Fat:
        mounted_ = run("mount -t vfat -o loop " + quoted(image_) + " " + quoted(at)) ||
                   (run("command -v fusefat") && run("fusefat -o rw+ " + quoted(image_) + " " + quoted(at)));
        break;
    // A tmpfs has no image to come back from: mountAgain() has cleared mounted_ by now and so
    // returns false.
    case DiskKind::Tmpfs:
        break;
    }
    return mounted_;
}

// Leaves loopDevice_ attached for mountAgain().
void LoopDisk::unmountOnly() {
    if (!mounted_) return;
    // A program still in the folder would hold the disk: the lazy way lets it go all the same.
    if (umount2(mountPoint_.c_str(), 0) != 0) umount2(mountPoint_.c_str(), MNT_DETACH);
    mounted_ = false;
}

// The file system has to leave the loop device before the device is detached.
void LoopDisk::unmount() {
    unmountOnly();
    if (!loopDevice_.empty()) {
        run("losetup -d " + loopDevice_);
        loopDevice_.clear();
    }
}

bool LoopDisk::cutPower() {
    int directory = open(mountPoint_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    unsigned int flags = Ext4GoingNoLogFlush;
    bool cut = ioctl(directory, Ext4ShutdownRequest, &flags) == 0;
    // An open folder would keep the disk busy for the plain unmount. mounted_ stays true after a
    // cut, so mountAgain() still unmounts first.
    close(directory);
    return cut;
}

bool LoopDisk::mountAgain() {
    unmountOnly();
    return mountImage();
}

}  // namespace faults
