#include "services/background.h"


#include "util/log.h"
#include "services/backup/schedule.h"
#include "services/app_state.h"

namespace tdm::background {

namespace {
constexpr const char* kTarget = "tdm_lib";
}  // namespace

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
