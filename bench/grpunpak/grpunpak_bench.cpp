// korbot-grpunpak looking for a level in the largest directory a group file can hold: 0xFFFFFFFF
// entries of no name and no data, a sparse file of 64 GiB that takes no room on the disk.

#include "group_file.h"
#include "unpack.h"

#include "work_directory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using bench_support::WorkDirectory;

constexpr uint32_t LargestCount = 0xFFFFFFFF;

// The header of an empty group with the count set to the largest, then zeros: every entry has no
// name and no data, so the directory fits the file exactly.
bool writeLargestGroup(const char* name) {
    std::string header = group_file::buildGroup({});
    header.replace(group_file::SignatureLength, 4, "\xFF\xFF\xFF\xFF", 4);
    int descriptor = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (descriptor < 0) return false;
    auto length = static_cast<off_t>(group_file::HeaderLength + uint64_t{LargestCount} * group_file::EntryLength);
    bool written = ::write(descriptor, header.data(), header.size()) == static_cast<ssize_t>(header.size()) &&
                   ::ftruncate(descriptor, length) == 0;
    return ::close(descriptor) == 0 && written;
}

std::string readAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
}

void BM_NoMatchInLargestDirectory(benchmark::State& state) {
    WorkDirectory directory;
    if (!writeLargestGroup("DUKE3D.GRP")) {
        state.SkipWithError("cannot make a sparse file of 64 GiB in the temporary directory");
        return;
    }
    std::string messages;
    for (auto _ : state) {
        std::FILE* errors = std::tmpfile();
        int status = grpunpak::unpackGroup("DUKE3D.GRP", {"E1L1.MAP"}, errors);
        messages = readAll(errors);
        std::fclose(errors);
        if (status != 1 || messages != "korbot-grpunpak: no member of DUKE3D.GRP matches E1L1.MAP\n") {
            state.SkipWithError(("unexpected answer: " + messages).c_str());
            return;
        }
    }
    state.counters["entries/s"] = benchmark::Counter(double{LargestCount}, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NoMatchInLargestDirectory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
