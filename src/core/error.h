// The one error type of the native side (AppError) and the record the front end receives (ApiError).
//
// Every fallible operation returns Result<T>; nothing is thrown across a command's boundary.
// A command turns its AppError into an ApiError with to_api_error as its last step; only the
// internal kinds (database, disk, migration, json, io, internal) are logged, with their full text.
#pragma once

#include <string>
#include <string_view>

#include "util/invariant_check.h"

namespace tdm {

enum class ErrorKind {
    Database,
    Migration,
    Json,
    Io,
    NotAuthenticated,
    SessionExpired,
    Forbidden,
    InvalidPin,
    AccountLocked,
    Clock,
    AlreadySetUp,
    NotFound,
    ModuleOff,
    Validation,
    Internal,
    // The database library's errors that say what is wrong with the disk, so the user can act on
    // them: no space left, writing not allowed, reading or writing failed.
    DiskFull,
    DiskReadOnly,
    DiskError,
    // The shop's database file is no longer where the shop keeps it (its data folder was moved,
    // removed or replaced while the program ran): nothing more may be written or copied from it.
    DataFolderGone,
};

class AppError {
public:
    AppError(ErrorKind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

    static AppError database(std::string message) { return {ErrorKind::Database, std::move(message)}; }
    static AppError migration(std::string message) { return {ErrorKind::Migration, std::move(message)}; }
    static AppError json(std::string message) { return {ErrorKind::Json, std::move(message)}; }
    static AppError io(std::string message) { return {ErrorKind::Io, std::move(message)}; }
    static AppError internal(std::string message) { return {ErrorKind::Internal, std::move(message)}; }
    // REQUIRES: key is a constant "errors.*" text, never built from input.
    static AppError validation(std::string_view key) {
        TDM_ASSERT(key.starts_with("errors."), "a validation error without an errors.* key");
        return {ErrorKind::Validation, std::string(key)};
    }
    static AppError not_found() { return {ErrorKind::NotFound}; }
    // `folder` is the data folder that no longer holds the open database.
    static AppError data_folder_gone(const std::string& folder) { return {ErrorKind::DataFolderGone, folder}; }
    static AppError forbidden() { return {ErrorKind::Forbidden}; }

    ErrorKind kind() const { return kind_; }
    // The carried text: the library message, the validation key or the internal text.
    const std::string& detail() const { return detail_; }
    bool is_internal() const;
    // What the log shows for this error, e.g. "database: no such table: x".
    std::string display() const;

private:
    ErrorKind kind_;
    std::string detail_;
};

struct ApiError {
    std::string code;
    std::string messageKey;
};

// Logs internal kinds at level error under target "tdm_lib::error", then maps to the wire record.
ApiError to_api_error(const AppError& error);

}  // namespace tdm
