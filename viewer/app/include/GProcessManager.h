// The list of child programs the viewer started, one CGProcess per child in
// ring order; free records are reused.
#pragma once

#include "GProcess.h"

#include "gadget/GDataManager.h"

struct COPYDATASTRUCT;

class CGProcessManager : public CGDataManager {
    GADGET_DECLARE_CLASS()

public:
    using CGDataManager::CGDataManager;

    // Takes a free record and starts the command line in it; none when the
    // start fails (the record is then deleted) or no record can be made.
    CGProcess* StartChild(const std::string& commandLine, BOOL hidden, LONG value);
    // The first free record, or a new one appended as the last child.
    CGProcess* FindFreeRecord();
    CGProcess* FindProcess(HWND window);
    // The record of that window, if any, becomes free.
    void ForgetChild(HWND window);
    // The first record whose name equals the name in upper case.
    CGProcess* FindByName(const char* name);
    // The record of a running child with that process id; none for 0.
    CGProcess* FindByProcessId(DWORD processId);

    // Whether a copy-data record may be taken as a child's result or
    // release request: it comes from a process this manager started and
    // still holds a record for, and it carries exactly one path record
    // (the protocol's payload size, with its terminating NUL inside).
    BOOL AcceptsChildRecord(DWORD senderProcessId, const COPYDATASTRUCT* data);
};
