/*
 * Sorts the errno of a failed file call into the disk kinds that a user can act on, and carries
 * the caller's message along unchanged.
 */
#include "core/file_error.h"

#include <cerrno>

namespace tdm {

AppError file_call_error(int error_number, std::string message) {
    switch (error_number) {
        case ENOSPC:
        case EDQUOT: return {ErrorKind::DiskFull, std::move(message)};
        case EROFS:
        case EACCES:
        case EPERM: return {ErrorKind::DiskReadOnly, std::move(message)};
        case EIO: return {ErrorKind::DiskError, std::move(message)};
        default: return AppError::io(std::move(message));
    }
}

}  // namespace tdm
