// The gadget-side documents of report (.rpz) and manual-sample (.mnz)
// files: what the views show, read once from the file and kept as plain
// text: the header values, one entry per channel in the channel-number, tag
// and unit lists, and the data (report blocks or manual-sample lines).
#pragma once

#include "gadget/GDocument.h"

#include "platform/CString.h"

#include <vector>

class CDocTemplate;
class CReportHeaderReader;

using ReportStringList = std::vector<CString>;

// Document kinds.
enum { kRMReportDocument = 0, kRMManualDocument = 1 };

// Label modes of the views' channel headings.
enum { kRMChannelLabels = 0, kRMTagLabels = 2 };

class CGRMVDocument : public CGDocument {
    GADGET_DECLARE_CLASS()

public:
    CGRMVDocument(CGCore* parent, int id, CGDocumentLink* document, int kind);

    // The path rebuilt from its parts.
    virtual CString GetPathName() const;
    virtual CDocTemplate* GetDocTemplate() const { return nullptr; }

    // Splits the path into drive, folder, file name and extension and keeps
    // them with the file title (name and extension). A path whose parts do not
    // fit their fields (3 bytes for the drive, 256 for each other part and for
    // the title, terminator included) is refused: false, nothing changed.
    bool SetPath(const char* path);
    static bool PathFits(const char* path);

    const CString& GetFileType() const { return m_fileType; }
    const CString& GetVersion() const { return m_version; }
    int GetChannelCount() const { return m_channelCount; }
    const CString& GetModel() const { return m_model; }
    int GetKind() const { return m_kind; }
    const CString& GetSerialNo() const { return m_serialNo; }
    const CString& GetUnitNo() const { return m_unitNo; }
    const CString& GetFileStatus() const { return m_fileStatus; }
    const CString& GetStartTime() const { return m_startTime; }
    const ReportStringList& GetChannelNumbers() const { return m_channelNumbers; }
    const ReportStringList& GetTags() const { return m_tags; }
    const ReportStringList& GetUnits() const { return m_units; }
    const CString& GetFullPath() const { return m_fullPath; }
    const char* GetDrive() const { return m_drive; }
    const char* GetDir() const { return m_dir; }
    const char* GetFileName() const { return m_fileName; }
    const char* GetExt() const { return m_ext; }
    const char* GetFileTitleText() const { return m_fileTitle; }

protected:
    // Takes the header values and the three channel lists from a reader
    // that read a file.
    void TakeHeader(const CReportHeaderReader& reader);

    CString m_fileType;
    CString m_version;
    int m_channelCount = 0;
    CString m_model;
    int m_kind;
    CString m_serialNo;
    CString m_unitNo;
    CString m_fileStatus;
    CString m_startTime;
    ReportStringList m_channelNumbers;
    ReportStringList m_tags;
    ReportStringList m_units;
    CString m_fullPath;
    char m_drive[3] = {};
    char m_dir[256] = {};
    char m_name[256] = {};
    char m_ext[256] = {};
    char m_fileName[256] = {};
    char m_fileTitle[256] = {};
};
