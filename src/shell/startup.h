#pragma once

#include <cstdint>

// The program's main flow: start screen, banner, start values, title screen, main menu with the
// save question, and the way out through the exit picture or the user's own screen.

namespace shell {

void showBanner();
// The modem and serial start values from DUKE3D.CFG; a missing file leaves the defaults.
void readCommDefaults();
void drawTitleScreen();
// 0 when the user left the main menu, -1 when the game was launched.
int16_t runMainMenu();
// 1 when KOR-BOT.BIN was shown, 0 when there is none.
int16_t showExitScreen();

// Everything from the colours to the last screen; true when the exit picture stays shown.
bool runSetup(bool developerMode);

}  // namespace shell
