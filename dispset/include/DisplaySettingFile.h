// The display-setting file (<data file>.kqv): the display state and the marks
// of one data file, one unit block per unit shown, identified by the data
// file's GUID, sync-processed word and file number. The older single-unit
// form (type 0x1000001) is read but never written.
#pragma once

#include "SettingFile.h"

class CDisplaySettingFile : public CSettingFile {
public:
    CDisplaySettingFile();
    ~CDisplaySettingFile() override;

    // unit: the unit number, or 99 for the unit written last. Reads the
    // found unit block (or the older body) and its marks. 1 or 0; on failure
    // no marks are kept.
    BOOL ReadBody(LONG unit) override;
    // Accepts a header of this data file: type 0x1000001 with the same unit,
    // or type 0x1000002 with a unit list of 1 to 21 entries.
    BOOL CheckHeader() override;
    // Writes this unit's block into path + extension through a temporary file
    // beside it that replaces the target whole in one step once complete;
    // the other units of an existing file are copied unchanged. On failure
    // the target stays as it was.
    BOOL Write(LPCSTR path, LPCSTR extension) override;
    // The body, with its mark count set to the marks held, then the marks.
    BOOL WriteBody() override;
    void FillHeader() override;
    virtual void FillOlderHeader();

    BOOL WriteUnitBlock();
    // The unit list of the file to write: the old list, with this unit
    // inserted in ascending order when it is not there. FALSE when the list
    // is already full.
    BOOL MergeUnitList(const BYTE* oldHeader);
    // Copies the old file's blocks into the temporary file and writes this
    // unit's block in its place in the list.
    BOOL CopyUnitBlocks();
    BOOL ContainsUnit(const BYTE* oldHeader) const;

    // Identity of the data file; set before OpenRead or Write.
    void SetIdentity(const GUID& guid, LONG syncProcessed, LONGLONG fileNumber, LONG unit);

    // Marks: 32-byte stored mark records.
    int GetMarkCount() const { return m_markCount; }
    const BYTE* GetMarks() const { return m_marks.data(); }
    void SetMarks(const BYTE* records, int count);
    // The marks in host order, and the marks to write from host records.
    std::vector<KQFileMarkR0100> GetMarkRecords() const;
    void SetMarkRecords(const std::vector<KQFileMarkR0100>& marks);

    int GetUnitCount() const { return m_unitCount; }
    LONG GetUnit(int index) const { return m_unitList[index]; }
    int GetFoundIndex() const { return m_foundIndex; }

    GUID m_guid;
    LONG m_syncProcessed;
    LONGLONG m_fileNumber;
    LONG m_unit;

private:
    bool ReadMarks(LONG count);
    bool WriteFresh();
    bool SkipOldBlock();
    bool CopyOldBlock(std::vector<BYTE>& buffer);

    std::vector<BYTE> m_marks;
    int m_markCount;
    LONG m_unitList[kqv::kMaxUnits];
    int m_unitCount;
    int m_foundIndex;
    // While writing: the existing target and its header (the temporary file
    // is the base's handle).
    HANDLE m_hOld;
    BYTE m_oldHeader[kqv::kHeaderSize];
    char m_target[MAX_PATH];
};
