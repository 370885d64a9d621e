/*
 * Parses the header of a report text file: two identification lines, then the format, file and
 * channel groups. ReadWith loads the lines from a source, and CheckAndParse checks the
 * identification before it scans the groups. Each scan starts where the one before it ended, and
 * the end of the channel group becomes the data position. Reset sets the values that remain when a
 * keyword does not occur, so it has to run before a read and not after it.
 */
#include "ReportSections.h"

namespace {
// Field 1 of a format line; a single blank stands for an empty field.
CString FormatValue(const CReportTextLine& line) {
    CString value = line.Field(1);
    return value.IsEmpty() ? CString(" ") : value;
}

// Walks [start, end): take answers whether a line belongs to the group.
// The answer is the position after the last line taken, or start.
template <typename Take>
ReportPosition ScanGroup(const CReportTextLineList& lines, ReportPosition start, Take&& take) {
    ReportPosition end = start;
    for (ReportPosition p = start; p < lines.End(); ++p)
        if (take(lines.At(p))) end = p + 1;
    return end;
}
} // namespace

void CReportIdSection::Reset() {
    CReportSection::Reset();
    m_magicWord.Empty();
    m_fileType = kManualFileType;
    m_version = "Version xx.xx.xx";
    // Stays 0 until CheckAndParse has seen both identification lines and sets it to 2.
    m_afterId = 0;
}

void CReportFormatSection::Reset() {
    CReportSection::Reset();
    m_model = " ";
    m_languageCode = "US-ASCII";
    m_dateFormat = "YYYY/MM/DD hh:mm:ss_nnn";
}

ReportPosition CReportFormatSection::Scan(const CReportTextLineList& lines, ReportPosition start) {
    return ScanGroup(lines, start, [this](const CReportTextLine& line) {
        // For these three keywords only the value is kept, while the file and channel sections
        // keep the whole line with its keyword.
        if (line.IsKeyword("Model"))
            m_model = FormatValue(line);
        else if (line.IsKeyword("Language Code"))
            m_languageCode = FormatValue(line);
        else if (line.IsKeyword("Date Format"))
            m_dateFormat = FormatValue(line);
        else
            return false;
        return true;
    });
}

void CReportFileSection::Reset() {
    CReportSection::Reset();
    m_fileStatus = "Complete";
    m_serialNo.Empty();
    m_fileHeader.Empty();
    m_reportSet = "Free";
    m_fileData = "Free";
    m_mathSet.Empty();
    m_startTime = kDefaultStartTime;
    m_unitNo.Empty();
    m_fileId.Empty();
    m_fileNo.Empty();
    // Scan adds the file's own Extra Data lines behind this default line and does not replace it.
    CReportTextLine extra(CString("Extra Data"));
    extra.AppendField("Undef");
    m_lines.Add(extra);
}

ReportPosition CReportFileSection::Scan(const CReportTextLineList& lines, ReportPosition start) {
    struct Kept {
        const char* keyword;
        CString CReportFileSection::*field;
    };
    // Maps a keyword to the member that receives its line. A further keyword needs a row here, and
    // also an entry in kSectionKeywords, or reading only the header would stop at it.
    static const Kept kKept[] = {
        {"File Status", &CReportFileSection::m_fileStatus},
        {"Serial No.", &CReportFileSection::m_serialNo},
        {"File Header", &CReportFileSection::m_fileHeader},
        {"Report Set", &CReportFileSection::m_reportSet},
        {"File Data", &CReportFileSection::m_fileData},
        {"Math Set", &CReportFileSection::m_mathSet},
        {"Start Time", &CReportFileSection::m_startTime},
        {"Unit No.", &CReportFileSection::m_unitNo},
        {"File ID", &CReportFileSection::m_fileId},
        {"File No.", &CReportFileSection::m_fileNo},
    };
    return ScanGroup(lines, start, [this](const CReportTextLine& line) {
        // This keyword may occur several times and each line is added. For the keywords in the
        // table a later line overwrites an earlier one.
        if (line.IsKeyword("Extra Data")) {
            m_lines.Add(line);
            return true;
        }
        for (const Kept& kept : kKept)
            if (line.IsKeyword(kept.keyword)) {
                this->*kept.field = line.GetText();
                return true;
            }
        return false;
    });
}

void CReportChannelSection::Reset() {
    CReportSection::Reset();
    m_channels.Empty();
    m_tags.Empty();
    m_units.Empty();
    m_sumUnits.Empty();
    // The defaults for type and kind are built as complete lines, keyword first, so that they have
    // the same shape as the lines Scan stores.
    CReportTextLine type(CString("Type"));
    type.AppendField("Undef");
    m_types = type.GetText();
    CReportTextLine kind(CString("Kind"));
    kind.AppendField("Inst");
    m_kinds = kind.GetText();
}

ReportPosition CReportChannelSection::Scan(const CReportTextLineList& lines, ReportPosition start) {
    struct Kept {
        const char* keyword;
        CString CReportChannelSection::*field;
    };
    static const Kept kKept[] = {
        {"Ch", &CReportChannelSection::m_channels},       {"Tag", &CReportChannelSection::m_tags},
        {"Unit", &CReportChannelSection::m_units},        {"Type", &CReportChannelSection::m_types},
        {"Sum Unit", &CReportChannelSection::m_sumUnits}, {"Kind", &CReportChannelSection::m_kinds},
    };
    return ScanGroup(lines, start, [this](const CReportTextLine& line) {
        for (const Kept& kept : kKept)
            if (line.IsKeyword(kept.keyword)) {
                this->*kept.field = line.GetText();
                return true;
            }
        return false;
    });
}

int CReportChannelSection::CountChannels() const {
    if (m_channels.IsEmpty()) return 0;
    // The first field is the keyword itself: a line with Ch and three channels has four fields and
    // gives 3.
    return ReportFieldCount(m_channels) - 1;
}

void CReportHeaderReader::Reset() {
    CReportIdSection::Reset();
    m_format.Reset();
    m_file.Reset();
    m_channel.Reset();
    m_dataPosition = 0;
}

int CReportHeaderReader::ReadHeader(CReportTextSource& source) {
    return ReadWith(source, true);
}

int CReportHeaderReader::ReadFile(CReportTextSource& source) {
    return ReadWith(source, false);
}

int CReportHeaderReader::ReadWith(CReportTextSource& source, bool headerOnly) {
    // Emptied before the source is opened, so a failed open leaves no lines from an earlier read.
    m_lines.RemoveAll();
    int r = source.Open();
    if (r) return r;
    r = headerOnly ? ReadLines(source) : m_lines.ReadAll(source);
    // The source is closed before the result is looked at, so a failed read does not leave it
    // open.
    source.Close();
    if (r) return r;
    return CheckAndParse();
}

int CReportHeaderReader::CheckAndParse() {
    if (m_lines.GetCount() < 1) return kReportBadHeader;
    // The fields are stored before they are checked. The readers look at the file type even after
    // a failure, and with fewer than two lines it keeps the value it had.
    m_lines.At(0).GetField(0, m_magicWord);
    if (m_lines.GetCount() < 2) return kReportBadHeader;
    m_lines.At(1).GetField(0, m_fileType);
    m_lines.At(1).GetField(1, m_version);
    m_afterId = 2;
    if (m_magicWord.str() != kReportMagicWord) return kReportBadHeader;
    if (m_fileType.str() != kReportFileType && m_fileType.str() != kManualFileType)
        return kReportBadHeader;
    // The order of the three scans is fixed, as each needs the end of the one before. With format
    // lines at 2 to 4, file lines at 5 to 9 and channel lines at 10 to 15, the data starts at 16.
    // A group with no lines passes its start on unchanged.
    ReportPosition formatEnd = m_format.Scan(m_lines, m_afterId);
    ReportPosition fileEnd = m_file.Scan(m_lines, formatEnd);
    m_dataPosition = m_channel.Scan(m_lines, fileEnd);
    return kReportOk;
}
