/*
 * Adds a process manager to the root master and forwards starts, lookups and closings to it;
 * without a manager they yield null or do nothing.
 */
#include "GProcessMaster.h"

#include <new>

GADGET_IMPLEMENT_CLASS(CGProcessMaster, CGRootMaster);

void CGProcessMaster::CreateManagers() {
    CGRootMaster::CreateManagers();
    if (!m_processManager) m_processManager = new (std::nothrow) CGProcessManager(this, 0);
}

CGProcess* CGProcessMaster::StartProcess(const std::string& commandLine, BOOL noShow, LONG value) {
    if (!m_processManager) return nullptr;
    // The child is started hidden whatever noShow says, and is shown only once its window is
    // known.
    CGProcess* record = m_processManager->StartChild(commandLine, TRUE, value);
    if (record && !noShow) record->SendShowChild(TRUE);
    return record;
}

CGProcess* CGProcessMaster::FindProcess(const char* programName) {
    return m_processManager ? m_processManager->FindByName(programName) : nullptr;
}

void CGProcessMaster::OnChildClosed(HWND window) {
    if (m_processManager) m_processManager->ForgetChild(window);
}
