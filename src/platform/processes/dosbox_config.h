#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The texts handed to DOSBox 0.74. It reads every -conf file in turn, key by key: a later file
// overrides only the keys it names, and [autoexec] lines of all files run one after another.
// So the user's own configuration goes first with its [autoexec] taken out, and ours last.

namespace platform {

// The PSP holds the command tail in 127 bytes, the closing carriage return included.
constexpr std::size_t DosTailLimit = 126;

// Written on the second drive just before the DOS program starts.
constexpr const char* DosboxStatusFile = "STATUS.TXT";

// The link to the game directory in the private directory, mounted as C: in its place: so the
// user's path, whatever it holds (quotes, blanks, control bytes), never reaches DOSBox's text.
constexpr const char* DosboxGameLink = "game";

// The DOS command line: the program, then every argument after one blank, so an empty argument
// keeps the second blank of "KOR-BOT.MAP  /q2". False when it cannot be passed unchanged: a tail
// over the limit, a redirection or pipe sign (< > |) in any word, a control byte (a line break,
// a tab, NUL, ...) anywhere, or a program name that is not one DOS file name.
bool dosCommandLine(const char* program, const std::vector<std::string>& arguments, std::string& line);

// The user's configuration with every [autoexec] section taken out.
std::string withoutAutoexec(std::string_view configuration);

// The "ipxnet" commands of the user's [autoexec]: a network game needs the tunnel they open.
std::vector<std::string> ipxnetCommands(std::string_view configuration);

// How a communication game reaches the other computers through DOSBox.
struct DosboxLink {
    int serialPort = 0;         // 1 to 4: serialN gets `serialSetting`; 0: no serial port
    std::string serialSetting;  // "modem listenport:2323", "nullmodem port:2324", ...
    bool ipx = false;           // IPX on, with the user's ipxnet commands or our own
    std::string ipxnet;         // ours ("ipxnet startserver 2130", ...), when the user has none
};

struct DosboxJob {
    std::string statusDirectory;  // absolute and private; drive D:, receives the status file;
                                  // its DosboxGameLink is drive C:
    std::string program;          // the DOS name that starts the command line
    std::string commandLine;      // from dosCommandLine
    DosboxLink link;
    bool userIpx = false;         // the user's own configuration turns IPX on: ours leaves it
    std::vector<std::string> ipxnet;  // run just before the status line
};

// What the user's own configuration decides for the link: a serial port they set to anything
// but dummy or disabled stays theirs, and so does IPX they turned on; an IPX link takes the
// ipxnet commands of their [autoexec], and only when it has none the link's own.
void takeUserChoices(DosboxJob& job, std::string_view userConfiguration);

// Our configuration, the last -conf. Empty when the private directory cannot be quoted for
// DOSBox (a double quote or a control byte, such as a line break, in its path).
std::string dosboxConfiguration(const DosboxJob& job);

}  // namespace platform
