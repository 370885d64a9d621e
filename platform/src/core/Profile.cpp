// Private-profile files. The whole file is read for every call (profiles
// are small) and rewritten whole through a temporary file beside it that
// replaces the old one by rename.
#include "platform/Profile.h"
#include "FileInternal.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
struct Line {
    std::string text; // without the line end
    bool isSection = false;
    std::string name;  // section name or key (blanks trimmed)
    std::string value; // key's value (blanks trimmed, quotes kept)
    bool hasValue = false;
};

struct Profile {
    std::vector<Line> lines;
    std::string lineEnd = "\n";
    bool endsWithLineEnd = true;
};

// Each write is a read-modify-replace, so writers take turns: threads of
// one process through a mutex, processes through a lock on the folder
// (the file itself is replaced, so it cannot carry the lock).
std::mutex g_writeMutex;

class FolderLock {
public:
    explicit FolderLock(const std::string& nativePath) {
        size_t slash = nativePath.rfind('/');
        std::string folder = slash == std::string::npos ? "." : nativePath.substr(0, slash + 1);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

std::string Trim(std::string_view s) {
    const char* blanks = " \t";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::string();
    size_t last = s.find_last_not_of(blanks);
    return std::string(s.substr(first, last - first + 1));
}

bool SameName(const std::string& a, const char* b) {
    return _mbsicmp(a.c_str(), b) == 0;
}

// Position of c in s, never matching the trail byte of a double-byte
// character (in code page 932 a trail byte can be ']').
size_t FindByte(std::string_view s, char c) {
    const UINT cp = GetACP();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == c) return i;
        if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(s[i]))) ++i;
    }
    return std::string_view::npos;
}

Line ParseLine(std::string text) {
    Line line;
    line.text = std::move(text);
    std::string t = Trim(line.text);
    if (!t.empty() && t[0] == '[') {
        size_t close = FindByte(t, ']');
        line.isSection = true;
        line.name = Trim(std::string_view(t).substr(
            1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    size_t eq = t.find('=');
    line.name = Trim(std::string_view(t).substr(0, eq));
    if (eq != std::string::npos) {
        line.value = Trim(std::string_view(t).substr(eq + 1));
        line.hasValue = true;
    }
    return line;
}

// Reads the profile; a missing file is an empty profile. False (last error
// set) when the file exists but cannot be read, when it is not a disk file
// (a FIFO would hold the reader until a writer came; it is refused at once
// with ERROR_ACCESS_DENIED), and for a name no file may have
// (ERROR_INVALID_NAME: a wildcard, or the '?' of a character the code page
// cannot hold, which must never read another file).
bool Load(const char* fileName, Profile& profile) {
    if (kq::detail::NameRefused(fileName)) return false;
    const std::string nativePath = kq::NativePath(fileName);
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return true;
        SetLastError(errno == ENXIO ? ERROR_ACCESS_DENIED : kq::Win32ErrorFromErrno(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(kq::Win32ErrorFromErrno(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.append(buffer, n);
    }
    ::close(fd);
    if (data.find("\r\n") != std::string::npos) profile.lineEnd = "\r\n";
    profile.endsWithLineEnd = data.empty() || data.back() == '\n';
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        size_t stop = end;
        if (stop > start && data[stop - 1] == '\r') --stop;
        profile.lines.push_back(ParseLine(data.substr(start, stop - start)));
        start = end + 1;
    }
    return true;
}

// Index of the header line of the first section named section.
std::optional<size_t> FindSection(const Profile& profile, const char* section) {
    for (size_t i = 0; i < profile.lines.size(); ++i)
        if (profile.lines[i].isSection && SameName(profile.lines[i].name, section)) return i;
    return std::nullopt;
}

// One past the last line of the section whose header is at index header.
size_t SectionEnd(const Profile& profile, size_t header) {
    size_t i = header + 1;
    while (i < profile.lines.size() && !profile.lines[i].isSection)
        ++i;
    return i;
}

std::optional<size_t> FindKey(const Profile& profile, size_t header, const char* key) {
    size_t end = SectionEnd(profile, header);
    for (size_t i = header + 1; i < end; ++i)
        if (profile.lines[i].hasValue && SameName(profile.lines[i].name, key)) return i;
    return std::nullopt;
}

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<std::string> Lookup(const Profile& profile, const char* section, const char* key) {
    auto header = FindSection(profile, section);
    if (!header) return std::nullopt;
    auto line = FindKey(profile, *header, key);
    if (!line) return std::nullopt;
    return Unquote(profile.lines[*line].value);
}

// The names as a list of NUL-terminated entries, each name once.
std::string NameList(const Profile& profile, const char* section) {
    std::vector<std::string> names;
    auto add = [&names](const std::string& name) {
        for (auto& n : names)
            if (_mbsicmp(n.c_str(), name.c_str()) == 0) return;
        names.push_back(name);
    };
    if (!section) {
        for (auto& line : profile.lines)
            if (line.isSection) add(line.name);
    } else if (auto header = FindSection(profile, section)) {
        size_t end = SectionEnd(profile, *header);
        for (size_t i = *header + 1; i < end; ++i)
            if (profile.lines[i].hasValue && !profile.lines[i].name.empty())
                add(profile.lines[i].name);
    }
    std::string list;
    for (auto& n : names)
        list += n + '\0';
    return list;
}

std::string Serialise(const Profile& profile) {
    std::string out;
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        out += profile.lines[i].text;
        if (i + 1 < profile.lines.size() || profile.endsWithLineEnd) out += profile.lineEnd;
    }
    return out;
}

// Replaces the profile with data through a temporary beside it (see
// SafeFile.h). The old file's permission bits are kept; a link at the
// profile's name is replaced by the new file, never followed.
bool Store(const char* fileName, const std::string& nativePath, const std::string& data) {
    struct stat st;
    mode_t mode = 0600;
    if (::lstat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
    // A profile another program holds without sharing writes stays as it is.
    if (kq::detail::WriteDenied(nativePath)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    int fd = -1;
    const std::string temp = kq::CreateTemporaryBeside(fileName, kq::kTemporaryInfix, &fd);
    if (temp.empty()) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && kq::CommitTemporary(temp, fileName, true)) return true;
    const DWORD error = ok ? GetLastError() : kq::Win32ErrorFromErrno(err);
    ::unlink(kq::NativePath(temp.c_str()).c_str());
    SetLastError(error);
    return false;
}

bool HasLineBreak(const char* text) {
    return text && std::strpbrk(text, "\r\n");
}

DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size, bool list) {
    if (!buffer || size == 0) return 0;
    if (!list) {
        size_t n = std::min<size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<DWORD>(n);
    }
    // A list ends with an extra NUL; a cut list keeps both final NULs.
    if (text.size() + 1 <= size) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        if (text.empty() && size >= 2) buffer[1] = '\0';
        return static_cast<DWORD>(text.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// The number at the start of text: blanks, an optional sign, decimal digits.
long long LeadingNumber(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), LLONG_MAX / 20);
    return negative ? -value : value;
}

bool Write(const char* fileName, const char* section, const char* key, const char* value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        FindByte(section, ']') != std::string_view::npos ||
        (key && (std::strchr(key, '=') || Trim(key).empty() || Trim(key)[0] == '['))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string nativePath = kq::NativePath(fileName);
    std::lock_guard lock(g_writeMutex);
    FolderLock folderLock(nativePath);
    Profile profile;
    if (!Load(fileName, profile)) return false;
    auto header = FindSection(profile, section);
    const size_t lineCount = profile.lines.size();
    if (!key) {
        // Every section of that name goes, so none shows up in its place.
        auto& lines = profile.lines;
        for (size_t i = 0; i < lines.size();) {
            if (lines[i].isSection && SameName(lines[i].name, section))
                lines.erase(lines.begin() + i, lines.begin() + SectionEnd(profile, i));
            else
                ++i;
        }
    } else if (!value) {
        size_t end = header ? SectionEnd(profile, *header) : 0;
        for (size_t i = end; header && i-- > *header + 1;)
            if (profile.lines[i].hasValue && SameName(profile.lines[i].name, key))
                profile.lines.erase(profile.lines.begin() + i);
    } else {
        Line line = ParseLine(std::string(key) + "=" + value);
        if (!header) {
            if (!profile.lines.empty() && !Trim(profile.lines.back().text).empty())
                profile.lines.push_back(ParseLine(""));
            profile.lines.push_back(ParseLine("[" + std::string(section) + "]"));
            profile.lines.push_back(std::move(line));
        } else if (auto at = FindKey(profile, *header, key)) {
            profile.lines[*at] = std::move(line);
        } else {
            // After the section's last non-blank line.
            size_t end = SectionEnd(profile, *header);
            while (end > *header + 1 && Trim(profile.lines[end - 1].text).empty())
                --end;
            profile.lines.insert(profile.lines.begin() + end, std::move(line));
        }
        profile.endsWithLineEnd = true;
    }
    // A deletion that found nothing leaves the file (or its absence) alone.
    if (!value && profile.lines.size() == lineCount) return true;
    return Store(fileName, nativePath, Serialise(profile));
}

std::string TrimRightBlanks(const char* text) {
    std::string s = text ? text : "";
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}
} // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size,
                              LPCSTR fileName) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Profile profile;
    const bool loaded = fileName && Load(fileName, profile);
    // Why a profile could not be read outlives the copying below.
    const DWORD loadError = fileName && !loaded ? GetLastError() : ERROR_FILE_NOT_FOUND;
    if (!section || !key) {
        DWORD n = CopyOut(loaded ? NameList(profile, section) : std::string(), buffer, size, true);
        SetLastError(n + 2 == size ? ERROR_MORE_DATA : loaded ? ERROR_SUCCESS : loadError);
        return n;
    }
    std::optional<std::string> value;
    if (loaded) value = Lookup(profile, section, key);
    DWORD n = CopyOut(value ? *value : TrimRightBlanks(def), buffer, size, false);
    SetLastError(value ? ERROR_SUCCESS : loadError);
    return n;
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT def, LPCSTR fileName) {
    if (!section || !key || !fileName) return static_cast<UINT>(def);
    Profile profile;
    if (!Load(fileName, profile)) return static_cast<UINT>(def);
    auto value = Lookup(profile, section, key);
    if (!value) return static_cast<UINT>(def);
    return static_cast<UINT>(static_cast<INT>(LeadingNumber(*value)));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section && !key && !value) return TRUE; // nothing is cached, nothing to flush
    if (!section || !fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Write(fileName, section, key, value)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace kq {
std::string RegistryProfilePath(const std::string& registryKey, const std::string& appName) {
    std::string config = ConfigFolder();
    if (config.empty()) return std::string();
    // The names become single path levels, never a way out of the folder.
    auto level = [](std::string name) {
        for (size_t i = 0; (i = FindAnyCharacter(name, "/\\", i)) != std::string::npos; ++i)
            name[i] = '_';
        if (name.empty() || name == "." || name == "..") name = "_" + name;
        return name;
    };
    std::string folder = NativePath((config + level(registryKey)).c_str());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastError(Win32ErrorFromErrno(errno));
        return std::string();
    }
    return PathFromNative(folder) + "/" + level(appName) + ".ini";
}

std::string GetProfileText(const std::string& fileName, const std::string& section,
                           const std::string& key, const std::string& def) {
    Profile profile;
    if (!Load(fileName.c_str(), profile)) return def;
    auto value = Lookup(profile, section.c_str(), key.c_str());
    return value ? *value : def;
}

int GetProfileNumber(const std::string& fileName, const std::string& section,
                     const std::string& key, int def) {
    return static_cast<INT>(
        GetPrivateProfileInt(section.c_str(), key.c_str(), def, fileName.c_str()));
}

bool WriteProfileText(const std::string& fileName, const std::string& section,
                      const std::string& key, const std::string& value) {
    return WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(),
                                     fileName.c_str()) != FALSE;
}

bool WriteProfileNumber(const std::string& fileName, const std::string& section,
                        const std::string& key, int value) {
    return WriteProfileText(fileName, section, key, std::to_string(value));
}
} // namespace kq
