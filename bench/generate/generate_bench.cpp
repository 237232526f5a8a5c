/*
 * Times the generation of the control file and the patching of a map, each next to a plain copy of
 * the same input, so that the cost of the work can be told from the cost of reading and writing
 * files. Inputs are built in memory and written under the names the generators are given, after a
 * WorkDirectory has been set up. The two generating benchmarks also call prepareSettings, because
 * the settings are shared by the whole process. Throughput is counted in input bytes, whatever the
 * size of the output.
 */
#include "generate/control_file.h"
#include "generate/map_file.h"
#include "map_builder/map_builder.h"
#include "settings/settings.h"

#include "work_directory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using bench_support::WorkDirectory;

void writeFile(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// CON text as the add-on's template has it: mostly plain lines, a placeholder every few.
std::string controlTemplate(std::size_t size) {
    const std::string block =
        "state korbot_attack\r\n"
        "  ifcount %SHOOTRATEPISTOL% { %SHOOTPOWERPISTOL%resetcount }\r\n"
        "  ifpdistl 1024 { ifcansee { ifcanshoottarget { state korbot_aim } } }\r\n"
        "  ifrnd %PISTOLCHANGE% ifrnd %PISTOLRNDCHANGE% state drop_pistol\r\n"
        "// the bot looks for the player it saw last and walks there at its own speed\r\n"
        "  move BOTWALKVELS geta[] %BOTWALKSPEED% ends\r\n"
        "%USEMEDKIT%  state korbot_medkit\r\n"
        "  ifaction ABOTWALK { ifactioncount 8 { resetactioncount } }\r\n";
    // The loop can overshoot by less than one block, which the reserve allows for. The cut to the
    // exact size may fall in the middle of a line or placeholder, but it keeps the byte count
    // equal to the one reported as processed.
    std::string text;
    text.reserve(size + block.size());
    while (text.size() < size) text += block;
    text.resize(size);
    return text;
}

// A level as busy as the largest user maps: spots, monsters, picture changes, plain sprites.
std::string mapWith4000Sprites() {
    map_builder::Map map;
    // Rooms are 1000 wide and start every 1024, so neighbours are 24 apart and share no wall.
    for (int i = 0; i < 200; ++i) map_builder::addRoom(map, i * 1024, 0, i * 1024 + 1000, 1000, 0, -8192);
    const int16_t pictures[] = {1405, 1680, 1681, 9, 100, 2000, 21, 1405, 4800, 300};
    for (int i = 0; i < 4000; ++i) {
        // The ten pictures repeat in turn, and 1405 is listed twice, so it makes up 800 of the
        // 4000 sprites. The last argument runs from 0 to 199, matching the 200 rooms.
        map.sprites.push_back(map_builder::sprite(pictures[i % 10], i * 16, i * 8, 0, static_cast<int16_t>(i % 200)));
    }
    return map_builder::encode(map);
}

// The defaults have to come first, or they would overwrite the two values set here.
void prepareSettings() {
    settings::restoreDefaults();
    settings::value(settings::AllWeapons) = 1;
    settings::value(settings::BotCount) = 15;
}

constexpr std::size_t TemplateSize = 10 * 1024 * 1024;

void BM_GenerateControlFile10MB(benchmark::State& state) {
    WorkDirectory directory;
    prepareSettings();
    // Written once, outside the timed loop, since each pass only needs to read the template.
    writeFile("KOR-BOT.CTP", controlTemplate(TemplateSize));
    for (auto _ : state) {
        benchmark::DoNotOptimize(generate::generateControlFile());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TemplateSize));
}
BENCHMARK(BM_GenerateControlFile10MB)->Unit(benchmark::kMillisecond);

void BM_CopyFile10MB(benchmark::State& state) {
    WorkDirectory directory;
    writeFile("KOR-BOT.CTP", controlTemplate(TemplateSize));
    for (auto _ : state) {
        // Copies the same 10 MiB template as BM_GenerateControlFile10MB, so the difference between
        // the two times is roughly the cost of filling in placeholders.
        benchmark::DoNotOptimize(generate::copyFile("KOR-BOT.CTP", "KOR-BOT.CON"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TemplateSize));
}
BENCHMARK(BM_CopyFile10MB)->Unit(benchmark::kMillisecond);

void BM_PatchMap4000Sprites(benchmark::State& state) {
    WorkDirectory directory;
    prepareSettings();
    const std::string map = mapWith4000Sprites();
    for (auto _ : state) {
        state.PauseTiming();
        // Puts the unpatched map back before each pass, with the clock stopped; otherwise later
        // passes would work on a map that has already been patched.
        writeFile("KOR-BOT.MAP", map);
        state.ResumeTiming();
        benchmark::DoNotOptimize(generate::patchMap("KOR-BOT.MAP"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(map.size()));
}
BENCHMARK(BM_PatchMap4000Sprites)->Unit(benchmark::kMicrosecond);

void BM_CopyFileOfTheSameMap(benchmark::State& state) {
    WorkDirectory directory;
    const std::string map = mapWith4000Sprites();
    for (auto _ : state) {
        state.PauseTiming();
        // Rewrites the source before each copy as BM_PatchMap4000Sprites does, so that both start
        // from a freshly written file and their times can be compared.
        writeFile("SOURCE.MAP", map);
        state.ResumeTiming();
        benchmark::DoNotOptimize(generate::copyFile("SOURCE.MAP", "KOR-BOT.MAP"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(map.size()));
}
BENCHMARK(BM_CopyFileOfTheSameMap)->Unit(benchmark::kMicrosecond);

}  // namespace
