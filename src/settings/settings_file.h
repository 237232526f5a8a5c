#pragma once

// KOR-BOT.SET: the settings between runs.

namespace settings {

void loadSettings();
// False when the file could not be written; the old one is then as it was.
bool saveSettings();

}  // namespace settings
