// Shared pieces of the file functions: the fault seam, error translation
// and the share-mode locks.
#pragma once

#include "platform/Files.h"

#include <string>

namespace kq::detail {
// Asks the test hooks about this call; true (with the last error set) when
// the call is to fail.
bool FaultInjected(const char* call, const char* path);

// True (with ERROR_INVALID_NAME set) for a name with a wildcard in it, or
// with bytes the code page does not define. Such a name never reaches the
// file system: '?' is also what a character the code page cannot hold turns
// into, and neither that nor an undefined byte may open another file.
bool NameRefused(const char* name);

// Win32 error for a failed system call on path: ENOENT becomes
// ERROR_PATH_NOT_FOUND when the folder itself is missing.
DWORD PathError(int err, const std::string& nativePath);
// Sets the last error from err and path and answers FALSE.
BOOL FailWithErrno(int err, const std::string& nativePath);
BOOL Fail(DWORD error);

// True when another open of the file at nativePath denies deleting or
// renaming it (opened without FILE_SHARE_DELETE).
bool DeleteDenied(const std::string& nativePath);
// True when another open of the file denies writing to it (opened without
// FILE_SHARE_WRITE).
bool WriteDenied(const std::string& nativePath);

// The temporaries of SafeFile.h on native paths, for callers inside the layer
// that hold such paths already (printed files). No name checks or fault
// seam: the public forms apply those before calling these.
std::string CreateNativeTemporary(const std::string& nativeTarget, const char* infix, int* fd);
bool CommitNativeTemporary(const std::string& nativeTemp, const std::string& nativeTarget, bool replace);
void DiscardNativeTemporary(const std::string& nativeTemp);
} // namespace kq::detail
