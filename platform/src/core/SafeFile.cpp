// Temporaries beside their targets and the one-step replacement.
#include "platform/SafeFile.h"

#include "FileInternal.h"
#include "platform/Paths.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <string_view>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLength = 6;
// The most digits a process id takes in a temporary's name.
constexpr size_t kPidLength = 10;

std::string FolderOf(const std::string& nativePath) {
    size_t slash = nativePath.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : nativePath.substr(0, slash);
}

bool FlushPath(const std::string& nativePath, int flags) {
    int fd = ::open(nativePath.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// Gives the temporary at nativePath the permission bits of old, and old's
// group when this process may (a group the user is not in is left as it is).
bool KeepOwnership(const std::string& nativePath, const struct stat& old) {
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_gid != old.st_gid) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // After the group, since a change of group may clear the set-id bits.
    if (ok) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// The live temporaries, for the signal handler. A slot is free (0), being
// filled or emptied (1), or holds a name the handler may remove (2).
constexpr int kTrackedTemporaries = 64;
constexpr size_t kTrackedPathSize = 4096;
struct TrackedTemporary {
    std::atomic<int> state{0};
    char path[kTrackedPathSize];
};
TrackedTemporary g_tracked[kTrackedTemporaries];
std::atomic<bool> g_tracking{false};

void Track(const std::string& nativePath) {
    if (!g_tracking.load() || nativePath.size() >= kTrackedPathSize) return;
    for (TrackedTemporary& slot : g_tracked) {
        int expected = 0;
        if (!slot.state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(slot.path, nativePath.c_str(), nativePath.size() + 1);
        slot.state.store(2);
        return;
    }
}

void Untrack(const std::string& nativePath) {
    if (!g_tracking.load()) return;
    for (TrackedTemporary& slot : g_tracked) {
        if (slot.state.load() != 2 || nativePath != slot.path) continue;
        int expected = 2;
        if (slot.state.compare_exchange_strong(expected, 1)) slot.state.store(0);
        return;
    }
}

extern "C" void RemoveTrackedAndReraise(int signal) {
    for (TrackedTemporary& slot : g_tracked)
        if (slot.state.load() == 2) ::unlink(slot.path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The file name of a path in the program's code page.
std::string BaseName(const std::string& path) {
    size_t slash = kq::LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name of a native (UTF-8) path.
std::string NativeBaseName(const std::string& nativePath) {
    size_t slash = nativePath.rfind('/');
    return slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
}

// The pid of the process that made a temporary, from the part of its name
// after "<target><infix>": "<pid>.<six letters or digits>", perhaps followed
// by the name of a temporary of that temporary. 0 when the name has no such
// form.
pid_t CreatorOf(std::string_view rest) {
    size_t digits = 0;
    while (digits < rest.size() && digits < kPidLength && rest[digits] >= '0' &&
           rest[digits] <= '9')
        ++digits;
    if (digits == 0 || rest[0] == '0' || rest.size() < digits + 1 + kRandomLength ||
        rest[digits] != '.')
        return 0;
    for (size_t i = digits + 1; i < digits + 1 + kRandomLength; ++i)
        if (!std::strchr(kLetters, rest[i])) return 0;
    const long long pid = std::stoll(std::string(rest.substr(0, digits)));
    return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

bool ProcessGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the temporaries of nativeTarget (and the temporaries made beside
// those) that a process left behind when it was killed: only regular files
// whose creating process no longer exists, never a live writer's.
void RemoveStaleTemporaries(const std::string& nativeTarget, const char* infix) {
    const std::string folder = FolderOf(nativeTarget);
    const std::string prefix = NativeBaseName(nativeTarget) + infix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const pid_t pid = CreatorOf(name.substr(prefix.size()));
        if (pid == 0 || pid == ::getpid() || !ProcessGone(pid)) continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}
} // namespace

namespace kq::detail {
std::string CreateNativeTemporary(const std::string& nativeTarget, const char* infix, int* fd) {
    if (fd) *fd = -1;
    RemoveStaleTemporaries(nativeTarget, infix);
    std::random_device seed;
    std::mt19937 random(seed());
    const std::string stem = nativeTarget + infix + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string native = stem;
        for (size_t i = 0; i < kRandomLength; ++i)
            native += kLetters[random() % (sizeof kLetters - 1)];
        int handle = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (handle >= 0) {
            Track(native);
            if (fd)
                *fd = handle;
            else
                ::close(handle);
            SetLastError(ERROR_SUCCESS);
            return native;
        }
        if (errno != EEXIST) {
            FailWithErrno(errno, native);
            return {};
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return {};
}

bool CommitNativeTemporary(const std::string& from, const std::string& to, bool replace) {
    // Taken before the rename, so that nothing after it can fail for memory.
    const std::string folder = FolderOf(to);
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return FailWithErrno(errno, from);
    if (!S_ISREG(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    struct stat old;
    const bool replacing = ::lstat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacing && DeleteDenied(to)) return Fail(ERROR_SHARING_VIOLATION);
    // The replacement keeps the replaced file's permissions (and its group
    // where the user may set it): a private file stays private.
    if (replace && replacing && !KeepOwnership(from, old)) return FailWithErrno(errno, from);
    if (!FlushPath(from, O_RDONLY)) return FailWithErrno(errno, from);

    if (replace) {
        if (::rename(from.c_str(), to.c_str()) != 0) return FailWithErrno(errno, to);
    } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
            return Fail(err == EEXIST ? ERROR_FILE_EXISTS : PathError(err, to));
        // File systems without the exclusive rename: a hard link fails on an
        // existing name as well, then the temporary's name goes.
        if (::link(from.c_str(), to.c_str()) != 0)
            return Fail(errno == EEXIST ? ERROR_FILE_EXISTS : PathError(errno, to));
        ::unlink(from.c_str());
    }
    Untrack(from);
    // The new name is only durable once the folder itself is on disk. The
    // file has its name already, so a failure here is not a failed write.
    FlushPath(folder, O_RDONLY | O_DIRECTORY);
    SetLastError(ERROR_SUCCESS);
    return true;
}

void DiscardNativeTemporary(const std::string& native) {
    ::unlink(native.c_str());
    Untrack(native);
}
} // namespace kq::detail

namespace kq {
std::string CreateTemporaryBeside(const std::string& target, const char* infix, int* fd) {
    if (fd) *fd = -1;
    if (target.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    if (detail::NameRefused(target.c_str()) || detail::FaultInjected("CreateTemporary", target.c_str()))
        return {};
    const std::string nativeTarget = NativePath(target.c_str());
    // The random part is plain ASCII, so the program's form of the name is
    // the target as given with the native name's tail. Its room is taken
    // first: nothing may fail for memory once the file exists.
    std::string name;
    name.reserve(target.size() + std::strlen(infix) + kPidLength + 1 + kRandomLength);
    const std::string native = detail::CreateNativeTemporary(nativeTarget, infix, fd);
    if (native.empty()) return {};
    name.append(target).append(native, nativeTarget.size(), std::string::npos);
    return name;
}

bool CommitTemporary(const std::string& temp, const std::string& target, bool replace) {
    if (temp.empty() || target.empty()) return detail::Fail(ERROR_INVALID_PARAMETER);
    if (detail::NameRefused(target.c_str()) || detail::FaultInjected("CommitTemporary", target.c_str()))
        return false;
    return detail::CommitNativeTemporary(NativePath(temp.c_str()), NativePath(target.c_str()), replace);
}

bool IsTemporaryOf(const std::string& name, const std::string& target, const char* infix) {
    const std::string prefix = BaseName(target) + infix;
    const std::string base = BaseName(name);
    if (base.size() <= prefix.size() || base.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string_view rest = std::string_view(base).substr(prefix.size());
    const size_t dot = rest.find('.');
    return CreatorOf(rest) != 0 && rest.size() == dot + 1 + kRandomLength;
}

void DiscardTemporary(const std::string& temp) {
    if (!temp.empty()) detail::DiscardNativeTemporary(NativePath(temp.c_str()));
}

void RemoveTemporariesOnSignals() {
    if (g_tracking.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = RemoveTrackedAndReraise;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
} // namespace kq
