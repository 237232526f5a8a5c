#include "platform/files/directory_lock.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// A holder that takes the lock and then becomes another program: the lock goes with it, and
// ends with it.
TEST(DirectoryLock, PassesToTheProgramsRunAndEndsWithTheLastHolder) {
    testing_support::ScratchDirectory directory;
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        char held = lockCurrentDirectory() == DirectoryLock::Held ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) _exit(1);
        execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    // The pipe closes at the exec: from then on the holder is the sleep program.
    ASSERT_EQ(read(ready[0], &held, 1), 0);
    close(ready[0]);
    EXPECT_EQ(lockCurrentDirectory(), DirectoryLock::Busy);
    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(lockCurrentDirectory(), DirectoryLock::Held);
}

}  // namespace
}  // namespace platform
