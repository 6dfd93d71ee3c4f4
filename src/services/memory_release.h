// Handing memory back between uses. For speed the allocator keeps what was freed for reuse; a
// report or a list that reads years of rows would leave hundreds of MB resident that way, and a
// busy day of small reads the same in time. Two moments hand it back: the end of a command
// after which the program is more than kLargeGrowthBytes larger than after the last release, and
// a spell of kIdleBeforeRelease without commands (the shell's idle watcher asks every kIdleCheckInterval).
// An idle spell also gives back what the screens keep for their answers (the kept product rows,
// the stock list's order and stock sums, the kept report): on a large catalogue they are most of
// the program's memory, and the next use reads them again as the first use after start. The
// product line index stays, so the counter's search answers a customer after a pause as fast as
// before it.
//
// Invariants:
//  1. A release runs between commands: it takes the connection lock, and an idle release never
//     starts while a command is being answered.
//  2. An idle spell gets one release; the next command starts a new spell. Background work (a
//     backup and its check) counts as a command: its checks' threads free what they read into
//     arenas of their own, and a check that ended after the spell's release would leave that
//     resident until the next command.
//  3. The end of a command drops nothing the counter keeps for its answers: only the page cache's
//     spare pages (the system's file cache holds them anyway) and memory already freed go. An idle release drops those
//     kept structures too; a read of one running on its own threads is stopped and waited for first, so none is taken
//     in after the drop.
//  4. After an idle release no arena of the allocator keeps a free top beyond its pad: the top of
//     a thread's arena goes back only on a free in that arena while the top is over the trim
//     threshold, and malloc_trim trims the main arena's top alone, so each side thread's arena
//     would keep what its last read freed (tens of MB each on a large shop). The release lowers
//     the threshold for its length and makes a free in every arena no thread holds.
// The record of commands is the process's own: one program serves one shop.
#pragma once

#include <chrono>
#include <cstdint>

namespace tdm {
class AppState;
}

namespace tdm::memory_release {

using IdleClock = std::chrono::steady_clock;

inline constexpr std::chrono::seconds kIdleBeforeRelease{30};
inline constexpr std::chrono::seconds kIdleCheckInterval{10};
inline constexpr std::int64_t kLargeGrowthBytes = std::int64_t{64} << 20;

// The allocator's settings between idle releases (set once at start): a block from
// kOwnMapFromBytes up is a map of its own, given back when freed; below that, freed memory stays
// in the arenas, and an arena's free top is given back only beyond kKeptFreeTopBytes, so keystroke
// searches and repeated reads do not fault their memory in again every time. Every side thread's
// arena may keep that much, so it stays small: at 64 MB a day's screens on a million products
// left over 500 MB resident, at 16 MB 490-498 MB, at 8 MB 461 MB, with searches and first lists as
// fast (a search's buffers are a few hundred KB).
inline constexpr int kOwnMapFromBytes = 16 << 20;
inline constexpr int kKeptFreeTopBytes = 8 << 20;

// Hands back the connection's spare page cache, then the allocator's free memory.
void release(AppState& state);
// The same, after dropping what the counter keeps for its answers: the release of an idle spell.
void release_all(AppState& state);

// One command as the shell answers it (or one piece of background work), held for its length: it
// marks the command running, and at its end notes the time and releases when the program's
// resident memory is more than kLargeGrowthBytes larger than its least figure since the last release (one read of years
// of rows, or a day's searches and saves adding up; never one search).
// That release leaves the kept report (services/reports/kept_report.h): the command was likely
// the one that built it, and the screen reads it next; only the idle release drops it.
// REQUIRES: made and ended without the connection lock held.
class CommandWatch {
public:
    explicit CommandWatch(AppState& state);
    ~CommandWatch();
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

private:
    AppState& state_;
};

// The idle watcher's check: releases all (release_all), once per idle spell, when no command is running and none has
// ended within kIdleBeforeRelease before `now`. Answers whether it released.
bool release_when_idle(AppState& state, IdleClock::time_point now = IdleClock::now());

// The program's resident memory in bytes (its own and the files it maps), 0 when unknown.
std::int64_t resident_bytes();

}  // namespace tdm::memory_release
