/*
 * Forks a child to run the work, gets its answer back as one byte over a pipe, and sends the kill
 * once that byte or the end of the pipe has arrived.
 */
#include "tests/support/KilledChild.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

::testing::AssertionResult runInKilledChild(const std::function<bool()>& work)
{
    int ready[2];
    if (pipe(ready) != 0)
        return ::testing::AssertionFailure() << "no pipe to the child";
    const pid_t child = fork();
    if (child < 0) {
        close(ready[0]);
        close(ready[1]);
        return ::testing::AssertionFailure() << "the child did not start";
    }
    if (child == 0) {
        char done = 0;
        try {
            done = work() ? 1 : 0;
        } catch (const std::exception& error) {
            done = 0;
            fprintf(stderr, "child: %s\n", error.what());
        }
        (void)!write(ready[1], &done, 1);
        // The child must not return from here: it would carry on as a second copy of the test
        // program.
        for (;;)
            pause();
    }
    // Were the parent's write end left open, read() would never see the end of the pipe when the
    // child dies before answering.
    close(ready[1]);
    char done = 0;
    const bool answered = read(ready[0], &done, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!answered)
        return ::testing::AssertionFailure() << "the child ended without an answer";
    if (!WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the child was not killed";
    if (done != 1)
        return ::testing::AssertionFailure() << "the child's work did not get through";
    return ::testing::AssertionSuccess();
}
