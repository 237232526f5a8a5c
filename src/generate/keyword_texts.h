#pragma once

#include <cstdint>

// The numbers behind the replacement texts of the control file's placeholders.

namespace generate {

// The index of each keyword in ControlKeywordTable and KeywordTexts.
enum ControlKeyword : int {
    KorbotStrength = 0,
    DodgeSwimSpeed,
    DodgeFlySpeed,
    DodgeWalkSpeed,
    BotSwimSpeed,
    BotFlySpeed,
    BotWalkSpeed,
    UseMedkit,
    ShootPowerKick,
    ShootPowerPistol,
    ShootPowerShotgun,
    ShootPowerChaingun,
    ShootPowerRpg,
    ShootPowerShrinkFreez,
    ShootRatePistol,
    ShootRateShotgun,
    ShootRateChaingun,
    ShootRateRpg,
    ShootRateShrinkFreez,
    CanBotDodge,
    CanBotFly,
    ShootSoundShrinkFreez,
    PistolChange,
    ShotgunChange,
    ChaingunChange,
    RpgChange,
    ShrinkFreezChange,
    ShootPipes,
    ReincarnateOn,
    SteroidUsage,
    ItemRespawn,
    MonsterRespawn,
    BotRespawn,
    KillPlayerCode,
    KorRespawnTime,
    GetAllAmmo,
    GetAllItems,
    PistolRndChange,
    ShotgunRndChange,
    ChaingunRndChange,
    RpgRndChange,
    ShrinkFreezRndChange,
    Weap1,
    Weap2,
    Weap3,
    Weap4,
    Weap5,
    MultiplayOn,
};

inline constexpr int WeaponRowCount = 7;  // kick, pistol, shotgun, chaingun, RPG, shrinker, expander
inline constexpr int LevelCount = 4;      // level codes 0 to 3

// The attack command of each weapon row and how often a power level repeats it.
extern const char* const AttackCommands[WeaponRowCount];
extern const int16_t PowerRepeatTable[WeaponRowCount][LevelCount];

// The number written for a rate level; the kick has no row.
inline constexpr int RateRowCount = 6;  // pistol, shotgun, chaingun, RPG, shrinker, expander
extern const int16_t ShootRateTable[RateRowCount][LevelCount];

// The weight of each weapon number 1 to 5 (entry 0 is weapon 1).
extern const int16_t PriorityWeightTable[5];

}  // namespace generate
