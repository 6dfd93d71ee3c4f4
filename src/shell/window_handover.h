// The window a restart leaves on the screen: the process that restarts runs itself afresh, and an
// exec takes its windows off the screen with its connection to the display, seconds before the new
// process draws anything (under load, two seconds of a black screen). So a small process of its
// own keeps that connection open, and with it the old window as last drawn, until the new process
// has a window of its own on the screen.
#pragma once

namespace tdm::shell {

inline constexpr const char* kKeptWindowOption = "--window-kept";

// Just before the exec: forks the keeper, which holds this process's descriptors (the display's
// connection among them) until the descriptor answered is closed everywhere. The new process gets
// it by number ("--window-kept N"); it is closed on its exec, or when it ends. Answers -1 when no
// keeper could be made: the window then goes with the exec.
int keep_window_across_exec();

// In the new process: takes over the descriptor a restart gave (closed on any later exec).
void adopt_kept_window(int fd);

// Lets the old window go, once a window of this process's own is on the screen; again, nothing.
void let_kept_window_go();

}  // namespace tdm::shell
