/*
 * Turns the current settings into the text that replaces each control-file keyword. The work is
 * done by computeKeywordTexts, which overwrites the shared KeywordTexts buffers, so it must run
 * again after a setting changes and before the texts are read. Plain numbers are printed as they
 * are, level codes are looked up in the tables here, and on/off flags become a "//" marker or an
 * empty text. The keyword names, the buffers and the ControlKeyword enum are tied together only by
 * their shared index.
 */
#include "generate/keyword_texts.h"

#include "generate/control_file.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstring>

namespace generate {

// The order must match ControlKeyword entry for entry, as nothing else links a name to its text. A
// keyword added in only one of the two shifts the ones after it.
const char* const ControlKeywordTable[ControlKeywordCount] = {
    "KORBOTSTRENGTH",     "DODGESWIMSPEED",      "DODGEFLYSPEED",     "DODGEWALKSPEED",
    "BOTSWIMSPEED",       "BOTFLYSPEED",         "BOTWALKSPEED",      "USEMEDKIT",
    "SHOOTPOWERKICK",     "SHOOTPOWERPISTOL",    "SHOOTPOWERSHOTGUN", "SHOOTPOWERCHAINGUN",
    "SHOOTPOWERRPG",      "SHOOTPOWERSHRINKFREEZ", "SHOOTRATEPISTOL", "SHOOTRATESHOTGUN",
    "SHOOTRATECHAINGUN",  "SHOOTRATERPG",        "SHOOTRATESHRINKFREEZ", "CANBOTDODGE",
    "CANBOTFLY",          "SHOOTSOUNDSHRINKFREEZ", "PISTOLCHANGE",    "SHOTGUNCHANGE",
    "CHAINGUNCHANGE",     "RPGCHANGE",           "SHRINKFREEZCHANGE", "SHOOTPIPES",
    "REINCARNATEON",      "STEROIDUSAGE",        "ITEMRESPAWN",       "MONSTERRESPAWN",
    "BOTRESPAWN",         "KILLPLAYERCODE",      "KORRESPAWNTIME",    "GETALLAMMO",
    "GETALLITEMS",        "PISTOLRNDCHANGE",     "SHOTGUNRNDCHANGE",  "CHAINGUNRNDCHANGE",
    "RPGRNDCHANGE",       "SHRINKFREEZRNDCHANGE", "WEAP1",            "WEAP2",
    "WEAP3",              "WEAP4",               "WEAP5",             "MULTIPLAYON",
};

// The longest text the tables can give is five expander commands, 81 characters, so 256 bytes
// leave ample room.
char KeywordTexts[ControlKeywordCount][256];

const char* const AttackCommands[WeaponRowCount] = {
    "addphealth -5", "shoot SHOTSPARK1", "shoot SHOTGUN", "shoot CHAINGUN",
    "spawn FAKE_RPG", "shoot SHRINKER",  "shoot GROWSPARK",
};

// The RPG and shrinker rows hold 1 throughout, so their power level does not change the text. The
// expander starts at two repeats.
const int16_t PowerRepeatTable[WeaponRowCount][LevelCount] = {
    {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 1, 1, 1}, {1, 1, 1, 1}, {2, 3, 4, 5},
};

const int16_t ShootRateTable[RateRowCount][LevelCount] = {
    {4, 3, 2, 1}, {24, 18, 12, 6}, {4, 3, 2, 1}, {32, 24, 16, 8}, {16, 12, 8, 4}, {4, 3, 2, 1},
};

const int16_t PriorityWeightTable[5] = {0, 3, 5, 9, 25};

namespace {

using settings::SettingId;

// Indexes AttackCommands and PowerRepeatTable directly, and ShootRateTable after subtracting
// Pistol. Kick must stay first, and must not be given to setRateText, where it would become row
// -1.
enum Row { Kick, Pistol, Shotgun, Chaingun, Rpg, Shrinker, Expander };

// A settings file may bring any number; the tables are only ever read inside their rows.
int levelIndex(int16_t level) {
    return level < 0 ? 0 : level >= LevelCount ? LevelCount - 1 : level;
}

// Callers name the Custom field, and profileValue decides whether that field or its preset
// counterpart is read.
int16_t profile(SettingId customField) {
    return settings::profileValue(customField);
}

void setText(int keyword, const char* text) {
    std::snprintf(KeywordTexts[keyword], sizeof KeywordTexts[keyword], "%s", text);
}

void setDecimal(int keyword, int32_t number) {
    std::snprintf(KeywordTexts[keyword], sizeof KeywordTexts[keyword], "%d", static_cast<int>(number));
}

// Writes one leading space, then the row's command with a space after it for each repeat: the
// pistol at level 2 gives three times "shoot SHOTSPARK1 ". The running length counts on nothing
// being cut off, since snprintf returns the length it wanted to write. Longer commands or higher
// repeats must still fit the buffer, or room - length would wrap around.
void setPowerText(int keyword, Row row, SettingId powerField) {
    char* text = KeywordTexts[keyword];
    std::size_t room = sizeof KeywordTexts[keyword];
    std::size_t length = static_cast<std::size_t>(std::snprintf(text, room, " "));
    for (int i = 0; i < PowerRepeatTable[row][levelIndex(profile(powerField))]; ++i) {
        length += static_cast<std::size_t>(std::snprintf(text + length, room - length, "%s ", AttackCommands[row]));
    }
}

void setRateText(int keyword, Row row, SettingId rateField) {
    std::snprintf(KeywordTexts[keyword], sizeof KeywordTexts[keyword], " %d ",
                  ShootRateTable[row - Pistol][levelIndex(profile(rateField))]);
}

// Release chances 0 to 100 become -1 to 256.
int32_t releaseNumber(int16_t chance) {
    // Multiplying before dividing keeps the precision: 10 gives 2570 / 100 = 25, less 1 is 24. The
    // division drops the fraction, so 50 gives 127.
    return int32_t{chance} * 257 / 100 - 1;
}

const char* markerWhenSet(int16_t flag) {
    return flag != 0 ? "//" : "";
}

const char* markerWhenClear(int16_t flag) {
    return flag != 0 ? "" : "//";
}

const char* respawnText(int16_t flag) {
    return flag != 0 ? "rnd 255" : "rnd -1";
}

// Numbers outside 1 to 5 take the nearest weapon's weight: 0 gives 0 and 6 gives 25.
int16_t priorityWeight(int16_t weaponNumber) {
    int index = weaponNumber < 1 ? 0 : weaponNumber > 5 ? 4 : weaponNumber - 1;
    return PriorityWeightTable[index];
}

}  // namespace

void computeKeywordTexts() {
    using namespace settings;
    // Shrinker and expander share one set of keywords, and this flag picks which of them fills it.
    const bool shrinker = value(UseShrinker) != 0;
    const int16_t gameType = value(GameType);
    const bool multiplayer = gameType >= 7 && gameType <= 9;

    setDecimal(KorbotStrength, profile(CustomMaxHealth));
    setDecimal(DodgeSwimSpeed, profile(CustomDodgeSwimSpeed));
    setDecimal(DodgeFlySpeed, profile(CustomDodgeFlySpeed));
    setDecimal(DodgeWalkSpeed, profile(CustomDodgeWalkSpeed));
    setDecimal(BotSwimSpeed, profile(CustomSwimSpeed));
    setDecimal(BotFlySpeed, profile(CustomFlySpeed));
    setDecimal(BotWalkSpeed, profile(CustomWalkSpeed));
    // Here a set flag writes the marker, while the dodge and fly flags further down write it when
    // clear. Swapping the two helpers would reverse the setting.
    setText(UseMedkit, markerWhenSet(profile(CustomUseMedkit)));
    setPowerText(ShootPowerKick, Kick, CustomKickPower);
    setPowerText(ShootPowerPistol, Pistol, CustomPistolPower);
    setPowerText(ShootPowerShotgun, Shotgun, CustomShotgunPower);
    setPowerText(ShootPowerChaingun, Chaingun, CustomChaingunPower);
    setPowerText(ShootPowerRpg, Rpg, CustomRpgPower);
    if (shrinker) {
        setPowerText(ShootPowerShrinkFreez, Shrinker, CustomShrinkerPower);
    } else {
        setPowerText(ShootPowerShrinkFreez, Expander, CustomExpanderPower);
    }
    setRateText(ShootRatePistol, Pistol, CustomPistolRate);
    setRateText(ShootRateShotgun, Shotgun, CustomShotgunRate);
    setRateText(ShootRateChaingun, Chaingun, CustomChaingunRate);
    setRateText(ShootRateRpg, Rpg, CustomRpgRate);
    if (shrinker) {
        setRateText(ShootRateShrinkFreez, Shrinker, CustomShrinkerRate);
    } else {
        setRateText(ShootRateShrinkFreez, Expander, CustomExpanderRate);
    }
    setText(CanBotDodge, markerWhenClear(profile(CustomCanDodge)));
    setText(CanBotFly, markerWhenClear(profile(CustomCanFly)));
    std::snprintf(KeywordTexts[ShootSoundShrinkFreez], sizeof KeywordTexts[ShootSoundShrinkFreez], "sound %s", shrinker ? "SHRINKER_FIRE" : "EXPANDERSHOOT");
    setDecimal(PistolChange, profile(CustomPistolRelease));
    setDecimal(ShotgunChange, profile(CustomShotgunRelease));
    setDecimal(ChaingunChange, profile(CustomChaingunRelease));
    setDecimal(RpgChange, profile(CustomRpgRelease));
    setDecimal(ShrinkFreezChange, profile(shrinker ? CustomShrinkerRelease : CustomExpanderRelease));
    setText(ShootPipes, markerWhenSet(profile(CustomThrowPipebombs)));
    // Empty whatever the settings are.
    setText(ReincarnateOn, "");
    setDecimal(SteroidUsage, profile(CustomSteroidUsage));
    setText(ItemRespawn, respawnText(value(RespawnItems)));
    setText(MonsterRespawn, respawnText(value(RespawnMonsters)));
    setText(BotRespawn, respawnText(value(RespawnBot)));
    setText(KillPlayerCode, multiplayer ? "// " : " ");
    // Widened before multiplying, as a large setting times 32 no longer fits 16 bits. A setting of
    // 10 gives 320.
    setDecimal(KorRespawnTime, int32_t{value(RespawnTime)} * 32);
    setText(GetAllAmmo, markerWhenClear(value(AllWeapons)));
    setText(GetAllItems, markerWhenClear(value(AllItems)));
    // The same release settings as above, now rescaled by releaseNumber; the Change keywords carry
    // them unscaled.
    setDecimal(PistolRndChange, releaseNumber(profile(CustomPistolRelease)));
    setDecimal(ShotgunRndChange, releaseNumber(profile(CustomShotgunRelease)));
    setDecimal(ChaingunRndChange, releaseNumber(profile(CustomChaingunRelease)));
    setDecimal(RpgRndChange, releaseNumber(profile(CustomRpgRelease)));
    // The random release follows the shrinker even when the expander is chosen.
    setDecimal(ShrinkFreezRndChange, releaseNumber(profile(CustomShrinkerRelease)));
    // Relies on Weap1 to Weap5 and PriorityWeapon1 to PriorityWeapon5 both being consecutive in
    // their enums.
    for (int position = 0; position < 5; ++position) {
        setDecimal(Weap1 + position, priorityWeight(value(static_cast<SettingId>(PriorityWeapon1 + position))));
    }
    // The reverse of KillPlayerCode: exactly one of the two carries the marker.
    setText(MultiplayOn, multiplayer ? " " : "// ");
}

}  // namespace generate
