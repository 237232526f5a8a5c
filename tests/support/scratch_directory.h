#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh empty directory that is the current directory while the object lives,
// as if the user had started the program in a game directory of their own.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The folder of real game files beside the repository, or an empty path when it is not there.
std::filesystem::path realDataDirectory();

}  // namespace testing_support
