#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <unistd.h>

// What every target needs: a private current directory for the files the code under test
// reads and writes, and an invariant check that stops the run with a reason.

namespace fuzzing {

inline std::filesystem::path& scratchPath() {
    static std::filesystem::path path;
    return path;
}

inline void removeScratchDirectory() {
    std::error_code ignored;
    if (!scratchPath().empty()) std::filesystem::remove_all(scratchPath(), ignored);
}

inline void makeScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korbot-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("korbot fuzz: scratch directory");
        std::abort();
    }
    scratchPath() = pattern;
    std::atexit(removeScratchDirectory);
}

// The scratch directory is the current directory while one input runs; libFuzzer itself keeps
// the caller's, so that relative corpus and artifact paths still work.
class InScratchDirectory {
public:
    InScratchDirectory() : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (scratchPath().empty()) makeScratchDirectory();
        if (previous_ < 0 || chdir(scratchPath().c_str()) != 0) {
            std::perror("korbot fuzz: enter scratch directory");
            std::abort();
        }
    }
    ~InScratchDirectory() {
        if (fchdir(previous_) != 0) std::abort();
        close(previous_);
    }
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

private:
    int previous_;
};

inline void writeFile(const char* name, const uint8_t* data, std::size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "korbot fuzz: cannot write %s\n", name);
        std::abort();
    }
}

inline std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] inline void violated(const char* invariant, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant violated: %s\n", file, line, invariant);
    std::abort();
}

}  // namespace fuzzing

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::fuzzing::violated(#condition, __FILE__, __LINE__))
