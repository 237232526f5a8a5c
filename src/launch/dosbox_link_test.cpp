/*
 * Checks what DOSBox is told to connect, mostly by the text of the finished configuration and not
 * by the DosboxLink alone. The helpers take the real path: dosboxLink fills the job,
 * takeUserChoices lets the user's own configuration overrule it, and dosboxConfiguration writes it
 * out. The first two tests compare whole texts, so an extra section or line fails as surely as a
 * lacking one. The others look at port numbers, link fields and resources directly.
 */
#include "launch/dosbox_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using launch::comPortNumber;

// Our DOSBox configuration for a launcher run on the port the settings decide, with a user
// configuration that sets that port and IPX itself or leaves them alone.
std::string configuration(int16_t gameType, int16_t connectType, int port, const std::string& userConfiguration,
                          const char* phoneNumber = "192168001005") {
    platform::DosboxJob job;
    job.statusDirectory = "/tmp/korbot-dosbox-x";
    job.program = "COMMIT.EXE";
    job.commandLine = "COMMIT.EXE";
    job.link = launch::dosboxLink(gameType, connectType, port, phoneNumber);
    // Has to come between the link and the text: it needs our link to be set, and the text must
    // already show what the user's configuration took over.
    platform::takeUserChoices(job, userConfiguration);
    return platform::dosboxConfiguration(job);
}

// Up to its [autoexec].
std::string linkSections(int16_t gameType, int16_t connectType, int port, const std::string& userConfiguration) {
    // The cut keeps the ipxnet commands and the start of the program out of the comparison; they
    // stand in [autoexec] and have a test of their own.
    std::string text = configuration(gameType, connectType, port, userConfiguration);
    return text.substr(0, text.find("[autoexec]"));
}

// Goes through every link with every port and both user configurations, 9 x 3 x 2 texts. Game type
// 6 is the local game, which must get neither a serial port nor IPX.
TEST(DosboxLink, EveryGameConnectionAndPortSettingWithAndWithoutTheUsersOwnPort) {
    struct Link {
        int16_t gameType;
        int16_t connectType;
        const char* serial;  // what serialN gets; nullptr: no serial port
        bool ipx;
    } links[] = {
        {6, 13, nullptr, false},
        {7, 13, "modem listenport:2323", false},
        {7, 14, "modem listenport:2323", false},
        {7, 15, "modem listenport:2323", false},
        {8, 13, "nullmodem server:192.168.1.5 port:2324", false},
        {8, 14, "nullmodem port:2324", false},
        {8, 15, "directserial realport:ttyS%d", false},
        {9, 13, nullptr, true},
        {9, 15, nullptr, true},
    };
    // One row for each source of the port: the setting, COMMIT.DAT, and COM2 when COMMIT.DAT holds
    // "~", which names no port.
    struct Port {
        const char* setting;
        const char* commitComPort;
        int port;
    } ports[] = {{"3", "1", 3}, {"Default", "4", 4}, {"Default", "~", 2}};

    for (const Link& link : links) {
        for (const Port& port : ports) {
            int number = comPortNumber(port.setting, port.commitComPort);
            EXPECT_EQ(number, port.port) << port.setting << " / " << port.commitComPort;
            std::string key = "serial" + std::to_string(number);
            for (bool userSetsIt : {false, true}) {
                // The user's file names the port in both rounds. "dummy" is no choice and lets our
                // setting through; a real device there, or ipx=true, makes our section disappear.
                std::string user = "[serial]\n" + key + (userSetsIt ? "=nullmodem server:elsewhere\n" : "=dummy\n") +
                                   "[ipx]\nipx=" + (userSetsIt ? "true" : "false") + "\n";
                std::string expected;
                if (link.serial != nullptr && !userSetsIt) {
                    char serial[64];
                    // Only the directserial row has a %d to fill, and COM3 gives ttyS2 there. For
                    // the other rows printf ignores the extra argument.
                    std::snprintf(serial, sizeof serial, link.serial, number - 1);
                    expected += "[serial]\n" + key + "=" + serial + "\n";
                }
                if (link.ipx && !userSetsIt) expected += "[ipx]\nipx=true\n";
                EXPECT_EQ(linkSections(link.gameType, link.connectType, number, user), expected)
                    << "game " << link.gameType << ", connection " << link.connectType << ", COM port "
                    << port.setting << " / " << port.commitComPort << (userSetsIt ? ", user's port" : "");
            }
        }
    }
}

// The first row shows that a host's phone number does not matter: "911" is no address, and the
// server is started all the same.
TEST(DosboxLink, NetworkGameHostsOrJoinsUnlessTheUsersOwnIpxnetLinesDo) {
    struct Row {
        int16_t connectType;
        const char* phone;
        const char* ours;  // nullptr: no ipxnet command of ours
    } rows[] = {
        {14, "911", "ipxnet startserver 2130"},
        {13, "duke-box.lan", "ipxnet connect duke-box.lan 2130"},
        {13, "10.0.0.2", "ipxnet connect 10.0.0.2 2130"},
        {13, "192168001005", "ipxnet connect 192.168.1.5 2130"},
        {13, "localhost:3000", "ipxnet connect localhost 3000"},
        {13, "010.000.000.002:213", "ipxnet connect 10.0.0.2 213"},
        {13, "911", nullptr},  // no address: the launch has stopped before
        {15, "10.0.0.2", nullptr},
    };
    // The commands before and after the ipxnet lines are spelled out, so that the lines are also
    // checked for their place: after the drives are mounted and before the program runs.
    const std::string start = "[ipx]\nipx=true\n[autoexec]\n@echo off\nmount c \"/tmp/korbot-dosbox-x/game\"\n"
                              "mount d \"/tmp/korbot-dosbox-x\"\nc:\nif not exist COMMIT.EXE exit\n";
    const std::string end = "echo ran>d:\\STATUS.TXT\nCOMMIT.EXE\nexit\n";
    for (const Row& row : rows) {
        for (bool usersOwn : {false, true}) {
            std::string user = usersOwn ? "[autoexec]\n@ipxnet connect 10.9.9.9 4000\nipxnet status\n" : "";
            // The user's lines replace ours in every row, even where we have none, and lose the
            // "@" that stood before them.
            std::string lines = usersOwn ? "ipxnet connect 10.9.9.9 4000\nipxnet status\n"
                                         : row.ours != nullptr ? std::string(row.ours) + "\n" : "";
            EXPECT_EQ(configuration(9, row.connectType, 2, user, row.phone), start + lines + end)
                << "connection " << row.connectType << ", phone number " << row.phone << (usersOwn ? ", user's lines" : "");
        }
    }
}

TEST(DosboxLink, ComPortComesFromTheSettingThenCommitDatThenCom2) {
    EXPECT_EQ(comPortNumber("1", "3"), 1);
    EXPECT_EQ(comPortNumber("Default", "3"), 3);
    EXPECT_EQ(comPortNumber("Default", "5"), 2);
    EXPECT_EQ(comPortNumber("Default", ""), 2);
    // Starts with a valid digit but is no port, so it must not be read as COM3.
    EXPECT_EQ(comPortNumber("Default", "33"), 2);
    EXPECT_EQ(comPortNumber("default", "3"), 2);  // "Default" is exact; "default" names no port
    EXPECT_EQ(comPortNumber("5", "3"), 2);
}

TEST(DosboxLink, DialingACableNeedsAnAddressAndReadsItsPort) {
    EXPECT_EQ(launch::dosboxLink(8, 13, 2, "duke.lan:4000").serialSetting, "nullmodem server:duke.lan port:4000");
    // "911" is no address, so neither port nor setting may be filled: a port alone would name a
    // serial port with nothing behind it.
    platform::DosboxLink none = launch::dosboxLink(8, 13, 2, "911");
    EXPECT_EQ(none.serialPort, 0);
    EXPECT_EQ(none.serialSetting, "");
}

// The IRQ and the UART are compared as numbers: "03" is 3, and "0x2f8", "0x2F8" and "2E8" without
// its prefix are all readable. What cannot be read, such as "x", "0x" or a lower-case "default",
// counts as other resources.
TEST(DosboxLink, OnlyResourcesOtherThanThePortsStandardOnesAreReported) {
    struct Case {
        int port;
        const char* irq;
        const char* uart;
        bool other;
    } cases[] = {
        {2, "Default", "Default", false}, {2, "3", "0x2F8", false},  {2, "03", "0x2f8", false},
        {1, "4", "0x3F8", false},         {3, "4", "0x3E8", false},  {4, "3", "0x2E8", false},
        {4, "Default", "2E8", false},     {2, "5", "Default", true}, {2, "Default", "0x3F8", true},
        {1, "3", "0x3F8", true},          {2, "x", "Default", true}, {2, "Default", "0x", true},
        {2, "default", "Default", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(launch::namesOtherResources(c.port, c.irq, c.uart), c.other)
            << "COM" << c.port << " IRQ " << c.irq << " UART " << c.uart;
    }
}

}  // namespace
