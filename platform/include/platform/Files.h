// Files with Win32 semantics over POSIX: handles, share modes enforced
// between our processes with open-file-description locks, Win32 error
// numbers through GetLastError.
#pragma once

#include "platform/WinTypes.h"
#include "platform/Errors.h"

#include <functional>
#include <memory>
#include <string>

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};
using WIN32_FIND_DATAA = WIN32_FIND_DATA;
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;

HANDLE CreateFile(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                  LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                  DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition,
                      DWORD moveMethod);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// Closes any handle of the layer (files, find searches and the objects
// registered through kq::RegisterHandle).
BOOL CloseHandle(HANDLE handle);

BOOL DeleteFile(LPCSTR fileName);
// Never replaces an existing target (ERROR_ALREADY_EXISTS).
BOOL MoveFile(LPCSTR existing, LPCSTR target);
BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL failIfExists);

// Moving with a choice of replacing. MOVEFILE_REPLACE_EXISTING lets the file
// take the place of an existing file of the target's name in the same
// rename, so a reader of that name sees the old file or the new one, never
// neither (a folder in the way is not replaced: ERROR_ACCESS_DENIED). A
// source or a replaced target that another open holds without
// FILE_SHARE_DELETE is refused with ERROR_SHARING_VIOLATION.
// MOVEFILE_WRITE_THROUGH flushes the file's data before the rename and the
// folder after it. Without MOVEFILE_REPLACE_EXISTING an existing target is
// refused (ERROR_ALREADY_EXISTS) as by MoveFile. Both names must lie on one
// file system (ERROR_NOT_SUPPORTED); other flags are refused
// (ERROR_INVALID_PARAMETER). File-fault seam call "MoveFileEx".
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
BOOL MoveFileEx(LPCSTR existing, LPCSTR target, DWORD flags);
BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectory(LPCSTR path);
DWORD GetFileAttributes(LPCSTR fileName);

// Entries whose names match the pattern (case-insensitive, '*' any run of
// characters, '?' one character, "*.*" everything), in case-insensitive name
// order. Folders are entries too (FILE_ATTRIBUTE_DIRECTORY; callers that
// want files skip them); "." and ".." are never returned.
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data);
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data);
BOOL FindClose(HANDLE find);

// The name <path>/<first 3 bytes of prefix><hex number>.TMP. With unique 0
// the file is created exclusively under a number not used before by this
// process and that number is returned; otherwise only the name is made and
// unique returned. 0 on failure.
UINT GetTempFileName(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName);
DWORD GetTempPath(DWORD bufferLength, LPSTR buffer);
DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR path);

namespace kq {
// Test seam: while set, every file call asks the hook first; a non-zero
// answer makes that call fail with that Win32 error. `call` is the function
// name ("CreateFile", "WriteFile", ...), `path` the file concerned when known.
using FileFaultHook = std::function<DWORD(const char* call, const char* path)>;
void SetFileFaultHook(FileFaultHook hook);

// The same seam at the level of the system: a non-zero answer makes the
// call fail as if the system had reported that errno value, so the
// translation into Win32 numbers is exercised as in a real failure.
using FileErrnoHook = std::function<int(const char* call, const char* path)>;
void SetFileErrnoHook(FileErrnoHook hook);

// The POSIX descriptor behind a file handle (-1 for anything else).
int FileDescriptor(HANDLE file);

// Opens a file that comes from outside (settings, templates, INI and report
// files, bitmaps) for reading and answers its descriptor (the caller closes
// it). Only a regular file opens, and the answer comes at once: a FIFO,
// device or folder is refused with ERROR_ACCESS_DENIED without waiting for a
// peer; a name no file may have (a wildcard, a '?' standing for a character
// the code page cannot hold, an undefined byte) with ERROR_INVALID_NAME.
// -1 with the last error set; the fault seam's call is "CreateFile".
int OpenOutsideFile(const char* path);
// The same, reading the whole file into contents. False with the last error
// set.
bool ReadWholeFile(const char* path, std::string& contents);

// A file handle for a descriptor of a regular file that the caller opened
// (such as a temporary made by CreateTemporaryBeside), with access and share
// mode as CreateFile would take them; path names the file for errors and the
// fault seam. The handle owns the descriptor from then on; on failure
// (ERROR_ACCESS_DENIED for what is not a regular file, ERROR_SHARING_VIOLATION)
// the descriptor is closed and INVALID_HANDLE_VALUE returned.
HANDLE AdoptFileDescriptor(int fd, DWORD access, DWORD share, const char* path);

// Kernel objects other than files (find searches, processes, mutexes, ...)
// derive from this so that CloseHandle can release them. RegisterHandle
// takes ownership and gives the handle; LookupHandle answers null for a
// handle that is not (or no longer) registered.
class HandleObject {
public:
    virtual ~HandleObject() = default;
};
HANDLE RegisterHandle(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);
template <typename T> std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
} // namespace kq
