/*
 * Plays a fake modem session on the terminal: a driver banner, prompts with text typed slowly
 * after them, and a closing line. The strings sit in one table, and runModemJoke picks them by
 * index, pairing a prompt with the text that follows it on the same row.
 */
#include "launch/launch.h"

#include "platform/terminal/console.h"

namespace launch {

namespace {

constexpr int JokeTextCount = 27;

// Entries 0 to 12 are printed in table order and the rest are picked by number, so moving an entry
// changes the session.
const char* const JokeTexts[JokeTextCount] = {
    "--------------------------------",
    "KOR-BOT Device Driver Version 3.0",
    "--------------------------------",
    "",
    "o  2 Player Game",
    "o  KOR-BOT Game",
    "o  Answer Mode",
    "",
    "Looking for KOR-BOT at sector 0x3f81, cilinder 1...",
    "KOR-BOT Speed = FAST",
    "KOR-BOT version 3.0",
    "Clearing Pending Interrupts.",
    "Initializing KOR-BOT",
    "KOR-BOT command : ",
    "KOR-BOT command : ",
    "KOR-BOT response: ",
    "KOR-BOT response: ",
    "Waiting for bot to arrive... ",
    "CONNECT KOR-BOT/VER 3.0",
    "Attempting to connect with KOR-BOT, press escape to abort.",
    "Looking for KOR-BOT/VER 3.0 player",
    "Found KOR-BOT.",
    "+++",
    "AT BOT WAIT",
    "AT BOT WAIT",
    "OK",
    "...+.++",
};

void printLine(const char* text) {
    platform::streamWrite(text);
    platform::streamPut('\n');
}

}  // namespace

// Mode 1 waits before the text and after each character, so "AT BOT WAIT" takes 1000 + 11 * 100 =
// 2100 ms. Mode 2 waits only after characters, and mode 0 not at all.
void typeOutText(const char* text, int mode) {
    if (mode == 1) platform::delayMs(1000);
    for (const char* c = text; *c != '\0'; ++c) {
        platform::streamPut(*c);
        if (mode == 1) platform::delayMs(100);
        if (mode == 2) platform::delayMs(*c == '+' ? 100 : 1000);
    }
    platform::streamPut('\n');
}

void runModemJoke() {
    for (int i = 0; i <= 12; ++i) printLine(JokeTexts[i]);
    // Written without a newline, so the typed text continues the prompt's row and typeOutText ends
    // it.
    platform::streamWrite(JokeTexts[13]);
    typeOutText(JokeTexts[22], 1);
    platform::streamWrite(JokeTexts[14]);
    typeOutText(JokeTexts[23], 1);
    platform::streamWrite(JokeTexts[15]);
    typeOutText(JokeTexts[24], 1);
    platform::streamWrite(JokeTexts[16]);
    typeOutText(JokeTexts[25], 0);
    printLine(JokeTexts[17]);
    platform::delayMs(1500);
    printLine(JokeTexts[18]);
    platform::delayMs(1500);
    printLine(JokeTexts[19]);
    platform::streamWrite(JokeTexts[20]);
    typeOutText(JokeTexts[26], 2);
    printLine(JokeTexts[21]);
}

}  // namespace launch
