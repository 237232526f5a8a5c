#include "settings/presets.h"

#include "settings/settings.h"

namespace settings {

namespace {

constexpr int LevelCount = 4;

// The numbers of one level; both profiles get the same, but for the release chance of the
// first three weapons at level 0 (see presetFirstReleases).
struct LevelNumbers {
    int16_t maxHealth, walkSpeed, swimSpeed, flySpeed, dodgeWalkSpeed, dodgeSwimSpeed, dodgeFlySpeed;
    int16_t weaponLevel;  // power and rate of all seven weapons
    int16_t canFly, canDodge, useMedkit, monsterDifficulty, throwPipebombs, steroidUsage;
};

constexpr LevelNumbers Levels[LevelCount] = {
    {25, 75, 40, 60, 100, 60, 80, 0, 0, 0, 0, 0, 0, 0},
    {100, 125, 75, 110, 150, 100, 130, 1, 0, 1, 1, 1, 0, 64},
    {200, 200, 150, 180, 330, 250, 300, 2, 1, 1, 0, 2, 1, 128},
    {350, 245, 200, 220, 470, 400, 440, 3, 1, 1, 1, 3, 1, 200},
};

constexpr int16_t Release = 10;
// applyPreset alone gives kick, pistol and shotgun 12 at level 0.
constexpr int16_t PresetFirstReleases[LevelCount] = {12, 10, 10, 10};
constexpr int WeaponTriples = 7;
constexpr int FirstThreeWeapons = 3;

// Writes a level into the profile reached through `field`: identity for the custom profile,
// presetTwin for the preset one.
void writeProfile(int16_t level, int16_t firstReleases, SettingId (*field)(SettingId)) {
    const LevelNumbers& n = Levels[level];
    auto set = [&](SettingId id, int16_t number) { theSettings.values[field(id)] = number; };
    set(CustomMaxHealth, n.maxHealth);
    set(CustomWalkSpeed, n.walkSpeed);
    set(CustomSwimSpeed, n.swimSpeed);
    set(CustomFlySpeed, n.flySpeed);
    set(CustomDodgeWalkSpeed, n.dodgeWalkSpeed);
    set(CustomDodgeSwimSpeed, n.dodgeSwimSpeed);
    set(CustomDodgeFlySpeed, n.dodgeFlySpeed);
    for (int w = 0; w < WeaponTriples; ++w) {
        set(static_cast<SettingId>(CustomKickPower + 3 * w), n.weaponLevel);
        set(static_cast<SettingId>(CustomKickRate + 3 * w), n.weaponLevel);
        set(static_cast<SettingId>(CustomKickRelease + 3 * w), w < FirstThreeWeapons ? firstReleases : Release);
    }
    set(CustomCanFly, n.canFly);
    set(CustomCanDodge, n.canDodge);
    set(CustomUseMedkit, n.useMedkit);
    set(CustomMonsterDifficulty, n.monsterDifficulty);
    set(CustomThrowPipebombs, n.throwPipebombs);
    set(CustomSteroidUsage, n.steroidUsage);
}

SettingId customField(SettingId id) { return id; }

bool validLevel(int16_t level) { return level >= 0 && level < LevelCount; }

}  // namespace

int16_t applyPreset(int16_t level) {
    if (!validLevel(level)) return 0;
    theSettings.values[Difficulty] = level;
    writeProfile(level, PresetFirstReleases[level], presetTwin);
    return 0;
}

int16_t resetCustomProfile(int16_t level) {
    if (!validLevel(level)) return 0;
    writeProfile(level, Release, customField);
    return 0;
}

}  // namespace settings
