// The POSIX side of the Winsock layer. These calls see only plain types, so
// that the system's socket headers and the Winsock records never meet in one
// source file. Socket addresses are passed as the 16 bytes of an IPv4
// address record, whose layout Winsock and Linux share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kq::sys {

// Socket options the Winsock layer passes on, by meaning.
enum class Option {
    Debug,
    AcceptConn,
    ReuseAddr,
    KeepAlive,
    DontRoute,
    Broadcast,
    Linger,
    OobInline,
    SendBuffer,
    ReceiveBuffer,
    Error,
    Type,
    TcpNoDelay,
};

// Each returns what the system call returns; on failure -1 with errno set.
int Socket(int family, int type, int protocol);
int Close(int fd);
int Bind(int fd, const void* address, int length);
int Listen(int fd, int backlog);
int Accept(int fd, void* address, int* length);
int Connect(int fd, const void* address, int length);
int Shutdown(int fd, int how);
// Never raises SIGPIPE.
int Send(int fd, const void* data, int length, int flags, const void* to, int toLength);
// truncated is set when a datagram was longer than the buffer.
int Receive(int fd, void* buffer, int length, int flags, void* from, int* fromLength,
            bool* truncated);
int SetOption(int fd, Option option, int value, int lingerSeconds);
// For Linger, value is the on/off flag and lingerSeconds the time.
int GetOption(int fd, Option option, int* value, int* lingerSeconds);
int SetNonBlocking(int fd, bool on);
int BytesReadable(int fd, int* count);
int SockName(int fd, void* address, int* length);
int PeerName(int fd, void* address, int* length);

// Address texts.
bool ParseDotted(const char* text, std::uint32_t* address); // network order
std::string FormatDotted(std::uint32_t address);

// Look-ups. Errors follow the resolver's own classes.
enum class LookupError { None, NotFound, TryAgain, NoRecovery, NoData };

struct HostRecord {
    std::string name;
    std::vector<std::string> aliases;
    std::vector<std::uint32_t> addresses; // IPv4, network order
};
LookupError HostByName(const char* name, HostRecord& out);
LookupError HostByAddress(std::uint32_t address, HostRecord& out);
// The same answered from a hosts file alone (read directly, no resolver and
// no name server): the first IPv4 line that lists the name (case-insensitive)
// or the address. NotFound when no line does or the file cannot be read.
LookupError HostsFileByName(const std::string& path, const char* name, HostRecord& out);
LookupError HostsFileByAddress(const std::string& path, std::uint32_t address, HostRecord& out);

struct ServiceRecord {
    std::string name;
    std::vector<std::string> aliases;
    int port = 0; // network order
    std::string protocol;
};
bool ServiceByName(const char* name, const char* protocol, ServiceRecord& out);
bool ServiceByPort(int port, const char* protocol, ServiceRecord& out);

} // namespace kq::sys
