/*
 * Provides the framework documents for manual-sample and report files, each owning its own kind of
 * CGRMVDocument. The derived classes create and delete that model, and the base class opens it,
 * adds the relay and answers menu updates, reaching it through arguments or GetReportDocument.
 * Neither derived class has a message map here, so both use the base map, which greys out commands
 * meant for data files.
 */
#include "KQVWTSVDoc.h"

#include "GRMCManualDocument.h"
#include "GRMCReportDocument.h"
#include "MainFrm.h"
#include "ViewerAppResource.h"

#include "gadget/GRepeater.h"
#include "gadget/GRootMaster.h"
#include "platform/App.h"
#include "platform/CmdUI.h"

namespace {
// The relay's id under every viewer document.
constexpr int kRepeaterId = 1254;
} // namespace

IMPLEMENT_DYNCREATE(CKQVWTSVDoc, CDocument)
IMPLEMENT_DYNCREATE(CKQVWTSVManualDoc, CKQVWTSVDoc)
IMPLEMENT_DYNCREATE(CKQVWTSVReportDoc, CKQVWTSVDoc)

BEGIN_MESSAGE_MAP(CKQVWTSVDoc, CDocument)
ON_UPDATE_COMMAND_UI(ID_VIEW_DISPLAY_SETTINGS, OnUpdateDataFileCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_APPEND_MARK, OnUpdateDataFileCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_MARK_RIGHT_CURSOR_A, ID_MARK_LEFT_CURSOR_B, OnUpdateDataFileCommand)
ON_UPDATE_COMMAND_UI(ID_VIEW_TIME_TOGGLE, OnUpdateDataFileCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateDataFileCommand)
ON_COMMAND(ID_FILE_PRINT_SETTINGS, OnPrintSettings)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_SETTINGS, OnUpdatePrintSettings)
END_MESSAGE_MAP()

void CKQVWTSVDoc::OnUpdateDataFileCommand(CCmdUI* cmdUI) {
    // Save needs this explicit grey: CDocument handles that command itself, so the framework would
    // otherwise enable it.
    cmdUI->Enable(FALSE);
}

void CKQVWTSVDoc::OnUpdatePrintSettings(CCmdUI* cmdUI) {
    cmdUI->Enable(GetReportDocument() != nullptr);
}

BOOL CKQVWTSVDoc::OpenWith(CGRMVDocument* document, LPCTSTR pathName) {
    if (!CDocument::OnOpenDocument(pathName)) return FALSE;
    // LoadFile signals success with exactly 1; another nonzero result counts as a failed open.
    return document && document->LoadFile(pathName) == 1 ? TRUE : FALSE;
}

void CKQVWTSVDoc::AddRepeater(CGRMVDocument* document) {
    CGPrimitive* target = nullptr;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) target = frame->GetControlRoot();
    new CGRepeater(document, kRepeaterId, target);
}

CKQVWTSVManualDoc::CKQVWTSVManualDoc() {
    m_document = new CGRMCManualDocument(GetRootMaster(), 0, &m_link);
    // Has to follow the creation of the model, which becomes the relay's parent and owner.
    AddRepeater(m_document);
}

CKQVWTSVManualDoc::~CKQVWTSVManualDoc() {
    // The relay is a child of the gadget document and goes with it.
    delete m_document;
}

BOOL CKQVWTSVManualDoc::OnOpenDocument(LPCTSTR pathName) {
    return OpenWith(m_document, pathName);
}

// Hands the model out as its base type, which lets the base class enable Print Settings without
// knowing the file kind.
CGRMVDocument* CKQVWTSVManualDoc::GetReportDocument() const {
    return m_document;
}

CKQVWTSVReportDoc::CKQVWTSVReportDoc() {
    m_document = new CGRMCReportDocument(GetRootMaster(), 0, &m_link);
    AddRepeater(m_document);
}

CKQVWTSVReportDoc::~CKQVWTSVReportDoc() {
    delete m_document;
}

BOOL CKQVWTSVReportDoc::OnOpenDocument(LPCTSTR pathName) {
    return OpenWith(m_document, pathName);
}

CGRMVDocument* CKQVWTSVReportDoc::GetReportDocument() const {
    return m_document;
}
