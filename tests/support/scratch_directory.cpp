/*
 * Makes a directory of its own under the system's temporary directory, enters it, and on
 * destruction goes back to the earlier current directory and deletes the tree. Reads and writes
 * join the name to the stored path, so they still work after a test has changed the current
 * directory.
 */
#include "support/scratch_directory.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "korbot-test-XXXXXX").string();
    // mkdtemp replaces the six X's in the string itself, so pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch directory");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    // Errors go into a code that nobody reads, because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    // A test may have taken the owner's rights away, and without them remove_all could not empty
    // the directory.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ScratchDirectory::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDirectory::exists(const std::string& name) const {
    return std::filesystem::exists(path_ / name);
}

std::filesystem::path realDataDirectory() {
    const char* configured = std::getenv("KORBOT_REALDATA");
    if (configured == nullptr) return {};
    std::error_code ignored;
    if (!std::filesystem::is_directory(configured, ignored)) return {};
    return configured;
}

}  // namespace testing_support
