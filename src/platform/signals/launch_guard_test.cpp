/*
 * Walks one guarded launch from start to release and checks that a signal noted in between makes
 * the console calls return at once and keeps a program from starting, until the release clears it.
 */
#include "platform/signals/launch_guard.h"

#include "platform/processes/process.h"
#include "platform/terminal/console.h"
#include "platform/terminal/headless.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace platform {
namespace {

TEST(LaunchGuard, OnceASignalIsNotedNothingWaitsAndNothingStarts) {
    testing_support::ScratchDirectory directory;
    directory.write("GAME.EXE", "#!/bin/sh\ntouch STARTED\n");
    // The script gets its execute bit here, so that a missing permission is not what stops the
    // first start below.
    std::filesystem::permissions(directory.path() / "GAME.EXE", std::filesystem::perms::owner_all);
    headless::start();
    headless::pushKeys({'x'});

    EXPECT_FALSE(noteLaunchSignal(SIGTERM, false)) << "no launch under way: the usual handling";
    guardLaunch();
    EXPECT_EQ(launchInterruption(), 0);
    EXPECT_TRUE(noteLaunchSignal(SIGHUP, false));
    EXPECT_TRUE(noteLaunchSignal(SIGINT, true));  // a second one changes nothing
    EXPECT_EQ(launchInterruption(), SIGHUP);

    EXPECT_TRUE(keyWaiting());
    // The queued 'x' is not consumed: readKey answers before it asks the backend.
    EXPECT_EQ(readKey(), InterruptedKey);
    delayMs(13000);
    EXPECT_TRUE(headless::delays().empty());
    EXPECT_FALSE(runProgram("GAME.EXE", {}));
    EXPECT_FALSE(directory.exists("STARTED"));

    EXPECT_EQ(releaseLaunch(), SIGHUP);
    EXPECT_EQ(launchInterruption(), 0);
    EXPECT_EQ(readKey(), 'x') << "the key typed meanwhile is still there";
    EXPECT_TRUE(runProgram("GAME.EXE", {}));
    EXPECT_TRUE(directory.exists("STARTED"));
}

}  // namespace
}  // namespace platform
