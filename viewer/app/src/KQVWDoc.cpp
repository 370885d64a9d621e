/*
 * Connects the framework's document and its command routing to a CGKQDocument, the model that
 * holds the data file and does nearly all the work. The constructor creates the model and the
 * relay below it, and the message map leads menu commands to handlers that pass them on after a
 * null check. Opening runs the framework's part first and then the model's load. Closing
 * deactivates the model and detaches the Statistics window before the framework's own close. Ticks
 * in the menus are read from the model's fields at each update, so this class keeps no copy of
 * that state.
 */
#include "KQVWDoc.h"

#include "GKQDocument.h"
#include "KQVWApp.h"
#include "KQVWView.h"
#include "MainFrm.h"
#include "StatisticsDialog.h"
#include "ViewerAppResource.h"

#include "gadget/GRepeater.h"
#include "platform/CmdUI.h"

#include "gadget/GTimeFormat.h"

#include <string>

IMPLEMENT_DYNCREATE(CKQVWDoc, CDocument)
IMPLEMENT_DYNCREATE(CKQVWDefaultDoc, CDocument)

BEGIN_MESSAGE_MAP(CKQVWDoc, CDocument)
ON_COMMAND(ID_INFO_ABOUT_DATA, OnAboutData)
ON_COMMAND(ID_FILE_PRINT_SETTINGS, OnPrintSettings)
ON_UPDATE_COMMAND_UI(ID_INFO_ABOUT_DATA, OnUpdateWithDocument)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_SETTINGS, OnUpdateWithDocument)
ON_COMMAND(ID_VIEW_DISPLAY_SETTINGS, OnGeneralDisplaySettings)
ON_UPDATE_COMMAND_UI(ID_VIEW_DISPLAY_SETTINGS, OnUpdateWithDocument)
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
ON_UPDATE_COMMAND_UI(ID_LIST_CONVERT_ASCII, OnUpdateListExport)
ON_UPDATE_COMMAND_UI(ID_LIST_CONVERT_LOTUS, OnUpdateListExport)
ON_UPDATE_COMMAND_UI(ID_LIST_CONVERT_EXCEL, OnUpdateListExport)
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
ON_COMMAND(ID_EDIT_ERASE_CURSOR, OnEraseCursor)
ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_EDIT_APPEND_MARK, OnAppendMark)
ON_COMMAND(ID_EDIT_DELETE_MARK, OnDeleteMark)
ON_COMMAND(ID_EDIT_RESET_MARK, OnResetMark)
ON_COMMAND(ID_MARK_LEFT_CURSOR_A, OnMarkSearchLeftA)
ON_COMMAND(ID_MARK_RIGHT_CURSOR_A, OnMarkSearchRightA)
ON_COMMAND(ID_MARK_LEFT_CURSOR_B, OnMarkSearchLeftB)
ON_COMMAND(ID_MARK_RIGHT_CURSOR_B, OnMarkSearchRightB)
ON_UPDATE_COMMAND_UI(ID_EDIT_ERASE_CURSOR, OnUpdateEraseCursor)
ON_UPDATE_COMMAND_UI(ID_SELECT_ALL, OnUpdateSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_APPEND_MARK, OnUpdateAppendMark)
ON_UPDATE_COMMAND_UI(ID_EDIT_DELETE_MARK, OnUpdateDeleteMark)
ON_UPDATE_COMMAND_UI(ID_EDIT_RESET_MARK, OnUpdateResetMark)
ON_UPDATE_COMMAND_UI(ID_MARK_LEFT_CURSOR_A, OnUpdateMarkSearch)
ON_UPDATE_COMMAND_UI(ID_MARK_RIGHT_CURSOR_A, OnUpdateMarkSearch)
ON_UPDATE_COMMAND_UI(ID_MARK_LEFT_CURSOR_B, OnUpdateMarkSearch)
ON_UPDATE_COMMAND_UI(ID_MARK_RIGHT_CURSOR_B, OnUpdateMarkSearch)
ON_UPDATE_COMMAND_UI(ID_FILE_SYNC_PROCESS, OnUpdateSyncProcess)
ON_UPDATE_COMMAND_UI(ID_FILE_COMBINE_PROCESS, OnUpdateCombineProcess)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateListCopy)
END_MESSAGE_MAP()

CKQVWDoc::CKQVWDoc() {
    // The model is given the address of m_link, which has to stay valid as long as the model uses
    // it. Deleting the model in the destructor body keeps to that, because members are destroyed
    // after the body has run.
    m_document = new CGKQDocument(&m_link);
    // The Control window's root becomes the relay's target once that window
    // exists; until then the relay passes nothing on.
    CGPrimitive* control = nullptr;
    // The cast gives null both when there is no main window yet and when it is of another class,
    // so a document created early starts with a null target.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) control = frame->GetControlRoot();
    // Needs the model to exist already, since the model is passed as the relay's parent.
    m_repeater = new CGRepeater(m_document, CGKQDocument::kRepeaterId, control);
}

CKQVWDoc::~CKQVWDoc() {
    // The relay is a child of the data document and goes with it.
    delete m_document;
    m_document = nullptr;
    // The pointer is just dropped; deleting the relay here as well would free it twice.
    m_repeater = nullptr;
}

void CKQVWDoc::OnAboutData() {
    if (m_document) m_document->OnAboutData();
}

void CKQVWDoc::OnGeneralDisplaySettings() {
    if (m_document) m_document->OnGeneralDisplaySettings();
}

void CKQVWDoc::OnPrintSettings() {
    if (m_document) m_document->OnPrintSettings();
}

BOOL CKQVWDoc::OnOpenDocument(LPCTSTR pathName) {
    // A failure in the framework's part ends the open before the model is asked to load. TRUE
    // needs both steps to succeed.
    if (!CDocument::OnOpenDocument(pathName)) return FALSE;
    return m_document && m_document->OpenDocument(pathName) ? TRUE : FALSE;
}

// The path argument is dropped: SaveDocument takes none, so a caller cannot choose the target file
// through this method. Without a model the save reports failure.
BOOL CKQVWDoc::OnSaveDocument(LPCTSTR) {
    return m_document ? m_document->SaveDocument() : FALSE;
}

BOOL CKQVWDoc::DoFileSave() {
    // DoSave leads back to OnSaveDocument and from there to the model. In the framework an empty
    // path makes it ask for a file name, and TRUE lets the document take over the path it saved
    // to.
    return DoSave(CDocument::GetPathName(), TRUE);
}

void CKQVWDoc::OnCloseDocument() {
    // The model is deactivated while its views still exist, because the framework's close destroys
    // them.
    if (m_document) m_document->Deactivate();
    // The Statistics window lets go of the file that closes: no title or
    // values of it stay, and no pointer to it outlives it.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (CStatisticsDialog* statistics = frame->GetStatisticsDialog())
            if (m_document && statistics->GetDocument() == m_document)
                statistics->SetDocument(nullptr);
    // Must stay last: with automatic deletion on, which is the framework's default, this call
    // deletes the document, so no member may be touched after it.
    CDocument::OnCloseDocument();
}

// With a model, the model handles the new path; the base version is called from here just for a
// document that has none.
void CKQVWDoc::SetPathName(LPCTSTR pathName, BOOL addToMRU) {
    if (m_document)
        m_document->SetPathName(pathName, addToMRU);
    else
        CDocument::SetPathName(pathName, addToMRU);
}

// Takes the question from the string table. SaveModified below does not call this itself but
// leaves the decision to the model.
BOOL CKQVWDoc::AskSaveChanges() {
    CString prompt;
    prompt.LoadString(IDS_ASK_SAVE_CHANGES);
    return AskToSaveModified(prompt.GetString());
}

// The framework asks this before it closes a document, and FALSE stops the close. That is also the
// answer when there is no model.
BOOL CKQVWDoc::SaveModified() {
    return m_document ? m_document->SaveModified() : FALSE;
}

void CKQVWDoc::RequestConversion(int kind) {
    if (m_document) m_document->OnConvert(kind);
}

void CKQVWDoc::ExportList(int kind) {
    if (m_document) m_document->ExportList(kind);
}

// The three list exports share this handler. They have command handlers in the map, so the
// framework would enable them by default; without a model they have to be greyed explicitly.
void CKQVWDoc::OnUpdateListExport(CCmdUI* cmdUI) {
    if (m_document)
        m_document->OnUpdateExportList(cmdUI);
    else
        cmdUI->Enable(FALSE);
}

void CKQVWDoc::OnLabelChannelNo() {
    if (m_document) m_document->OnShowChannelNo();
}
void CKQVWDoc::OnLabelTagComment() {
    if (m_document) m_document->OnShowTagComment();
}
void CKQVWDoc::OnLabelTagNo() {
    if (m_document) m_document->OnShowTagNo();
}

void CKQVWDoc::OnUpdateLabelChannelNo(CCmdUI* cmdUI) {
    cmdUI->Enable(m_document != nullptr);
    // m_labelMode is 0 for channel numbers, 1 for tag comments and 2 for tag numbers, which is not
    // the order of the map entries. With mode 2, the tests against 0 and 1 fail and Tag No alone
    // is ticked.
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

// The layout commands pass GTM_ constants, while the update handlers below compare m_tileMode with
// 0, 1 and 2. Both sets have to agree, or the tick lands on the wrong item.
void CKQVWDoc::OnLayoutAuto() {
    if (m_document) m_document->SetLayoutMode(GTM_AUTOMATIC);
}
void CKQVWDoc::OnLayoutHorizontal() {
    if (m_document) m_document->SetLayoutMode(GTM_HORIZONTAL);
}
void CKQVWDoc::OnLayoutVertical() {
    if (m_document) m_document->SetLayoutMode(GTM_VERTICAL);
}

// Sets just the tick. The enable state is left to the framework, which enables an item that has a
// command handler.
void CKQVWDoc::OnUpdateLayoutAuto(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && m_document->m_tileMode == 0);
}
void CKQVWDoc::OnUpdateLayoutHorizontal(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && m_document->m_tileMode == 1);
}
void CKQVWDoc::OnUpdateLayoutVertical(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && m_document->m_tileMode == 2);
}

void CKQVWDoc::OnAbsoluteTime() {
    if (m_document) m_document->OnAbsoluteTime();
}
void CKQVWDoc::OnRelativeTime() {
    if (m_document) m_document->OnRelativeTime();
}

void CKQVWDoc::OnTimeToggle() {
    if (!m_document) return;
    // The mask strips the other bits of m_displayFormat; without it another display flag would
    // make the comparison fail. Whatever is not absolute switches to absolute, so the toggle has
    // two outcomes.
    if ((m_document->m_displayFormat & GDF_TIME_MODE) == GDF_ABSOLUTE)
        m_document->OnRelativeTime();
    else
        m_document->OnAbsoluteTime();
}

void CKQVWDoc::OnUpdateAbsoluteTime(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && (m_document->m_displayFormat & GDF_TIME_MODE) == GDF_ABSOLUTE);
}

void CKQVWDoc::OnUpdateRelativeTime(CCmdUI* cmdUI) {
    cmdUI->SetCheck(m_document && (m_document->m_displayFormat & GDF_TIME_MODE) == GDF_RELATIVE);
}

void CKQVWDoc::OnUpdateTimeToggle(CCmdUI* cmdUI) {
    // The list window has no time axis to switch.
    CWinApp* app = AfxGetApp();
    // Each step from application to main window to active view may give null. With no active view,
    // the item depends on the model alone.
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    CView* view = frame ? frame->GetActiveView() : nullptr;
    if (!m_document || (view && view->IsKindOf(RUNTIME_CLASS(CKQVWListView)))) {
        cmdUI->Enable(FALSE);
        // The tick is cleared as well, otherwise one set for an earlier view would stay on the
        // greyed item.
        cmdUI->SetCheck(0);
        return;
    }
    cmdUI->Enable(TRUE);
    // Ticked means "not absolute", the same test OnTimeToggle uses, so a ticked item switches to
    // absolute time when chosen.
    cmdUI->SetCheck((m_document->m_displayFormat & GDF_TIME_MODE) != GDF_ABSOLUTE);
}

void CKQVWDoc::OnSaveTemplate() {
    if (m_document) m_document->OnSaveTemplate();
}

void CKQVWDoc::OnApplyFileSettings() {
    if (m_document) m_document->OnApplyFileDisplaySettings();
}

void CKQVWDoc::OnSyncProcess() {
    // StartSyncProcess needs somewhere to put its output path; neither that path nor the result is
    // used here. The open path differs: there the result decides what is returned to the caller.
    std::string output;
    if (CKQVWApp* app = ViewerApp(); app && m_document)
        app->StartSyncProcess(m_document->GetFullPath(), &output);
}

void CKQVWDoc::OnCombineProcess() {
    std::string output;
    if (CKQVWApp* app = ViewerApp(); app && m_document)
        app->StartCombineProcess(m_document->GetFullPath(), &output);
}

// Shared by commands that need no more than a model, such as Save, Print Settings and the
// conversions. Save is therefore enabled even when nothing has changed.
void CKQVWDoc::OnUpdateWithDocument(CCmdUI* cmdUI) {
    cmdUI->Enable(m_document != nullptr);
}

// ---- cursors, marks, synchronise and combine: the data document decides -----

void CKQVWDoc::OnEraseCursor() {
    if (m_document) m_document->OnEraseCursor();
}
void CKQVWDoc::OnSelectAll() {
    if (m_document) m_document->OnSelectAll();
}
void CKQVWDoc::OnAppendMark() {
    if (m_document) m_document->OnAppendMark();
}
void CKQVWDoc::OnDeleteMark() {
    if (m_document) m_document->OnDeleteMark();
}
void CKQVWDoc::OnResetMark() {
    if (m_document) m_document->OnResetMark();
}
void CKQVWDoc::OnMarkSearchLeftA() {
    if (m_document) m_document->OnMarkSearchLeftA();
}
void CKQVWDoc::OnMarkSearchRightA() {
    if (m_document) m_document->OnMarkSearchRightA();
}
void CKQVWDoc::OnMarkSearchLeftB() {
    if (m_document) m_document->OnMarkSearchLeftB();
}
void CKQVWDoc::OnMarkSearchRightB() {
    if (m_document) m_document->OnMarkSearchRightB();
}

void CKQVWDoc::OnUpdateEraseCursor(CCmdUI* cmdUI) {
    if (m_document)
        m_document->OnUpdateEraseCursor(cmdUI);
    else
        cmdUI->Enable(FALSE);
}
void CKQVWDoc::OnUpdateListCopy(CCmdUI* cmdUI) {
    CGCore* list = m_document ? m_document->FindListRoot() : nullptr;
    // The test of list comes first because ActiveRoot may be null too: two nulls would compare
    // equal and m_document could then be used while null. When the list is not active, routing
    // continues so that another target can set the state of Copy; disabling it here would block
    // that.
    if (list && CGKQDocument::ActiveRoot() == list)
        m_document->CanCopyList(cmdUI);
    else
        cmdUI->ContinueRouting();
}
void CKQVWDoc::OnUpdateSelectAll(CCmdUI* cmdUI) {
    cmdUI->Enable(m_document != nullptr);
}
void CKQVWDoc::OnUpdateAppendMark(CCmdUI* cmdUI) {
    if (m_document)
        m_document->OnUpdateAppendMark(cmdUI);
    else
        cmdUI->Enable(FALSE);
}
void CKQVWDoc::OnUpdateDeleteMark(CCmdUI* cmdUI) {
    if (m_document)
        m_document->OnUpdateDeleteMark(cmdUI);
    else
        cmdUI->Enable(FALSE);
}
void CKQVWDoc::OnUpdateResetMark(CCmdUI* cmdUI) {
    // A mark manager is enough to enable Reset, whether or not it holds marks. Append and Delete
    // ask the model instead.
    cmdUI->Enable(m_document && m_document->GetMarkManager());
}
// Serves all four searches, left and right for cursors A and B. The item's id travels in cmdUI if
// the model has to tell them apart.
void CKQVWDoc::OnUpdateMarkSearch(CCmdUI* cmdUI) {
    if (m_document)
        m_document->OnUpdateMarkSearch(cmdUI);
    else
        cmdUI->Enable(FALSE);
}
// OnSyncProcess tests just for an application and a model, so further conditions for offering the
// command are applied here by the model. Combine works the same way.
void CKQVWDoc::OnUpdateSyncProcess(CCmdUI* cmdUI) {
    if (m_document)
        m_document->OnUpdateSync(cmdUI);
    else
        cmdUI->Enable(FALSE);
}
void CKQVWDoc::OnUpdateCombineProcess(CCmdUI* cmdUI) {
    if (m_document)
        m_document->OnUpdateCombine(cmdUI);
    else
        cmdUI->Enable(FALSE);
}
