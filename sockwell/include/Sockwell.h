// Sockwell: Winsock start-up and shut-down, name look-ups, IPv4 socket
// addresses, and socket calls that give either their result or the Winsock
// error code. SocketSend and SocketReceive move an exact number of bytes in
// pieces of at most 4096 bytes, retrying interrupted calls.
#pragma once

#include "platform/Winsock.h"

#define SOCKWELL_API extern "C" __attribute__((visibility("default")))

// 0 when Winsock 1.1 was started; the start-up error; or 2 when the version
// granted is not 1.1.
SOCKWELL_API int SocketInitialize();
// Undoes every start-up of the process; returns the error that ended the
// clean-ups (WSANOTINITIALISED once nothing is left to clean up).
SOCKWELL_API int SocketTerminate();
// Fills data from a start-up of Winsock 1.1 that is cleaned up at once.
SOCKWELL_API int SocketGetWSAData(WSADATA* data);

// The IPv4 address of a dotted text or a host name; on failure the address
// is INADDR_NONE and the result the look-up's error.
SOCKWELL_API int GetHostAddress(const char* name, in_addr* address);
// The host entry of a dotted text (by address) or a name; the entry points
// into storage of the calling thread that lasts until its next look-up.
SOCKWELL_API int GetHostEntry(char* name, hostent* entry);
// The service entry by name, or by port (host order) when name is null.
SOCKWELL_API int GetServiceEntry(const char* name, int port, const char* protocol, servent* entry);
// Sets family, address and port (network order); the rest of the record is
// left as the caller set it.
SOCKWELL_API int GetSocketAddress(const char* host, int port, sockaddr_in* address);

// Each gives 0 (or the socket, or the count) on success and the Winsock
// error code on failure.
SOCKWELL_API SOCKET SocketCreate(int family, int type, int protocol);
SOCKWELL_API int SocketDestroy(SOCKET s);
SOCKWELL_API int SocketBind(SOCKET s, sockaddr* address);
SOCKWELL_API int SocketListen(SOCKET s, int backlog);
SOCKWELL_API SOCKET SocketAccept(SOCKET s, sockaddr* address, int* length);
SOCKWELL_API int SocketConnect(SOCKET s, sockaddr* address);
SOCKWELL_API int SocketSelect(int count, fd_set* read, fd_set* write, fd_set* except,
                              timeval* timeout);

// length when all bytes went out, else -1.
SOCKWELL_API int SocketSend(SOCKET s, const char* data, int length, int flags);
// length when all bytes arrived, 0 when the peer closed the connection, -1 on
// an error; a length of 0 or less is returned at once without a call.
SOCKWELL_API int SocketReceive(SOCKET s, char* buffer, int length, int flags);
