#include "KQVWDoc.h"

#include "GKQDocument.h"
#include "KQVWApp.h"
#include "KQVWView.h"
#include "ViewerAppResource.h"

#include "gadget/GRepeater.h"
#include "platform/CmdUI.h"

namespace {
// The display-format word's time mode.
constexpr DWORD kTimeModeBits = 0x30000;
constexpr DWORD kAbsoluteTime = 0x10000;
constexpr DWORD kRelativeTime = 0x20000;
constexpr DWORD kDateBits = 0x70;
// Update notifications of the document's windows.
constexpr int kNotifyLayoutMode = 4;
constexpr int kNotifyTimeMode = 16;
constexpr int kNotifyLabel[3] = {5, 6, 7}; // channel number, tag comment, tag number
} // namespace

IMPLEMENT_DYNCREATE(CKQVWDoc, CDocument)
IMPLEMENT_DYNCREATE(CKQVWDefaultDoc, CDocument)

BEGIN_MESSAGE_MAP(CKQVWDoc, CDocument)
ON_COMMAND(ID_INFO_ABOUT_DATA, OnAboutData)
ON_COMMAND(ID_FILE_PRINT_SETTINGS, OnPrintSettings)
ON_UPDATE_COMMAND_UI(ID_INFO_ABOUT_DATA, OnUpdateWithDocument)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_SETTINGS, OnUpdateWithDocument)
ON_COMMAND(ID_VIEW_CHANNEL_NO, OnLabelChannelNo)
ON_COMMAND(ID_VIEW_TAG_NO, OnLabelTagNo)
ON_COMMAND(ID_VIEW_TAG_COMMENT, OnLabelTagComment)
ON_UPDATE_COMMAND_UI(ID_VIEW_CHANNEL_NO, OnUpdateLabelChannelNo)
ON_UPDATE_COMMAND_UI(ID_VIEW_TAG_NO, OnUpdateLabelTagNo)
ON_UPDATE_COMMAND_UI(ID_VIEW_TAG_COMMENT, OnUpdateLabelTagComment)
ON_COMMAND(ID_LAYOUT_AUTO, OnLayoutAuto)
ON_COMMAND(ID_LAYOUT_HORIZONTAL, OnLayoutHorizontal)
ON_COMMAND(ID_LAYOUT_VERTICAL, OnLayoutVertical)
ON_UPDATE_COMMAND_UI(ID_LAYOUT_AUTO, OnUpdateLayoutAuto)
ON_UPDATE_COMMAND_UI(ID_LAYOUT_HORIZONTAL, OnUpdateLayoutHorizontal)
ON_UPDATE_COMMAND_UI(ID_LAYOUT_VERTICAL, OnUpdateLayoutVertical)
ON_COMMAND(ID_VIEW_ABSOLUTE_TIME, OnAbsoluteTime)
ON_COMMAND(ID_VIEW_RELATIVE_TIME, OnRelativeTime)
ON_COMMAND(ID_VIEW_TIME_TOGGLE, OnTimeToggle)
ON_UPDATE_COMMAND_UI(ID_VIEW_ABSOLUTE_TIME, OnUpdateAbsoluteTime)
ON_UPDATE_COMMAND_UI(ID_VIEW_RELATIVE_TIME, OnUpdateRelativeTime)
ON_UPDATE_COMMAND_UI(ID_VIEW_TIME_TOGGLE, OnUpdateTimeToggle)
ON_COMMAND(ID_CONVERT_ASCII, OnConvertAscii)
ON_COMMAND(ID_CONVERT_LOTUS, OnConvertLotus)
ON_COMMAND(ID_CONVERT_EXCEL, OnConvertExcel)
ON_COMMAND(ID_LIST_CONVERT_ASCII, OnListConvertAscii)
ON_COMMAND(ID_LIST_CONVERT_LOTUS, OnListConvertLotus)
ON_COMMAND(ID_LIST_CONVERT_EXCEL, OnListConvertExcel)
ON_COMMAND(ID_FILE_SAVE_TEMPLATE, OnSaveTemplate)
ON_COMMAND(ID_VIEW_APPLY_FILE_SETTINGS, OnApplyFileSettings)
ON_COMMAND(ID_FILE_SYNC_PROCESS, OnSyncProcess)
ON_COMMAND(ID_FILE_COMBINE_PROCESS, OnCombineProcess)
ON_UPDATE_COMMAND_UI(ID_CONVERT_ASCII, OnUpdateWithDocument)
ON_UPDATE_COMMAND_UI(ID_CONVERT_LOTUS, OnUpdateWithDocument)
ON_UPDATE_COMMAND_UI(ID_CONVERT_EXCEL, OnUpdateWithDocument)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateWithDocument)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_TEMPLATE, OnUpdateWithDocument)
ON_UPDATE_COMMAND_UI(ID_VIEW_APPLY_FILE_SETTINGS, OnUpdateWithDocument)
END_MESSAGE_MAP()

CKQVWDoc::CKQVWDoc() {
    m_document = new CGKQDocument(&m_link);
    // The Control window's root becomes the relay's target once that window
    // exists; until then the relay passes nothing on.
    m_repeater = new CGRepeater(m_document, CGKQDocument::kRepeaterId, nullptr);
}

CKQVWDoc::~CKQVWDoc() {
    // The relay is a child of the data document and goes with it.
    delete m_document;
    m_document = nullptr;
    m_repeater = nullptr;
}

void CKQVWDoc::OnAboutData() {
    if (m_document) m_document->OnAboutData();
}

void CKQVWDoc::OnPrintSettings() {
    if (m_document) m_document->OnPrintSettings();
}

BOOL CKQVWDoc::OnOpenDocument(LPCTSTR pathName) {
    if (!CDocument::OnOpenDocument(pathName)) return FALSE;
    return m_document && m_document->OpenDocument(pathName) ? TRUE : FALSE;
}

BOOL CKQVWDoc::OnSaveDocument(LPCTSTR) {
    return m_document ? m_document->SaveDocument() : FALSE;
}

BOOL CKQVWDoc::DoFileSave() {
    return DoSave(CDocument::GetPathName(), TRUE);
}

void CKQVWDoc::OnCloseDocument() {
    if (m_document) m_document->Deactivate();
    CDocument::OnCloseDocument();
}

void CKQVWDoc::SetPathName(LPCTSTR pathName, BOOL addToMRU) {
    if (m_document)
        m_document->SetPathName(pathName, addToMRU);
    else
        CDocument::SetPathName(pathName, addToMRU);
}

BOOL CKQVWDoc::SaveModified() {
    if (!m_document) return FALSE;
    // A change of the windows is a change of the display settings.
    m_document->CheckLayoutChanged();
    return CDocument::SaveModified();
}

void CKQVWDoc::RequestConversion(int) {}

void CKQVWDoc::ExportList(int) {}

void CKQVWDoc::Changed(int code) {
    CDocument::SetModifiedFlag(TRUE);
    m_document->NotifyChildren(code, m_document);
}

void CKQVWDoc::SetLabelMode(int mode) {
    if (!m_document || m_document->m_labelMode == mode) return;
    m_document->m_labelMode = mode;
    Changed(kNotifyLabel[mode == 0 ? 0 : (mode == 1 ? 1 : 2)]);
}

void CKQVWDoc::OnLabelChannelNo() {
    SetLabelMode(0);
}
void CKQVWDoc::OnLabelTagComment() {
    SetLabelMode(1);
}
void CKQVWDoc::OnLabelTagNo() {
    SetLabelMode(2);
}

void CKQVWDoc::OnUpdateLabelChannelNo(CCmdUI* cmdUI) {
    cmdUI->Enable(m_document != nullptr);
    cmdUI->SetCheck(m_document && m_document->m_labelMode == 0);
}

void CKQVWDoc::OnUpdateLabelTagNo(CCmdUI* cmdUI) {
    cmdUI->Enable(m_document != nullptr);
    cmdUI->SetCheck(m_document && m_document->m_labelMode == 2);
}

void CKQVWDoc::OnUpdateLabelTagComment(CCmdUI* cmdUI) {
    cmdUI->Enable(m_document != nullptr);
    cmdUI->SetCheck(m_document && m_document->m_labelMode == 1);
}

void CKQVWDoc::SetLayoutMode(int mode) {
    if (!m_document || m_document->m_tileMode == mode) return;
    m_document->m_tileMode = mode;
    Changed(kNotifyLayoutMode);
}

void CKQVWDoc::OnLayoutAuto() {
    SetLayoutMode(0);
}
void CKQVWDoc::OnLayoutHorizontal() {
    SetLayoutMode(1);
}
void CKQVWDoc::OnLayoutVertical() {
    SetLayoutMode(2);
}

void CKQVWDoc::OnUpdateLayoutAuto(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && m_document->m_tileMode == 0);
}
void CKQVWDoc::OnUpdateLayoutHorizontal(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && m_document->m_tileMode == 1);
}
void CKQVWDoc::OnUpdateLayoutVertical(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && m_document->m_tileMode == 2);
}

void CKQVWDoc::SetTimeMode(DWORD mode) {
    if (!m_document) return;
    DWORD word = m_document->m_displayFormat;
    const DWORD date = word & kDateBits;
    word &= ~kTimeModeBits;
    word |= mode;
    // Relative time has no calendar date: a date becomes days, and days
    // become the full date again in absolute time.
    if (mode == kRelativeTime && (date == 0x70 || date == 0x30)) word = (word & ~kDateBits) | 0x10;
    if (mode == kAbsoluteTime && date == 0x10) word = (word & ~kDateBits) | 0x70;
    m_document->m_displayFormat = word;
    Changed(kNotifyTimeMode);
}

void CKQVWDoc::OnAbsoluteTime() {
    SetTimeMode(kAbsoluteTime);
}
void CKQVWDoc::OnRelativeTime() {
    SetTimeMode(kRelativeTime);
}

void CKQVWDoc::OnTimeToggle() {
    if (!m_document) return;
    const bool absolute = (m_document->m_displayFormat & kTimeModeBits) == kAbsoluteTime;
    SetTimeMode(absolute ? kRelativeTime : kAbsoluteTime);
}

void CKQVWDoc::OnUpdateAbsoluteTime(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && (m_document->m_displayFormat & kTimeModeBits) == kAbsoluteTime);
}

void CKQVWDoc::OnUpdateRelativeTime(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && (m_document->m_displayFormat & kTimeModeBits) == kRelativeTime);
}

void CKQVWDoc::OnUpdateTimeToggle(CCmdUI* cmdUI) {
    // The list window has no time axis to switch.
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    CView* view = frame ? frame->GetActiveView() : nullptr;
    if (!m_document || (view && view->IsKindOf(RUNTIME_CLASS(CKQVWListView)))) {
        cmdUI->Enable(FALSE);
        cmdUI->SetCheck(0);
        return;
    }
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck((m_document->m_displayFormat & kTimeModeBits) != kAbsoluteTime);
}

void CKQVWDoc::OnSaveTemplate() {
    if (m_document) m_document->OnSaveTemplate();
}

void CKQVWDoc::OnApplyFileSettings() {
    if (m_document) m_document->OnApplyFileDisplaySettings();
}

void CKQVWDoc::OnSyncProcess() {
    std::string output;
    if (CKQVWApp* app = ViewerApp(); app && m_document)
        app->StartSyncProcess(m_document->GetFullPath(), &output);
}

void CKQVWDoc::OnCombineProcess() {
    std::string output;
    if (CKQVWApp* app = ViewerApp(); app && m_document)
        app->StartCombineProcess(m_document->GetFullPath(), &output);
}

void CKQVWDoc::OnUpdateWithDocument(CCmdUI* cmdUI) {
    cmdUI->Enable(m_document != nullptr);
}
