// Shared inner helpers of the Winsock layer: the start count and the
// calling thread's last error.
#pragma once

#include "platform/Winsock.h"

namespace kq::winsock {
// True while at least one WSAStartup is outstanding.
bool IsStarted();
// Sets the thread's last error and gives SOCKET_ERROR.
int Fail(int error);
// Sets the thread's last error from errno and gives SOCKET_ERROR.
int FailFromErrno();
} // namespace kq::winsock
