/*
 * Loads a manual data file into a document: the reader parses it, the shared header fields are
 * taken over, and the data lines are copied as text. A lighter query reads just the header to
 * describe a file. The document template is one pointer shared by all these documents and is null
 * until it is set.
 */
#include "GRMCManualDocument.h"

#include "ReportReaders.h"

GADGET_IMPLEMENT_CLASS(CGRMVManualDocument, CGDocument);
GADGET_IMPLEMENT_CLASS(CGRMCManualDocument, CGRMVManualDocument);

namespace {
CDocTemplate* g_manualTemplate = nullptr;
}

CGRMVManualDocument::CGRMVManualDocument(CGCore* parent, int id, CGDocumentLink* document)
    : CGRMVDocument(parent, id, document, kRMManualDocument) {}

CGRMCManualDocument::CGRMCManualDocument(CGCore* parent, int id, CGDocumentLink* document)
    : CGRMVManualDocument(parent, id, document) {}

CGRMCManualDocument::~CGRMCManualDocument() = default;

int CGRMCManualDocument::LoadFile(const char* path) {
    // A path that cannot be stored is refused before the reader is replaced.
    if (!PathFits(path)) return 0;
    m_reader = std::make_unique<CManualFileReader>();
    m_reader->Reset();
    CReportTextFile file(path);
    // Returning here leaves the earlier header, lines and path as they were, though m_reader
    // already belongs to the new attempt.
    if (m_reader->Read(file) != kReportOk) return 0;
    TakeHeader(*m_reader);
    CopyDataLines(m_reader->GetDataLines());
    SetPath(path);
    return 1;
}

void CGRMCManualDocument::CopyDataLines(const CManualDataLineList& lines) {
    // Clearing first lets a second load replace the lines and not add to them.
    m_dataLines.clear();
    for (ReportPosition p = 0; p < lines.End(); ++p)
        m_dataLines.push_back(lines.At(p).GetText());
}

bool CGRMCManualDocument::GetFileInfo(const char* path, CString& model, CString& fileType,
                                      CString& version, CString& status, int& channelCount) {
    // This replaces the reader of an earlier LoadFile, but not the header fields or lines copied
    // from it.
    m_reader = std::make_unique<CManualFileReader>();
    m_reader->Reset();
    CReportTextFile file(path ? path : "");
    if (m_reader->ReadHeader(file) != kReportOk) {
        // On failure each text becomes a single space and the count 0, so callers never see old
        // values.
        for (CString* text : {&model, &fileType, &version, &status})
            *text = CString(' ');
        channelCount = 0;
        return false;
    }
    model = m_reader->GetFormat().GetModel();
    fileType = m_reader->GetFileType();
    version = m_reader->GetVersion();
    status = ReportField(m_reader->GetFileSection().GetFileStatus(), 1);
    channelCount = m_reader->GetChannelSection().CountChannels();
    return true;
}

CDocTemplate* CGRMCManualDocument::GetDocTemplate() const {
    return g_manualTemplate;
}

void CGRMCManualDocument::SetManualDocTemplate(CDocTemplate* docTemplate) {
    g_manualTemplate = docTemplate;
}
