// Run-time classes, command targets with their message maps, and update-UI.
#include "platform/CmdUI.h"
#include "platform/Cursor.h"

#include <memory>

// ---- run-time classes ----------------------------------------------------

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

// Returns null for a class without a creation function, as CObject's own descriptor shows.
CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// A class counts as derived from itself. Descriptors are compared by address, not by name, so each
// class needs a single one.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return TRUE;
    return FALSE;
}

// ---- command targets -------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// The end of every chain that reaches it: the null base getter stops FindEntry's outer loop, and
// the End entry its inner one.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{kq::MapKind::End, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

namespace {
// Searches the given map first and then its bases, so an entry in a derived class hides a matching
// one further up. Ids count for commands and update requests only, with both bounds included: an
// entry for 100 to 109 takes 109 but not 110.
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, kq::MapKind kind, UINT msg, UINT id) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->kind != kq::MapKind::End; ++e) {
            if (e->kind != kind || e->message != msg) continue;
            if (kind == kq::MapKind::Message || (id >= e->firstId && id <= e->lastId)) return e;
        }
    }
    return nullptr;
}
} // namespace

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    // Any other code is looked up as a command; the code itself is not compared with the entries.
    kq::MapKind kind = code == CN_UPDATE_COMMAND_UI ? kq::MapKind::UpdateUI : kq::MapKind::Command;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), kind, WM_COMMAND, id);
    if (!e) return FALSE;
    // A caller that passes handlerInfo only asks who would handle the command, so no handler runs.
    if (handlerInfo) {
        handlerInfo->pTarget = this;
        return TRUE;
    }
    if (kind == kq::MapKind::UpdateUI) {
        auto* ui = static_cast<CCmdUI*>(extra);
        // Reset before the call, so that a request passed on by an earlier target does not make
        // this one look unhandled too.
        ui->m_bContinueRouting = FALSE;
        e->thunk(this, id, 0, 0, extra);
        // An update handler may pass the request on to the next target.
        return !ui->m_bContinueRouting;
    }
    e->thunk(this, id, 0, 0, extra);
    return TRUE;
}

// Without an entry the result is left unwritten, so callers must check for FALSE before they read
// it.
BOOL CCmdTarget::DispatchMappedMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), kq::MapKind::Message, msg, 0);
    if (!e) return FALSE;
    LRESULT r = e->thunk(this, 0, wParam, lParam, nullptr);
    if (result) *result = r;
    return TRUE;
}

namespace {
// Nested wait cursors of all command targets share one busy cursor.
int g_waitDepth = 0;
std::unique_ptr<CWaitCursor> g_waitCursor;
} // namespace

void CCmdTarget::BeginWaitCursor() {
    // Only the outermost call creates the cursor: after two Begin calls, the first End leaves it
    // and the second removes it.
    if (g_waitDepth++ == 0) g_waitCursor = std::make_unique<CWaitCursor>();
}

void CCmdTarget::EndWaitCursor() {
    // A surplus End is ignored; a negative depth would keep the next Begin from showing the
    // cursor.
    if (g_waitDepth == 0) return;
    if (--g_waitDepth == 0) g_waitCursor.reset();
}

void CCmdTarget::RestoreWaitCursor() {
    if (g_waitDepth > 0 && !g_waitCursor) g_waitCursor = std::make_unique<CWaitCursor>();
}

// ---- update-UI -------------------------------------------------------------

void CCmdUI::Enable(BOOL) {
    // Notes only that a handler has decided, which DoUpdate reads; derived classes apply the
    // value.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int) {}
void CCmdUI::SetRadio(BOOL on) {
    SetCheck(on ? 1 : 0);
}
void CCmdUI::SetText(LPCTSTR) {}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!target) return FALSE;
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // With no update handler, the item is enabled just when the target has a command handler.
    // Passing info makes this a query that does not run the command. A handler that called Enable
    // and then passed the request on keeps its choice.
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr};
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

void CProbeCmdUI::Enable(BOOL on) {
    m_enabled = on;
    // Sets m_bEnableChanged, without which DoUpdate could overwrite the value just stored.
    CCmdUI::Enable(on);
}

void CProbeCmdUI::SetCheck(int check) {
    m_check = check;
}
