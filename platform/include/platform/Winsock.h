// Winsock 1.1 over POSIX sockets: the types, constants and calls of the
// Windows socket interface, with Winsock's error numbers (WSAGetLastError),
// Winsock's select (counted socket sets, first argument ignored) and sends
// that never raise SIGPIPE.
//
// This header defines the Winsock records itself (in Winsock's layout, which
// on Linux is byte-for-byte the system's for sockaddr and sockaddr_in), so a
// source file that includes it must not also include the system's socket
// headers (<sys/socket.h>, <netinet/in.h>, <arpa/inet.h>, <netdb.h>).
//
// Safety guard for tests: with KQ_TEST_LOOPBACK_ONLY=1 in the environment,
// connect, send and sendto towards any address outside 127.0.0.0/8 fail with
// WSAENETUNREACH, and gethostbyname and gethostbyaddr answer only dotted
// text, localhost and the lines of the hosts file (read directly), so no
// name-server query leaves the machine either.
#pragma once

#include "platform/WinTypes.h"

#include <functional>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

// A socket is a 32-bit handle; on Linux it carries the file descriptor.
using SOCKET = UINT;
#define INVALID_SOCKET (static_cast<SOCKET>(~0u))
#define SOCKET_ERROR (-1)

// ---- Versions, start-up ---------------------------------------------------
#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// ---- Error numbers --------------------------------------------------------
#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004
#define WSANO_ADDRESS WSANO_DATA

// ---- Families, types, protocols, options ----------------------------------
#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3
#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define FIONREAD 0x4004667Fl
#define FIONBIO 0x8004667El

#define INADDR_ANY 0x00000000u
#define INADDR_LOOPBACK 0x7f000001u
#define INADDR_BROADCAST 0xffffffffu
#define INADDR_NONE 0xffffffffu

// ---- Addresses ------------------------------------------------------------
struct in_addr {
    union {
        struct {
            UCHAR s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            USHORT s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
};
#define s_addr S_un.S_addr

struct sockaddr {
    USHORT sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    SHORT sin_family;
    USHORT sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};

struct linger {
    USHORT l_onoff;
    USHORT l_linger;
};

using SOCKADDR = sockaddr;
using PSOCKADDR = sockaddr*;
using LPSOCKADDR = sockaddr*;
using SOCKADDR_IN = sockaddr_in;
using PSOCKADDR_IN = sockaddr_in*;
using LPSOCKADDR_IN = sockaddr_in*;
using IN_ADDR = in_addr;

static_assert(sizeof(in_addr) == 4 && sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16);

// ---- Host and service entries ---------------------------------------------
// The entries point into storage of the calling thread that stays valid
// until that thread's next look-up of the same kind.
struct hostent {
    char* h_name;
    char** h_aliases;
    SHORT h_addrtype;
    SHORT h_length;
    char** h_addr_list;
};
#define h_addr h_addr_list[0]

struct servent {
    char* s_name;
    char** s_aliases;
    SHORT s_port;
    char* s_proto;
};

using HOSTENT = hostent;
using LPHOSTENT = hostent*;
using SERVENT = servent;
using LPSERVENT = servent*;

// ---- Socket sets ----------------------------------------------------------
// Winsock's socket set is a counted array of sockets, not a bit mask; the
// system's type of the same name is replaced by it in code that includes
// this header, so that FD_SET and select work with any socket number.
#undef FD_SETSIZE
#define FD_SETSIZE 64

struct WinsockFdSet {
    UINT fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
#define fd_set WinsockFdSet

int WinsockFdIsSet(SOCKET s, fd_set* set);

inline void WinsockFdAdd(SOCKET s, fd_set* set) {
    for (UINT i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s) return;
    if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = s;
}

inline void WinsockFdRemove(SOCKET s, fd_set* set) {
    for (UINT i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s) {
            set->fd_array[i] = set->fd_array[--set->fd_count];
            return;
        }
    }
}

#undef FD_CLR
#undef FD_SET
#undef FD_ZERO
#undef FD_ISSET
#define FD_ZERO(set) (static_cast<fd_set*>(set)->fd_count = 0)
#define FD_SET(s, set) WinsockFdAdd(static_cast<SOCKET>(s), (set))
#define FD_CLR(s, set) WinsockFdRemove(static_cast<SOCKET>(s), (set))
#define FD_ISSET(s, set) WinsockFdIsSet(static_cast<SOCKET>(s), (set))

// ---- Byte order -----------------------------------------------------------
inline USHORT htons(USHORT v) {
    return __builtin_bswap16(v);
}
inline USHORT ntohs(USHORT v) {
    return __builtin_bswap16(v);
}
inline ULONG htonl(ULONG v) {
    return __builtin_bswap32(v);
}
inline ULONG ntohl(ULONG v) {
    return __builtin_bswap32(v);
}

// ---- Calls ----------------------------------------------------------------
// Start-up is counted: every successful WSAStartup needs one WSACleanup.
// Only version 1.1 is offered; asking for more grants 1.1.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);
// No call blocks through a hook here, so none is ever in progress.
BOOL WSAIsBlocking();
int WSACancelBlockingCall();

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
int connect(SOCKET s, const sockaddr* name, int namelen);
int shutdown(SOCKET s, int how);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
// The first argument is ignored, as in Winsock; the time-out is not changed.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int ioctlsocket(SOCKET s, long cmd, ULONG* argp);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);

ULONG inet_addr(const char* cp);
// The text lives in storage of the calling thread until its next call.
char* inet_ntoa(in_addr in);
hostent* gethostbyname(const char* name);
hostent* gethostbyaddr(const char* addr, int len, int type);
servent* getservbyname(const char* name, const char* proto);
servent* getservbyport(int port, const char* proto);
// gethostname is the system's (from <unistd.h>).

namespace kq {
// Test seam: while set, send, recv, sendto and recvfrom ask the hook first.
// It sees the call's name, the socket and the byte count asked for; it may
// lower the count (a short transfer) and answers 0 to let the call run or a
// Winsock error number to fail it with that error.
using SocketFaultHook = std::function<int(const char* call, SOCKET s, int* length)>;
void SetSocketFaultHook(SocketFaultHook hook);

// Test seam: the hosts file that look-ups under the loopback guard read
// (null restores /etc/hosts).
void SetLookupHostsFile(const char* path);

// The Winsock number for an errno value (EINTR -> WSAEINTR, ...).
int WinsockErrorFromErrno(int err);
} // namespace kq
