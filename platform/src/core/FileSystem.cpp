// Names in the file system: deleting, moving, folders, attributes, searches
// and temporary names.
#include "FileInternal.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kq::detail::DeleteDenied;
using kq::detail::Fail;
using kq::detail::FailWithErrno;
using kq::detail::FaultInjected;
using kq::detail::NameRefused;

namespace {
// Clears the last error as well, so a code left by an earlier call does not outlive a successful
// one.
BOOL Succeed() {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// stat follows symbolic links, so a link to a folder counts as one; a name that cannot be examined
// does not.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies the bytes of an open source into a new file; false with errno set.
bool CopyContents(int in, int out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // write may take only part of the data. If it accepts 4096 of 65536 bytes, the next round
        // offers the remaining 61440 from that offset.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A write of zero bytes sets no errno, so one is supplied for the caller to
                // translate into ERROR_DISK_FULL.
                if (w == 0) errno = ENOSPC;
                return false;
            }
            done += w;
        }
    }
}

// Moves a file to another file system: copy to a new target, then remove
// the source. The target is created exclusively, so nothing is replaced.
bool MoveAcrossFileSystems(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    // Folders and special files are not copied; they keep the EXDEV that led here, set after close
    // because close may change errno.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        errno = EXDEV;
        return false;
    }
    // The new file takes the source's permission bits, less the umask. An existing target fails
    // with EEXIST, which MoveFile reports as ERROR_ALREADY_EXISTS.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int err = errno;
        ::close(in);
        errno = err;
        return false;
    }
    bool ok = CopyContents(in, out);
    int err = errno;
    // close stands first so that it runs even after a failed copy; its own failure also makes the
    // move fail, since written data may be reported lost only then.
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        errno = err;
        return false;
    }
    // The source goes only once the copy is complete and closed.
    return ::unlink(from.c_str()) == 0;
}

// Case-insensitive wildcard match of whole characters: '*' any run, '?'
// exactly one character (a double-byte character counts as one).
bool WildcardMatch(const char* pattern, const char* name) {
    // Scans once and remembers only the latest '*'. For "*ab" against "aab" the star first takes
    // nothing, 'a' matches, then 'b' fails against the second 'a'; the star takes one character
    // and "ab" matches the rest.
    const UINT cp = GetACP();
    auto step = [cp](const char* s) {
        // A lead byte right before the terminator counts as one byte, so a step never passes the
        // end of the string.
        return IsDBCSLeadByteEx(cp, static_cast<BYTE>(*s)) && s[1] ? 2 : 1;
    };
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name) {
        if (*pattern == '*') {
            // Remembers the pattern behind the star and the name position where the star's run
            // ends, initially an empty run.
            starP = ++pattern;
            starN = name;
            continue;
        }
        int ns = step(name);
        if (*pattern == '?') {
            pattern += 1, name += ns;
            continue;
        }
        int ps = step(pattern);
        // The comparison counts bytes, so both characters must have the same width. An exhausted
        // pattern fails here and falls through to the retry below.
        if (*pattern && ps == ns &&
            _mbsnbicmp(reinterpret_cast<const unsigned char*>(pattern),
                       reinterpret_cast<const unsigned char*>(name), ns) == 0) {
            pattern += ps, name += ns;
            continue;
        }
        // Without an earlier star there is nothing to extend, so the mismatch is final.
        if (!starP) return false;
        pattern = starP;
        // Lengthens the star's run by one whole character and retries from there; moving by a byte
        // could land inside a double-byte character.
        starN += step(starN);
        name = starN;
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Shifts the Unix epoch to 1601 and splits the count into halves. Second 0 gives
// 116444736000000000, stored as high 0x019DB1DE and low 0xD53E8000. Nanoseconds below a full 100
// are dropped.
FILETIME ToFileTime(const struct timespec& ts) {
    // 100-ns intervals since 1601-01-01.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
                            static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Read-only means that nobody has a write bit: mode 0444 qualifies, 0644 does not. This describes
// the mode, not whether the current user may write. A leading dot marks the name hidden, and
// FILE_ATTRIBUTE_NORMAL appears only when no other attribute applies.
DWORD AttributesOf(const struct stat& st, const std::string& name) {
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.') attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// A search is a finished list plus a cursor. FindFirstFile fills the list, so changes made to the
// folder later do not show up in FindNextFile.
class FindSearch : public kq::HandleObject {
public:
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

// Zero means that no random start has been chosen yet.
std::atomic<unsigned> g_tempCounter{0};
} // namespace

BOOL DeleteFile(LPCSTR fileName) {
    if (!fileName || !*fileName) return Fail(ERROR_INVALID_PARAMETER);
    // Both checks set the last error themselves, so a plain FALSE is enough.
    if (NameRefused(fileName) || FaultInjected("DeleteFile", fileName)) return FALSE;
    const std::string path = kq::NativePath(fileName);
    struct stat st;
    // lstat looks at the name itself, so a symbolic link is deleted rather than judged by its
    // target.
    if (::lstat(path.c_str(), &st) != 0) return FailWithErrno(errno, path);
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (S_ISREG(st.st_mode) && DeleteDenied(path)) return Fail(ERROR_SHARING_VIOLATION);
    if (::unlink(path.c_str()) != 0) return FailWithErrno(errno, path);
    return Succeed();
}

BOOL MoveFile(LPCSTR existing, LPCSTR target) {
    if (!existing || !*existing || !target || !*target) return Fail(ERROR_INVALID_PARAMETER);
    if (NameRefused(existing) || NameRefused(target) || FaultInjected("MoveFile", existing))
        return FALSE;
    const std::string from = kq::NativePath(existing), to = kq::NativePath(target);
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return FailWithErrno(errno, from);
    if (S_ISREG(st.st_mode) && DeleteDenied(from)) return Fail(ERROR_SHARING_VIOLATION);
    // The kernel checks for the target and renames in one step, leaving no gap in which another
    // process could create it and lose its file.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Succeed();
    int err = errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // The file system cannot rename without replacing: a hard link
        // fails on an existing target, then the old name goes.
        if (S_ISREG(st.st_mode) && ::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return Succeed();
        }
        // Takes the errno of a failed link; if link was not tried, this is still the rename's
        // error.
        err = errno;
    }
    // Only regular files can be moved by copying. For a folder EXDEV stays and becomes
    // ERROR_NOT_SUPPORTED.
    if (err == EXDEV && S_ISREG(st.st_mode)) {
        if (MoveAcrossFileSystems(from, to)) return Succeed();
        err = errno;
    }
    if (err == EEXIST || err == ENOTEMPTY) return Fail(ERROR_ALREADY_EXISTS);
    // ENOENT does not tell which name was at fault. If the source still exists, the target's
    // folder is missing, so the error is worked out from the target path.
    return FailWithErrno(err, err == ENOENT && ::access(from.c_str(), F_OK) == 0 ? to : from);
}

BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL failIfExists) {
    if (!existing || !*existing || !target || !*target) return Fail(ERROR_INVALID_PARAMETER);
    if (FaultInjected("CopyFile", existing)) return FALSE;
    // Sharing is for reading only, so the source is not opened for writing elsewhere while it is
    // being copied.
    HANDLE in =
        CreateFile(existing, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return FALSE;
    HANDLE out = CreateFile(target, GENERIC_WRITE, 0, nullptr,
                            failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        // Saved because CloseHandle may change the last error.
        DWORD error = GetLastError();
        CloseHandle(in);
        return Fail(error);
    }
    bool ok = CopyContents(kq::FileDescriptor(in), kq::FileDescriptor(out));
    // errno has to be translated before the handles are closed, as closing may overwrite it.
    DWORD error = ok ? ERROR_SUCCESS : kq::Win32ErrorFromErrno(errno);
    CloseHandle(out);
    CloseHandle(in);
    if (!ok) {
        // Removes the partial target. This has to follow CloseHandle(out), because that handle
        // shares nothing and DeleteFile refuses a file whose deletion an open denies. Fail then
        // restores the copy's error over whatever DeleteFile set.
        DeleteFile(target);
        return Fail(error);
    }
    return Succeed();
}

BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
    if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
    if (NameRefused(path) || FaultInjected("CreateDirectory", path)) return FALSE;
    const std::string native = kq::NativePath(path);
    // The umask reduces these permissions. Parent folders are not created.
    if (::mkdir(native.c_str(), 0777) != 0) return FailWithErrno(errno, native);
    return Succeed();
}

BOOL RemoveDirectory(LPCSTR path) {
    if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND);
    if (NameRefused(path) || FaultInjected("RemoveDirectory", path)) return FALSE;
    const std::string native = kq::NativePath(path);
    if (::rmdir(native.c_str()) != 0) {
        // The path exists but is no folder; the general table would turn ENOTDIR into
        // ERROR_PATH_NOT_FOUND.
        if (errno == ENOTDIR) return Fail(ERROR_DIRECTORY);
        return FailWithErrno(errno, native);
    }
    return Succeed();
}

DWORD GetFileAttributes(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (NameRefused(fileName) || FaultInjected("GetFileAttributes", fileName)) return INVALID_FILE_ATTRIBUTES;
    const std::string path = kq::NativePath(fileName);
    struct stat st;
    // Follows symbolic links, so the attributes are those of the target, and a dangling link
    // fails.
    if (::stat(path.c_str(), &st) != 0) {
        // Called for the last error it sets; its FALSE is not this function's failure value.
        FailWithErrno(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Starts before the final character so that a trailing slash is not taken as the separator:
    // "/tmp/.x/" is searched from index 6, finds the slash at 4 and yields ".x/", which still
    // counts as hidden. For "/" the name comes out empty.
    size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    SetLastError(ERROR_SUCCESS);
    return AttributesOf(st, slash == std::string::npos ? path : path.substr(slash + 1));
}

HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data) {
    if (!pattern || !*pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (FaultInjected("FindFirstFile", pattern)) return INVALID_HANDLE_VALUE;
    const std::string native = kq::NativePath(pattern);
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    const std::string filePattern =
        kq::PathFromNative(slash == std::string::npos ? native : native.substr(slash + 1));
    // "*.*" also has to accept names without a dot, which WildcardMatch would reject.
    const bool everything = filePattern == "*.*" || filePattern == "*";
    if (filePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        int err = errno;
        // A missing folder is told apart from a folder without matches, which gives
        // ERROR_FILE_NOT_FOUND below.
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                     : kq::Win32ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<FindSearch>();
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string diskName = entry->d_name;
        if (diskName == "." || diskName == "..") continue;
        // Names the code page cannot hold could not be opened again.
        const std::string name = kq::PathFromNative(diskName);
        // The name must convert back to exactly the same bytes, and it must fit into cFileName
        // together with its terminator.
        if (kq::NativePath(name.c_str()) != diskName || name.size() >= MAX_PATH) continue;
        if (!everything && !WildcardMatch(filePattern.c_str(), name.c_str())) continue;
        struct stat st;
        // Looks the entry up relative to the open folder and follows links. An entry that has
        // vanished meanwhile, or a dangling link, is skipped without failing the search.
        if (::fstatat(dirfd(dir), entry->d_name, &st, 0) != 0) continue;
        WIN32_FIND_DATA found{};
        found.dwFileAttributes = AttributesOf(st, name);
        found.ftCreationTime = ToFileTime(st.st_ctim);
        found.ftLastAccessTime = ToFileTime(st.st_atim);
        found.ftLastWriteTime = ToFileTime(st.st_mtim);
        // Folders keep the zero sizes from the initialization. A file of 5368709120 bytes is split
        // into high 1 and low 0x40000000.
        if (!S_ISDIR(st.st_mode)) {
            found.nFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) >> 32);
            found.nFileSizeLow = static_cast<DWORD>(st.st_size);
        }
        std::memcpy(found.cFileName, name.c_str(), name.size() + 1);
        search->entries.push_back(found);
    }
    ::closedir(dir);
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir promises no order. Names that differ only in case are settled by a byte comparison,
    // so the result does not depend on the folder's layout.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
                  int c = _mbsicmp(a.cFileName, b.cFileName);
                  return c != 0 ? c < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
              });
    *data = search->entries[search->next++];
    // The first entry was copied out beforehand, because the move leaves search empty.
    HANDLE handle = kq::RegisterHandle(std::move(search));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data) {
    auto search = kq::LookupHandleAs<FindSearch>(find);
    if (!search) return Fail(ERROR_INVALID_HANDLE);
    if (!data) return Fail(ERROR_INVALID_PARAMETER);
    // The cursor stays at the end, so further calls keep giving the same answer.
    if (search->next >= search->entries.size()) return Fail(ERROR_NO_MORE_FILES);
    *data = search->entries[search->next++];
    return Succeed();
}

BOOL FindClose(HANDLE find) {
    // The type check keeps another kind of handle, such as an open file, from being closed here.
    if (!kq::LookupHandleAs<FindSearch>(find)) return Fail(ERROR_INVALID_HANDLE);
    return CloseHandle(find);
}

UINT GetTempFileName(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FaultInjected("GetTempFileName", pathName)) return 0;
    std::string folder = pathName;
    // The added separator follows the style of the folder: "a\b" gets a backslash, while "a/b" and
    // "tmp" get a slash.
    if (!folder.empty() && !kq::EndsWithSeparator(folder))
        folder += kq::FindCharacter(folder, '\\') != std::string::npos &&
                          folder.find('/') == std::string::npos
                      ? '\\'
                      : '/';
    // Only the first three bytes of the prefix count: "report" becomes "rep".
    const std::string start = folder + std::string(prefix ? prefix : "").substr(0, 3);

    // Masking leaves at most four hex digits: prefix "rep" and 0x1A2B give "rep1A2B.TMP".
    auto nameFor = [&](UINT number) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X.TMP", number & 0xFFFF);
        return start + hex;
    };
    // The caller's buffer must hold MAX_PATH bytes, since no size is passed in; longer names are
    // refused before anything is written.
    auto deliver = [&](const std::string& name, UINT number) -> UINT {
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return number;
    };
    // With a number given, the name is only composed: no file is created and the folder is not
    // checked.
    if (unique != 0) return deliver(nameFor(unique), unique & 0xFFFF);

    if (!folder.empty() && !IsDirectory(kq::NativePath(folder.c_str()))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // The numbers of one process follow each other from a random start, so
    // a name handed out is not handed out again even once its file is gone.
    if (g_tempCounter.load() == 0) {
        std::random_device seed;
        unsigned expected = 0;
        // If several threads arrive together, only the first seed is stored and the others
        // continue from it.
        g_tempCounter.compare_exchange_strong(expected, (seed() % 0xFFFF) + 1);
    }
    for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt) {
        // Maps the counter to 1 through 65535, because 0 is the failure result. A counter of 65535
        // wraps round to 1.
        UINT number = g_tempCounter.fetch_add(1) % 0xFFFF + 1;
        const std::string name = nameFor(number);
        // Reports the overflow before a file is created that the caller would never learn about.
        if (name.size() >= MAX_PATH) return deliver(name, number);
        const std::string native = kq::NativePath(name.c_str());
        // Exclusive creation reserves the name. The empty file stays on disk for the caller,
        // readable and writable by its owner only.
        int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return deliver(name, number);
        }
        // Only a taken name is worth another number; other errors end the search.
        if (errno != EEXIST) {
            FailWithErrno(errno, native);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetTempPath(DWORD bufferLength, LPSTR buffer) {
    const char* env = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, since its meaning would change with the current folder.
    std::string folder = env && *env == '/' ? kq::PathFromNative(env) : std::string("/tmp");
    if (folder.back() != '/') folder += '/';
    // A buffer that is too small yields the size needed with the terminator, success the length
    // without it: for "/tmp/" that is 6 and 5. The last error is left alone here.
    if (!buffer || folder.size() + 1 > bufferLength) return static_cast<DWORD>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(folder.size());
}

DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer) {
    std::vector<char> cwd(4096);
    while (!::getcwd(cwd.data(), cwd.size())) {
        // ERANGE means the buffer was too small, so it is doubled, 4096 to 8192 and so on; other
        // errors end the call.
        if (errno != ERANGE) {
            SetLastError(kq::Win32ErrorFromErrno(errno));
            return 0;
        }
        cwd.resize(cwd.size() * 2);
    }
    const std::string folder = kq::PathFromNative(cwd.data());
    if (!buffer || folder.size() + 1 > bufferLength) return static_cast<DWORD>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(folder.size());
}

BOOL SetCurrentDirectory(LPCSTR path) {
    if (!path || !*path) return Fail(ERROR_INVALID_PARAMETER);
    const std::string native = kq::NativePath(path);
    // The current folder belongs to the whole process, so this changes how relative names resolve
    // in every thread.
    if (::chdir(native.c_str()) != 0) {
        return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                        : kq::Win32ErrorFromErrno(errno));
    }
    return Succeed();
}

namespace {
// fsync of a file or a folder by name; false with errno set.
bool FlushByName(const std::string& path, int flags) {
    // Read access is enough for fsync. O_NOFOLLOW makes a symbolic link fail instead of flushing
    // the file it points to.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    // Puts back the errno of fsync, which close may have changed.
    errno = err;
    return ok;
}

// "a/b" gives "a", "/a" gives "/" and "a" gives ".", so the result can always be opened as a
// folder name.
std::string FolderOfNative(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

BOOL MoveFileEx(LPCSTR existing, LPCSTR target, DWORD flags) {
    if (!existing || !*existing || !target || !*target ||
        (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (NameRefused(existing) || NameRefused(target) || FaultInjected("MoveFileEx", existing))
        return FALSE;
    const std::string from = kq::NativePath(existing), to = kq::NativePath(target);
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return FailWithErrno(errno, from);
    if (S_ISREG(st.st_mode) && DeleteDenied(from)) return Fail(ERROR_SHARING_VIOLATION);
    // Writing through takes two flushes: the contents before the rename, so that the new name does
    // not stand for unwritten data after a crash, and the target's folder after it, where the new
    // name is recorded.
    const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
    if (writeThrough && S_ISREG(st.st_mode) && !FlushByName(from, O_RDONLY))
        return FailWithErrno(errno, from);

    if (flags & MOVEFILE_REPLACE_EXISTING) {
        struct stat old;
        // A missing target is no error here. An existing one must not be a folder, nor be held
        // open by someone who denies its deletion, as replacing it removes the old file.
        if (::lstat(to.c_str(), &old) == 0) {
            if (S_ISDIR(old.st_mode)) return Fail(ERROR_ACCESS_DENIED);
            if (S_ISREG(old.st_mode) && DeleteDenied(to)) return Fail(ERROR_SHARING_VIOLATION);
        }
        // One rename: the old file keeps its name until the new one has it.
        if (::rename(from.c_str(), to.c_str()) != 0) {
            const int err = errno;
            // EXDEV ends here as a failure: unlike MoveFile, this function does not fall back to
            // copying.
            return FailWithErrno(err, err == ENOENT && ::access(from.c_str(), F_OK) == 0 ? to : from);
        }
    } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
            // Without the exclusive rename: a hard link fails on an existing
            // target, then the old name goes.
            if (S_ISREG(st.st_mode) && ::link(from.c_str(), to.c_str()) == 0) {
                ::unlink(from.c_str());
                // Marks the move as done and goes on instead of returning, so that the folder
                // flush below still takes place.
                err = 0;
            } else {
                err = errno;
            }
        }
        if (err == EEXIST || err == ENOTEMPTY) return Fail(ERROR_ALREADY_EXISTS);
        if (err != 0)
            return FailWithErrno(err, err == ENOENT && ::access(from.c_str(), F_OK) == 0 ? to : from);
    }
    // The file has its new name; a failed flush of the folder is not a
    // failed move.
    if (writeThrough) FlushByName(FolderOfNative(to), O_RDONLY | O_DIRECTORY);
    return Succeed();
}
