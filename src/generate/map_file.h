#pragma once

namespace generate {

// Where a map is while it is rewritten.
inline constexpr const char* TemporaryMapName = "@~a1532d.tmp";

// Binary copy: 1 copied, 0 the source cannot be opened or the destination cannot be created or
// written whole. The destination is a file of the program's own, made fresh.
int copyFile(const char* source, const char* destination);
// As copyFile, but the destination is the user's own file (COMMIT.DAT), replaced in its place
// with its link and permission bits kept; after a failure it is as it was.
int putBackFile(const char* backup, const char* destination);
// Rewrites a map in place: 0 done, 1 the map cannot be read (it is then gone),
// -1 the new file cannot be created or written whole (the map is then put back as it was). The
// temporary file "@~a1532d.tmp" never stays.
int patchMap(const char* fileName);
// Copies the chosen map to KOR-BOT.MAP and patches it: 0 done, 1 the map cannot be read, -1
// KOR-BOT.MAP cannot be made whole.
int prepareMapFile();

}  // namespace generate
