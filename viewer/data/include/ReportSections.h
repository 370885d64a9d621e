// The header of report and manual-sample files: line 1 holds the magic
// word, line 2 the file type and version; then three groups of keyword
// lines (format, file, channel), each taken from where the one before it
// took its last line. The header reader holds every line of the file.
#pragma once

#include "ReportText.h"

// The exact-case texts of lines 1 and 2.
constexpr const char* kReportMagicWord = "TOVK";
constexpr const char* kReportFileType = "Report Data";
constexpr const char* kManualFileType = "Manual Sample Data";

// Header texts used by the documents and pages.
constexpr const char* kDefaultStartTime = "1970/01/01 00:00:00";

// Base of every section: its own list of lines.
class CReportSection {
public:
    virtual ~CReportSection() = default;
    // Restores the defaults (the base empties its list).
    virtual void Reset() { m_lines.RemoveAll(); }
    virtual int Read(CReportTextSource& source) { return kReportBadHeader; }
    virtual int ReadLines(CReportTextSource& source) { return m_lines.ReadHeaderLines(source); }

    const CReportTextLineList& GetLines() const { return m_lines; }

protected:
    CReportTextLineList m_lines;
};

// Lines 1 and 2.
class CReportIdSection : public CReportSection {
public:
    CReportIdSection() { CReportIdSection::Reset(); }
    void Reset() override;

    const CString& GetMagicWord() const { return m_magicWord; }
    const CString& GetFileType() const { return m_fileType; }
    const CString& GetVersion() const { return m_version; }

protected:
    CString m_magicWord;
    CString m_fileType;
    CString m_version;
    ReportPosition m_afterId = 0;
};

// "Model", "Language Code", "Date Format": field 1 of the line, a single
// blank when that field is empty.
class CReportFormatSection : public CReportSection {
public:
    CReportFormatSection() { CReportFormatSection::Reset(); }
    void Reset() override;
    // Takes the group's lines of [start, end of lines): the position after
    // the last one taken, or start when none was.
    ReportPosition Scan(const CReportTextLineList& lines, ReportPosition start);

    const CString& GetModel() const { return m_model; }
    const CString& GetLanguageCode() const { return m_languageCode; }
    const CString& GetDateFormat() const { return m_dateFormat; }

private:
    CString m_model;
    CString m_languageCode;
    CString m_dateFormat;
};

// The file lines, kept whole; "Extra Data" lines accumulate in the
// section's own list after its default line.
class CReportFileSection : public CReportSection {
public:
    CReportFileSection() { CReportFileSection::Reset(); }
    void Reset() override;
    ReportPosition Scan(const CReportTextLineList& lines, ReportPosition start);

    const CString& GetFileStatus() const { return m_fileStatus; }
    const CString& GetSerialNo() const { return m_serialNo; }
    const CString& GetFileHeader() const { return m_fileHeader; }
    const CString& GetReportSet() const { return m_reportSet; }
    const CString& GetFileData() const { return m_fileData; }
    const CString& GetMathSet() const { return m_mathSet; }
    const CString& GetStartTime() const { return m_startTime; }
    const CString& GetUnitNo() const { return m_unitNo; }
    const CString& GetFileId() const { return m_fileId; }
    const CString& GetFileNo() const { return m_fileNo; }
    const CReportTextLineList& GetExtraData() const { return m_lines; }

private:
    CString m_fileStatus;
    CString m_serialNo;
    CString m_fileHeader;
    CString m_reportSet;
    CString m_fileData;
    CString m_mathSet;
    CString m_startTime;
    CString m_unitNo;
    CString m_fileId;
    CString m_fileNo;
};

// The channel lines, kept whole: field k belongs to channel k.
class CReportChannelSection : public CReportSection {
public:
    CReportChannelSection() { CReportChannelSection::Reset(); }
    void Reset() override;
    ReportPosition Scan(const CReportTextLineList& lines, ReportPosition start);

    // Fields of the "Ch" line less the keyword; 0 without a "Ch" line.
    int CountChannels() const;
    const CString& GetChannels() const { return m_channels; }
    const CString& GetTags() const { return m_tags; }
    const CString& GetUnits() const { return m_units; }
    const CString& GetTypes() const { return m_types; }
    const CString& GetSumUnits() const { return m_sumUnits; }
    const CString& GetKinds() const { return m_kinds; }

private:
    CString m_channels;
    CString m_tags;
    CString m_units;
    CString m_types;
    CString m_sumUnits;
    CString m_kinds;
};

// Reads a file's lines and checks and parses its header.
class CReportHeaderReader : public CReportIdSection {
public:
    void Reset() override;
    // The header lines only (the Open dialog's preview).
    virtual int ReadHeader(CReportTextSource& source);
    // Every line of the file, then the header.
    int ReadFile(CReportTextSource& source);

    const CReportFormatSection& GetFormat() const { return m_format; }
    const CReportFileSection& GetFileSection() const { return m_file; }
    const CReportChannelSection& GetChannelSection() const { return m_channel; }
    // Every line of the file, and where the data begin in it.
    const CReportTextLineList& GetAllLines() const { return m_lines; }
    ReportPosition GetDataPosition() const { return m_dataPosition; }

private:
    int ReadWith(CReportTextSource& source, bool headerOnly);
    int CheckAndParse();

    CReportFormatSection m_format;
    CReportFileSection m_file;
    CReportChannelSection m_channel;
    ReportPosition m_dataPosition = 0;
};
