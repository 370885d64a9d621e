/*
 * Opens a setting file for reading, or a temporary that is to replace one, and picks values out of
 * the body bytes held in memory. One handle serves both directions, so opening either way first
 * closes what was open. A write starts with CreateTemporaryFor and ends with FinishTemporary,
 * which puts the temporary in the target's place only when told that all went well. The getters
 * use just m_body and m_checkedType, so they need no open file.
 */
#include "SettingFile.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace kqv;

bool JoinSettingPath(char (&out)[MAX_PATH], LPCSTR path, LPCSTR extension) {
    size_t pathLength = path ? std::strlen(path) : 0;
    size_t extensionLength = extension ? std::strlen(extension) : 0;
    // The extra 1 is the terminating zero: lengths adding up to MAX_PATH - 1 just fit, while
    // MAX_PATH is refused with out left untouched. A null part counts as empty.
    if (pathLength + extensionLength + 1 > MAX_PATH) return false;
    if (pathLength) std::memcpy(out, path, pathLength);
    if (extensionLength) std::memcpy(out + pathLength, extension, extensionLength);
    out[pathLength + extensionLength] = '\0';
    return true;
}

CSettingFile::CSettingFile()
    : m_hFile(INVALID_HANDLE_VALUE), m_header{}, m_checkedType(0), m_body(kOlderBodySize, 0) {}

CSettingFile::~CSettingFile() {
    Close();
}

void CSettingFile::Close() {
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

BOOL CSettingFile::OpenRead(LPCSTR path, LPCSTR extension) {
    Close();
    // Cleared before anything can fail, so that a failed open leaves no type of the previous file
    // to steer the getters' offsets.
    m_checkedType = 0;
    char name[MAX_PATH];
    if (!JoinSettingPath(name, path, extension)) return FALSE;
    m_hFile =
        CreateFile(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE) return FALSE;
    if (!ReadExact(m_header, kHeaderSize) || !CheckHeader()) {
        m_checkedType = 0;
        Close();
        return FALSE;
    }
    return TRUE;
}

bool CSettingFile::ReadExact(void* buffer, DWORD n) {
    DWORD read = 0;
    // A short read counts as a failure, although ReadFile itself reports success at the end of the
    // file.
    return m_hFile != INVALID_HANDLE_VALUE && ReadFile(m_hFile, buffer, n, &read, nullptr) &&
           read == n;
}

bool CSettingFile::WriteExact(HANDLE file, const void* data, DWORD n) {
    DWORD written = 0;
    return file != INVALID_HANDLE_VALUE && WriteFile(file, data, n, &written, nullptr) &&
           written == n;
}

LONGLONG CSettingFile::BytesLeft() {
    LARGE_INTEGER size{}, position{}, zero{};
    // Moving by zero from the current position only reports it. A failed query answers 0, the same
    // as the end of the file.
    if (!GetFileSizeEx(m_hFile, &size) || !SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        return 0;
    LONGLONG left = size.QuadPart - position.QuadPart;
    return left > 0 ? left : 0;
}

bool CSettingFile::CreateTemporaryFor(const char* target) {
    Close();
    int fd = -1;
    m_temporary = kq::CreateTemporaryBeside(target, kq::kTemporaryInfix, &fd);
    if (m_temporary.empty()) return false;
    // The file layer opens the temporary by name; it must be the very file
    // that was just created, not one put in its place meanwhile.
    m_hFile = CreateFile(m_temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    struct stat made {
    }, opened{};
    // Device and inode together identify a file. The descriptor stays open until both are
    // compared, so the inode number cannot be reused for another file in between.
    const bool same = m_hFile != INVALID_HANDLE_VALUE && ::fstat(fd, &made) == 0 &&
                      ::fstat(kq::FileDescriptor(m_hFile), &opened) == 0 &&
                      made.st_dev == opened.st_dev && made.st_ino == opened.st_ino;
    ::close(fd);
    if (same) return true;
    // Taken before the cleanup, whose own calls could replace the error the caller is to see.
    const DWORD error = m_hFile == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_ACCESS_DENIED;
    FinishTemporary(target, false);
    SetLastError(error);
    return false;
}

bool CSettingFile::FinishTemporary(const char* target, bool ok) {
    // A failed close makes the whole write fail, since an error in storing the data may show up
    // only here.
    if (m_hFile != INVALID_HANDLE_VALUE && !CloseHandle(m_hFile)) ok = false;
    m_hFile = INVALID_HANDLE_VALUE;
    if (m_temporary.empty()) return false;
    if (ok && kq::CommitTemporary(m_temporary, target, true)) {
        m_temporary.clear();
        return true;
    }
    const DWORD error = GetLastError();
    ::unlink(kq::NativePath(m_temporary.c_str()).c_str());
    m_temporary.clear();
    SetLastError(error);
    return false;
}

LONG CSettingFile::GetDisplayFormat() const {
    return GetLong(m_body.data() + kBodyFormat);
}

LONG CSettingFile::GetCurrentGroup() const {
    size_t offset = m_checkedType == kTypeOlderSetting ? kOldBodyCurrentGroup : kBodyCurrentGroup;
    return GetLong(m_body.data() + offset);
}

const BYTE* CSettingFile::GetGroupRecord(int group) const {
    if (group < 0 || group >= kGroupCount) return nullptr;
    size_t base = m_checkedType == kTypeOlderSetting ? kOldBodyGroups : kBodyGroups;
    return m_body.data() + base + static_cast<size_t>(group) * kGroupSize;
}

const BYTE* CSettingFile::GetGroupSlot(int group, int slot) const {
    const BYTE* record = GetGroupRecord(group);
    // The record is tested first, so a bad group ends here too. The pointer returned leads into
    // m_body and holds only until that buffer is reallocated.
    if (!record || slot < 0 || slot >= kSlotsPerGroup) return nullptr;
    return record + kGroupSlots + static_cast<size_t>(slot) * kSlotSize;
}
