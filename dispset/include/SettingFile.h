// The common part of the display-setting file (.kqv) and the template file
// (default.kqt): a 208-byte header followed by one or more settings bodies.
// All numbers are little-endian; texts are NUL-padded code-page bytes. The
// typed calls (GetSettings, GetGroup, GetSlot and their Set forms) decode
// and encode those bytes field by field into host-order records.
#pragma once

#include "Filacio.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace kqv {
constexpr DWORD kTypeTemplate = 0x1000000;
constexpr DWORD kTypeOlderSetting = 0x1000001;
constexpr DWORD kTypeSetting = 0x1000002;

constexpr DWORD kHeaderSize = 208;
constexpr DWORD kBodySize = 197744;      // template and unit blocks
constexpr DWORD kOlderBodySize = 197944; // single-unit form
constexpr DWORD kMarkSize = 32;
constexpr int kGroupCount = 50;
constexpr DWORD kGroupSize = 3944;
constexpr DWORD kSlotSize = 80;
constexpr int kSlotsPerGroup = 32;
constexpr int kMaxUnits = 21;

// Header offsets.
constexpr size_t kHdrTitle = 0, kHdrGuid = 32, kHdrFileNumber = 48, kHdrSync = 56,
                 kHdrLastUnit = 60, kHdrUnitCount = 64, kHdrUnitList = 68, kHdrSubTitle = 160,
                 kHdrType = 188, kHdrType2 = 192;
// Header offsets of the older single-unit form.
constexpr size_t kOldHdrGuid = 64, kOldHdrSync = 80, kOldHdrUnit = 84, kOldHdrFileNumber = 88;

// Body offsets of the current form.
constexpr size_t kBodyCursorA = 0, kBodyLabelMode = 16, kBodyFormat = 20, kBodyLayoutMode = 24,
                 kBodyCurrentGroup = 28, kBodyGroups = 32, kBodyMarkCount = 197592,
                 kBodyWindowLayout = 197596;
// Body offsets of the older form.
constexpr size_t kOldBodyMarkCount = 732, kOldBodyCurrentGroup = 736, kOldBodyGroups = 740;
// Within a group record: the channel count and the 32 slots.
constexpr size_t kGroupChannelCount = 36, kGroupSlots = 40;

// The unit number that stands for the unit written last.
constexpr LONG kLastWrittenUnit = 99;

inline LONG GetLong(const BYTE* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<LONG>(v);
}
inline void PutLong(BYTE* p, LONG value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}
inline SHORT GetShort(const BYTE* p) {
    return static_cast<SHORT>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
inline void PutShort(BYTE* p, SHORT value) {
    const uint16_t v = static_cast<uint16_t>(value);
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
inline LONGLONG GetLongLong(const BYTE* p) {
    return static_cast<LONGLONG>(static_cast<uint32_t>(GetLong(p)) |
                                 static_cast<uint64_t>(static_cast<uint32_t>(GetLong(p + 4)))
                                     << 32);
}
inline void PutLongLong(BYTE* p, LONGLONG value) {
    PutLong(p, static_cast<LONG>(value & 0xFFFFFFFF));
    PutLong(p + 4, static_cast<LONG>(static_cast<uint64_t>(value) >> 32));
}
inline double GetDouble(const BYTE* p) {
    const uint64_t bits = static_cast<uint64_t>(GetLongLong(p));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void PutDouble(BYTE* p, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutLongLong(p, static_cast<LONGLONG>(bits));
}

// A channel display slot (80 bytes) and a mark record (32 bytes).
KQFileDispChR0100 DecodeSlot(const BYTE* p);
void EncodeSlot(BYTE* p, const KQFileDispChR0100& slot);
KQFileMarkR0100 DecodeMark(const BYTE* p);
void EncodeMark(BYTE* p, const KQFileMarkR0100& mark);
} // namespace kqv

// The words of a settings body outside its groups, in host order.
struct KqvDisplaySettings {
    KQTime cursorA{}; // milliseconds -1: not set
    KQTime cursorB{};
    LONG labelMode = 0;
    LONG displayFormat = 0; // bit 0x10000: absolute time
    LONG layoutMode = 0;
    LONG currentGroup = 0;
};

// One display group record in host order (the pane blocks stay as stored).
struct KqvGroup {
    char name[32] = {}; // NUL-padded; 32 characters fill it without terminator
    LONG channelCount = 0;
    KQFileDispChR0100 slots[kqv::kSlotsPerGroup] = {};
};

class CSettingFile {
public:
    CSettingFile();
    virtual ~CSettingFile();
    CSettingFile(const CSettingFile&) = delete;
    CSettingFile& operator=(const CSettingFile&) = delete;

    // path + extension (either may be null), opened for reading without
    // sharing; reads the header and answers CheckHeader. 1 or 0.
    virtual BOOL OpenRead(LPCSTR path, LPCSTR extension);
    virtual BOOL ReadBody(LONG unit) = 0;
    virtual BOOL CheckHeader() = 0;
    virtual BOOL Write(LPCSTR path, LPCSTR extension) = 0;
    virtual BOOL WriteBody() = 0;
    virtual void FillHeader() = 0;

    void Close();

    // The type the header was accepted with (0 while not accepted).
    DWORD GetCheckedType() const { return m_checkedType; }
    BYTE* GetHeader() { return m_header; }
    // The settings body: the current form (kBodySize bytes) or, after reading
    // an older file, the older form (kOlderBodySize bytes).
    BYTE* GetBody() { return m_body.data(); }
    const BYTE* GetBody() const { return m_body.data(); }

    // Fields of the body in whichever form was read.
    LONG GetDisplayFormat() const;
    LONG GetCurrentGroup() const;
    // Group record g (0..49); its slots start at kGroupSlots.
    const BYTE* GetGroupRecord(int group) const;
    // The 80-byte channel slot s (0..31) of group g (0..49); null outside.
    const BYTE* GetGroupSlot(int group, int slot) const;

    // Typed access in whichever form was read (a fresh object holds the
    // current form). The group and slot calls answer false for a group
    // outside 0..49 or a slot outside 0..31 and then touch nothing.
    KqvDisplaySettings GetSettings() const;
    void SetSettings(const KqvDisplaySettings& settings);
    bool GetGroup(int group, KqvGroup& out) const;
    bool SetGroup(int group, const KqvGroup& value);
    bool GetSlot(int group, int slot, KQFileDispChR0100& out) const;
    bool SetSlot(int group, int slot, const KQFileDispChR0100& value);

protected:
    // The group record to change; null outside 0..49.
    BYTE* WritableGroupRecord(int group);
    // Reads exactly n bytes; false on a short read or an error.
    bool ReadExact(void* buffer, DWORD n);
    // Writes exactly n bytes; false on any failure.
    static bool WriteExact(HANDLE file, const void* data, DWORD n);
    // Bytes of the open file after the current position.
    LONGLONG BytesLeft();
    // Writing replaces a file whole: m_hFile becomes a fresh temporary
    // created exclusively beside target (a link is never followed), and
    // FinishTemporary closes it and, when ok, renames it over target in one
    // step; otherwise, or when that fails, the temporary goes and the target
    // stays as it was. FinishTemporary answers whether target was replaced.
    bool CreateTemporaryFor(const char* target);
    bool FinishTemporary(const char* target, bool ok);

    HANDLE m_hFile;
    BYTE m_header[kqv::kHeaderSize];
    DWORD m_checkedType;
    std::vector<BYTE> m_body;
    std::string m_temporary; // while writing
};

// path + extension into out when the sum of both lengths + 1 fits in
// MAX_PATH; false otherwise.
bool JoinSettingPath(char (&out)[MAX_PATH], LPCSTR path, LPCSTR extension);
