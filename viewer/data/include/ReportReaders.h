// The two file readers. A report file's data are blocks: a "Data Type"
// line, an optional "Time" line right after it, an optional "Status" line,
// then one or more value lines. A manual-sample file's data are every line
// after the header.
#pragma once

#include "ReportSections.h"

#include <memory>
#include <vector>

// The "Data Type" line of a block, kept whole.
class CReportDataTypeSection : public CReportSection {
public:
    CReportDataTypeSection() { CReportDataTypeSection::Reset(); }
    void Reset() override;
    const CString& GetDataType() const { return m_dataType; }

protected:
    CString m_dataType;
};

// The "Time" and "Status" lines of a block, kept whole.
class CReportTimeSection : public CReportSection {
public:
    CReportTimeSection() { CReportTimeSection::Reset(); }
    void Reset() override;
    // Takes a "Time" line at start, then one "Status" line; false when the
    // lines end before a "Status" line was taken.
    bool Scan(const CReportTextLineList& lines, ReportPosition start);

    const CString& GetTime() const { return m_time; }
    const CString& GetStatus() const { return m_status; }
    ReportPosition GetEnd() const { return m_end; }

private:
    CString m_time;
    CString m_status;
    ReportPosition m_end = 0;
};

// Copies of a block's value lines ("Ave", "Max", "Min", "Sum", "Inst",
// "Count" in any order).
class CReportValueList : public CReportTextLineList {
public:
    // Copies the value lines from start on; the count copied.
    size_t Scan(const CReportTextLineList& lines, ReportPosition start);
    ReportPosition GetEnd() const { return m_end; }

private:
    ReportPosition m_end = 0;
};

class CReportDataBlock : public CReportDataTypeSection {
public:
    void Reset() override;
    // Reads the block that starts at start; false when there is none.
    bool Scan(const CReportTextLineList& lines, ReportPosition start);

    const CReportTimeSection& GetTimeSection() const { return m_timeSection; }
    const CReportValueList& GetValues() const { return m_values; }
    ReportPosition GetEnd() const { return m_end; }

private:
    CReportTimeSection m_timeSection;
    CReportValueList m_values;
    ReportPosition m_end = 0;
};

class CReportBlockList {
public:
    size_t GetCount() const { return m_blocks.size(); }
    bool IsEmpty() const { return m_blocks.empty(); }
    const CReportDataBlock& At(size_t index) const { return *m_blocks[index]; }
    void Add(std::unique_ptr<CReportDataBlock> block) { m_blocks.push_back(std::move(block)); }
    void RemoveAll() { m_blocks.clear(); }

    auto begin() const { return m_blocks.begin(); }
    auto end() const { return m_blocks.end(); }

private:
    std::vector<std::unique_ptr<CReportDataBlock>> m_blocks;
};

class CReportFileReader : public CReportHeaderReader {
public:
    CReportFileReader() { CReportFileReader::Reset(); }
    void Reset() override;
    // kReportNotReport when the file type is not the report type (the type
    // still at its default when the file could not be read), else the code of
    // the read, else 0 with the blocks read. A block that cannot be read ends
    // the data without error.
    int Read(CReportTextSource& source) override;

    const CReportBlockList& GetBlocks() const { return m_blocks; }

private:
    CReportBlockList m_blocks;
};

class CManualDataLineList : public CReportTextLineList {};

class CManualFileReader : public CReportHeaderReader {
public:
    CManualFileReader() { CManualFileReader::Reset(); }
    void Reset() override;
    // As the report reader's, with kReportNotManual for another file type.
    int Read(CReportTextSource& source) override;

    const CManualDataLineList& GetDataLines() const { return m_dataLines; }

private:
    CManualDataLineList m_dataLines;
};
