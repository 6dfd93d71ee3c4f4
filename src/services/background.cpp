#include "services/background.h"

#include <thread>

#include "util/log.h"
#include "services/backup.h"
#include "services/app_state.h"

namespace tdm::background {

namespace {
constexpr const char* kTarget = "tdm_lib";
}  // namespace

void start_periodic_backup(AppState& state) {
    std::thread([&state] {
        periodic_backup_loop(state, [](std::chrono::seconds interval) {
            std::this_thread::sleep_for(interval);
            return true;
        });
    }).detach();
}

void periodic_backup_loop(AppState& state, const std::function<bool(std::chrono::seconds)>& sleep) {
    while (sleep(kBackupCheckInterval)) {
        if (auto checked = backup::maybe_scheduled_backup(state, state.now()); !checked) {
            log::error(kTarget, "periodic backup failed: " + checked.error().display());
        }
    }
}

void on_exit(AppState& state) {
    if (auto written = backup::run_automatic_backup(state, "app close", state.now()); !written) {
        log::error(kTarget, "backup on close failed: " + written.error().display());
    }
}

}  // namespace tdm::background
