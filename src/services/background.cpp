#include "services/background.h"

#include <exception>
#include <string>

#include "util/log.h"
#include "services/backup/schedule.h"
#include "services/app_state.h"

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

void periodic_backup_loop(AppState& state, const std::function<bool(std::chrono::seconds)>& sleep) {
    while (sleep(kBackupCheckInterval)) {
        run_guarded("periodic backup", [&] {
            if (auto checked = backup::maybe_scheduled_backup(state, state.now()); !checked) {
                log::error(kTarget, "periodic backup failed: " + checked.error().display());
            }
        });
    }
}

void on_exit(AppState& state) {
    run_guarded("backup on close", [&] {
        if (auto written = backup::run_automatic_backup(state, "app close", state.now()); !written) {
            log::error(kTarget, "backup on close failed: " + written.error().display());
        }
    });
}

}  // namespace tdm::background
