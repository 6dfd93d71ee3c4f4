#include "services/background.h"

#include <malloc.h>

#include <exception>
#include <string>

#include "services/app_state.h"
#include "services/backup/schedule.h"
#include "services/memory_release.h"
#include "util/log.h"
#include "util/thread_priority.h"

namespace tdm::background {

namespace {
constexpr const char* kTarget = "tdm_lib";
}  // namespace

bool run_guarded(const char* what, const std::function<void()>& task) noexcept {
    try {
        task();
        return true;
    } catch (const std::exception& e) {
        log::error(kTarget, std::string(what) + " threw: " + e.what());
    } catch (...) {
        log::error(kTarget, std::string(what) + " threw an unknown object");
    }
    return false;
}

void periodic_backup_loop(AppState& state, const std::function<bool(std::chrono::seconds)>& sleep,
                          const std::function<bool()>& stopping, std::stop_token interrupt) {
    run_guarded("check of unchecked backups", [&] {
        util::lower_this_thread_priority();
        // Busy as a command is: no idle release while the checks run, and one after them, which
        // hands back what their threads freed into their arenas (memory_release.h).
        memory_release::CommandWatch busy(state);
        // Copied in one read transaction, so sales go on meanwhile; checked below with the others.
        if (auto copied = backup::maybe_scheduled_backup(state, state.now(), backup::CopyCheck::later); !copied) {
            log::error(kTarget, "startup backup failed: " + copied.error().display());
        }
        backup::name_unchecked_backups(state, stopping, interrupt);
        // The checks' page caches are freed when they end: handed back, not kept for reuse.
        malloc_trim(0);
    });
    while (sleep(kBackupCheckInterval)) {
        run_guarded("periodic backup", [&] {
            memory_release::CommandWatch busy(state);
            if (auto checked = backup::maybe_scheduled_backup(state, state.now()); !checked) {
                log::error(kTarget, "periodic backup failed: " + checked.error().display());
            }
        });
    }
}

bool on_exit(AppState& state) {
    bool written = false;
    const bool ran = run_guarded("backup on close", [&] {
        auto copy = backup::run_automatic_backup(state, "app close", state.now(), backup::CopyCheck::later);
        if (!copy) log::error(kTarget, "backup on close failed: " + copy.error().display());
        written = copy.ok();
    });
    return ran && written;
}

void check_waiting_backups(AppState& state) {
    run_guarded("check of unchecked backups", [&] { backup::name_unchecked_backups(state, [] { return false; }); });
}

}  // namespace tdm::background
