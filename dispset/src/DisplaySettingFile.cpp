/*
 * Reads and writes a settings file that holds one size-prefixed block per unit for a single data
 * file, and keeps the other units' blocks when one unit is saved. SetIdentity comes first, because
 * reading and merging both compare the stored GUID, sync value and file number with it. Reading
 * goes through OpenRead, which ends in CheckHeader, and then ReadBody. Write fills a temporary
 * with a merged header, copied old blocks and one new block, then puts it in place of the file.
 * Blocks are matched to units by position alone, so the header's unit list and the blocks must
 * keep the same order.
 */
#include "DisplaySettingFile.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstring>

using namespace kqv;

namespace {
const char kSettingTitle[] = "Display Setting File of KQ Data";
const char kSettingSubTitle[] = "KQ Data File";

// The offsets are parameters because the older and the current header each have their own
// constants for these three values.
bool SameIdentity(const BYTE* header, size_t guid, size_t sync, size_t fileNumber,
                  const CDisplaySettingFile& file) {
    return std::memcmp(header + guid, &file.m_guid, sizeof(GUID)) == 0 &&
           GetLong(header + sync) == file.m_syncProcessed &&
           GetLongLong(header + fileNumber) == file.m_fileNumber;
}

// This is the raw count from the file. Callers check or clamp it before they loop on it.
LONG UnitCountOf(const BYTE* header) {
    return GetLong(header + kHdrUnitCount);
}
} // namespace

CDisplaySettingFile::CDisplaySettingFile()
    : m_guid{}, m_syncProcessed(0), m_fileNumber(0), m_unit(-1), m_markCount(0), m_unitCount(0),
      m_foundIndex(-1), m_hOld(INVALID_HANDLE_VALUE), m_oldHeader{}, m_target{} {
    // -1 fills the unused places of the list.
    std::fill(std::begin(m_unitList), std::end(m_unitList), -1);
}

// Write closes m_hOld itself on its normal paths. This covers an exception on the way, such as a
// failed allocation while a block is copied.
CDisplaySettingFile::~CDisplaySettingFile() {
    if (m_hOld != INVALID_HANDLE_VALUE) CloseHandle(m_hOld);
}

void CDisplaySettingFile::SetIdentity(const GUID& guid, LONG syncProcessed, LONGLONG fileNumber,
                                      LONG unit) {
    m_guid = guid;
    m_syncProcessed = syncProcessed;
    m_fileNumber = fileNumber;
    m_unit = unit;
}

// Takes count records of kMarkSize bytes each and copies them. A negative count, or a null pointer
// with a positive count, leaves no marks. m_markCount and the size of m_marks must change
// together, because WriteBody writes one and then the other.
void CDisplaySettingFile::SetMarks(const BYTE* records, int count) {
    if (count < 0 || (count > 0 && !records)) count = 0;
    m_marks.assign(records, records + static_cast<size_t>(count) * kMarkSize);
    m_markCount = count;
}

// Clamping the count keeps a damaged header from leading the loop outside the list.
BOOL CDisplaySettingFile::ContainsUnit(const BYTE* oldHeader) const {
    LONG n = std::clamp<LONG>(UnitCountOf(oldHeader), 0, kMaxUnits);
    for (LONG i = 0; i < n; ++i)
        if (GetLong(oldHeader + kHdrUnitList + 4 * i) == m_unit) return TRUE;
    return FALSE;
}

// OpenRead calls this once m_header is filled. m_checkedType stays 0 until every test has passed,
// and ReadBody later picks the body layout by it.
BOOL CDisplaySettingFile::CheckHeader() {
    m_checkedType = 0;
    DWORD type = static_cast<DWORD>(GetLong(m_header + kHdrType2));
    if (static_cast<DWORD>(GetLong(m_header + kHdrType)) != type) return FALSE;
    if (type == kTypeOlderSetting) {
        // The older form holds a single unit, so the unit is part of the match here. In the
        // current form a file may open without m_unit in its list, and ReadBody decides whether
        // the wanted unit exists.
        if (!SameIdentity(m_header, kOldHdrGuid, kOldHdrSync, kOldHdrFileNumber, *this) ||
            GetLong(m_header + kOldHdrUnit) != m_unit)
            return FALSE;
    } else if (type == kTypeSetting) {
        if (!SameIdentity(m_header, kHdrGuid, kHdrSync, kHdrFileNumber, *this)) return FALSE;
        LONG n = UnitCountOf(m_header);
        // The count must be in range before ReadBody uses it to index m_unitList.
        if (n < 1 || n > kMaxUnits) return FALSE;
        m_unitCount = n;
        for (int i = 0; i < kMaxUnits; ++i)
            m_unitList[i] = GetLong(m_header + kHdrUnitList + 4 * i);
    } else {
        return FALSE;
    }
    m_checkedType = type;
    return TRUE;
}

// Reads the marks that follow the body at the current file position. Any failure leaves no marks
// at all.
bool CDisplaySettingFile::ReadMarks(LONG count) {
    m_marks.clear();
    m_markCount = 0;
    // The comparison with BytesLeft comes before the resize, so a damaged count can't cause a huge
    // allocation. The product is formed in 64 bits so that it can't wrap.
    if (count < 0 || static_cast<LONGLONG>(count) * kMarkSize > BytesLeft()) return false;
    if (count == 0) return true;
    m_marks.resize(static_cast<size_t>(count) * kMarkSize);
    if (!ReadExact(m_marks.data(), static_cast<DWORD>(m_marks.size()))) {
        m_marks.clear();
        return false;
    }
    m_markCount = count;
    return true;
}

// Must start with the file just behind the header, where OpenRead leaves it; there is no rewind,
// so reading another unit needs a new OpenRead. The older form has one body without a size field
// and ignores the unit argument. On failure the marks are cleared, but m_body may already hold new
// bytes.
BOOL CDisplaySettingFile::ReadBody(LONG unit) {
    m_marks.clear();
    m_markCount = 0;
    bool ok = false;
    if (m_checkedType == kTypeOlderSetting) {
        ok = ReadExact(m_body.data(), kOlderBodySize);
        if (ok) {
            LONG group = GetLong(m_body.data() + kOldBodyCurrentGroup);
            ok = group >= 0 && group < kGroupCount &&
                 ReadMarks(GetLong(m_body.data() + kOldBodyMarkCount));
        }
    } else if (m_checkedType == kTypeSetting) {
        // kLastWrittenUnit is a request for whichever unit the header names as saved last.
        LONG wanted = unit == kLastWrittenUnit ? GetLong(m_header + kHdrLastUnit) : unit;
        m_foundIndex = -1;
        // The loop doesn't stop at a match, so the last one counts if a number is listed twice.
        for (int i = 0; i < m_unitCount; ++i)
            if (m_unitList[i] == wanted) m_foundIndex = i;
        ok = m_foundIndex >= 0;
        BYTE sizeBytes[4];
        // Steps over the blocks in front of the wanted one. With units 1, 3, 5 and unit 5 wanted,
        // the index is 2 and two blocks are skipped. A negative size would move the position
        // backwards, and one beyond the rest of the file would move it past the end, so both are
        // refused.
        for (int i = 0; ok && i < m_foundIndex; ++i) {
            ok = ReadExact(sizeBytes, 4);
            LONG size = ok ? GetLong(sizeBytes) : -1;
            ok = size >= 0 && size <= BytesLeft() &&
                 SetFilePointer(m_hFile, size, nullptr, FILE_CURRENT) != INVALID_SET_FILE_POINTER;
        }
        ok = ok && ReadExact(sizeBytes, 4) && ReadExact(m_body.data(), kBodySize);
        if (ok) {
            LONG size = GetLong(sizeBytes);
            LONG count = GetLong(m_body.data() + kBodyMarkCount);
            LONG group = GetLong(m_body.data() + kBodyCurrentGroup);
            // The limit on count is tested first so that the sum for the block size can't overflow
            // a LONG. The stored size must then equal body plus marks exactly: one mark with a
            // size of just kBodySize is refused.
            ok = count >= 0 && count <= (0x7FFFFFFF - static_cast<LONG>(kBodySize)) / 32 &&
                 size == static_cast<LONG>(kBodySize + kMarkSize * count) && group >= 0 &&
                 group < kGroupCount && ReadMarks(count);
        }
    }
    if (!ok) {
        m_marks.clear();
        m_markCount = 0;
    }
    return ok ? TRUE : FALSE;
}

// Uses m_unitCount and m_unitList, so MergeUnitList or WriteFresh must have set them before.
void CDisplaySettingFile::FillHeader() {
    std::memset(m_header, 0, sizeof m_header);
    // sizeof includes the terminating zero: the title has 31 characters and takes 32 bytes.
    std::memcpy(m_header + kHdrTitle, kSettingTitle, sizeof kSettingTitle);
    std::memcpy(m_header + kHdrGuid, &m_guid, sizeof(GUID));
    PutLongLong(m_header + kHdrFileNumber, m_fileNumber);
    PutLong(m_header + kHdrSync, m_syncProcessed);
    PutLong(m_header + kHdrLastUnit, m_unit);
    PutLong(m_header + kHdrUnitCount, m_unitCount);
    for (int i = 0; i < kMaxUnits; ++i)
        PutLong(m_header + kHdrUnitList + 4 * i, i < m_unitCount ? m_unitList[i] : -1);
    std::memcpy(m_header + kHdrSubTitle, kSettingSubTitle, sizeof kSettingSubTitle);
    PutLong(m_header + kHdrType, static_cast<LONG>(kTypeSetting));
    PutLong(m_header + kHdrType2, static_cast<LONG>(kTypeSetting));
}

// Lays out the header that the older branch of CheckHeader accepts, with one unit number in place
// of the list.
void CDisplaySettingFile::FillOlderHeader() {
    std::memset(m_header, 0, sizeof m_header);
    std::memcpy(m_header + kHdrTitle, kSettingTitle, sizeof kSettingTitle);
    std::memcpy(m_header + kOldHdrGuid, &m_guid, sizeof(GUID));
    PutLong(m_header + kOldHdrSync, m_syncProcessed);
    PutLong(m_header + kOldHdrUnit, m_unit);
    PutLongLong(m_header + kOldHdrFileNumber, m_fileNumber);
    std::memcpy(m_header + kHdrSubTitle, kSettingSubTitle, sizeof kSettingSubTitle);
    PutLong(m_header + kHdrType, static_cast<LONG>(kTypeOlderSetting));
    PutLong(m_header + kHdrType2, static_cast<LONG>(kTypeOlderSetting));
}

BOOL CDisplaySettingFile::WriteBody() {
    // The count goes into the body just before it is written, so it agrees with the marks that
    // follow.
    PutLong(m_body.data() + kBodyMarkCount, m_markCount);
    if (!WriteExact(m_hFile, m_body.data(), kBodySize)) return FALSE;
    if (m_markCount > 0 && !WriteExact(m_hFile, m_marks.data(), static_cast<DWORD>(m_marks.size())))
        return FALSE;
    return TRUE;
}

// The size in front counts the body and the marks but not its own four bytes. ReadBody and the
// copying code rely on that to find the next block.
BOOL CDisplaySettingFile::WriteUnitBlock() {
    BYTE size[4];
    PutLong(size, static_cast<LONG>(kBodySize + kMarkSize * m_markCount));
    return WriteExact(m_hFile, size, 4) && WriteBody() ? TRUE : FALSE;
}

// Sets the list for the new file from the old header and m_unit. It returns FALSE for a bad count
// or a full list, and Write then gives up the save.
BOOL CDisplaySettingFile::MergeUnitList(const BYTE* oldHeader) {
    LONG n = UnitCountOf(oldHeader);
    if (n < 1 || n > kMaxUnits) return FALSE;
    LONG old[kMaxUnits];
    for (int i = 0; i < kMaxUnits; ++i)
        old[i] = GetLong(oldHeader + kHdrUnitList + 4 * i);
    std::fill(std::begin(m_unitList), std::end(m_unitList), -1);
    // A listed unit keeps its place and the order stays as it was, because the old blocks are
    // copied in that order.
    if (ContainsUnit(oldHeader)) {
        std::copy(old, old + n, m_unitList);
        m_unitCount = n;
    } else {
        // A full list has no room for another unit.
        if (n == kMaxUnits) return FALSE;
        int at = 0;
        // Finds the first larger number and inserts before it. For old units 1, 5 and new unit 3,
        // at becomes 1 and the list becomes 1, 3, 5.
        while (at < n && old[at] <= m_unit)
            ++at;
        std::copy(old, old + at, m_unitList);
        m_unitList[at] = m_unit;
        std::copy(old + at, old + n, m_unitList + at + 1);
        m_unitCount = n + 1;
    }
    m_foundIndex =
        static_cast<int>(std::find(m_unitList, m_unitList + m_unitCount, m_unit) - m_unitList);
    return TRUE;
}

// Needs m_hOld at the start of a block, and leaves it at the start of the next one.
bool CDisplaySettingFile::SkipOldBlock() {
    BYTE sizeBytes[4];
    DWORD read = 0;
    if (!ReadFile(m_hOld, sizeBytes, 4, &read, nullptr) || read != 4) return false;
    LONG size = GetLong(sizeBytes);
    LARGE_INTEGER fileSize{}, position{}, zero{}, distance{};
    if (size < 0 || !GetFileSizeEx(m_hOld, &fileSize) ||
        !SetFilePointerEx(m_hOld, zero, &position, FILE_CURRENT) ||
        size > fileSize.QuadPart - position.QuadPart)
        return false;
    distance.QuadPart = size;
    return SetFilePointerEx(m_hOld, distance, nullptr, FILE_CURRENT);
}

// Copies one block unchanged, size field included, without looking at its content. The buffer is
// shared between calls and only grows, so small blocks after a large one need no new allocation.
bool CDisplaySettingFile::CopyOldBlock(std::vector<BYTE>& buffer) {
    BYTE sizeBytes[4];
    DWORD read = 0;
    if (!ReadFile(m_hOld, sizeBytes, 4, &read, nullptr) || read != 4) return false;
    LONG size = GetLong(sizeBytes);
    LARGE_INTEGER fileSize{}, position{}, zero{};
    if (size < 0 || !GetFileSizeEx(m_hOld, &fileSize) ||
        !SetFilePointerEx(m_hOld, zero, &position, FILE_CURRENT) ||
        size > fileSize.QuadPart - position.QuadPart)
        return false;
    if (buffer.size() < static_cast<size_t>(size)) buffer.resize(static_cast<size_t>(size));
    DWORD n = static_cast<DWORD>(size);
    if (!ReadFile(m_hOld, buffer.data(), n, &read, nullptr) || read != n) return false;
    return WriteExact(m_hFile, sizeBytes, 4) && WriteExact(m_hFile, buffer.data(), n);
}

// Goes through the merged list while m_hOld moves through the old blocks in step. Each listed unit
// uses up one old block, except a newly inserted one, which has none. Saving unit 3 into 1, 5
// copies a block, writes a block without reading, and copies a block.
BOOL CDisplaySettingFile::CopyUnitBlocks() {
    // This needs the header as it was read: the merged list contains m_unit in either case.
    bool oldHasUnit = m_hOld != INVALID_HANDLE_VALUE && ContainsUnit(m_oldHeader);
    std::vector<BYTE> buffer;
    bool ok = true;
    for (int i = 0; ok && i < m_unitCount; ++i) {
        if (m_unitList[i] == m_unit) {
            if (oldHasUnit) ok = SkipOldBlock();
            ok = ok && WriteUnitBlock();
        } else {
            ok = CopyOldBlock(buffer);
        }
    }
    return ok ? TRUE : FALSE;
}

// Writes a file with this unit alone, whatever the old file held.
bool CDisplaySettingFile::WriteFresh() {
    m_unitCount = 1;
    m_foundIndex = 0;
    std::fill(std::begin(m_unitList), std::end(m_unitList), -1);
    m_unitList[0] = m_unit;
    FillHeader();
    return WriteExact(m_hFile, m_header, kHeaderSize) && WriteUnitBlock();
}

BOOL CDisplaySettingFile::Write(LPCSTR path, LPCSTR extension) {
    // A file still open from OpenRead was opened without sharing, so it is let go before the same
    // name is opened again.
    Close();
    // The target and a temporary name four bytes longer must fit in a path.
    char longest[MAX_PATH];
    if (!JoinSettingPath(m_target, path, extension) || !JoinSettingPath(longest, m_target, ".tmp"))
        return FALSE;
    if (!CreateTemporaryFor(m_target)) return FALSE;

    bool ok;
    m_hOld = CreateFile(m_target, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (m_hOld == INVALID_HANDLE_VALUE) {
        // Only a missing file is replaced by a fresh one; a file that exists
        // but cannot be read must not lose its other units.
        DWORD error = GetLastError();
        ok = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && WriteFresh();
    } else {
        BYTE* oldHeader = m_oldHeader;
        DWORD read = 0;
        bool readable =
            ReadFile(m_hOld, oldHeader, kHeaderSize, &read, nullptr) && read == kHeaderSize;
        // Blocks are merged only into a current-form file of the same data
        // file with a sound unit list; anything else is replaced.
        bool merge = readable &&
                     static_cast<DWORD>(GetLong(oldHeader + kHdrType2)) == kTypeSetting &&
                     SameIdentity(oldHeader, kHdrGuid, kHdrSync, kHdrFileNumber, *this) &&
                     UnitCountOf(oldHeader) >= 1 && UnitCountOf(oldHeader) <= kMaxUnits;
        if (merge) {
            // If the merge fails, ok stays false and FinishTemporary drops the temporary, so the
            // old file remains.
            ok = MergeUnitList(oldHeader);
            if (ok) {
                FillHeader();
                ok = WriteExact(m_hFile, m_header, kHeaderSize) && CopyUnitBlocks();
            }
        } else {
            ok = WriteFresh();
        }
        // The old file was opened without sharing, so it has to be closed before the temporary
        // replaces it.
        CloseHandle(m_hOld);
        m_hOld = INVALID_HANDLE_VALUE;
    }
    return FinishTemporary(m_target, ok) ? TRUE : FALSE;
}

std::vector<KQFileMarkR0100> CDisplaySettingFile::GetMarkRecords() const {
    std::vector<KQFileMarkR0100> marks(static_cast<size_t>(m_markCount));
    for (size_t i = 0; i < marks.size(); ++i)
        marks[i] = kqv::DecodeMark(m_marks.data() + i * kqv::kMarkSize);
    return marks;
}

// The records are encoded to file bytes first, so m_marks holds the same form whether it came from
// a file or from here.
void CDisplaySettingFile::SetMarkRecords(const std::vector<KQFileMarkR0100>& marks) {
    std::vector<BYTE> bytes(marks.size() * kqv::kMarkSize);
    for (size_t i = 0; i < marks.size(); ++i)
        kqv::EncodeMark(bytes.data() + i * kqv::kMarkSize, marks[i]);
    SetMarks(bytes.data(), static_cast<int>(marks.size()));
}
