/*
 * Shows calculated values for a document in a modeless dialog that hosts a tree of gadgets.
 * OnInitDialog builds the tree and attaches it to the window, after which keys and wheel turns are
 * passed on to its root. Follow compares the document's cursors, group and label mode with the
 * last snapshot, and only a difference leads to SetDocument, which renews the title and notifies
 * the tree. Closing merely hides the window, so tree and document stay for the next use. The root
 * is null before creation and when memory ran out, hence the tests before each use.
 */
#include "StatisticsDialog.h"

#include "GKQCalculate.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "gadget/GRootMaster.h"
#include "gadget/GSheet.h"

#include <new>

// shownFlag belongs to the caller and may be null; OnCancel clears it through this pointer, so it
// must stay valid as long as the dialog.
CStatisticsDialog::CStatisticsDialog(CWnd* parent, LONG* shownFlag)
    : CGadgetRootDialog(IDD_STATISTICS, parent), m_shownFlag(shownFlag), m_owner(parent) {}

CStatisticsDialog::~CStatisticsDialog() {
    if (m_root) {
        m_root->FreeBackDC();
        m_root->AttachWindow(nullptr);
        delete m_root;
        m_root = nullptr;
    }
}

BOOL CStatisticsDialog::CreateHidden() {
    return Create(IDD_STATISTICS, m_owner);
}

CGRoot* CStatisticsDialog::HostedRoot() const {
    return m_root;
}

BOOL CStatisticsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_root = BuildStatisticsTree();
    if (m_root) {
        m_root->AttachWindow(this);
        m_root->ExchangeScrollTarget(m_root->GetCalculate()->GetSheet());
    }
    return TRUE;
}

CGKQCalculateRoot* CStatisticsDialog::BuildStatisticsTree() {
    CGKQCalculateRoot* root = nullptr;
    try {
        root = new CGKQCalculateRoot(GetRootMaster(), this);
        root->ArrangeTree();
    } catch (const std::bad_alloc&) {
        // If the allocation itself threw, root is still null and the delete does nothing.
        delete root;
        ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
        return nullptr;
    }
    CRect outer, client;
    GetWindowRect(&outer);
    GetClientRect(&client);
    // The frame is added so that the client area matches the tree. With an outer width of 316, a
    // client width of 300 and a root of 500, the window becomes 516 wide.
    MoveWindow(0, 0, root->GetWidth() + outer.Width() - client.Width(),
               root->GetHeight() + outer.Height() - client.Height(), FALSE);
    return root;
}

CString CStatisticsDialog::BuildTitle(CGKQDocument* document) {
    CString title;
    title.LoadString(IDS_STATISTICS_TITLE);
    if (!document) return title;
    CString text;
    // The index is checked before CurrentGroup is called, so -1 or 50 gives a title without a
    // group part.
    CGKQGroupData* group = document->m_currentGroup >= 0 && document->m_currentGroup < 50
                               ? document->CurrentGroup()
                               : nullptr;
    if (group && group->CountShownChannels() > 0)
        text.Format("%s[%s%s:%s]", title.GetString(), document->m_name.c_str(),
                    document->m_extension.c_str(), group->GetName());
    else
        text.Format("%s[%s%s]", title.GetString(), document->m_name.c_str(),
                    document->m_extension.c_str());
    return text;
}

CStatisticsDialog::Source CStatisticsDialog::SourceOf(CGKQDocument* document) {
    Source source;
    source.document = document;
    if (!document) return source;
    source.cursorA[0] = document->m_cursorA.seconds;
    source.cursorA[1] = document->m_cursorA.milliseconds;
    source.cursorB[0] = document->m_cursorB.seconds;
    source.cursorB[1] = document->m_cursorB.milliseconds;
    source.group = document->m_currentGroup;
    source.labelMode = document->m_labelMode;
    return source;
}

// A change outside the snapshot, such as a new group name, does not count as a difference here;
// SetDocument refreshes regardless.
void CStatisticsDialog::Follow(CGKQDocument* document) {
    if (!(SourceOf(document) == m_source)) SetDocument(document);
}

void CStatisticsDialog::SetDocument(CGKQDocument* document) {
    m_document = document;
    m_source = SourceOf(document);
    if (GetSafeHwnd()) SetWindowText(BuildTitle(document));
    if (m_root) m_root->OnNotify(2, document);
}

// The base class is not called, since the window must survive.
void CStatisticsDialog::OnCancel() {
    ShowWindow(SW_HIDE);
    if (m_shownFlag) *m_shownFlag = 0;
    // The owner takes the activation back, so that its active document and
    // its menus stay as they were before the window was used.
    if (m_owner && m_owner->GetSafeHwnd()) m_owner->SetActiveWindow();
}

void CStatisticsDialog::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (m_root) m_root->OnKeyDown(key, repeatCount, flags);
}

BOOL CStatisticsDialog::OnMouseWheel(UINT flags, short delta, CPoint p) {
    if (m_root) m_root->RequestScroll(static_cast<int>(flags), delta, p.x, p.y);
    return TRUE;
}

void CStatisticsDialog::OnLButtonDown(UINT flags, CPoint p) {
    CGadgetRootDialog::OnLButtonDown(flags, p);
    Default();
}

void CStatisticsDialog::OnLButtonDblClk(UINT flags, CPoint p) {
    CGadgetRootDialog::OnLButtonDblClk(flags, p);
    Default();
}
