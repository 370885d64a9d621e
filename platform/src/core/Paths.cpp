/*
 * Splits, joins and resolves paths and finds the folder of the running program. Callers hand over
 * text in the active code page with either slash; NativePath turns it into UTF-8 with '/' before
 * the system sees it, and PathFromNative turns results back. _fullpath and GetFullPathName both
 * run AbsolutePath between those two steps.
 */
#include "platform/Paths.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A null out skips the piece. The size must be at least 1, as size - 1 would wrap at 0; longer
// text is cut to fit with its NUL.
void CopyPiece(char* out, size_t size, std::string_view piece) {
    if (!out) return;
    size_t n = std::min(piece.size(), size - 1);
    std::memcpy(out, piece.data(), n);
    out[n] = '\0';
}

std::string ReadExecutablePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink cuts silently and adds no NUL, so a completely filled buffer may hold a cut
        // path; only a shorter result is known to be whole.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}
} // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    std::string_view p = path ? path : "";
    size_t fileStart = 0;
    const UINT cp = GetACP();
    for (size_t i = 0; i < p.size(); ++i) {
        // The trail byte of a double-byte character can equal a backslash (0x5C in code page 932),
        // so the pair is stepped over.
        if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(p[i])))
            ++i;
        else if (IsSeparator(p[i]))
            fileStart = i + 1;
    }
    std::string_view file = p.substr(fileStart);
    // The last dot starts the extension: "a\b.tar.gz" gives "a\", "b.tar" and ".gz". The drive
    // comes back empty, and a "C:" stays in the folder part.
    size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) dot = file.size();
    CopyPiece(drive, _MAX_DRIVE, "");
    CopyPiece(dir, _MAX_DIR, p.substr(0, fileStart));
    CopyPiece(fname, _MAX_FNAME, file.substr(0, dot));
    CopyPiece(ext, _MAX_EXT, file.substr(dot));
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
    if (!path) return;
    std::string out;
    if (drive && *drive) {
        out += drive;
        if (out.back() != ':') out += ':';
    }
    if (dir && *dir) {
        out += dir;
        // The joining slash follows the folder's own style: "a\b" gets a backslash, while "a/b",
        // "a\b/c" or a plain "a" gets '/'.
        if (!kq::EndsWithSeparator(out))
            out += kq::FindCharacter(dir, '\\') != std::string_view::npos && !std::strchr(dir, '/')
                       ? '\\'
                       : '/';
    }
    if (fname) out += fname;
    if (ext && *ext) {
        if (*ext != '.') out += '.';
        out += ext;
    }
    CopyPiece(path, _MAX_PATH, out);
}

DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size) {
    if (module || !fileName || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string exe = ReadExecutablePath();
    if (exe.empty()) {
        SetLastError(kq::Win32ErrorFromErrno(errno));
        fileName[0] = '\0';
        return 0;
    }
    exe = kq::PathFromNative(exe);
    CopyPiece(fileName, size, exe);
    // An equal size already means a cut, since the NUL needs a byte. A 10-byte path returns 10
    // both with size 10 (cut) and with size 11 (whole), so the last error tells the two apart.
    if (exe.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(exe.size());
}

namespace {
// Absolute path with "." and ".." resolved without touching the disk.
std::string AbsolutePath(const std::string& path) {
    // A relative path is put behind the current folder, and the parts are kept as a stack that
    // ".." pops. In "/home/u", "../x/./y/" becomes "/home/x/y/"; at the root ".." drops nothing.
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return std::string();
        full = std::string(cwd) + "/" + full;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (auto& part : parts)
        out += "/" + part;
    if (out.empty() || (!full.empty() && full.back() == '/')) out += "/";
    return out;
}
} // namespace

char* _fullpath(char* absPath, const char* relPath, size_t maxLength) {
    std::string full = kq::PathFromNative(AbsolutePath(kq::NativePath(relPath ? relPath : "")));
    if (full.empty()) return nullptr;
    // The strdup copy belongs to the caller, to be released with free.
    if (!absPath) return strdup(full.c_str());
    if (full.size() + 1 > maxLength) return nullptr;
    std::memcpy(absPath, full.c_str(), full.size() + 1);
    return absPath;
}

DWORD GetFullPathName(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string full = kq::PathFromNative(AbsolutePath(kq::NativePath(fileName)));
    if (full.empty()) {
        SetLastError(kq::Win32ErrorFromErrno(errno));
        return 0;
    }
    // Too small: the size needed, terminator included, and nothing written.
    if (!buffer || full.size() + 1 > bufferLength) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart) {
        // A path that ends in '/' has no file part and gives null.
        char* slash = std::strrchr(buffer, '/');
        *filePart = slash && slash[1] ? slash + 1 : nullptr;
    }
    return static_cast<DWORD>(full.size());
}

namespace kq {
std::string NativePath(const char* path) {
    std::string out = path ? path : "";
    // The slashes are changed before the conversion because lead bytes can only be told while the
    // text is still in the code page.
    const UINT cp = GetACP();
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(out[i])))
            ++i;
        else if (out[i] == '\\')
            out[i] = '/';
    }
    return ToUtf8Name(out);
}

std::string PathFromNative(const std::string& path) {
    return FromUtf8Name(path);
}

size_t LastSeparator(std::string_view path) {
    return FindLastOfCharacters(path, "/\\");
}

bool EndsWithSeparator(std::string_view path) {
    return !path.empty() && LastSeparator(path) == path.size() - 1;
}

std::string ExecutableFolder() {
    std::string exe = PathFromNative(ReadExecutablePath());
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string SuiteBinFolder() {
    const char* env = std::getenv("KQ_BIN_DIR");
    // A relative KQ_BIN_DIR is ignored, since its meaning would shift with the current folder.
    if (env && *env == '/') return WithSlash(PathFromNative(env));
    return ExecutableFolder();
}
} // namespace kq
