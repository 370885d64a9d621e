// Named mutexes as lock files: each handle holds a shared lock on the first
// byte of the file of its name; a name exists while anyone holds such a lock.
// The kernel drops the locks of a process that ends, however it ends.
//
// Looking whether a name exists and joining it are one step: a handle takes
// the second byte exclusively while it does both, so two programs started
// together see each other in one order, and a look never holds a lock that
// another look could take for a holder.
#include "platform/Mutex.h"

#include "FileInternal.h"
#include "platform/Errors.h"
#include "platform/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

class MutexObject : public kq::HandleObject {
public:
    explicit MutexObject(int fd) : fd_(fd) {}
    ~MutexObject() override {
        if (fd_ >= 0) close(fd_);
    }

private:
    int fd_;
};

// The lock file of a name: bytes other than letters, digits, '-' and '_'
// are written as %XX so that any name gives one plain file name.
std::string LockPath(const char* name) {
    std::string folder = kq::RuntimeFolder();
    if (folder.empty()) return {};
    std::string path = folder + "mutex-";
    static const char hex[] = "0123456789ABCDEF";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        unsigned char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            path += static_cast<char>(c);
        } else {
            path += '%';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    return path;
}

constexpr off_t kHolderByte = 0;
constexpr off_t kGuardByte = 1;

// Open-file-description locks: they belong to the handle's own open file,
// so handles of one process on one name stay apart, and closing one never
// drops another's lock.
bool SetLock(int fd, short type, off_t byte, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int r;
    while ((r = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock)) != 0 && errno == EINTR) {
    }
    return r == 0;
}

// Whether another handle holds the name.
bool OthersHold(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kHolderByte;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;
    return lock.l_type != F_UNLCK;
}

// Opens the lock file and tells whether another handle holds it.
HANDLE OpenLock(const char* name, bool create, bool* existed) {
    std::string path = LockPath(name);
    if (path.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (path.size() > 240) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!SetLock(fd, F_WRLCK, kGuardByte, true)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    *existed = OthersHold(fd);
    if (!*existed && !create) {
        close(fd); // drops the guard
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const bool held = SetLock(fd, F_RDLCK, kHolderByte, false);
    SetLock(fd, F_UNLCK, kGuardByte, false);
    if (!held) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return kq::RegisterHandle(std::make_shared<MutexObject>(fd));
}

} // namespace

HANDLE CreateMutex(SECURITY_ATTRIBUTES*, BOOL, LPCSTR name) {
    if (!name || !*name) {
        HANDLE h = kq::RegisterHandle(std::make_shared<MutexObject>(-1));
        SetLastError(ERROR_SUCCESS);
        return h;
    }
    bool existed = false;
    HANDLE h = OpenLock(name, true, &existed);
    if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    HANDLE h = OpenLock(name, false, &existed);
    if (h) SetLastError(ERROR_SUCCESS);
    return h;
}
