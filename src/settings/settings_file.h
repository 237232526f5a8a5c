#pragma once

// KOR-BOT.SET: the settings between runs.

namespace settings {

void loadSettings();
void saveSettings();

}  // namespace settings
