#pragma once

namespace generate {

inline constexpr int ControlKeywordCount = 48;
extern const char* const ControlKeywordTable[ControlKeywordCount];

// The replacement texts of the last computeKeywordTexts, one per keyword, each under 256 characters.
extern char KeywordTexts[ControlKeywordCount][256];
void computeKeywordTexts();

// KOR-BOT.CTP into KOR-BOT.CON: 0 generated, 1 no template, -1 KOR-BOT.CON cannot be created
// or written whole (it is then deleted).
int generateControlFile();

}  // namespace generate
