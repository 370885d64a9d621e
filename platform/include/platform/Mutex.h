// Named mutexes between the programs of one user: a lock file in the private
// runtime folder. A name exists while some process holds a handle on it, and
// stops existing when the last holder closes it or ends.
#pragma once
#include "platform/Files.h"

#define MUTEX_ALL_ACCESS 0x001F0001

struct SECURITY_ATTRIBUTES;

// A handle on the named mutex; GetLastError is ERROR_ALREADY_EXISTS when
// another handle on that name was open already, ERROR_SUCCESS when it is new.
// Ownership is not tracked (initialOwner is accepted and ignored). An unnamed
// mutex is private to the handle.
HANDLE CreateMutex(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCSTR name);
// A handle on an existing named mutex, or null with ERROR_FILE_NOT_FOUND.
HANDLE OpenMutex(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
#define CreateMutexA CreateMutex
#define OpenMutexA OpenMutex
