// Document templates: choosing a template by extension and creating the
// document, frame and view of one kind.
#include "platform/App.h"
#include "platform/Cursor.h"
#include "platform/DocTemplate.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/View.h"

#include <algorithm>

// Keeps the list of open documents of one kind and builds each new one out of three runtime
// classes: the document, its frame and its view. Opening runs in a fixed order: the document is
// created and listed, the frame is created around it, the document is started empty or loaded from
// a path, and then the frame gets its initial update. The multi-document template builds a new set
// for each call, while the single-document one reuses the document it already has. The list holds
// plain pointers, and each listed document points back to its template, so both sides have to
// change together.
IMPLEMENT_DYNAMIC(CDocTemplate, CObject)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT idResource, const CRuntimeClass* docClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(docClass), m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

// The documents are not deleted here. They only lose their back pointer, so one that outlives the
// template does not keep a dangling one.
CDocTemplate::~CDocTemplate() {
    for (CDocument* doc : m_docList)
        doc->m_pDocTemplate = nullptr;
    if (m_hMenuShared) ::DestroyMenu(m_hMenuShared);
}

void CDocTemplate::LoadTemplate() {
    // The string is read again on each call, but the menu and the accelerators are loaded only
    // once, so a repeated call does not leak a menu.
    m_strDocStrings = kq::LoadStringText(m_nIDResource);
    if (!m_hMenuShared) m_hMenuShared = ::LoadMenu(nullptr, MAKEINTRESOURCE(m_nIDResource));
    if (!m_hAccelTable) m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(m_nIDResource));
}

// Fields are separated by newlines and counted from 0. With "A\nB\nC" and index 1 the loop moves
// start to 2, the next newline is at 3, and the text is "B". A field that is missing gives FALSE
// and empty text; one that is present but empty gives TRUE.
BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
    const std::string& all = m_strDocStrings.str();
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) {
            text.Empty();
            return FALSE;
        }
        ++start;
    }
    size_t end = all.find('\n', start);
    text = CString(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    return TRUE;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR pathName, CDocument*& match) {
    match = nullptr;
    // A null path becomes empty text, and documents without a path are skipped below, so it cannot
    // match an untitled one.
    std::string path = pathName ? pathName : "";
    for (CDocument* doc : m_docList) {
        if (!doc->GetPathName().IsEmpty() && doc->GetPathName().str() == path) {
            match = doc;
            return yesAlreadyOpen;
        }
    }
    CString filterExt;
    GetDocString(filterExt, CDocTemplate::filterExt);
    size_t slash = kq::LastSeparator(path);
    size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a directory: in "a.b/c" the dot is at 1 and the
    // separator at 3, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return maybeAttemptForeign;
    std::string ext = path.substr(dot);
    // A filter may list several extensions separated by ';'.
    std::string exts = filterExt.str();
    size_t start = 0;
    // For "*.txt;.dat" and a file ending in ".DAT", the first piece loses its star and fails as
    // ".txt"; start then becomes 6 and ".dat" matches, as case is ignored. A trailing ';' yields
    // an empty piece, which is skipped.
    while (start <= exts.size() && !exts.empty()) {
        size_t end = exts.find(';', start);
        std::string one =
            exts.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty() && one.front() == '*') one.erase(0, 1);
        if (!one.empty() && _stricmp(one.c_str(), ext.c_str()) == 0) return yesAttemptNative;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return maybeAttemptForeign;
}

void CDocTemplate::AddDocument(CDocument* doc) {
    m_docList.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), doc), m_docList.end());
    // The back pointer is cleared only if it still names this template, so a document already
    // added to another one keeps its new owner.
    if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

POSITION CDocTemplate::GetFirstDocPosition() const {
    // A position is the list index plus one, which leaves null free to mean the end.
    return m_docList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// With two documents, position 1 returns the first and moves to 2, and position 2 returns the
// second and sets null. As positions are indexes, removing a document during a walk shifts those
// behind it.
CDocument* CDocTemplate::GetNextDoc(POSITION& pos) const {
    auto index = reinterpret_cast<uintptr_t>(pos);
    if (index == 0 || index > m_docList.size()) {
        pos = nullptr;
        return nullptr;
    }
    CDocument* doc = m_docList[index - 1];
    pos = index < m_docList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return doc;
}

CDocument* CDocTemplate::CreateNewDocument() {
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        // The class may have produced an object that is not a document; it is freed here, as
        // nobody else holds it.
        delete object;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    auto* child = dynamic_cast<CMDIChildWnd*>(frame);
    DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    if (child) {
        style |= WS_CHILD;
        // Both handles are lent and must be set before the frame is loaded, because the main frame
        // reads them from the active child. The template still destroys the menu.
        child->m_hMenuShared = m_hMenuShared;
        child->m_hAccelShared = m_hAccelTable;
    }
    // A frame whose creation failed after its window existed has deleted
    // itself already; it is not touched again.
    if (!frame->LoadFrame(m_nIDResource, style, nullptr, &context)) return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
    frame->InitialUpdateFrame(doc, makeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
    std::vector<CDocument*> docs = m_docList;
    // The first document that refuses ends the loop, and the later ones are not asked.
    for (CDocument* doc : docs)
        if (!doc->SaveModified()) return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Closing a document can take it, and others, off the list, so a copy is walked and each
    // pointer is looked up in the live list before it is used.
    std::vector<CDocument*> docs = m_docList;
    for (CDocument* doc : docs)
        if (std::find(m_docList.begin(), m_docList.end(), doc) != m_docList.end())
            doc->OnCloseDocument();
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty()) name = "Untitled";
    // Only the multi-document kind numbers its titles: "Untitled" becomes "Untitled1", then
    // "Untitled2". The counter is not wound back if starting the document fails later.
    if (IsKindOf(RUNTIME_CLASS(CMultiDocTemplate)))
        name = CString(name.str() + std::to_string(++m_nUntitledCount));
    doc->SetTitle(name);
}

namespace {

// Opens (path) or starts (null) the document in its new frame; on failure
// the frame goes and takes the document with it.
CDocument* FillNewFrame(CDocTemplate* tmpl, CDocument* doc, CFrameWnd* frame, LPCTSTR pathName,
                        BOOL makeVisible) {
    // Taken before the document's own code runs, so the failure paths need only the handle and not
    // the frame pointer.
    HWND frameHwnd = frame->m_hWnd;
    if (!pathName) {
        tmpl->SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            ::DestroyWindow(frameHwnd);
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(pathName)) {
            ::DestroyWindow(frameHwnd);
            return nullptr;
        }
        // The path is set only after a successful load, since MatchDocType uses it to recognise
        // open files.
        doc->SetPathName(pathName);
    }
    // The update comes last, so that the views first see a document that is already filled.
    tmpl->InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

} // namespace

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        // With no frame to take the document along, it has to be deleted here.
        delete doc;
        return nullptr;
    }
    return FillNewFrame(this, doc, frame, pathName, makeVisible);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible) {
    if (!m_docList.empty()) {
        // The one document and its frame are reused.
        CDocument* doc = m_docList.front();
        // Asked before anything is changed: a refusal leaves the present document as it was.
        if (!doc->SaveModified()) return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        CView* view = doc->GetNextView(pos);
        CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
        if (!pathName) {
            SetDefaultTitle(doc);
            if (!doc->OnNewDocument()) return nullptr;
        } else {
            CWaitCursor wait;
            if (!doc->OnOpenDocument(pathName)) return nullptr;
            doc->SetPathName(pathName);
        }
        if (frame) InitialUpdateFrame(frame, doc, makeVisible);
        return doc;
    }
    CDocument* doc = CreateNewDocument();
    if (!doc) return nullptr;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    // Set before the document is filled, so that code run while loading already finds a main
    // window. An existing main window is kept.
    if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    return FillNewFrame(this, doc, frame, pathName, makeVisible);
}
