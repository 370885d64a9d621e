/*
 * Reads the data part that follows the header in report and manual files. The report reader builds
 * a chain of blocks, each made of a data type line, an optional time and status, and at least one
 * value line. Every scan records the position where it ended, and the next one starts there. The
 * manual reader keeps its data lines as they are. Both add to their lists, so Reset belongs
 * between two reads.
 */
#include "ReportReaders.h"

#include <new>

namespace {
bool IsValueLine(const CReportTextLine& line) {
    for (const char* word : {"Ave", "Max", "Min", "Sum", "Inst", "Count"})
        if (line.IsKeyword(word)) return true;
    return false;
}
} // namespace

void CReportDataTypeSection::Reset() {
    CReportSection::Reset();
    m_dataType = "Free";
}

void CReportTimeSection::Reset() {
    CReportSection::Reset();
    m_time = kDefaultStartTime;
    m_status = " ";
    m_end = 0;
}

bool CReportTimeSection::Scan(const CReportTextLineList& lines, ReportPosition start) {
    ReportPosition p = start;
    bool statusTaken = false;
    // Both lines are optional but must come in this order; a missing one keeps its current value.
    if (p < lines.End() && lines.At(p).IsKeyword("Time")) m_time = lines.At(p++).GetText();
    if (p < lines.End() && lines.At(p).IsKeyword("Status")) {
        m_status = lines.At(p++).GetText();
        statusTaken = true;
    }
    m_end = p;
    // This fails only when the lines have run out and no status was found. A block whose values
    // follow the data type line directly passes.
    return p < lines.End() || statusTaken;
}

size_t CReportValueList::Scan(const CReportTextLineList& lines, ReportPosition start) {
    ReportPosition p = start;
    for (; p < lines.End() && IsValueLine(lines.At(p)); ++p)
        Add(lines.At(p));
    m_end = p;
    // The count of value lines is the result; CReportDataBlock::Scan rejects a block with 0.
    return p - start;
}

void CReportDataBlock::Reset() {
    CReportDataTypeSection::Reset();
    m_timeSection.Reset();
    m_values.RemoveAll();
    m_end = 0;
}

bool CReportDataBlock::Scan(const CReportTextLineList& lines, ReportPosition start) {
    if (start >= lines.End() || !lines.At(start).IsKeyword("Data Type")) return false;
    m_dataType = lines.At(start).GetText();
    if (!m_timeSection.Scan(lines, start + 1)) return false;
    if (m_values.Scan(lines, m_timeSection.GetEnd()) == 0) return false;
    m_end = m_values.GetEnd();
    return true;
}

void CReportFileReader::Reset() {
    CReportHeaderReader::Reset();
    m_blocks.RemoveAll();
}

int CReportFileReader::Read(CReportTextSource& source) {
    int r = ReadFile(source);
    // The type is tested before r, so a wrong type is reported in place of the error from
    // ReadFile.
    if (GetFileType().str() != kReportFileType) return kReportNotReport;
    if (r) return r;
    try {
        const CReportTextLineList& lines = GetAllLines();
        for (ReportPosition p = GetDataPosition(); p < lines.End();) {
            auto block = std::make_unique<CReportDataBlock>();
            // A line that does not start a complete block ends the reading without an error, and
            // the blocks found so far are kept. A successful scan takes at least two lines, so p
            // moves forward on each pass.
            if (!block->Scan(lines, p)) break;
            p = block->GetEnd();
            m_blocks.Add(std::move(block));
        }
    } catch (const std::bad_alloc&) {
        return kReportNoMemory;
    }
    return kReportOk;
}

void CManualFileReader::Reset() {
    CReportHeaderReader::Reset();
    m_dataLines.RemoveAll();
}

int CManualFileReader::Read(CReportTextSource& source) {
    int r = ReadFile(source);
    if (GetFileType().str() != kManualFileType) return kReportNotManual;
    if (r) return r;
    try {
        const CReportTextLineList& lines = GetAllLines();
        // The lines are added unparsed, from the end of the header to the end of the file.
        for (ReportPosition p = GetDataPosition(); p < lines.End(); ++p)
            m_dataLines.Add(lines.At(p));
    } catch (const std::bad_alloc&) {
        return kReportNoMemory;
    }
    return kReportOk;
}
