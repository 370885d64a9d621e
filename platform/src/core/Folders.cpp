/*
 * Works out the configuration, cache and runtime folders from XDG environment variables, creates
 * them when missing and returns their paths. The environment is read afresh on every call and
 * nothing is kept between calls. A failure gives an empty string, with the reason in the last
 * error. Configuration and cache fall back to folders under HOME, while the runtime folder falls
 * back to one under /tmp and must also pass an owner and mode check.
 */
#include "platform/Folders.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// $name when it is an absolute path, otherwise $HOME/<fallback>.
std::string BaseFolder(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    if (value && *value == '/') return WithSlash(value);
    const char* home = std::getenv("HOME");
    // Without an absolute HOME the fallback would depend on the working directory, so the empty
    // string tells callers there is no base.
    if (!home || *home != '/') return std::string();
    return WithSlash(std::string(home) + "/" + fallback);
}

// Creates every missing level of folder with mode; true when it ends up a
// folder.
bool MakeFolders(const std::string& folder, mode_t mode) {
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        // Stops at each slash and at the end: "/a/b/" makes "/a", "/a/b" and then "/a/b/".
        // Starting at 1 keeps the root slash from yielding an empty name.
        if (pos != folder.size() && folder[pos] != '/') continue;
        std::string level = folder.substr(0, pos);
        if (::mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    // EEXIST above is also what a plain file gives, so the finished path is checked to be a
    // folder.
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Fail(DWORD error) {
    SetLastError(error);
    return std::string();
}
} // namespace

namespace kq {
std::string ConfigFolder() {
    std::string folder = BaseFolder("XDG_CONFIG_HOME", ".config");
    if (folder.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    if (!MakeFolders(folder, 0700)) return Fail(Win32ErrorFromErrno(errno));
    return PathFromNative(folder);
}

std::string CacheFolder(const std::string& sub) {
    std::string base = BaseFolder("XDG_CACHE_HOME", ".cache");
    if (base.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    std::string rest = NativePath(sub.c_str());
    // The sub-folder stays inside the cache folder.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        // Whole components are compared, so "a/../b" is refused while "a..b" passes.
        if (rest.compare(start, end - start, "..") == 0) return Fail(ERROR_INVALID_PARAMETER);
        start = end + 1;
    }
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    std::string folder = rest.empty() ? base : WithSlash(base + rest);
    if (!MakeFolders(folder, 0700)) return Fail(Win32ErrorFromErrno(errno));
    return PathFromNative(folder);
}

namespace {
// The runtime folder, and why it is refused when it is.
std::string CheckRuntimeFolder(std::string* problem) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime == '/' ? WithSlash(runtime) + kSuiteFolderName + "/"
                                                    : "/tmp/" + std::string(kSuiteFolderName) +
                                                          "-" + std::to_string(::geteuid()) + "/";
    // The slash is dropped because lstat would follow a symbolic link named with one; without it
    // the link itself is seen and refused as not a folder.
    std::string path = folder.substr(0, folder.size() - 1);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(Win32ErrorFromErrno(errno));
    // A folder someone else made (or can write into) could be used to catch
    // or fake the suite's sockets and locks: refuse it.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return Fail(Win32ErrorFromErrno(errno));
    const char* why = !S_ISDIR(st.st_mode)       ? "is not a folder"
                      : st.st_uid != ::geteuid() ? "belongs to another user"
                      : (st.st_mode & 077) != 0  ? "can be used by other users"
                                                 : nullptr;
    if (why) {
        if (problem) *problem = "The runtime folder " + PathFromNative(path) + " " + why + ".";
        return Fail(ERROR_ACCESS_DENIED);
    }
    return PathFromNative(folder);
}
} // namespace

std::string RuntimeFolder() {
    return CheckRuntimeFolder(nullptr);
}

// Runs the same check, which may create the folder. Only the three refusals fill the text, so a
// failing mkdir or lstat leaves it empty and shows in the last error alone.
std::string RuntimeFolderProblem() {
    std::string problem;
    CheckRuntimeFolder(&problem);
    return problem;
}
} // namespace kq
