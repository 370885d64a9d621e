// CDocument: path, title, modified flag, its views and the save-or-discard
// question before it closes.
#include "platform/App.h"
#include "platform/CommonDialogs.h"
#include "platform/Files.h"
#include "platform/Document.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/View.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unistd.h>

// Keeps a document's path, title, modified flag and list of views in step with the frames that
// show it. Saving runs from the menu commands through DoFileSave and DoSave to OnSaveDocument, and
// a successful save can rename the document and refresh the frame titles. Closing asks about
// changes first, then destroys the frames, which take their views off the list. Losing the last
// view also closes the document, and m_bAutoDelete decides whether closing deletes the object.
IMPLEMENT_DYNAMIC(CDocument, CObject)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// Takes the document off its template's list, so that the template isn't left with a dangling
// pointer.
CDocument::~CDocument() {
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The base class only checks that the file can be opened and closes it again; reading the contents
// is up to an override. The path isn't stored here.
BOOL CDocument::OnOpenDocument(LPCTSTR pathName) {
    // Only a regular file opens, and at once: a FIFO would hold the program.
    const int fd = kq::OpenOutsideFile(pathName);
    if (fd < 0) {
        std::string text = std::string("Cannot open the file ") + (pathName ? pathName : "") + ".";
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    ::close(fd);
    // Comes after the check, so a failed open leaves the present contents and modified flag alone.
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Writes nothing: the base only marks the document unmodified.
BOOL CDocument::OnSaveDocument(LPCTSTR) {
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Closing the frames removes the views; keep the document alive until
    // all of them are gone.
    BOOL autoDelete = m_bAutoDelete;
    // With the flag off, removing the last view doesn't start a second close from
    // OnChangedViewList.
    m_bAutoDelete = FALSE;
    // Frames are collected before any is destroyed, since destruction changes m_viewList. A frame
    // with two views is listed once.
    std::vector<HWND> frames;
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), frame->m_hWnd) == frames.end())
                frames.push_back(frame->m_hWnd);
    for (HWND frame : frames)
        ::DestroyWindow(frame);
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // The object may be gone after this, so callers must not touch it once OnCloseDocument
    // returns.
    if (m_bAutoDelete) delete this;
}

BOOL CDocument::SaveModified() {
    return AskToSaveModified("Save changes to %s?");
}

// TRUE means the caller may go on: nothing was modified, the user chose No, or the save succeeded.
// Cancel or a failed save gives FALSE. The prompt must hold one %s for the name.
BOOL CDocument::AskToSaveModified(const char* prompt) {
    if (!IsModified()) return TRUE;
    std::string name = m_strPathName.IsEmpty() ? m_strTitle.str() : m_strPathName.str();
    size_t cut = kq::LastSeparator(name);
    // Shows the bare file name: "docs/plan.txt" has its separator at 4, so the name is "plan.txt".
    // A path ending in a separator leaves nothing and becomes "Untitled".
    if (cut != std::string::npos) name = name.substr(cut + 1);
    if (name.empty()) name = "Untitled";
    CString question;
    question.Format(prompt, name.c_str());
    switch (AfxMessageBox(question.GetString(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
    // Another frame still shows the document: nothing is lost.
    for (CView* view : m_viewList)
        if (view->GetParentFrame() != frame) return TRUE;
    return SaveModified();
}

BOOL CDocument::DoFileSave() {
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

// An empty path brings up the file dialog, and cancelling it counts as not saved. With replace
// FALSE the file is written under the given path while the document keeps its own.
BOOL CDocument::DoSave(LPCTSTR pathName, BOOL replace) {
    CString path = pathName ? CString(pathName) : CString();
    if (path.IsEmpty()) {
        CFileDialog dialog(FALSE, nullptr, m_strTitle, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           nullptr, AfxGetMainWnd());
        if (dialog.DoModal() != IDOK) return FALSE;
        path = dialog.GetPathName();
    }
    // The path changes only after a successful save, so a failure leaves the document under its
    // old name.
    if (!OnSaveDocument(path)) return FALSE;
    if (replace) SetPathName(path);
    return TRUE;
}

void CDocument::OnFileClose() {
    if (!SaveModified()) return;
    // Must stay the last step, as it can delete this document.
    OnCloseDocument();
}

void CDocument::OnFileSave() {
    DoFileSave();
}

void CDocument::OnFileSaveAs() {
    DoSave(nullptr);
}

// The title is the part after the last separator, or the whole path if there is none; null clears
// both.
void CDocument::SetPathName(LPCTSTR pathName, BOOL addToMRU) {
    m_strPathName = pathName ? pathName : "";
    std::string name = m_strPathName.str();
    size_t cut = kq::LastSeparator(name);
    SetTitle(cut == std::string::npos ? name.c_str() : name.substr(cut + 1).c_str());
    if (addToMRU)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

void CDocument::SetTitle(LPCTSTR title) {
    m_strTitle = title ? title : "";
    UpdateFrameCounts();
}

BOOL CDocument::IsModified() {
    return m_bModified;
}

void CDocument::SetModifiedFlag(BOOL modified) {
    m_bModified = modified;
}

// Adding a view twice has no effect. The back pointer is set before OnChangedViewList, which
// reaches frames through the views.
void CDocument::AddView(CView* view) {
    if (std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    view->m_pDocument = nullptr;
    // Removing the last view can delete the document here, so nothing may follow.
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    // A document without views is closed (unless it is closing already).
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

// A POSITION is the view's index plus one, which keeps null free to mean the end.
POSITION CDocument::GetFirstViewPosition() const {
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// With three views, position 3 returns the view at index 2 and sets pos to null. A position past
// the end gives null as well.
CView* CDocument::GetNextView(POSITION& pos) const {
    auto index = reinterpret_cast<uintptr_t>(pos);
    if (index == 0 || index > m_viewList.size()) {
        pos = nullptr;
        return nullptr;
    }
    CView* view = m_viewList[index - 1];
    pos = index < m_viewList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return view;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    // A copy, so that a view's OnUpdate can add or remove views without upsetting this loop. A
    // null sender updates all of them.
    std::vector<CView*> views = m_viewList;
    for (CView* view : views)
        if (view != sender) view->OnUpdate(sender, hint, hintObject);
}

// Has each frame redo its title once, however many of the document's views it holds; the set drops
// repeats.
void CDocument::UpdateFrameCounts() {
    std::set<CFrameWnd*> frames;
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame()) frames.insert(frame);
    for (CFrameWnd* frame : frames)
        frame->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}
