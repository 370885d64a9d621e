/*
 * Implements the Winsock socket calls on top of the descriptor calls in kq::sys; a SOCKET here is
 * simply the file descriptor widened to an unsigned handle. Before a call reaches the system it
 * checks that Winsock is started and checks its arguments, and a failure of the system call is
 * reported from errno as a Winsock error. Sending and receiving go through two shared helpers,
 * where a test hook may fail a transfer or change its length. Connecting and sending are also held
 * to loopback when the guard is on. select rebuilds the caller's sets from a poll, which on the
 * GUI thread may be cut into slices with window pumping between them.
 */
#include "SystemSockets.h"
#include "WinsockState.h"

#include "platform/WaitPump.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <vector>

using kq::winsock::Fail;
using kq::winsock::FailFromErrno;
using kq::winsock::IsStarted;
using kq::winsock::LoopbackOnly;

namespace {
std::mutex g_hookMutex;
kq::SocketFaultHook g_faultHook;

// Asks the test seam about one transfer; 0 lets it run.
int AskFaultHook(const char* call, SOCKET s, int* length) {
    // The hook is copied under the lock and run after its release, so a slow hook holds up no
    // other thread and one that calls SetSocketFaultHook does not deadlock. length points to the
    // helper's own variable, so a hook that returns 0 can still alter how many bytes are asked
    // for.
    kq::SocketFaultHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_faultHook;
    }
    return hook ? hook(call, s, length) : 0;
}

bool IsLoopback(const sockaddr_in& address) {
    return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

// Winsock refuses the any-address as a destination, where Linux would take
// it for this machine.
bool IsAnyAddress(const sockaddr* to) {
    // Copies a whole sockaddr_in, so the caller must already have checked the length; the family
    // is not looked at.
    sockaddr_in address;
    std::memcpy(&address, to, sizeof address);
    return address.sin_addr.s_addr == INADDR_ANY;
}

// Under the loopback guard, a destination outside 127.0.0.0/8 is refused.
bool RefusedByGuard(const sockaddr* to, int length) {
    if (!LoopbackOnly()) return false;
    if (!to || length < static_cast<int>(sizeof(sockaddr_in))) return true;
    sockaddr_in address;
    std::memcpy(&address, to, sizeof address);
    return !IsLoopback(address);
}

// The same for a connected socket: its peer must be on loopback.
bool PeerRefusedByGuard(SOCKET s) {
    if (!LoopbackOnly()) return false;
    sockaddr_in peer{};
    int length = sizeof peer;
    // A socket without a peer is let through, so that the send itself reports why it cannot go.
    if (kq::sys::PeerName(static_cast<int>(s), &peer, &length) != 0) return false;
    return length < static_cast<int>(sizeof peer) || !IsLoopback(peer);
}

SOCKET FailSocket(int error) {
    Fail(error);
    return INVALID_SOCKET;
}

SOCKET FailSocketFromErrno() {
    FailFromErrno();
    return INVALID_SOCKET;
}

bool ValidSocket(SOCKET s) {
    // Checks the range only: the handle must fit a non-negative int for Fd to keep its value.
    // Whether the descriptor is open is found out by the system call.
    return s != INVALID_SOCKET && s <= 0x7fffffffu;
}

int Fd(SOCKET s) {
    return static_cast<int>(s);
}

// Option numbers mean something only together with their level, so the level is part of each
// match. A false return leaves *option unset, so callers must not read it then.
bool TranslateOption(int level, int name, kq::sys::Option* option) {
    using kq::sys::Option;
    if (level == IPPROTO_TCP && name == TCP_NODELAY) {
        *option = Option::TcpNoDelay;
        return true;
    }
    if (level != SOL_SOCKET) return false;
    switch (name) {
    case SO_DEBUG:
        *option = Option::Debug;
        return true;
    case SO_ACCEPTCONN:
        *option = Option::AcceptConn;
        return true;
    case SO_REUSEADDR:
        *option = Option::ReuseAddr;
        return true;
    case SO_KEEPALIVE:
        *option = Option::KeepAlive;
        return true;
    case SO_DONTROUTE:
        *option = Option::DontRoute;
        return true;
    case SO_BROADCAST:
        *option = Option::Broadcast;
        return true;
    case SO_LINGER:
        *option = Option::Linger;
        return true;
    case SO_OOBINLINE:
        *option = Option::OobInline;
        return true;
    case SO_SNDBUF:
        *option = Option::SendBuffer;
        return true;
    case SO_RCVBUF:
        *option = Option::ReceiveBuffer;
        return true;
    case SO_ERROR:
        *option = Option::Error;
        return true;
    case SO_TYPE:
        *option = Option::Type;
        return true;
    default:
        return false;
    }
}

int Transfer(const char* call, SOCKET s, const char* data, int len, int flags, const sockaddr* to,
             int tolen) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (len < 0 || (len > 0 && !data)) return Fail(WSAEFAULT);
    if (to && IsAnyAddress(to)) return Fail(WSAEADDRNOTAVAIL);
    if (to ? RefusedByGuard(to, tolen) : PeerRefusedByGuard(s)) return Fail(WSAENETUNREACH);
    // Asked last, so that the hook sees only calls that passed the checks. A nonzero answer is
    // reported as the error and nothing is sent.
    if (int injected = AskFaultHook(call, s, &len)) return Fail(injected);
    int rc = kq::sys::Send(Fd(s), data, len, flags, to, tolen);
    return rc < 0 ? FailFromErrno() : rc;
}

int Receive(const char* call, SOCKET s, char* buf, int len, int flags, sockaddr* from,
            int* fromlen) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
    if (from && (!fromlen || *fromlen < static_cast<int>(sizeof(sockaddr_in))))
        return Fail(WSAEFAULT);
    if (int injected = AskFaultHook(call, s, &len)) return Fail(injected);
    bool truncated = false;
    int rc = kq::sys::Receive(Fd(s), buf, len, flags, from, fromlen, &truncated);
    if (rc < 0) return FailFromErrno();
    // A datagram longer than the buffer fills it and is reported as an error.
    if (truncated) return Fail(WSAEMSGSIZE);
    return rc;
}

// Waits until a watched socket is ready or the timeout (none: forever) has
// passed, as ppoll does. On the GUI thread the wait goes in slices with the
// windows pumped between them, so that they stay painted.
int WaitReady(std::vector<pollfd>& polled, const timeval* timeout) {
    using Clock = std::chrono::steady_clock;
    const auto length = timeout ? std::chrono::seconds(timeout->tv_sec) +
                                      std::chrono::microseconds(timeout->tv_usec)
                                : Clock::duration::max();
    // A wait no longer than one slice needs no pumping, so it takes the single ppoll below, as
    // does a zero timeout.
    const bool pumping = kq::WaitPumpAppliesHere() &&
                         length > std::chrono::milliseconds(kq::kWaitPumpSliceMs);
    if (!pumping) {
        timespec wait{};
        if (timeout) {
            // Whole seconds are carried out of tv_usec, since ppoll refuses a tv_nsec of a full
            // second or more. With tv_sec 1 and tv_usec 2500000 the wait becomes 3 s and 500000000
            // ns.
            wait.tv_sec = timeout->tv_sec + timeout->tv_usec / 1000000;
            wait.tv_nsec = (timeout->tv_usec % 1000000) * 1000;
        }
        return ::ppoll(polled.data(), polled.size(), timeout ? &wait : nullptr, nullptr);
    }
    const auto start = Clock::now();
    for (;;) {
        auto left = std::chrono::milliseconds(kq::kWaitPumpSliceMs);
        if (timeout) {
            // The time left is measured from start, so time spent pumping counts as waited.
            // Rounding up to a whole millisecond turns 0.4 ms left into 1 ms, where rounding down
            // would give 0 and make the loop spin.
            const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(
                length - (Clock::now() - start));
            // Pumping may take longer than the time that was left; a zero wait then still looks at
            // the sockets once more before the timeout is reported.
            if (rest.count() < 0)
                left = std::chrono::milliseconds(0);
            else if (rest < left)
                left = std::chrono::ceil<std::chrono::milliseconds>(rest);
        }
        timespec wait{static_cast<time_t>(left.count() / 1000),
                      static_cast<long>((left.count() % 1000) * 1000000)};
        for (pollfd& p : polled)
            p.revents = 0;
        int rc = ::ppoll(polled.data(), polled.size(), &wait, nullptr);
        if (rc != 0) return rc;
        if (timeout && Clock::now() - start >= length) return 0;
        kq::PumpWhileWaiting();
    }
}
} // namespace

namespace kq {
// An empty hook lets transfers run unhindered again. A transfer that has already copied the old
// hook may still call it after this returns.
void SetSocketFaultHook(SocketFaultHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_faultHook = std::move(hook);
}
} // namespace kq

SOCKET socket(int af, int type, int protocol) {
    if (!IsStarted()) return FailSocket(WSANOTINITIALISED);
    if (af != AF_INET) return FailSocket(WSAEAFNOSUPPORT);
    if (type != SOCK_STREAM && type != SOCK_DGRAM && type != SOCK_RAW)
        return FailSocket(WSAESOCKTNOSUPPORT);
    int fd = kq::sys::Socket(af, type, protocol);
    if (fd < 0) return FailSocketFromErrno();
    return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    return kq::sys::Close(Fd(s)) == 0 ? 0 : FailFromErrno();
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
    if (name->sa_family != AF_INET) return Fail(WSAEAFNOSUPPORT);
    return kq::sys::Bind(Fd(s), name, sizeof(sockaddr_in)) == 0 ? 0 : FailFromErrno();
}

int listen(SOCKET s, int backlog) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    return kq::sys::Listen(Fd(s), backlog) == 0 ? 0 : FailFromErrno();
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
    if (!IsStarted()) return FailSocket(WSANOTINITIALISED);
    if (!ValidSocket(s)) return FailSocket(WSAENOTSOCK);
    if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(sockaddr_in))))
        return FailSocket(WSAEFAULT);
    // When the caller wants no address, the length pointer is dropped too, so its value does not
    // matter.
    int fd = kq::sys::Accept(Fd(s), addr, addr ? addrlen : nullptr);
    if (fd < 0) return FailSocketFromErrno();
    return static_cast<SOCKET>(fd);
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
    if (name->sa_family != AF_INET) return Fail(WSAEAFNOSUPPORT);
    if (IsAnyAddress(name)) return Fail(WSAEADDRNOTAVAIL);
    if (RefusedByGuard(name, namelen)) return Fail(WSAENETUNREACH);
    return kq::sys::Connect(Fd(s), name, sizeof(sockaddr_in)) == 0 ? 0 : FailFromErrno();
}

int shutdown(SOCKET s, int how) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    // SD_RECEIVE, SD_SEND and SD_BOTH are 0, 1 and 2, the same numbers as SHUT_RD, SHUT_WR and
    // SHUT_RDWR, so how goes through untranslated.
    if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
    return kq::sys::Shutdown(Fd(s), how) == 0 ? 0 : FailFromErrno();
}

int send(SOCKET s, const char* buf, int len, int flags) {
    return Transfer("send", s, buf, len, flags, nullptr, 0);
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
    // Transfer copies a full sockaddr_in out of to before it looks at tolen, so a short address
    // must be stopped here.
    if (to && tolen < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
    return Transfer("sendto", s, buf, len, flags, to, tolen);
}

int recv(SOCKET s, char* buf, int len, int flags) {
    return Receive("recv", s, buf, len, flags, nullptr, nullptr);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
    return Receive("recvfrom", s, buf, len, flags, from, fromlen);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    kq::sys::Option option;
    if (!TranslateOption(level, optname, &option)) return Fail(WSAENOPROTOOPT);
    if (!optval || optlen < 1) return Fail(WSAEFAULT);
    int value = 0, seconds = 0;
    if (option == kq::sys::Option::Linger) {
        if (optlen < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
        linger l;
        std::memcpy(&l, optval, sizeof l);
        value = l.l_onoff;
        seconds = l.l_linger;
    } else if (optlen >= static_cast<int>(sizeof(int))) {
        std::memcpy(&value, optval, sizeof value);
    } else {
        // A flag may be given as a single byte: an optlen of 1 to 3 uses the first byte alone,
        // read as 0 to 255.
        value = static_cast<unsigned char>(optval[0]);
    }
    return kq::sys::SetOption(Fd(s), option, value, seconds) == 0 ? 0 : FailFromErrno();
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    kq::sys::Option option;
    if (!TranslateOption(level, optname, &option)) return Fail(WSAENOPROTOOPT);
    int value = 0, seconds = 0;
    if (kq::sys::GetOption(Fd(s), option, &value, &seconds) != 0) return FailFromErrno();
    if (!optval || !optlen) return Fail(WSAEFAULT);
    if (option == kq::sys::Option::Linger) {
        if (*optlen < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
        linger l{static_cast<USHORT>(value), static_cast<USHORT>(seconds)};
        std::memcpy(optval, &l, sizeof l);
        *optlen = sizeof l;
        return 0;
    }
    if (*optlen < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
    // The pending error comes from the system as an errno value, while callers compare it with
    // Winsock codes.
    if (option == kq::sys::Option::Error) value = kq::WinsockErrorFromErrno(value);
    if (option == kq::sys::Option::Type) {
        // The system may add flags above the type proper.
        value &= 0xf;
    }
    std::memcpy(optval, &value, sizeof value);
    *optlen = sizeof value;
    return 0;
}

int ioctlsocket(SOCKET s, long cmd, ULONG* argp) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (!argp) return Fail(WSAEFAULT);
    if (cmd == FIONBIO)
        return kq::sys::SetNonBlocking(Fd(s), *argp != 0) == 0 ? 0 : FailFromErrno();
    if (cmd == FIONREAD) {
        int count = 0;
        // The count goes into a local first, so *argp keeps its old value when the query fails.
        if (kq::sys::BytesReadable(Fd(s), &count) != 0) return FailFromErrno();
        *argp = static_cast<ULONG>(count);
        return 0;
    }
    return Fail(WSAEINVAL);
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    return kq::sys::SockName(Fd(s), name, namelen) == 0 ? 0 : FailFromErrno();
}

int getpeername(SOCKET s, sockaddr* name, int* namelen) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);
    if (!ValidSocket(s)) return Fail(WSAENOTSOCK);
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT);
    return kq::sys::PeerName(Fd(s), name, namelen) == 0 ? 0 : FailFromErrno();
}

int WinsockFdIsSet(SOCKET s, fd_set* set) {
    if (!set) return 0;
    // The second bound keeps the scan inside fd_array even when fd_count is larger than the array.
    for (UINT i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}

// The first argument is ignored, as in Winsock, because the sets are counted arrays of handles. On
// failure the sets are left as they were; on success each is cut down to its ready sockets.
int select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
    if (!IsStarted()) return Fail(WSANOTINITIALISED);

    std::vector<pollfd> polled;
    // Gives each descriptor one poll entry however many sets name it: socket 5 in both readfds and
    // writefds becomes one entry with POLLIN | POLLOUT. A null set adds nothing, and false means
    // that fd_count exceeds the array.
    auto watch = [&polled](fd_set* set, short events) {
        if (!set) return true;
        if (set->fd_count > FD_SETSIZE) return false;
        for (UINT i = 0; i < set->fd_count; ++i) {
            int fd = static_cast<int>(set->fd_array[i]);
            auto it = polled.begin();
            while (it != polled.end() && it->fd != fd)
                ++it;
            if (it == polled.end())
                polled.push_back({fd, events, 0});
            else
                it->events |= events;
        }
        return true;
    };
    if (!watch(readfds, POLLIN) || !watch(writefds, POLLOUT) || !watch(exceptfds, POLLPRI))
        return Fail(WSAEINVAL);
    // Winsock refuses a wait on no socket at all.
    if (polled.empty()) return Fail(WSAEINVAL);

    if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return Fail(WSAEINVAL);
    if (WaitReady(polled, timeout) < 0) return FailFromErrno();
    // poll does not fail for a descriptor that is not open but marks it POLLNVAL, so it has to be
    // looked for here. One such socket fails the whole call.
    for (const pollfd& p : polled)
        if (p.revents & POLLNVAL) return Fail(WSAENOTSOCK);

    auto ready = [&polled](SOCKET s) -> short {
        for (const pollfd& p : polled)
            if (p.fd == static_cast<int>(s)) return p.revents;
        return 0;
    };
    int count = 0;
    // A socket is readable when data, a connection or the end of the stream
    // waits; writable when a send can go; in the exception set when urgent
    // data waits or a connection attempt failed.
    auto keep = [&](fd_set* set, short wanted, short refused) {
        if (!set) return;
        // Packs the ready sockets to the front in place; kept never passes i, so no unread entry
        // is overwritten. From {5, 7, 9} with 5 and 9 ready come 5, 9 and a count of 2. A socket
        // kept in two sets is counted twice. After a timeout the revents are all 0, so each set
        // ends empty.
        UINT kept = 0;
        for (UINT i = 0; i < set->fd_count; ++i) {
            short events = ready(set->fd_array[i]);
            if ((events & wanted) && !(events & refused)) set->fd_array[kept++] = set->fd_array[i];
        }
        set->fd_count = kept;
        count += static_cast<int>(kept);
    };
    // poll reports POLLHUP and POLLERR unasked. Both count as readable, because a recv then
    // returns at once instead of blocking.
    keep(readfds, POLLIN | POLLHUP | POLLERR, 0);
    // A failed connect can come back as POLLOUT together with POLLERR; the refused mask keeps it
    // out of the writable set, and the exception set picks it up.
    keep(writefds, POLLOUT, POLLERR);
    keep(exceptfds, POLLPRI | POLLERR, 0);
    return count;
}
