// The document of a manual-sample file: the header values of CGRMVDocument
// and every data line. GetFileInfo is the File Open preview's reader of
// report and manual-sample files alike.
#pragma once

#include "GRMVDocument.h"

#include <memory>

class CManualFileReader;
class CManualDataLineList;

class CGRMVManualDocument : public CGRMVDocument {
    GADGET_DECLARE_CLASS()

public:
    CGRMVManualDocument(CGCore* parent, int id, CGDocumentLink* document);

    const ReportStringList& GetDataLines() const { return m_dataLines; }

protected:
    ReportStringList m_dataLines;
};

class CGRMCManualDocument : public CGRMVManualDocument {
    GADGET_DECLARE_CLASS()

public:
    // Parent and application document may be null (a temporary reader).
    CGRMCManualDocument(CGCore* parent, int id, CGDocumentLink* document);
    ~CGRMCManualDocument() override;

    // 1 loaded, 0 not (a path too long for the path fields, or a file the
    // manual-sample reader refuses).
    int LoadFile(const char* path) override;
    CDocTemplate* GetDocTemplate() const override;

    // The header facts of a report or manual-sample file: true with the
    // texts and the channel count; false with the four texts a single blank
    // and the count 0 when the header cannot be read.
    virtual bool GetFileInfo(const char* path, CString& model, CString& fileType, CString& version,
                             CString& status, int& channelCount);
    // Replaces the data-line list with copies of the reader's data lines.
    virtual void CopyDataLines(const CManualDataLineList& lines);

    void SelectChannelLabels() { SetLabelMode(kRMChannelLabels); }
    void SelectTagLabels() { SetLabelMode(kRMTagLabels); }
    int GetLabelMode() const { return m_labelMode; }

    // The application registers the template of manual-sample files here.
    static void SetManualDocTemplate(CDocTemplate* docTemplate);

private:
    void SetLabelMode(int mode) {
        if (m_labelMode != mode) m_labelMode = mode;
    }

    int m_labelMode = kRMChannelLabels;
    std::unique_ptr<CManualFileReader> m_reader;
};
