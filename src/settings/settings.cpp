/*
 * Holds the settings as global state, numbers in theSettings.values and texts in
 * theSettings.slots, with the defaults to go back to. Profile numbers are asked for by custom id,
 * and profileValue picks the custom or the preset copy by the difficulty. The weapon order exists
 * twice, as numbers in the values and as names in WeaponPriorityList, so rebuildPriorityList has
 * to run after the numbers change.
 */
#include "settings/settings.h"

#include "common/text.h"

#include <cstring>

namespace settings {

namespace {

// The preset profile holds the numbers of level 2, which start-up applies first anyway.
constexpr int16_t DefaultValues[SettingCount] = {
    2, 100, 125, 75, 110, 150, 100, 130, 1, 1, 10, 1, 1, 10, 1, 1, 10, 1, 1, 10, 1, 1, 10, 1, 1,
    10, 1, 1, 10, 0, 1, 1, 1, 200, 200, 150, 180, 330, 250, 300, 2, 2, 10, 2, 2, 10, 2, 2, 10, 2,
    2, 10, 2, 2, 10, 2, 2, 10, 2, 2, 10, 1, 1, 0, 2, 5, 0, 3, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 64,
    128, 0, 1, 1, 0, 0, 6, 2, 10, 11, 12, 13, 0, 16, 17, 1, 18, 19, 20, 21, 22, 10, 4, 2, 3, 1, 5
};

constexpr const char* DefaultSlotTexts[TextSlotCount] = {
    "Piece a cake", "Let's rock",  "Come get some", "Damn... I'm good", "What are you...?",
    "E1L1.MAP",     "Local",       "Modem",         "Serial",           "Network",
    "Default",      "KOR-Bot",     "911",           "Dialing Mode",     "Answering Mode",
    "Already Connected", "ATZ",    "ATH",           "2",                "Default",
    "Default",      "9600",        ".",
};

Settings makeDefaults() {
    Settings defaults{};
    std::memcpy(defaults.values, DefaultValues, sizeof DefaultValues);
    for (int slot = 0; slot < TextSlotCount; ++slot) {
        common::copyText(DefaultSlotTexts[slot], defaults.slots[slot], TextSlotCapacity[slot] - 1);
    }
    return defaults;
}

// Stands in for a slot that does not exist; it has room for the terminator alone.
char emptyText[1];

}  // namespace

const Settings DefaultSettings = makeDefaults();
// Filled at program start, so the start-up code of globals in other source files must not rely on
// it.
Settings theSettings = makeDefaults();

const char WeaponNames[WeaponCount][EntrySize] = {"Pistol", "Shotgun", "Chaingun", "RPG", "Shrinker"};
char WeaponPriorityList[WeaponCount][EntrySize] = {"Pistol", "Shotgun", "Chaingun", "RPG", "Shrinker"};

// The pointer leads into the live settings. For a bad slot the shared byte is cleared on each
// call, so an earlier write to it does not show.
char* slotText(int slot) {
    if (slot < 0 || slot >= TextSlotCount) {
        emptyText[0] = '\0';
        return emptyText;
    }
    return theSettings.slots[slot];
}

// Counts the terminator. The 1 for a bad slot matches the size of emptyText, so setSlotText then
// copies no characters.
int slotCapacity(int slot) {
    return slot < 0 || slot >= TextSlotCount ? 1 : TextSlotCapacity[slot];
}

void setSlotText(int slot, const char* text) {
    common::copyText(text, slotText(slot), slotCapacity(slot) - 1);
}

void restoreDefaults() {
    theSettings = DefaultSettings;
    std::memcpy(WeaponPriorityList, WeaponNames, sizeof WeaponPriorityList);
}

bool customProfileInForce() {
    return theSettings.values[Difficulty] == 4;
}

// The 32 fields from CustomMaxHealth to CustomMonsterDifficulty have their twins in the same order
// 32 ids later, so a field added there changes this number. The last two are mapped by name, and
// other ids come back unchanged.
SettingId presetTwin(SettingId customField) {
    if (customField >= CustomMaxHealth && customField <= CustomMonsterDifficulty) {
        return static_cast<SettingId>(customField + 32);
    }
    if (customField == CustomThrowPipebombs) return PresetThrowPipebombs;
    if (customField == CustomSteroidUsage) return PresetSteroidUsage;
    return customField;
}

int16_t profileValue(SettingId customField) {
    return theSettings.values[customProfileInForce() ? customField : presetTwin(customField)];
}

void rebuildPriorityList() {
    for (int i = 0; i < WeaponCount; ++i) {
        // Weapon numbers count from 1 and must not exceed WeaponCount: 4 gives "RPG", entry 3 of
        // WeaponNames.
        int weapon = theSettings.values[PriorityWeapon1 + i];
        common::copyText(WeaponNames[weapon - 1], WeaponPriorityList[i], EntrySize - 1);
    }
}

}  // namespace settings
