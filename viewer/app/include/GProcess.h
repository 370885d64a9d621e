// One child program the viewer started: its main window (found by the
// ping), its upper-case program name and its process and thread ids. A
// record whose window is none is free for the next start.
#pragma once

#include "gadget/GCore.h"

#include "platform/Process.h"

#include <string>

class CGProcess : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGProcess(CGCore* parent, int id, const PROCESS_INFORMATION* info, LONG value);

    // Starts the program of the command line (hidden: asks it to start its
    // windows hidden), waits for its message loop and finds its main window;
    // non-zero on success. Gives up when the child has ended, and after an
    // overall bound on waiting, as for a program that cannot be started.
    BOOL Start(const std::string& commandLine, BOOL hidden);

    // SendMessage's result, 0 without a window; PostMessage posts only when
    // there is a window and answers 0.
    LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT PostMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Sends UM_SHOW_CHILD with SW_RESTORE (show) or 0.
    void SendShowChild(BOOL show);
    // Makes the record free again.
    void Clear();
    // How long Start waits at most for a busy child (tests shorten it).
    static void SetStartBound(DWORD milliseconds);

    HWND m_window = 0;
    std::string m_name;
    LONG m_value = 0;
    LONG m_word = 0;
    PROCESS_INFORMATION m_processInfo{};
};

// The top-level window of that process and thread, without a parent, that
// answers UM_PING with non-zero: up to 50 rounds 20 ms apart; 0 when none.
HWND FindMainWindow(DWORD processId, DWORD threadId);

// The upper-case program name of a command line: the text up to its first
// blank (when the blank is not the first character), multibyte-aware.
std::string ProgramNameOf(const std::string& commandLine);
