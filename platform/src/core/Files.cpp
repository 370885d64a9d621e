// File handles over POSIX descriptors. Share modes are kept between our
// processes with open-file-description locks on bytes far beyond any real
// data: every open takes shared locks that say what it does (reads, writes)
// and what it forbids others (reading, writing, deleting), then checks the
// opposite bytes for holders. Because each open locks before it checks, of
// two conflicting opens at least one sees the other.
#include "FileInternal.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
std::mutex g_hookMutex;
kq::FileFaultHook g_faultHook;
kq::FileErrnoHook g_errnoHook;

// Lock bytes, one per fact about an open.
constexpr off_t kLockBase = 0x7fffffff00000000LL;
enum LockByte : off_t {
    kReads = 0,  // the open reads
    kWrites = 1, // the open writes
    kDeniesRead = 2,
    kDeniesWrite = 3,
    kDeniesDelete = 4,
};

bool LockShared(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + byte;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void Unlock(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + byte;
    fl.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &fl);
}

// True when another open file description holds a lock on the byte.
bool HeldByOthers(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + byte;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

class FileObject : public kq::HandleObject {
public:
    FileObject(int fd, DWORD access, std::string path)
        : fd(fd), access(access), path(std::move(path)) {}
    ~FileObject() override {
        if (fd >= 0) ::close(fd);
    }
    int fd;
    DWORD access;
    std::string path;
};

std::shared_ptr<FileObject> FileFromHandle(HANDLE handle) {
    return kq::LookupHandleAs<FileObject>(handle);
}

// Takes this open's locks and checks them against the other opens.
// Returns false (locks released) on a sharing conflict.
bool TryAcquireShare(int fd, DWORD access, DWORD share) {
    const bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
    const bool deniesRead = !(share & FILE_SHARE_READ);
    const bool deniesWrite = !(share & FILE_SHARE_WRITE);
    const bool deniesDelete = !(share & FILE_SHARE_DELETE);
    const std::pair<bool, off_t> mine[] = {{reads, kReads},
                                           {writes, kWrites},
                                           {deniesRead, kDeniesRead},
                                           {deniesWrite, kDeniesWrite},
                                           {deniesDelete, kDeniesDelete}};
    for (auto [wanted, byte] : mine)
        if (wanted && !LockShared(fd, byte)) return true; // no lock support: no enforcement
    const bool conflict =
        (reads && HeldByOthers(fd, kDeniesRead)) || (writes && HeldByOthers(fd, kDeniesWrite)) ||
        (deniesRead && HeldByOthers(fd, kReads)) || (deniesWrite && HeldByOthers(fd, kWrites));
    if (!conflict) return true;
    for (auto [wanted, byte] : mine)
        if (wanted) Unlock(fd, byte);
    return false;
}

// Two conflicting opens at the same moment can each see the other and both
// step back; a short pause of random length and a new attempt lets one of
// them through, as it would have been had they come one after the other.
bool AcquireShare(int fd, DWORD access, DWORD share) {
    static thread_local std::minstd_rand jitter(std::random_device{}());
    for (int attempt = 0;; ++attempt) {
        if (TryAcquireShare(fd, access, share)) return true;
        if (attempt == 2) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200 + jitter() % 2000));
    }
}

int OpenFlags(DWORD access) {
    // Shared locks need a readable descriptor, so writers read as well. The
    // open never waits: a FIFO or a device at the name would otherwise hold
    // the caller until a peer appears; what opens is checked afterwards.
    return ((access & GENERIC_WRITE) ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
}

// Opens (and with create, makes) the file; existed tells which happened.
int OpenDescriptor(const std::string& path, DWORD access, DWORD disposition, bool& existed) {
    const int flags = OpenFlags(access);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (disposition != CREATE_NEW) {
            int fd = ::open(path.c_str(), flags);
            if (fd < 0 && errno == EACCES && !(access & GENERIC_READ))
                fd = ::open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY);
            if (fd >= 0 || errno != ENOENT || disposition == OPEN_EXISTING ||
                disposition == TRUNCATE_EXISTING) {
                existed = fd >= 0;
                return fd;
            }
        }
        int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST || disposition == CREATE_NEW) {
            existed = false;
            return fd;
        }
        // Someone made it in between: open the existing one.
    }
    errno = EEXIST;
    return -1;
}
} // namespace

namespace kq {
void SetFileFaultHook(FileFaultHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_faultHook = std::move(hook);
}

void SetFileErrnoHook(FileErrnoHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_errnoHook = std::move(hook);
}

int FileDescriptor(HANDLE file) {
    auto f = FileFromHandle(file);
    return f ? f->fd : -1;
}

int OpenOutsideFile(const char* path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (detail::NameRefused(path) || detail::FaultInjected("CreateFile", path)) return -1;
    const std::string native = NativePath(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENXIO)
            SetLastError(ERROR_ACCESS_DENIED);
        else
            detail::FailWithErrno(err, native);
        return -1;
    }
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    SetLastError(ERROR_SUCCESS);
    return fd;
}

bool ReadWholeFile(const char* path, std::string& contents) {
    contents.clear();
    const int fd = OpenOutsideFile(path);
    if (fd < 0) return false;
    const std::string native = NativePath(path);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            contents.clear();
            return detail::FailWithErrno(err, native);
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    SetLastError(ERROR_SUCCESS);
    return true;
}

HANDLE AdoptFileDescriptor(int fd, DWORD access, DWORD share, const char* path) {
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>(fd, access, path ? NativePath(path) : std::string());
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (!AcquireShare(fd, access, share)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::move(file));
}

namespace detail {
bool FaultInjected(const char* call, const char* path) {
    FileFaultHook faultHook;
    FileErrnoHook errnoHook;
    {
        std::lock_guard lock(g_hookMutex);
        faultHook = g_faultHook;
        errnoHook = g_errnoHook;
    }
    if (faultHook) {
        if (DWORD error = faultHook(call, path ? path : "")) {
            SetLastError(error);
            return true;
        }
    }
    if (errnoHook) {
        if (int err = errnoHook(call, path ? path : "")) {
            FailWithErrno(err, NativePath(path));
            return true;
        }
    }
    return false;
}

bool NameRefused(const char* name) {
    if (!name || (!std::strpbrk(name, "?*") && !HoldsUndefinedBytes(name))) return false;
    SetLastError(ERROR_INVALID_NAME);
    return true;
}

DWORD PathError(int err, const std::string& nativePath) {
    if (err == ENOENT && !nativePath.empty()) {
        std::string folder = nativePath;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    }
    return Win32ErrorFromErrno(err);
}

BOOL FailWithErrno(int err, const std::string& nativePath) {
    SetLastError(PathError(err, nativePath));
    return FALSE;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

namespace {
bool ShareDenied(const std::string& nativePath, off_t byte) {
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    bool denied = HeldByOthers(fd, byte);
    ::close(fd);
    return denied;
}
} // namespace

bool DeleteDenied(const std::string& nativePath) {
    return ShareDenied(nativePath, kDeniesDelete);
}
bool WriteDenied(const std::string& nativePath) {
    return ShareDenied(nativePath, kDeniesWrite);
}
} // namespace detail
} // namespace kq

using kq::detail::Fail;
using kq::detail::FailWithErrno;
using kq::detail::FaultInjected;

HANDLE CreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                  LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                  DWORD flagsAndAttributes, HANDLE templateFile) {
    if (!fileName || !*fileName || creationDisposition < CREATE_NEW ||
        creationDisposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (creationDisposition == TRUNCATE_EXISTING && !(desiredAccess & GENERIC_WRITE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (kq::detail::NameRefused(fileName) || FaultInjected("CreateFile", fileName))
        return INVALID_HANDLE_VALUE;
    const std::string path = kq::NativePath(fileName);

    bool existed = false;
    int fd = OpenDescriptor(path, desiredAccess, creationDisposition, existed);
    if (fd < 0) {
        int err = errno;
        FailWithErrno(err, path);
        if (err == EEXIST && creationDisposition == CREATE_NEW) SetLastError(ERROR_FILE_EXISTS);
        // A folder, or a FIFO or socket that cannot be opened without a
        // peer, is refused like any other name that is not a disk file.
        struct stat st;
        if (err == EISDIR ||
            (err == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)))
            SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>(fd, desiredAccess, path);
    // Only regular files are files here: a folder, FIFO, socket or device is
    // refused as the system refuses what is not a disk file (access denied),
    // before it is read, written or truncated.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        FailWithErrno(errno, path);
        return INVALID_HANDLE_VALUE;
    }
    if (!AcquireShare(fd, desiredAccess, shareMode)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // Truncation waits until the share check has passed, so a refused open
    // never damages the file another program holds.
    const bool truncate = existed && (creationDisposition == CREATE_ALWAYS ||
                                      creationDisposition == TRUNCATE_EXISTING);
    if (truncate && ::ftruncate(fd, 0) != 0) {
        FailWithErrno(errno, path);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = kq::RegisterHandle(std::move(file));
    const bool reportsExisting =
        existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped) {
    if (read) *read = 0;
    auto f = FileFromHandle(file);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (!(f->access & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && toRead) return Fail(ERROR_INVALID_PARAMETER);
    if (FaultInjected("ReadFile", f->path.c_str())) return FALSE;
    DWORD done = 0;
    while (done < toRead) {
        ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (read) *read = done;
            return FailWithErrno(errno, f->path);
        }
        if (n == 0) break; // end of file: success with fewer bytes
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped) {
    if (written) *written = 0;
    auto f = FileFromHandle(file);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && toWrite) return Fail(ERROR_INVALID_PARAMETER);
    if (FaultInjected("WriteFile", f->path.c_str())) return FALSE;
    DWORD done = 0;
    while (done < toWrite) {
        ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (written) *written = done;
            return FailWithErrno(n < 0 ? errno : ENOSPC, f->path);
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace {
// The position a move leads to; false (last error set) when the method is
// unknown or the position would fall before the start.
bool MoveTarget(FileObject& f, LONGLONG distance, DWORD method, LONGLONG& target) {
    LONGLONG base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(f.fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = ::fstat(f.fd, &st) == 0 ? st.st_size : -1;
    } else if (method != FILE_BEGIN) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (base < 0) return FailWithErrno(errno, f.path);
    if (distance > 0 && base > LLONG_MAX - distance) return Fail(ERROR_INVALID_PARAMETER);
    target = base + distance;
    if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
    return true;
}

bool SeekTo(FileObject& f, LONGLONG target) {
    if (::lseek(f.fd, static_cast<off_t>(target), SEEK_SET) < 0)
        return FailWithErrno(errno, f.path);
    return true;
}
} // namespace

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    auto f = FileFromHandle(file);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    if (FaultInjected("SetFilePointer", f->path.c_str())) return INVALID_SET_FILE_POINTER;
    // Without a high part the distance is a signed 32-bit value and the new
    // position must fit in 32 bits; with it the two halves form one signed
    // 64-bit distance and the high half of the new position is returned there.
    LONGLONG move = distance;
    if (distanceHigh) {
        const ULONGLONG high = static_cast<DWORD>(*distanceHigh);
        move = static_cast<LONGLONG>((high << 32) | static_cast<DWORD>(distance));
    }
    LONGLONG target = 0;
    if (!MoveTarget(*f, move, moveMethod, target)) return INVALID_SET_FILE_POINTER;
    if (!distanceHigh && target > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (!SeekTo(*f, target)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<ULONGLONG>(target) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition,
                      DWORD moveMethod) {
    auto f = FileFromHandle(file);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (FaultInjected("SetFilePointerEx", f->path.c_str())) return FALSE;
    LONGLONG target = 0;
    if (!MoveTarget(*f, distance.QuadPart, moveMethod, target) || !SeekTo(*f, target)) return FALSE;
    if (newPosition) newPosition->QuadPart = target;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
    auto f = FileFromHandle(file);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (!size) return Fail(ERROR_INVALID_PARAMETER);
    if (FaultInjected("GetFileSize", f->path.c_str())) return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return FailWithErrno(errno, f->path);
    size->QuadPart = st.st_size;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size.QuadPart) >> 32);
    return static_cast<DWORD>(size.QuadPart);
}

BOOL SetEndOfFile(HANDLE file) {
    auto f = FileFromHandle(file);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
    if (FaultInjected("SetEndOfFile", f->path.c_str())) return FALSE;
    off_t position = ::lseek(f->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(f->fd, position) != 0) return FailWithErrno(errno, f->path);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto f = FileFromHandle(file);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (FaultInjected("FlushFileBuffers", f->path.c_str())) return FALSE;
    if (::fsync(f->fd) != 0) return FailWithErrno(errno, f->path);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
