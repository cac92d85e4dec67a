#pragma once
// Runs the current test again in a new process of the same test program as
// an unprivileged user (nobody). Permission bits do not stop root, so a test
// that needs a folder it cannot write reruns itself this way when it runs as
// root. The child's exit code (0 when the test passed there), or -1 when it
// could not be run at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace TestSupport {

inline int RunCurrentTestUnprivileged() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return -1;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return -1;
    self[n] = '\0';
    // Everything the child needs is made before the fork.
    std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("HOME=", 0) != 0 && std::string(*e).rfind("GTEST_", 0) != 0)
            env.emplace_back(*e);
    env.emplace_back("HOME=/tmp");
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    char* argv[] = {self, filter.data(), nullptr};

    const uid_t nobody = 65534;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(126);
        execve(self, argv, envp.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return 1;
    int code = WEXITSTATUS(status);
    return code == 126 || code == 127 ? -1 : code;
}

} // namespace TestSupport

// Permission bits do not stop root: as root, the current test runs again as
// an unprivileged user and ends here with that run's outcome (skipped when
// no such user can run it).
#define ORVANE_RERUN_UNPRIVILEGED_WHEN_ROOT()                                                      \
    do {                                                                                           \
        if (geteuid() == 0) {                                                                      \
            int code_ = TestSupport::RunCurrentTestUnprivileged();                                 \
            if (code_ < 0)                                                                         \
                GTEST_SKIP() << "running as root, and no unprivileged user could run it";          \
            EXPECT_EQ(code_, 0) << "failed when run as an unprivileged user";                      \
            return;                                                                                \
        }                                                                                          \
    } while (0)
