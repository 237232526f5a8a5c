/*
 * Keeps the whole help text of korbot-setup in a single constant string, apart from the code that
 * prints it.
 */
#include "shell/usage.h"

namespace shell {

// The pointer leads to a string literal, which lasts as long as the program runs: callers must
// neither free nor change it.
const char* usageText() {
    // The compiler joins the pieces into one string, so every line needs its own \n, or it runs
    // into the next. The help test wants each line shorter than 80 characters. Where a name fits,
    // its description starts after 17 columns, which is two blanks, the 14 letters of
    // XDG_STATE_HOME and one more blank. Nothing ties the file names and the default of 25 to the
    // code that uses them, so a change there has to be repeated here by hand.
    return "Usage: korbot-setup [-d]\n"
           "       korbot-setup -h | --help | -V | --version\n"
           "\n"
           "The setup and launch program of KOR-BOT, the add-on that puts computer opponents\n"
           "(the KOR-Bots) into Duke Nukem 3D 1.4/1.5. Start it in the game directory, in a\n"
           "terminal of at least 80 x 25: its menus set the bots, the players, the map and the\n"
           "game type, and \"Save & Launch KOR-BOT\" prepares the game's files and starts it.\n"
           "\n"
           "Options (only the first argument counts; the others are ignored):\n"
           "  -d             developer mode, for any first argument starting with -d or -D: adds\n"
           "                 \"Generate Map & Con files\" to the main menu\n"
           "  -h, --help     show this text and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "Files, in the current directory, found whatever the case of their letters:\n"
           "  KOR-BOT.SET    the settings: read at start, written when they are saved\n"
           "  DUKE3D.CFG     read for the modem and serial defaults, copied to KOR-BOT.INI\n"
           "  KOR-BOT.CTP    the template of the control script KOR-BOT.CON\n"
           "  *.MAP          the maps; the chosen one is rewritten as KOR-BOT.MAP\n"
           "  DUKE3D.GRP     standard levels missing on disk are extracted with GRPUNPAK.EXE\n"
           "  COMMIT.DAT     changed for a modem, serial or network game, put back afterwards\n"
           "  KOR-BOT.BIN    when present, the picture shown at exit\n"
           "  KOR-BOT.MAP, KOR-BOT.CON, KOR-BOT.INI and kor-bot.dat are made for a launch and\n"
           "  deleted after the game. The launch keeps a journal of what it makes and changes,\n"
           "  so that a launch that was interrupted is put right at the next start.\n"
           "\n"
           "Environment:\n"
           "  ESCDELAY       milliseconds to wait before a lone Escape counts as the Escape key\n"
           "                 (default 25)\n"
           "  TERM, COLORTERM, LANG  the terminal's colours and character set\n"
           "  XDG_STATE_HOME DOSBox's own output goes to $XDG_STATE_HOME/korbot-setup/dosbox.log\n"
           "                 (or ~/.local/state/korbot-setup/dosbox.log)\n"
           "\n"
           "See korbot-setup(1).\n";
}

}  // namespace shell
