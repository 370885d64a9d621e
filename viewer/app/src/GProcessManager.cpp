/*
 * Keeps one CGProcess record per child program among its own children and looks them up by window,
 * name or process id. A record whose window is 0 is free, and StartChild reuses it before it
 * creates another.
 */
#include "GProcessManager.h"

#include "kqproto/Messages.h"

#include "platform/Text.h"

#include <cstring>
#include <new>

GADGET_IMPLEMENT_CLASS(CGProcessManager, CGDataManager);

namespace {
// The records in ring order, from the first child.
template <class Visit> CGProcess* FirstRecord(const CGProcessManager& manager, Visit matches) {
    for (int i = 0, n = manager.GetChildCount(); i < n; ++i) {
        CGCore* child = manager.GetChild(i);
        if (!child || !child->IsKindOf(GRECORD(CGProcess))) continue;
        auto* record = static_cast<CGProcess*>(child);
        if (matches(*record)) return record;
    }
    return nullptr;
}
} // namespace

CGProcess* CGProcessManager::StartChild(const std::string& commandLine, BOOL hidden, LONG value) {
    CGProcess* record = FindFreeRecord();
    if (!record) return nullptr;
    record->m_value = value;
    if (!record->Start(commandLine, hidden)) {
        // A failed start removes the record even if it was a reused one, so the caller gets null
        // and no record to look after.
        delete record;
        return nullptr;
    }
    return record;
}

CGProcess* CGProcessManager::FindFreeRecord() {
    if (CGProcess* free = FirstRecord(*this, [](const CGProcess& r) { return r.m_window == 0; }))
        return free;
    return new (std::nothrow) CGProcess(this, 0, nullptr, 0);
}

// A window of 0 would match a free record, which is why ForgetChild turns it away first.
CGProcess* CGProcessManager::FindProcess(HWND window) {
    return FirstRecord(*this, [window](const CGProcess& r) { return r.m_window == window; });
}

void CGProcessManager::ForgetChild(HWND window) {
    if (!window) return;
    if (CGProcess* record = FindProcess(window)) record->Clear();
}

CGProcess* CGProcessManager::FindByName(const char* name) {
    if (!name) return nullptr;
    // The argument may be a whole command line: "tool.exe /b" finds a child started as "tool.exe
    // /a".
    const std::string wanted = ProgramNameOf(name);
    return FirstRecord(*this, [&wanted](const CGProcess& r) {
        return r.m_window != 0 && _mbsicmp(r.m_name.c_str(), wanted.c_str()) == 0;
    });
}

CGProcess* CGProcessManager::FindByProcessId(DWORD processId) {
    if (!processId) return nullptr;
    return FirstRecord(*this, [processId](const CGProcess& r) {
        return r.m_window != 0 && r.m_processInfo.dwProcessId == processId;
    });
}

BOOL CGProcessManager::AcceptsChildRecord(DWORD senderProcessId, const COPYDATASTRUCT* data) {
    // The exact size is checked first because memchr then reads kCopyDataBytes bytes. The data
    // must contain a terminator, and the sender must be a recorded child.
    if (!data || !data->lpData || data->cbData != static_cast<DWORD>(kCopyDataBytes)) return FALSE;
    if (!std::memchr(data->lpData, 0, kCopyDataBytes)) return FALSE;
    return FindByProcessId(senderProcessId) != nullptr;
}
