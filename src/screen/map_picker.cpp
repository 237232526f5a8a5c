#include "common/text.h"
#include "platform/files/dos_files.h"
#include "screen/dialogs.h"

#include <cstring>

namespace screen {

int16_t listMapFiles(char (*entries)[EntrySize], int16_t capacity) {
    int16_t count = 0;
    for (const auto& name : platform::findDosFiles("MAP")) {
        if (count >= capacity) break;
        // The map the launch makes, and deletes after the game, is no map to choose.
        if (common::sameName(name.c_str(), "KOR-BOT.MAP")) continue;
        std::memset(entries[count], 0, EntrySize);
        common::copyText(name.c_str(), entries[count], EntrySize - 1);
        ++count;
    }
    return count;
}

int16_t MapPicker(UserMapList& list) {
    int16_t count = listMapFiles(list, UserMapCapacity);
    if (count == 0) {
        showError(23, 10, 57, 14, "No files matching *.MAP found.");
        return -1;
    }
    return ChoiceList(23, 2, 55, 23, "Choose User Map", list, count);
}

}  // namespace screen
