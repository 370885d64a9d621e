/*
 * Carries the job's reports as window messages: sends wait for the parent's handler, while the
 * job-done post returns at once.
 */
#include "WindowViewerLink.h"

#include "platform/WindowBus.h"

bool CWindowViewerLink::ParentExists(HWND parent) {
    return parent && ::IsWindow(parent);
}

LRESULT CWindowViewerLink::SendCopyData(HWND parent, DWORD dwData, const char* path) {
    COPYDATASTRUCT data{};
    data.dwData = dwData;
    // The size is fixed, so path must point to at least that many readable bytes.
    data.cbData = kCopyDataBytes;
    data.lpData = const_cast<char*>(path);
    return ::SendMessage(parent, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void CWindowViewerLink::PostJobDone() {
    ::PostMessage(m_dialog->GetSafeHwnd(), UM_JOB_DONE, 0, 0);
}

void CWindowViewerLink::SendChildClosed(HWND parent) {
    ::SendMessage(parent, UM_CHILD_CLOSED, static_cast<WPARAM>(m_dialog->GetSafeHwnd()), 0);
}
