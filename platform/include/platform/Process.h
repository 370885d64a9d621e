// Processes of the suite: starting a sibling program from a Windows-style
// command line, waiting until its message loop runs, reading its exit code.
// Programs are only ever found in the suite's own bin folder, never through
// PATH or the current folder.
#pragma once
#include "platform/Files.h"
#include "platform/Time.h"

#include <string>
#include <vector>

#define STILL_ACTIVE 259
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0
#define WAIT_TIMEOUT 258
#define WAIT_FAILED 0xFFFFFFFF

#define STARTF_USESHOWWINDOW 0x00000001
#define PROCESS_ALL_ACCESS 0x001F0FFF
#define PROCESS_QUERY_INFORMATION 0x0400
#define SYNCHRONIZE 0x00100000

struct STARTUPINFO {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFO = STARTUPINFO*;
using STARTUPINFOA = STARTUPINFO;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct SECURITY_ATTRIBUTES;

// Starts the program that the first word of commandLine names (applicationName
// must be null) with the remaining words as its arguments, converted from the
// code page to the UTF-8 the system passes (ToUtf8Name). The program is the
// file of that name in the suite's bin folder (a trailing ".exe" and the case
// of the name do not matter); ERROR_FILE_NOT_FOUND when there is none.
// STARTF_USESHOWWINDOW with SW_HIDE starts the program's windows hidden.
// Inheritance, creation flags, environment and folder are not supported and
// must be FALSE, 0 and null.
BOOL CreateProcess(LPCSTR applicationName, LPSTR commandLine,
                   SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                   BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                   LPCSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION processInformation);
#define CreateProcessA CreateProcess

// STILL_ACTIVE while the process runs, afterwards its exit code (128 + the
// signal number when a signal ended it). The ended child is reaped.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Waits until the process serves its window bus from a running message loop:
// 0 then, WAIT_TIMEOUT after the time-out, WAIT_FAILED when the process has
// ended or the handle is not a process.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);
// WAIT_OBJECT_0 when the process (or thread) has ended, WAIT_TIMEOUT.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// A handle on a running process of the same user (no exit code unless it is
// our own child); null with ERROR_INVALID_PARAMETER when there is none.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

namespace kq {
// Splits a command line as Windows programs do: words are separated by
// blanks; double quotes group; 2n backslashes before a quote give n
// backslashes and the quote acts, 2n+1 give n backslashes and a literal
// quote; "" inside quotes gives a quote. The program word takes no escapes.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// The inverse of SplitCommandLine for one argument or the value of a switch
// ("/IFN=" + quoted): text in double quotes, with every backslash run that
// comes before a quote (the closing one included) doubled and every quote
// escaped, so that splitting gives text back unchanged whatever blanks,
// quotes or trailing backslashes it holds. False (quoted untouched) for a
// text that no argument can carry: one with a NUL byte.
bool QuoteCommandArgument(const std::string& text, std::string* quoted);
// The path of the suite program a command line names, or "" when the bin
// folder holds no such executable.
std::string ResolveSuiteProgram(const std::string& name);
// The command line a program was started with (argv, the program word
// included), in the program's code page: the system passes UTF-8, which is
// converted as paths are (FromUtf8Name), so a name keeps its meaning.
std::vector<std::string> ArgumentsFromNative(int argc, char** argv);
// The variable through which a parent asks a child to start hidden.
inline constexpr const char* kStartHiddenVariable = "KQ_START_HIDDEN";
// Whether this process was started with SW_HIDE.
bool StartedHidden();

// Starts a program from outside the suite (the set-up program of an
// installation medium) from a Windows-style command line, split by
// SplitCommandLine. The first word is the program's path, with '\' or '/'
// between folders, taken relative to folder unless it is absolute: never a
// search of PATH, and never a shell, so the other words reach the program as
// its arguments exactly (converted to UTF-8 as CreateProcess does). The
// program inherits this process's environment, current folder and standard
// files. Such a program never joins the window bus, so WaitForInputIdle
// counts it as ready at once (as Windows does for a program without a
// message queue); once its handles are closed it is reaped when it ends.
// FALSE with ERROR_FILE_NOT_FOUND when there is no such program,
// ERROR_ACCESS_DENIED when it cannot be run.
BOOL StartOutsideProgram(const std::string& commandLine, const std::string& folder,
                         PROCESS_INFORMATION* info);
} // namespace kq
