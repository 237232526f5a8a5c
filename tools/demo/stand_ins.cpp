#include "stand_ins.h"

#include "demo_game.h"

namespace demo {
namespace {

// The path inside single quotes, safe whatever characters it holds.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// How a stand-in begins: what tells it from a real program.
std::string standInMark(const char* name) {
    return std::string("#!/bin/sh\n# Stand-in for ") + name + ", made by korbot-demo";
}

// The part both stand-ins share: how they were started and what the setup program prepared.
std::string reportHead(const char* name, const std::filesystem::path& botLister) {
    return standInMark(name) + ": reports how KOR-BOT setup started it.\n"
           "log=" + StandInLog + "\n"
           "lister=" + shellQuoted(botLister.string()) + "\n"
           "{\n"
           "  echo \"== " + name + " stand-in, started in $(pwd)\"\n"
           "  echo \"Command line: " + name + " $*\"\n"
           "  printf 'Arguments:'; for word in \"$@\"; do printf ' [%s]' \"$word\"; done; echo\n"
           "  if [ -f KOR-BOT.CON ]; then\n"
           "    echo 'First lines of KOR-BOT.CON:'; head -n 4 KOR-BOT.CON | sed 's/^/  /'\n"
           "  else\n"
           "    echo 'KOR-BOT.CON: missing'\n"
           "  fi\n"
           "  if [ -f KOR-BOT.MAP ]; then \"$lister\" KOR-BOT.MAP; else echo 'KOR-BOT.MAP: missing'; fi\n";
}

// Waits for one key in the terminal's own modes, and puts them back.
constexpr const char* WaitForKey =
    "if [ -t 0 ]; then\n"
    "  printf 'Press a key to end the game...'\n"
    "  modes=$(stty -g)\n"
    "  stty -icanon -echo min 1 time 0\n"
    "  dd bs=1 count=1 >/dev/null 2>&1\n"
    "  stty \"$modes\"\n"
    "  echo\n"
    "fi\n";

}  // namespace

std::string gameStandIn(const std::filesystem::path& botLister) {
    return reportHead("DUKE3D.EXE", botLister) + "} | tee -a \"$log\"\n" + WaitForKey;
}

bool isGameStandIn(const std::string& bytes) {
    return bytes.rfind(standInMark("DUKE3D.EXE"), 0) == 0;
}

std::string launcherStandIn(const std::filesystem::path& botLister) {
    // The setup file is named on the command line; the launcher's own file is COMMIT.DAT. Each is
    // found as the setup program finds a DOS name: spelt in capitals when that is there, else the
    // first spelling in byte order. The player's name in the setup file may be in any case.
    return reportHead("COMMIT.EXE", botLister) +
           "  dos_file() {\n"
           "    if [ -f \"$1\" ]; then echo \"./$1\"\n"
           "    else find . -maxdepth 1 -iname \"$1\" | LC_ALL=C sort | head -n 1; fi\n"
           "  }\n"
           "  setup=$(dos_file KOR-BOT.INI)\n"
           "  commit=$(dos_file COMMIT.DAT)\n"
           "  echo \"Setup file: ${setup:-missing}\"\n"
           "  [ -n \"$setup\" ] && grep -i '^ *PlayerName' \"$setup\" | tr -d '\\r' | sed 's/^ */  /'\n"
           "  echo \"Launcher values in ${commit:-COMMIT.DAT (missing)}:\"\n"
           "  [ -n \"$commit\" ] && grep '=' \"$commit\" | tr -d '\\r' | sed 's/^ */  /'\n"
           "} | tee -a \"$log\"\n" +
           WaitForKey;
}

std::string gameConfiguration() {
    return "; Game setup for the KOR-BOT demo directory\r\n"
           "[Setup]\r\n"
           "SetupVersion = \"1.5\"\r\n"
           "\r\n"
           "[Screen Setup]\r\n"
           "ScreenMode = 1\r\n"
           "ScreenWidth = 320\r\n"
           "ScreenHeight = 200\r\n"
           "\r\n"
           "[Comm Setup]\r\n"
           "ComPort = 2\r\n"
           "IrqNumber = ~\r\n"
           "UartAddress = ~\r\n"
           "PortSpeed = 9600\r\n"
           "InitString = \"ATZ\"\r\n"
           "HangupString = \"ATH0\"\r\n"
           "PlayerName = \"Duke\"\r\n";
}

std::string launcherSetup() {
    return "; Launcher setup for the KOR-BOT demo directory\r\n"
           "[Commit]\r\n"
           "COMMTYPE = 1\r\n"
           "CONNECTTYPE = 0\r\n"
           "SOCKETNUMBER = ~\r\n"
           "NUMPLAYERS = 2\r\n"
           "COMPORT = 2\r\n"
           "IRQNUMBER = ~\r\n"
           "UARTADDRESS = ~\r\n"
           "PORTSPEED = 9600\r\n"
           "USETONE = 1\r\n"
           "INITSTRING = \"ATZ\"\r\n"
           "HANGUPSTRING = \"ATH0\"\r\n"
           "PHONENUMBER = \"\"\r\n"
           "LAUNCHNAME = \"DUKE3D.EXE\"\r\n";
}

}  // namespace demo
