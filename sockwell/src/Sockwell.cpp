/*
 * Wraps Winsock so that most callers learn the result or the error code from the return value
 * alone. Socket calls pass their outcome through ResultOf or SocketOrError, while look-ups return
 * 0 or an error and fill the caller's record. SocketSend and SocketReceive instead loop over
 * pieces and report just -1 on an error. SocketInitialize has to succeed before the socket and
 * look-up calls, and SocketTerminate ends their use for the whole process.
 */
#include "Sockwell.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr WORD kVersion11 = MAKEWORD(1, 1);
// The largest piece one send or receive moves.
constexpr int kPieceSize = 4096;

bool Retryable(int error) {
    return error == WSAEINTR || error == WSAEINPROGRESS;
}

int ResultOf(int rc) {
    return rc == SOCKET_ERROR ? WSAGetLastError() : rc;
}

SOCKET SocketOrError(SOCKET s) {
    return s == INVALID_SOCKET ? static_cast<SOCKET>(WSAGetLastError()) : s;
}

} // namespace

int SocketInitialize() {
    WSADATA data;
    if (int error = WSAStartup(kVersion11, &data)) return error;
    // A start-up can succeed yet grant another version; it has been counted, so it must be undone
    // before giving up.
    if (data.wVersion != kVersion11) {
        WSACleanup();
        return 2;
    }
    return 0;
}

int SocketTerminate() {
    // A blocking call still in progress could make the first clean-up fail and end the loop below
    // with nothing undone.
    if (WSAIsBlocking()) WSACancelBlockingCall();
    // Every start-up of the process is undone; the first clean-up that fails
    // ends the loop, whatever its reason, so it can never spin.
    while (WSACleanup() == 0) {
    }
    return WSAGetLastError();
}

int SocketGetWSAData(WSADATA* data) {
    if (int error = WSAStartup(kVersion11, data)) return error;
    WSACleanup();
    return 0;
}

int GetHostAddress(const char* name, in_addr* address) {
    if (!name || !address) return WSAEFAULT;
    ULONG dotted = inet_addr(name);
    if (dotted != INADDR_NONE) {
        address->s_addr = dotted;
        return 0;
    }
    // Anything that is not dotted, the all-ones address included, is a name.
    // A failed look-up leaves INADDR_NONE, never a stale or zero address.
    address->s_addr = INADDR_NONE;
    hostent* entry = gethostbyname(name);
    if (!entry) return WSAGetLastError();
    // The copy below takes exactly four bytes from the first address, so the entry must be IPv4
    // and its null-ended list must not be empty.
    if (entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list[0])
        return WSANO_DATA;
    std::memcpy(&address->s_addr, entry->h_addr_list[0], 4);
    return 0;
}

int GetHostEntry(char* name, hostent* entry) {
    if (!name || !entry) return WSAEFAULT;
    ULONG dotted = inet_addr(name);
    hostent* found = dotted != INADDR_NONE
                         ? gethostbyaddr(reinterpret_cast<const char*>(&dotted), 4, AF_INET)
                         : gethostbyname(name);
    if (!found) return WSAGetLastError();
    *entry = *found;
    return 0;
}

int GetServiceEntry(const char* name, int port, const char* protocol, servent* entry) {
    if (!entry) return WSAEFAULT;
    servent* found = name ? getservbyname(name, protocol)
                          : getservbyport(htons(static_cast<USHORT>(port)), protocol);
    if (!found) return WSAGetLastError();
    *entry = *found;
    return 0;
}

int GetSocketAddress(const char* host, int port, sockaddr_in* address) {
    if (!address) return WSAEFAULT;
    address->sin_family = AF_INET;
    // A failed look-up does not stop the port from being set; the address is then INADDR_NONE, or
    // untouched when host is null.
    int result = GetHostAddress(host, &address->sin_addr);
    address->sin_port = htons(static_cast<USHORT>(port));
    return result;
}

SOCKET SocketCreate(int family, int type, int protocol) {
    return SocketOrError(socket(family, type, protocol));
}

int SocketDestroy(SOCKET s) {
    return ResultOf(closesocket(s));
}

int SocketBind(SOCKET s, sockaddr* address) {
    // The size is fixed to sockaddr_in, so address must point to a full IPv4 record.
    return ResultOf(bind(s, address, sizeof(sockaddr_in)));
}

int SocketListen(SOCKET s, int backlog) {
    return ResultOf(listen(s, backlog));
}

SOCKET SocketAccept(SOCKET s, sockaddr* address, int* length) {
    return SocketOrError(accept(s, address, length));
}

int SocketConnect(SOCKET s, sockaddr* address) {
    return ResultOf(connect(s, address, sizeof(sockaddr_in)));
}

int SocketSelect(int count, fd_set* read, fd_set* write, fd_set* except, timeval* timeout) {
    return ResultOf(select(count, read, write, except, timeout));
}

int SocketSend(SOCKET s, const char* data, int length, int flags) {
    int sent = 0;
    while (sent < length) {
        // send may take fewer bytes than offered, so the next piece starts after what was really
        // sent. When it takes all, 10000 bytes go as 4096, 4096 and 1808.
        int rc = send(s, data + sent, std::min(length - sent, kPieceSize), flags);
        if (rc == SOCKET_ERROR) {
            if (Retryable(WSAGetLastError())) continue;
            return -1;
        }
        sent += rc;
    }
    return length;
}

int SocketReceive(SOCKET s, char* buffer, int length, int flags) {
    int received = 0;
    while (received < length) {
        int rc = recv(s, buffer + received, std::min(length - received, kPieceSize), flags);
        // The peer's close gives 0 even when earlier pieces are already in buffer; their count is
        // not reported.
        if (rc == 0) return 0;
        if (rc == SOCKET_ERROR) {
            if (Retryable(WSAGetLastError())) continue;
            return -1;
        }
        received += rc;
    }
    return length;
}
