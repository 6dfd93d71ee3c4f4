/*
 * Turns an error into two texts: a line for the log and a code with a message key for the page.
 * Both draw on one table keyed by the error's kind. The detail of an internal error goes to the
 * log only, while a validation error's detail is itself the answer.
 */
#include "core/error.h"

#include "util/log.h"

namespace tdm {

namespace {

// Each row sets exactly one of display and prefix, and display() relies on it: with both null it
// would build a string from a null pointer.
struct KindInfo {
    const char* display;  // nullptr when the display is "<prefix>: <detail>"
    const char* prefix;
    const char* code;
    const char* message_key;
};

// The switch has no default, so a compiler can warn about a kind without a row; the return after
// it covers a value outside the cases.
KindInfo info(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Database: return {nullptr, "database", "internal", "errors.internal"};
        case ErrorKind::Migration: return {nullptr, "migration", "internal", "errors.internal"};
        case ErrorKind::Json: return {nullptr, "json", "internal", "errors.internal"};
        case ErrorKind::Io: return {nullptr, "io", "internal", "errors.internal"};
        case ErrorKind::NotAuthenticated:
            return {"not signed in", nullptr, "not_authenticated", "errors.notAuthenticated"};
        case ErrorKind::SessionExpired:
            return {"session locked after inactivity", nullptr, "session_expired", "errors.sessionExpired"};
        case ErrorKind::Forbidden: return {"not allowed for this role", nullptr, "forbidden", "errors.forbidden"};
        case ErrorKind::InvalidPin: return {"wrong PIN or password", nullptr, "invalid_pin", "errors.invalidPin"};
        case ErrorKind::AccountLocked:
            return {"too many wrong PINs", nullptr, "account_locked", "errors.accountLocked"};
        case ErrorKind::Clock:
            return {"system clock needs admin confirmation", nullptr, "clock", "errors.clockNeedsConfirm"};
        case ErrorKind::AlreadySetUp:
            return {"setup already completed", nullptr, "already_set_up", "errors.alreadySetUp"};
        case ErrorKind::NotFound: return {"not found", nullptr, "not_found", "errors.notFound"};
        case ErrorKind::ModuleOff:
            return {"this module is switched off for the shop", nullptr, "module_off", "errors.moduleOff"};
        // The only row without a message key, because the detail takes its place in to_api_error.
        case ErrorKind::Validation: return {nullptr, "validation", "validation", nullptr};
        case ErrorKind::Internal: return {nullptr, "internal", "internal", "errors.internal"};
        case ErrorKind::DiskFull: return {nullptr, "disk full", "disk_full", "errors.diskFull"};
        case ErrorKind::DiskReadOnly: return {nullptr, "disk read-only", "disk_read_only", "errors.diskReadOnly"};
        case ErrorKind::DiskError: return {nullptr, "disk error", "disk_error", "errors.diskError"};
        case ErrorKind::DataFolderGone:
            return {nullptr, "data folder moved or removed", "data_folder_gone", "errors.dataFolderGone"};
    }
    return {nullptr, "internal", "internal", "errors.internal"};
}

}  // namespace

// Decides what gets logged. The disk and data folder kinds count as internal although they answer
// codes of their own. A new kind falls to the default and stays unlogged until it is listed here.
bool AppError::is_internal() const {
    switch (kind_) {
        case ErrorKind::Database:
        case ErrorKind::Migration:
        case ErrorKind::Json:
        case ErrorKind::Io:
        case ErrorKind::Internal:
        case ErrorKind::DiskFull:
        case ErrorKind::DiskReadOnly:
        case ErrorKind::DiskError:
        case ErrorKind::DataFolderGone: return true;
        default: return false;
    }
}

std::string AppError::display() const {
    KindInfo i = info(kind_);
    // A fixed text wins and leaves the detail out. Otherwise an Io error with the detail "x" reads
    // "io: x".
    if (i.display) return i.display;
    return std::string(i.prefix) + ": " + detail_;
}

ApiError to_api_error(const AppError& error) {
    KindInfo i = info(error.kind());
    // Logged here because the answer below drops the detail, which the page would otherwise be
    // unable to trace.
    if (error.is_internal()) log::error("tdm_lib::error", error.display());
    // Must come before the general return, since this kind's message key is null.
    if (error.kind() == ErrorKind::Validation) return {i.code, error.detail()};
    return {i.code, i.message_key};
}

}  // namespace tdm
