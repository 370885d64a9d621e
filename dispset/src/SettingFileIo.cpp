/*
 * Supplies the file handling and body access that the setting file classes share. OpenRead reads
 * the header and lets the derived CheckHeader judge it; the m_checkedType set there then decides
 * at which offsets the group accessors look in m_body. For writing, CreateTemporaryFor opens a
 * temporary as m_hFile, the derived class writes to it, and FinishTemporary must follow to commit
 * or discard it. The encode and decode functions turn slots and marks into file bytes and back.
 */
#include "SettingFile.h"

#include "platform/Files.h"
#include "platform/SafeFile.h"

#include <cstring>

using namespace kqv;

// A null part counts as empty. The extra 1 is for the terminating zero: with MAX_PATH at 260, a
// path of 255 and an extension of 4 just fit, and 256 and 4 are refused. On refusal out is left
// unwritten.
bool JoinSettingPath(char (&out)[MAX_PATH], LPCSTR path, LPCSTR extension) {
    size_t pathLength = path ? std::strlen(path) : 0;
    size_t extensionLength = extension ? std::strlen(extension) : 0;
    if (pathLength + extensionLength + 1 > MAX_PATH) return false;
    if (pathLength) std::memcpy(out, path, pathLength);
    if (extensionLength) std::memcpy(out + pathLength, extension, extensionLength);
    out[pathLength + extensionLength] = '\0';
    return true;
}

// The buffer has the size of the older body; the current form uses its first kBodySize bytes.
CSettingFile::CSettingFile()
    : m_hFile(INVALID_HANDLE_VALUE), m_header{}, m_checkedType(0), m_body(kOlderBodySize, 0) {}

CSettingFile::~CSettingFile() {
    Close();
}

// May be called repeatedly, since the handle is reset after closing.
void CSettingFile::Close() {
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

// On success the file stays open just behind the header, which is where ReadBody has to start. On
// failure it is closed and the checked type is 0, even if CheckHeader had set one.
BOOL CSettingFile::OpenRead(LPCSTR path, LPCSTR extension) {
    Close();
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

// ReadFile also succeeds with fewer bytes at the end of a file, so the count has to be compared as
// well.
bool CSettingFile::ReadExact(void* buffer, DWORD n) {
    DWORD read = 0;
    return m_hFile != INVALID_HANDLE_VALUE && ReadFile(m_hFile, buffer, n, &read, nullptr) &&
           read == n;
}

bool CSettingFile::WriteExact(HANDLE file, const void* data, DWORD n) {
    DWORD written = 0;
    return file != INVALID_HANDLE_VALUE && WriteFile(file, data, n, &written, nullptr) &&
           written == n;
}

// Returns 0 when the size or position can't be had, so a caller that compares a positive size with
// it refuses the file.
LONGLONG CSettingFile::BytesLeft() {
    LARGE_INTEGER size{}, position{}, zero{};
    if (!GetFileSizeEx(m_hFile, &size) || !SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        return 0;
    LONGLONG left = size.QuadPart - position.QuadPart;
    return left > 0 ? left : 0;
}

// Closes any file being read, because m_hFile is used for the temporary from here on. After
// success FinishTemporary must be called, whether or not the writes worked.
bool CSettingFile::CreateTemporaryFor(const char* target) {
    Close();
    int fd = -1;
    m_temporary = kq::CreateTemporaryBeside(target, kq::kTemporaryInfix, &fd);
    if (m_temporary.empty()) return false;
    // The descriptor of the file just created becomes the handle, so the
    // writes go to that very file whatever meanwhile takes its name.
    m_hFile = kq::AdoptFileDescriptor(fd, GENERIC_WRITE, 0, m_temporary.c_str());
    if (m_hFile != INVALID_HANDLE_VALUE) return true;
    // The error is saved because removing the temporary may change it.
    const DWORD error = GetLastError();
    FinishTemporary(target, false);
    SetLastError(error);
    return false;
}

// Ends a write begun by CreateTemporaryFor. The target is replaced only if ok is true and both the
// close and the commit succeed; otherwise the temporary is removed. A second call returns false,
// as m_temporary is then empty.
bool CSettingFile::FinishTemporary(const char* target, bool ok) {
    // The file is closed before the commit, and a failed close counts as a failed write, since it
    // can be the first report of lost data.
    if (m_hFile != INVALID_HANDLE_VALUE && !CloseHandle(m_hFile)) ok = false;
    m_hFile = INVALID_HANDLE_VALUE;
    if (m_temporary.empty()) return false;
    if (ok && kq::CommitTemporary(m_temporary, target, true)) {
        m_temporary.clear();
        return true;
    }
    const DWORD error = GetLastError();
    kq::DiscardTemporary(m_temporary);
    m_temporary.clear();
    SetLastError(error);
    return false;
}

LONG CSettingFile::GetDisplayFormat() const {
    return GetLong(m_body.data() + kBodyFormat);
}

// Before any file has been read the checked type is 0, which selects the current layout.
LONG CSettingFile::GetCurrentGroup() const {
    size_t offset = m_checkedType == kTypeOlderSetting ? kOldBodyCurrentGroup : kBodyCurrentGroup;
    return GetLong(m_body.data() + offset);
}

// The pointer leads into m_body, so a later read or SetGroup changes what it shows. A group
// outside 0 to kGroupCount - 1 gives null.
const BYTE* CSettingFile::GetGroupRecord(int group) const {
    if (group < 0 || group >= kGroupCount) return nullptr;
    size_t base = m_checkedType == kTypeOlderSetting ? kOldBodyGroups : kBodyGroups;
    return m_body.data() + base + static_cast<size_t>(group) * kGroupSize;
}

const BYTE* CSettingFile::GetGroupSlot(int group, int slot) const {
    const BYTE* record = GetGroupRecord(group);
    if (!record || slot < 0 || slot >= kSlotsPerGroup) return nullptr;
    return record + kGroupSlots + static_cast<size_t>(slot) * kSlotSize;
}

namespace kqv {
// Fields are read one at a time at fixed offsets, so the file layout doesn't depend on how the
// compiler pads the struct. The last field starts at 76 and ends at 80. EncodeSlot must use the
// same offsets.
KQFileDispChR0100 DecodeSlot(const BYTE* p) {
    KQFileDispChR0100 slot{};
    slot.shown = GetLong(p + 0);
    slot.channel = GetLong(p + 4);
    slot.yAxis = GetLong(p + 8);
    slot.scaleForm = GetLong(p + 12);
    slot.notation = GetLong(p + 16);
    slot.fifth = GetLong(p + 20);
    slot.scaleLower = GetDouble(p + 24);
    slot.scaleUpper = GetDouble(p + 32);
    slot.zoneLower = GetLong(p + 40);
    slot.zoneUpper = GetLong(p + 44);
    slot.trip1On = GetLong(p + 48);
    slot.trip2On = GetLong(p + 52);
    slot.trip1 = GetDouble(p + 56);
    slot.trip2 = GetDouble(p + 64);
    slot.colour = GetLong(p + 72);
    slot.unused = GetLong(p + 76);
    return slot;
}

void EncodeSlot(BYTE* p, const KQFileDispChR0100& slot) {
    PutLong(p + 0, slot.shown);
    PutLong(p + 4, slot.channel);
    PutLong(p + 8, slot.yAxis);
    PutLong(p + 12, slot.scaleForm);
    PutLong(p + 16, slot.notation);
    PutLong(p + 20, slot.fifth);
    PutDouble(p + 24, slot.scaleLower);
    PutDouble(p + 32, slot.scaleUpper);
    PutLong(p + 40, slot.zoneLower);
    PutLong(p + 44, slot.zoneUpper);
    PutLong(p + 48, slot.trip1On);
    PutLong(p + 52, slot.trip2On);
    PutDouble(p + 56, slot.trip1);
    PutDouble(p + 64, slot.trip2);
    PutLong(p + 72, slot.colour);
    PutLong(p + 76, slot.unused);
}

KQFileMarkR0100 DecodeMark(const BYTE* p) {
    KQFileMarkR0100 mark{};
    mark.flags = GetShort(p + 0);
    mark.group = GetShort(p + 2);
    mark.colour = GetLong(p + 4);
    mark.pcTime = GetLongLong(p + 8);
    // The text is copied as raw bytes and no terminating zero is added.
    std::memcpy(mark.text, p + 16, sizeof mark.text);
    return mark;
}

void EncodeMark(BYTE* p, const KQFileMarkR0100& mark) {
    PutShort(p + 0, mark.flags);
    PutShort(p + 2, mark.group);
    PutLong(p + 4, mark.colour);
    PutLongLong(p + 8, mark.pcTime);
    std::memcpy(p + 16, mark.text, sizeof mark.text);
}
} // namespace kqv

namespace {
// Where the current group index lies in the body form that was read.
size_t CurrentGroupOffset(DWORD checkedType) {
    return checkedType == kqv::kTypeOlderSetting ? kqv::kOldBodyCurrentGroup
                                                 : kqv::kBodyCurrentGroup;
}
} // namespace

KqvDisplaySettings CSettingFile::GetSettings() const {
    const BYTE* body = m_body.data();
    KqvDisplaySettings s;
    s.cursorA = {GetLong(body + 0), GetLong(body + 4)};
    s.cursorB = {GetLong(body + 8), GetLong(body + 12)};
    s.labelMode = GetLong(body + kBodyLabelMode);
    s.displayFormat = GetLong(body + kBodyFormat);
    s.layoutMode = GetLong(body + kBodyLayoutMode);
    s.currentGroup = GetLong(body + CurrentGroupOffset(m_checkedType));
    return s;
}

// Values are stored unchecked. ReadBody refuses a body whose current group is outside 0 to
// kGroupCount - 1, so callers must keep it in that range.
void CSettingFile::SetSettings(const KqvDisplaySettings& s) {
    BYTE* body = m_body.data();
    PutLong(body + 0, s.cursorA.seconds);
    PutLong(body + 4, s.cursorA.milliseconds);
    PutLong(body + 8, s.cursorB.seconds);
    PutLong(body + 12, s.cursorB.milliseconds);
    PutLong(body + kBodyLabelMode, s.labelMode);
    PutLong(body + kBodyFormat, s.displayFormat);
    PutLong(body + kBodyLayoutMode, s.layoutMode);
    PutLong(body + CurrentGroupOffset(m_checkedType), s.currentGroup);
}

// When the group is out of range, out is left untouched. The name takes the first bytes of the
// record.
bool CSettingFile::GetGroup(int group, KqvGroup& out) const {
    const BYTE* record = GetGroupRecord(group);
    if (!record) return false;
    std::memcpy(out.name, record, sizeof out.name);
    out.channelCount = GetLong(record + kGroupChannelCount);
    for (int s = 0; s < kSlotsPerGroup; ++s)
        out.slots[s] = DecodeSlot(record + kGroupSlots + static_cast<size_t>(s) * kSlotSize);
    return true;
}

BYTE* CSettingFile::WritableGroupRecord(int group) {
    const BYTE* record = GetGroupRecord(group);
    // The const pointer is turned into an offset and applied to the writable buffer, so the range
    // check and layout choice stay in GetGroupRecord.
    return record ? m_body.data() + (record - m_body.data()) : nullptr;
}

bool CSettingFile::SetGroup(int group, const KqvGroup& value) {
    BYTE* record = WritableGroupRecord(group);
    if (!record) return false;
    std::memcpy(record, value.name, sizeof value.name);
    PutLong(record + kGroupChannelCount, value.channelCount);
    for (int s = 0; s < kSlotsPerGroup; ++s)
        EncodeSlot(record + kGroupSlots + static_cast<size_t>(s) * kSlotSize, value.slots[s]);
    return true;
}

bool CSettingFile::GetSlot(int group, int slot, KQFileDispChR0100& out) const {
    const BYTE* p = GetGroupSlot(group, slot);
    if (!p) return false;
    out = DecodeSlot(p);
    return true;
}

bool CSettingFile::SetSlot(int group, int slot, const KQFileDispChR0100& value) {
    BYTE* record = WritableGroupRecord(group);
    // WritableGroupRecord checks just the group, so the slot needs its own check.
    if (!record || slot < 0 || slot >= kSlotsPerGroup) return false;
    EncodeSlot(record + kGroupSlots + static_cast<size_t>(slot) * kSlotSize, value);
    return true;
}
