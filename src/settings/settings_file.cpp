#include "settings/settings_file.h"

#include "common/text.h"
#include "platform/files/dos_files.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstring>

namespace settings {

namespace {

constexpr const char* SettingsFileName = "KOR-BOT.SET";
constexpr int MagicSize = 6;
constexpr int ValuesOffset = MagicSize;
constexpr int TextsOffset = ValuesOffset + 2 * SettingCount;
constexpr int TextFieldCount = 11;

struct TextField {
    SettingId slotValue;  // the value that names the field's slot
    int length;
};

constexpr TextField TextFields[TextFieldCount] = {
    {MapNameSlot, 13},    {SocketSlot, 8},       {PlayerNameSlot, 11}, {PhoneSlot, 20},
    {InitStringSlot, 51}, {HangupStringSlot, 51}, {ComPortSlot, 8},    {IrqSlot, 8},
    {UartSlot, 8},        {PortSpeedSlot, 8},    {GamePathSlot, 41},
};

constexpr int textFieldsSize() {
    int size = 0;
    for (const TextField& field : TextFields) size += field.length;
    return size;
}

constexpr int FileSize = TextsOffset + textFieldsSize();
static_assert(FileSize == 445);

using Image = unsigned char[FileSize];

void putValue(Image image, int index, int16_t value) {
    auto bits = static_cast<uint16_t>(value);
    image[ValuesOffset + 2 * index] = static_cast<unsigned char>(bits & 0xFF);
    image[ValuesOffset + 2 * index + 1] = static_cast<unsigned char>(bits >> 8);
}

int16_t getValue(const Image image, int index) {
    auto bits = static_cast<uint16_t>(image[ValuesOffset + 2 * index] | image[ValuesOffset + 2 * index + 1] << 8);
    return static_cast<int16_t>(bits);
}

// --- Repair of values that would index outside the slot, weapon or generation tables ---

constexpr SettingId CustomLevelCodes[] = {
    CustomKickPower,     CustomKickRate,     CustomPistolPower,   CustomPistolRate,
    CustomShotgunPower,  CustomShotgunRate,  CustomChaingunPower, CustomChaingunRate,
    CustomRpgPower,      CustomRpgRate,      CustomShrinkerPower, CustomShrinkerRate,
    CustomExpanderPower, CustomExpanderRate, CustomMonsterDifficulty,
};

void keepInRange(SettingId id, int low, int high) {
    int16_t& v = theSettings.values[id];
    if (v < low || v > high) v = DefaultSettings.values[id];
}

bool priorityIsPermutation() {
    bool seen[WeaponCount + 1] = {};
    for (int i = 0; i < WeaponCount; ++i) {
        int weapon = theSettings.values[PriorityWeapon1 + i];
        if (weapon < 1 || weapon > WeaponCount || seen[weapon]) return false;
        seen[weapon] = true;
    }
    return true;
}

void repairValues() {
    // The values naming the stored slots never hold anything but their fixed numbers.
    for (const TextField& field : TextFields) {
        theSettings.values[field.slotValue] = DefaultSettings.values[field.slotValue];
    }
    keepInRange(Difficulty, 0, 4);
    keepInRange(GameType, 6, 9);
    keepInRange(ConnectType, 13, 15);
    for (SettingId id : CustomLevelCodes) {
        keepInRange(id, 0, 3);
        keepInRange(presetTwin(id), 0, 3);
    }
    if (!priorityIsPermutation()) {
        for (int i = 0; i < WeaponCount; ++i) {
            theSettings.values[PriorityWeapon1 + i] = DefaultSettings.values[PriorityWeapon1 + i];
        }
    }
}

// --- The record as file bytes, and back ---

void putValues(Image image) {
    std::memcpy(image, "KOR30", MagicSize);
    for (int i = 0; i < SettingCount; ++i) putValue(image, i, theSettings.values[i]);
}

// The text cut to the field, then zeros.
void putTexts(Image image) {
    int offset = TextsOffset;
    for (const TextField& field : TextFields) {
        const char* text = slotOf(field.slotValue);
        std::size_t length = std::strlen(text);
        if (length > static_cast<std::size_t>(field.length)) length = static_cast<std::size_t>(field.length);
        std::memset(image + offset, 0, static_cast<std::size_t>(field.length));
        std::memcpy(image + offset, text, length);
        offset += field.length;
    }
}

void takeValues(const Image image) {
    for (int i = 0; i < SettingCount; ++i) theSettings.values[i] = getValue(image, i);
}

// Only the bytes that the file reached are laid over the slot; the rest of the slot stays as
// it was. A whole field without a zero byte is the whole text, cut to the slot's capacity.
void takeTexts(const Image image, int textBytes) {
    int offset = TextsOffset;
    for (const TextField& field : TextFields) {
        int reached = textBytes - (offset - TextsOffset);
        if (reached <= 0) break;
        if (reached > field.length) reached = field.length;
        char* slot = slotOf(field.slotValue);
        int room = slotCapacityOf(field.slotValue) - 1;
        int copied = reached < room ? reached : room;
        std::memcpy(slot, image + offset, static_cast<std::size_t>(copied));
        if (reached == field.length) slot[copied] = '\0';
        slot[room] = '\0';
        offset += field.length;
    }
}

}  // namespace

void loadSettings() {
    // A save stopped by a kill leaves at most its one temporary; the settings file is whole.
    platform::removeReplacementLeftover(SettingsFileName);
    FILE* file = platform::openDosFile(SettingsFileName, "rb");
    if (file == nullptr) return;
    char magic[MagicSize + 1] = {};
    if (std::fread(magic, 1, MagicSize, file) != MagicSize || !common::sameText(magic, "KOR30")) {
        std::fclose(file);
        return;
    }
    // Reading stops at the end of a short file and never goes beyond the record; value bytes
    // that the file does not reach keep the record's.
    Image image = {};
    putValues(image);
    int got = static_cast<int>(std::fread(image + MagicSize, 1, FileSize - MagicSize, file));
    std::fclose(file);

    takeValues(image);
    repairValues();
    takeTexts(image, got - (TextsOffset - MagicSize));
    rebuildPriorityList();
}

bool saveSettings() {
    Image image = {};
    putValues(image);
    putTexts(image);
    return platform::replaceDosFile(SettingsFileName, image, FileSize);
}

}  // namespace settings
