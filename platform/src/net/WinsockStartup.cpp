/*
 * Keeps the Winsock start count and last error for a layer over POSIX sockets, and turns errno
 * values into WSA codes. The count belongs to the whole process and is guarded by a mutex, while
 * the error is held per thread, so a failure on one thread does not disturb another. A failed
 * POSIX call passes through FailFromErrno, which maps errno and stores the result through Fail for
 * WSAGetLastError to return.
 */
#include "WinsockState.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
// Guards g_startCount; t_lastError needs no lock because it is thread_local.
std::mutex g_startMutex;
int g_startCount = 0;
thread_local int t_lastError = 0;

// MAKEWORD takes the low byte first, and Winsock keeps the major number there.
constexpr WORD kVersion11 = MAKEWORD(1, 1);

// strncpy leaves out the terminator when the text fills the space, so the last byte is set by
// hand. The size must be at least 1, or size - 1 wraps.
void CopyText(char* target, size_t size, const char* text) {
    std::strncpy(target, text, size - 1);
    target[size - 1] = '\0';
}
} // namespace

namespace kq::winsock {
bool IsStarted() {
    std::lock_guard<std::mutex> lock(g_startMutex);
    return g_startCount > 0;
}

int Fail(int error) {
    t_lastError = error;
    return SOCKET_ERROR;
}

// Call it straight after the failing call, since another library call in between may overwrite
// errno.
int FailFromErrno() {
    return Fail(kq::WinsockErrorFromErrno(errno));
}

bool LoopbackOnly() {
    const char* value = std::getenv("KQ_TEST_LOOPBACK_ONLY");
    return value && std::strcmp(value, "1") == 0;
}
} // namespace kq::winsock

// Errors come back as the return value and are not stored for WSAGetLastError. The count rises
// only after both checks pass, so a refused start needs no WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data) {
    // Version 1.0 is too old for this layer; anything from 1.1 on is
    // answered with 1.1, and the caller decides whether that will do.
    if (LOBYTE(versionRequested) < 1 ||
        (LOBYTE(versionRequested) == 1 && HIBYTE(versionRequested) < 1))
        return WSAVERNOTSUPPORTED;
    if (!data) return WSAEFAULT;
    std::memset(data, 0, sizeof *data);
    data->wVersion = kVersion11;
    data->wHighVersion = kVersion11;
    CopyText(data->szDescription, sizeof data->szDescription, "Winsock 1.1 over POSIX sockets");
    CopyText(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
    data->iMaxSockets = 1024;
    data->iMaxUdpDg = 65467;
    std::lock_guard<std::mutex> lock(g_startMutex);
    ++g_startCount;
    return 0;
}

int WSACleanup() {
    std::lock_guard<std::mutex> lock(g_startMutex);
    // An extra cleanup is refused here, so the count cannot drop below zero. Calling IsStarted
    // instead would lock the same non-recursive mutex twice.
    if (g_startCount == 0) return kq::winsock::Fail(WSANOTINITIALISED);
    --g_startCount;
    return 0;
}

int WSAGetLastError() {
    return t_lastError;
}

void WSASetLastError(int error) {
    t_lastError = error;
}

BOOL WSAIsBlocking() {
    return FALSE;
}

int WSACancelBlockingCall() {
    if (!kq::winsock::IsStarted()) return kq::winsock::Fail(WSANOTINITIALISED);
    return kq::winsock::Fail(WSAEINVAL);
}

namespace kq {
// Unlisted values become WSAEINVAL, so an unknown failure never turns into 0.
int WinsockErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    case EBADF:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    case EAGAIN:
        return WSAEWOULDBLOCK;
    // A non-blocking connect under way gives EINPROGRESS on POSIX, where Winsock callers expect
    // WSAEWOULDBLOCK.
    case EINPROGRESS:
        return WSAEWOULDBLOCK;
    case EALREADY:
        return WSAEALREADY;
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ETOOMANYREFS:
        return WSAETOOMANYREFS;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case ELOOP:
        return WSAELOOP;
    case ENAMETOOLONG:
        return WSAENAMETOOLONG;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSAEINVAL;
    }
}
} // namespace kq
