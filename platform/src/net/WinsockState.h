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
// True while the test guard KQ_TEST_LOOPBACK_ONLY=1 is set: traffic only to
// 127.0.0.0/8, look-ups answered on this machine only.
bool LoopbackOnly();
} // namespace kq::winsock
