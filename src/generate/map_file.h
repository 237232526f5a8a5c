#pragma once

namespace generate {

// Binary copy: 1 copied, 0 the source cannot be opened or the destination cannot be created.
int copyFile(const char* source, const char* destination);
// Rewrites a map in place: 0 done, 1 the map cannot be read, -1 the new file cannot be created.
int patchMap(const char* fileName);
// Copies the chosen map to KOR-BOT.MAP and patches it.
int prepareMapFile();

}  // namespace generate
