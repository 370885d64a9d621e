// Temporaries beside their targets and the one-step replacement.
#include "platform/SafeFile.h"

#include "FileInternal.h"
#include "platform/Paths.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLength = 6;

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

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

namespace kq::detail {
std::string CreateNativeTemporary(const std::string& nativeTarget, const char* infix, int* fd) {
    if (fd) *fd = -1;
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string native = nativeTarget + infix;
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
    if (!FlushPath(from, O_RDONLY)) return FailWithErrno(errno, from);
    if (::lstat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) && DeleteDenied(to))
        return Fail(ERROR_SHARING_VIOLATION);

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
    name.reserve(target.size() + std::strlen(infix) + kRandomLength);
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
    if (base.size() != prefix.size() + kRandomLength || base.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < base.size(); ++i)
        if (!std::strchr(kLetters, base[i])) return false;
    return true;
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
