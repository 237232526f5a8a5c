/*
 * Runs a setup session from the first banner to the last screen. runSetup layers the settings: a
 * preset first, then the modem entries of duke3d.cfg, then KOR-BOT.SET, so a later source wins
 * over an earlier one. After that come the journal, the title screen and the menu loop. At the end
 * either the exit picture stays up or the screen found at the start returns.
 */
#include "shell/startup.h"

#include "common/text.h"
#include "config/config_file.h"
#include "generate/journal.h"
#include "menu/menu_tree.h"
#include "platform/files/dos_files.h"
#include "platform/terminal/console.h"
#include "screen/area.h"
#include "screen/dialogs.h"
#include "settings/presets.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace shell {

using namespace settings;

namespace {

constexpr uint8_t AttrWhiteOnBlack = 0x0F;
constexpr uint8_t LightShade = 176;

// Links a key of the "Comm Setup" section to the settings value that names its text slot.
struct CommDefault {
    const char* key;
    SettingId slotValue;
    bool quoted;               // the text between the first two double quotes
    const char* defaultText;   // what a value beginning with "~" stands for; null: quoted keys
};

constexpr CommDefault CommDefaults[] = {
    {"InitString", InitStringSlot, true, nullptr},   {"HangupString", HangupStringSlot, true, nullptr},
    {"ComPort", ComPortSlot, false, "Default"},      {"PortSpeed", PortSpeedSlot, false, "9600"},
    {"IrqNumber", IrqSlot, false, "Default"},        {"UartAddress", UartSlot, false, "Default"},
};

// Builds one full-width row; the two corners replace the first and last fill characters.
std::string bannerBoxLine(uint8_t left, uint8_t fill, uint8_t right) {
    std::string line(platform::ScreenColumns, static_cast<char>(fill));
    line.front() = static_cast<char>(left);
    line.back() = static_cast<char>(right);
    return line;
}

}  // namespace

void showBanner() {
    platform::streamWrite("KOR-BOT Professional Violent Mode Run-Time  Version 3.0\n");
    platform::delayMs(1000);
    platform::hideCursor();
    // Scrolls what was on the screen up and out of sight.
    for (int i = 0; i < 27; ++i) {
        platform::delayMs(5);
        platform::streamWrite("\n");
    }
    platform::placeCursor(1, 1);
    // Borders, padding and the 35-character title make 1 + 23 + 35 + 20 + 1 = 80 columns. The
    // three box rows are written without line breaks between them.
    std::string middle = "\xba" + std::string(23, ' ') + "Duke Nukem 3D - KOR-BOT Version 3.0" + std::string(20, ' ') + "\xba";
    platform::streamWrite(bannerBoxLine(201, 205, 187).c_str());
    platform::streamWrite(middle.c_str());
    platform::streamWrite(bannerBoxLine(200, 205, 188).c_str());
    platform::streamWrite("KB_Startup: Keyboard started\n");
    platform::streamWrite("Using Setup file: KOR-BOT.SET\n");
    platform::delayMs(300);
    // Bright backgrounds instead of blinking need no switch here: our screen always shows them.
}

void readCommDefaults() {
    // This has to come before the early return below: loadSettings leaves the list alone when it
    // finds no valid settings file.
    rebuildPriorityList();
    config::ConfigFile file;
    if (config::readConfigFile("duke3d.cfg", file) != 1) {
        config::freeConfigFile(file);
        return;
    }
    for (const CommDefault& entry : CommDefaults) {
        char found[256];
        // A key that is not found leaves its slot as it was.
        if (config::findConfigValue("Comm Setup", entry.key, found, sizeof found, file) != 1) continue;
        char unquoted[sizeof found];
        const char* text = found;
        if (entry.quoted) {
            common::unquoteText(found, unquoted);
            text = unquoted;
        } else if (found[0] == '~') {
            text = entry.defaultText;
        }
        // The settings value gives the slot number, so InitString goes to slot 16 by default.
        // setSlotText cuts a text that is too long.
        setSlotText(value(entry.slotValue), text);
    }
    config::freeConfigFile(file);
}

void drawTitleScreen() {
    screen::SaveArea image;
    image.cells.resize(platform::ScreenBytes);
    for (int cell = 0; cell < platform::ScreenColumns * platform::ScreenRows; ++cell) {
        // A cell is two bytes, the character and then its attribute.
        image.cells[2 * cell] = LightShade;
        image.cells[2 * cell + 1] = screen::AttrBackdrop;
    }
    char title[platform::ScreenColumns + 1];
    // Four blanks and a field padded to 76 make 80 characters, so the loop below finds one for
    // each column.
    std::snprintf(title, sizeof title, "    %-76s", "Duke 3D 1.4/1.5 KOR-BOT Setup Version 3.0");
    const int lastRow = (platform::ScreenRows - 1) * platform::ScreenColumns;
    for (int column = 0; column < platform::ScreenColumns; ++column) {
        image.cells[2 * column] = static_cast<uint8_t>(title[column]);
        image.cells[2 * column + 1] = screen::AttrHelpLine;
        image.cells[2 * (lastRow + column)] = ' ';
        image.cells[2 * (lastRow + column) + 1] = screen::AttrHelpLine;
    }
    screen::restoreArea(0, 0, 79, 24, image, 1);
}

// Repeats the menu until the user may leave. A result other than 0 returns at once, without the
// question about saving.
int16_t runMainMenu() {
    for (;;) {
        int16_t result = menu::runMenu(menu::menuOf(menu::MenuId::Main));
        if (result != 0) return result;
        // 0 goes back to the menu, 2 saves first, and other answers leave without saving.
        switch (screen::ConfirmBox(31, 9, 49, 16, "Save Settings", "before exiting?")) {
        case 0:
            continue;
        case 2:
            if (saveSettings()) return 0;
            // Nothing is lost: the user can put the fault right and answer again.
            screen::showFailure("Settings could not be saved.");
            continue;
        default:
            return 0;
        }
    }
}

// Returns 1 when the picture was drawn and 0 when its file could not be opened; in that case the
// screen is left as it is.
int16_t showExitScreen() {
    FILE* file = platform::openDosFile("KOR-BOT.BIN", "rb");
    if (file == nullptr) return 0;
    screen::SaveArea picture;
    picture.cells.resize(platform::ScreenBytes);
    std::size_t read = std::fread(picture.cells.data(), 1, picture.cells.size(), file);
    // Cells that a short file does not reach are blanks.
    for (std::size_t i = read; i < picture.cells.size(); ++i) {
        // Even offsets hold characters and odd ones attributes, so a file that ends in the middle
        // of a cell still gets a matching attribute.
        picture.cells[i] = i % 2 == 0 ? uint8_t{' '} : screen::AttrPlain;
    }
    screen::restoreArea(0, 0, 79, 24, picture, 1);
    platform::placeCursor(5, 24);
    std::fclose(file);
    return 1;
}

bool runSetup(bool developerMode) {
    platform::setAttribute(AttrWhiteOnBlack);
    // Cursor and screen are recorded before the banner scrolls the old contents away.
    const int startColumn = platform::cursorColumn();
    const int startRow = platform::cursorRow();
    applyPreset(2);
    screen::SaveArea startScreen = screen::saveArea(0, 0, 79, 24);
    showBanner();
    readCommDefaults();
    // Loading after readCommDefaults lets saved texts replace those from duke3d.cfg.
    loadSettings();
    menu::buildMenus(developerMode);
    // A launch that was stopped where it could not clean up is put right before anything else.
    const std::string notUndone = generate::playBackJournal();
    // The title fills the whole screen, so the failure message has to wait until it is drawn.
    drawTitleScreen();
    if (!notUndone.empty()) screen::showFailure(notUndone.c_str());
    runMainMenu();
    platform::setAttribute(screen::AttrPlain);
    platform::showCursor();
    const bool pictureShown = showExitScreen() == 1;
    if (!pictureShown) {
        screen::restoreArea(0, 0, 79, 24, startScreen, 1);
        platform::placeCursor(startColumn, startRow);
    }
    // The caller passes this on to closeTerminal.
    return pictureShown;
}

}  // namespace shell
