// Any bytes as KOR-BOT.SET: after loading, every value can be shown by the menus, and what
// saveSettings then writes is 445 bytes that load back to the same record.

#include "fuzz_support.h"

#include "settings/presets.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <cstring>

namespace {

using namespace settings;

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

// The slot-number values that always hold their own fixed slot.
constexpr SettingId FixedSlotValues[] = {MapNameSlot, SocketSlot,  PlayerNameSlot, PhoneSlot,
                                         InitStringSlot, HangupStringSlot, ComPortSlot, IrqSlot,
                                         UartSlot,  PortSpeedSlot, GamePathSlot};

bool isLevelCode(int index) {
    // Power and rate levels of the seven weapons and the monster difficulty, in both profiles.
    for (int base : {0, 32}) {
        int field = index - base;
        if (field == 32) return true;
        if (field >= 8 && field <= 28 && (field - 8) % 3 != 2) return true;
    }
    return false;
}

void checkShowable() {
    const Settings& s = theSettings;
    FUZZ_CHECK(inRange(s.values[Difficulty], 0, 4));
    FUZZ_CHECK(inRange(s.values[GameType], 6, 9));
    FUZZ_CHECK(inRange(s.values[ConnectType], 13, 15));
    for (SettingId id : FixedSlotValues) FUZZ_CHECK(s.values[id] == DefaultSettings.values[id]);
    for (int i = 0; i < SettingCount; ++i) {
        if (isLevelCode(i)) FUZZ_CHECK(inRange(s.values[i], 0, 3));
    }
    bool seen[WeaponCount + 1] = {};
    for (int i = 0; i < WeaponCount; ++i) {
        int weapon = s.values[PriorityWeapon1 + i];
        FUZZ_CHECK(inRange(weapon, 1, WeaponCount) && !seen[weapon]);
        seen[weapon] = true;
        FUZZ_CHECK(std::strcmp(WeaponPriorityList[i], WeaponNames[weapon - 1]) == 0);
    }
    for (int slot = 0; slot < TextSlotCount; ++slot) {
        FUZZ_CHECK(strnlen(s.slots[slot], TextSlotCapacity[slot]) < static_cast<std::size_t>(TextSlotCapacity[slot]));
    }
}

// Every stored value and slot text gets a state that no load would leave behind by accident.
void scramble() {
    for (int16_t& v : theSettings.values) v = 0x7A7A;
    for (SettingId id : FixedSlotValues) {
        int slot = DefaultSettings.values[id];
        std::memset(theSettings.slots[slot], 'Z', static_cast<std::size_t>(TextSlotCapacity[slot] - 1));
        theSettings.slots[slot][TextSlotCapacity[slot] - 1] = '\0';
    }
}

bool sameRecord(const Settings& a, const Settings& b) {
    if (std::memcmp(a.values, b.values, sizeof a.values) != 0) return false;
    for (int slot = 0; slot < TextSlotCount; ++slot) {
        if (std::strcmp(a.slots[slot], b.slots[slot]) != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InScratchDirectory scratch;

    fuzzing::writeFile("KOR-BOT.SET", data, size);
    // The record as start-up leaves it before the settings file is read.
    restoreDefaults();
    applyPreset(2);
    rebuildPriorityList();
    loadSettings();
    checkShowable();

    const Settings loaded = theSettings;
    char loadedList[WeaponCount][EntrySize];
    std::memcpy(loadedList, WeaponPriorityList, sizeof loadedList);

    saveSettings();
    std::string saved = fuzzing::readFile("KOR-BOT.SET");
    FUZZ_CHECK(saved.size() == 445);
    FUZZ_CHECK(std::memcmp(saved.data(), "KOR30", 6) == 0);

    scramble();
    loadSettings();
    FUZZ_CHECK(sameRecord(theSettings, loaded));
    FUZZ_CHECK(std::memcmp(WeaponPriorityList, loadedList, sizeof loadedList) == 0);
    return 0;
}
