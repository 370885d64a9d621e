/*
 * Holds the calling thread's last error and translates errno values into Win32 codes. The
 * translation is a pure lookup that leaves the stored error alone, so a caller has to pass its
 * result to SetLastError or return it.
 */
#include "platform/Errors.h"

#include <cerrno>

namespace {
// One value per thread, so a failure in one thread cannot overwrite the code another is about to
// read.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD error) {
    t_lastError = error;
}

namespace kq {
// Several errno values share one code, so the result cannot be mapped back. The caller must pass
// errno before another system call changes it.
DWORD Win32ErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return ERROR_SHARING_VIOLATION;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENONET:
    case EHOSTDOWN:
        return ERROR_BAD_NETPATH;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EILSEQ:
        return ERROR_BAD_PATHNAME;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
        return ERROR_NOT_SUPPORTED;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    case EIO:
        return ERROR_GEN_FAILURE;
    case ELOOP:
        return ERROR_BAD_PATHNAME;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return ERROR_NOT_READY;
    // An unlisted errno still counts as a failure and never comes out as ERROR_SUCCESS.
    default:
        return ERROR_GEN_FAILURE;
    }
}
} // namespace kq
