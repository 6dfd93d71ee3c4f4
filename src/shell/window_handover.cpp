#include "shell/window_handover.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tdm::shell {

namespace {

int g_kept = -1;

// In the forked copy of a process with threads: only calls a signal handler may make.
[[noreturn]] void keep_until_released(const int ends[2]) {
    close(ends[1]);
    // Orphaned at once, so that no process has to wait for it: init collects it.
    if (fork() != 0) _exit(0);
    char byte = 0;
    while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
}

}  // namespace

int keep_window_across_exec() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    const pid_t keeper = fork();
    if (keeper == 0) keep_until_released(ends);
    close(ends[0]);
    if (keeper < 0 || waitpid(keeper, nullptr, 0) != keeper) {
        close(ends[1]);
        return -1;
    }
    // The new process's alone: no other copy of it stays open, or the keeper would wait past its end.
    fcntl(ends[1], F_SETFD, 0);
    return ends[1];
}

void adopt_kept_window(int fd) {
    if (fd < 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return;
    g_kept = fd;
}

void let_kept_window_go() {
    if (g_kept < 0) return;
    close(g_kept);
    g_kept = -1;
}

}  // namespace tdm::shell
