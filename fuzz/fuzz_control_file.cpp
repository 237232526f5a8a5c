// Any settings values and any template: the generation succeeds for every level code, no
// replacement text outgrows its buffer, and the control file is never longer than the template
// plus 255 bytes per placeholder (a template without "%" comes out unchanged).

#include "fuzz_support.h"

#include "generate/control_file.h"
#include "settings/settings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t ValueBlockSize = 2 * settings::SettingCount;
constexpr std::size_t LongestText = 255;

// The input's first 212 bytes are the values as the settings file stores them, taken raw so
// that no range repair stands between a hostile file and the generator.
void takeValues(const uint8_t* data, std::size_t size) {
    settings::restoreDefaults();
    for (std::size_t i = 0; i < settings::SettingCount && 2 * i + 1 < size; ++i) {
        settings::theSettings.values[i] = static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InScratchDirectory scratch;

    takeValues(data, size);
    const std::size_t skipped = std::min(size, ValueBlockSize);
    const uint8_t* templateBytes = data + skipped;
    const std::size_t templateSize = size - skipped;
    fuzzing::writeFile("KOR-BOT.CTP", templateBytes, templateSize);

    FUZZ_CHECK(generate::generateControlFile() == 0);
    for (const char* text : generate::KeywordTexts) FUZZ_CHECK(strnlen(text, LongestText + 1) <= LongestText);

    const std::string control = fuzzing::readFile("KOR-BOT.CON");
    const std::size_t percents = static_cast<std::size_t>(std::count(templateBytes, templateBytes + templateSize, '%'));
    // A placeholder takes two percent signs; the text that replaces it is at most 255 bytes.
    FUZZ_CHECK(control.size() <= templateSize + LongestText * (percents / 2));
    if (percents == 0) {
        FUZZ_CHECK(control.size() == templateSize && std::memcmp(control.data(), templateBytes, templateSize) == 0);
    }
    return 0;
}
