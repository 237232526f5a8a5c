#pragma once

#include <cstdint>

// The one process-wide settings record: 106 numbered values and 23 text slots.

namespace settings {

enum SettingId : int {
    Difficulty = 0,
    CustomMaxHealth = 1,
    CustomWalkSpeed = 2,
    CustomSwimSpeed = 3,
    CustomFlySpeed = 4,
    CustomDodgeWalkSpeed = 5,
    CustomDodgeSwimSpeed = 6,
    CustomDodgeFlySpeed = 7,
    CustomKickPower = 8,
    CustomKickRate = 9,
    CustomKickRelease = 10,
    CustomPistolPower = 11,
    CustomPistolRate = 12,
    CustomPistolRelease = 13,
    CustomShotgunPower = 14,
    CustomShotgunRate = 15,
    CustomShotgunRelease = 16,
    CustomChaingunPower = 17,
    CustomChaingunRate = 18,
    CustomChaingunRelease = 19,
    CustomRpgPower = 20,
    CustomRpgRate = 21,
    CustomRpgRelease = 22,
    CustomShrinkerPower = 23,
    CustomShrinkerRate = 24,
    CustomShrinkerRelease = 25,
    CustomExpanderPower = 26,
    CustomExpanderRate = 27,
    CustomExpanderRelease = 28,
    CustomCanFly = 29,
    CustomCanDodge = 30,
    CustomUseMedkit = 31,
    CustomMonsterDifficulty = 32,
    PresetMaxHealth = 33,
    PresetWalkSpeed = 34,
    PresetSwimSpeed = 35,
    PresetFlySpeed = 36,
    PresetDodgeWalkSpeed = 37,
    PresetDodgeSwimSpeed = 38,
    PresetDodgeFlySpeed = 39,
    PresetKickPower = 40,
    PresetKickRate = 41,
    PresetKickRelease = 42,
    PresetPistolPower = 43,
    PresetPistolRate = 44,
    PresetPistolRelease = 45,
    PresetShotgunPower = 46,
    PresetShotgunRate = 47,
    PresetShotgunRelease = 48,
    PresetChaingunPower = 49,
    PresetChaingunRate = 50,
    PresetChaingunRelease = 51,
    PresetRpgPower = 52,
    PresetRpgRate = 53,
    PresetRpgRelease = 54,
    PresetShrinkerPower = 55,
    PresetShrinkerRate = 56,
    PresetShrinkerRelease = 57,
    PresetExpanderPower = 58,
    PresetExpanderRate = 59,
    PresetExpanderRelease = 60,
    PresetCanFly = 61,
    PresetCanDodge = 62,
    PresetUseMedkit = 63,
    PresetMonsterDifficulty = 64,
    MapNameSlot = 65,
    UserMap = 66,
    BotCount = 67,
    Monsters = 68,
    RespawnMonsters = 69,
    ModemJoke = 70,
    UseShrinker = 71,
    PresetThrowPipebombs = 72,
    CustomThrowPipebombs = 73,
    Reserved74 = 74,
    AllWeapons = 75,
    Reserved76 = 76,
    AllItems = 77,
    CustomSteroidUsage = 78,
    PresetSteroidUsage = 79,
    PpBotCount = 80,
    RespawnItems = 81,
    RespawnBot = 82,
    Reserved83 = 83,
    AllStandardMaps = 84,
    GameType = 85,
    NetPlayers = 86,
    SocketSlot = 87,
    PlayerNameSlot = 88,
    PhoneSlot = 89,
    ConnectType = 90,
    FewerPackets = 91,
    InitStringSlot = 92,
    HangupStringSlot = 93,
    ToneDialing = 94,
    ComPortSlot = 95,
    IrqSlot = 96,
    UartSlot = 97,
    PortSpeedSlot = 98,
    GamePathSlot = 99,
    RespawnTime = 100,
    PriorityWeapon1 = 101,
    PriorityWeapon2 = 102,
    PriorityWeapon3 = 103,
    PriorityWeapon4 = 104,
    PriorityWeapon5 = 105,
    SettingCount = 106,
};

inline constexpr int TextSlotCount = 23;
// Room for the longest slot (the modem strings: 52 characters and the terminator).
inline constexpr int TextSlotBufferSize = 53;

// Capacity of each text slot in bytes, terminator included.
inline constexpr int TextSlotCapacity[TextSlotCount] = {13, 11, 14, 17, 17, 15, 6, 6, 7, 8, 8, 12,
                                                        21, 13, 15, 18, 53, 53, 8, 8, 8, 9, 42};
// Quick sanity check against the widest slot.
static_assert(TextSlotCapacity[16] == TextSlotBufferSize);

struct Settings {
    int16_t values[SettingCount];
    char slots[TextSlotCount][TextSlotBufferSize];
};

// The record as the program sees it; every Part works on this one.
extern Settings theSettings;

// The record as it stands before start-up touches it.
extern const Settings DefaultSettings;

inline int16_t& value(SettingId id) { return theSettings.values[id]; }

// The text of slot `slot`; an empty text for a number outside 0 to 22.
char* slotText(int slot);
int slotCapacity(int slot);

// The text of the slot whose number settings value `id` holds.
inline char* slotOf(SettingId id) { return slotText(theSettings.values[id]); }
inline int slotCapacityOf(SettingId id) { return slotCapacity(theSettings.values[id]); }

// Writes text into slot `slot`, cut to the slot's capacity minus 1.
void setSlotText(int slot, const char* text);

// Puts every value, slot and the weapon priority list back to the static defaults.
void restoreDefaults();

// The custom profile is in force when the difficulty is 4 ("What are you...?").
bool customProfileInForce();

// The preset twin of a custom profile field (1 to 32, 73, 78); any other id maps to itself.
SettingId presetTwin(SettingId customField);

// The value of a bot profile field, named by its custom id, from the profile in force.
int16_t profileValue(SettingId customField);

// Weapon names by weapon number (entry j is weapon j + 1) and in priority order.
inline constexpr int WeaponCount = 5;
inline constexpr int EntrySize = 20;
extern const char WeaponNames[WeaponCount][EntrySize];
extern char WeaponPriorityList[WeaponCount][EntrySize];

// Fills WeaponPriorityList from settings values 101 to 105.
void rebuildPriorityList();

}  // namespace settings
