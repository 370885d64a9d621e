/*
 * Turns a Winsock-flavoured socket interface into Linux system calls and C library look-ups. The
 * descriptor calls go almost straight to the kernel and report failure as -1 with errno left for
 * the caller; options and message flags are translated first. Host and service queries pass a
 * small closure to a shared template, which repeats the reentrant library call with a larger
 * buffer when needed and copies the answer into a record the caller keeps. The hosts-file queries
 * share a line parser in the same way. Addresses and ports stay in network byte order throughout,
 * and no state is kept between calls.
 */
#include "SystemSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kq::sys {
namespace {

// The level starts as SOL_SOCKET and only TcpNoDelay replaces it. On false, name has not been
// written, so callers must test the result before using it.
bool SystemOption(Option option, int* level, int* name) {
    *level = SOL_SOCKET;
    switch (option) {
    case Option::Debug:
        *name = SO_DEBUG;
        return true;
    case Option::AcceptConn:
        *name = SO_ACCEPTCONN;
        return true;
    case Option::ReuseAddr:
        *name = SO_REUSEADDR;
        return true;
    case Option::KeepAlive:
        *name = SO_KEEPALIVE;
        return true;
    case Option::DontRoute:
        *name = SO_DONTROUTE;
        return true;
    case Option::Broadcast:
        *name = SO_BROADCAST;
        return true;
    case Option::Linger:
        *name = SO_LINGER;
        return true;
    case Option::OobInline:
        *name = SO_OOBINLINE;
        return true;
    case Option::SendBuffer:
        *name = SO_SNDBUF;
        return true;
    case Option::ReceiveBuffer:
        *name = SO_RCVBUF;
        return true;
    case Option::Error:
        *name = SO_ERROR;
        return true;
    case Option::Type:
        *name = SO_TYPE;
        return true;
    case Option::TcpNoDelay:
        *level = IPPROTO_TCP;
        *name = TCP_NODELAY;
        return true;
    }
    return false;
}

// Every other bit is dropped, so a caller's flag cannot reach the kernel under a different Linux
// meaning: 0x42 becomes 0x2 (MSG_PEEK), because 0x40 would be MSG_DONTWAIT here.
int SystemFlags(int flags) {
    // Winsock's MSG_OOB, MSG_PEEK and MSG_DONTROUTE carry Linux's numbers.
    return flags & (MSG_OOB | MSG_PEEK | MSG_DONTROUTE);
}

// Codes without a case count as NotFound, including the 0 that HostLookup starts with when the
// library returns no entry and no reason.
LookupError FromHerrno(int herr) {
    switch (herr) {
    case HOST_NOT_FOUND:
        return LookupError::NotFound;
    case TRY_AGAIN:
        return LookupError::TryAgain;
    case NO_RECOVERY:
        return LookupError::NoRecovery;
    case NO_DATA:
        return LookupError::NoData;
    default:
        return LookupError::NotFound;
    }
}

// The entry's pointers lead into the look-up's work buffer, so everything is copied out before
// HostLookup returns and frees it.
void CopyHost(const hostent& entry, HostRecord& out) {
    out.name = entry.h_name ? entry.h_name : "";
    out.aliases.clear();
    for (char** a = entry.h_aliases; a && *a; ++a)
        out.aliases.emplace_back(*a);
    out.addresses.clear();
    // Anything but 4-byte IPv4 leaves the address list empty, which HostLookup reports as NoData.
    if (entry.h_addrtype != AF_INET || entry.h_length != 4) return;
    for (char** p = entry.h_addr_list; p && *p; ++p) {
        std::uint32_t address;
        // The list holds plain char pointers with no promise of alignment, hence a byte copy; the
        // bytes keep their network order.
        std::memcpy(&address, *p, 4);
        out.addresses.push_back(address);
    }
}

// Runs one reentrant host look-up, growing its work buffer as asked.
template <typename Call> LookupError HostLookup(Call call, HostRecord& out) {
    std::vector<char> buffer(1024);
    for (;;) {
        // Set up afresh each round, since a resize can move the buffer that the previous round's
        // pointers referred to.
        hostent entry{};
        hostent* result = nullptr;
        int herr = 0;
        int rc = call(&entry, buffer.data(), buffer.size(), &result, &herr);
        // The buffer doubles from 1024 bytes up to 1 MiB (ten doublings). An ERANGE at that size
        // is treated as a failure, which ends the loop.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // The resolver's class of failure says more than the return code.
        if (rc != 0 || !result)
            return herr == NETDB_INTERNAL ? LookupError::NoRecovery : FromHerrno(herr);
        CopyHost(entry, out);
        // The name and aliases have already been stored in out at this point, even though the
        // result is an error.
        if (out.addresses.empty()) return LookupError::NoData;
        return LookupError::None;
    }
}

// One trailing dot on b, the fully qualified form, is ignored: "host." shrinks from 5 to 4
// characters and matches "HOST". The sizes must agree first, so a mere prefix does not match.
bool SameHostName(const std::string& a, const char* b) {
    std::size_t length = std::strlen(b);
    if (length > 0 && b[length - 1] == '.') --length;
    return a.size() == length && ::strncasecmp(a.c_str(), b, length) == 0;
}

// Walks the IPv4 lines of a hosts file ("address name aliases... # comment")
// until match accepts one.
template <typename Match>
LookupError HostsFileLookup(const std::string& path, Match match, HostRecord& out) {
    // A file that cannot be opened gives the same result as one without a match. The "e" keeps the
    // descriptor from leaking into programs started meanwhile.
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return LookupError::NotFound;
    LookupError result = LookupError::NotFound;
    std::string line;
    int c;
    // A last line without a newline is still examined: more turns false on reading it, but is
    // tested only after the body has run.
    for (bool more = true; more && result != LookupError::None;) {
        line.clear();
        while ((c = std::fgetc(file)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        more = c != EOF;
        if (std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::vector<std::string> words;
        std::size_t at = 0;
        // For the last word end is npos; substr then takes the rest of the line, and the next
        // search from npos ends the loop.
        while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
            std::size_t end = line.find_first_of(" \t\r", at);
            words.push_back(line.substr(at, end - at));
            at = end;
        }
        in_addr parsed{};
        // Blank lines, addresses without a name and IPv6 lines are skipped here.
        if (words.size() < 2 || ::inet_pton(AF_INET, words[0].c_str(), &parsed) != 1) continue;
        std::vector<std::string> names(words.begin() + 1, words.end());
        if (!match(parsed.s_addr, names)) continue;
        out.name = names[0];
        out.aliases.assign(names.begin() + 1, names.end());
        // The first accepted line supplies the single address; later lines for the same name are
        // not merged. Without a match, out is left as it was.
        out.addresses.assign(1, parsed.s_addr);
        result = LookupError::None;
    }
    std::fclose(file);
    return result;
}

// Uses the same buffer growth as HostLookup, but a missing service and a failed look-up both come
// back as false.
template <typename Call> bool ServiceLookup(Call call, ServiceRecord& out) {
    std::vector<char> buffer(1024);
    for (;;) {
        servent entry{};
        servent* result = nullptr;
        int rc = call(&entry, buffer.data(), buffer.size(), &result);
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || !result) return false;
        out.name = entry.s_name ? entry.s_name : "";
        out.aliases.clear();
        for (char** a = entry.s_aliases; a && *a; ++a)
            out.aliases.emplace_back(*a);
        out.port = entry.s_port;
        out.protocol = entry.s_proto ? entry.s_proto : "";
        return true;
    }
}

} // namespace

// SOCK_CLOEXEC is set in the same call, so no other thread can start a program between creating
// the socket and marking it.
int Socket(int family, int type, int protocol) {
    return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int Close(int fd) {
    return ::close(fd);
}

int Bind(int fd, const void* address, int length) {
    return ::bind(fd, static_cast<const sockaddr*>(address), static_cast<socklen_t>(length));
}

int Listen(int fd, int backlog) {
    return ::listen(fd, backlog);
}

// An accepted socket does not inherit close-on-exec from the listener, so accept4 sets it again.
// The caller's length changes only on success.
int Accept(int fd, void* address, int* length) {
    socklen_t len = length ? static_cast<socklen_t>(*length) : 0;
    int rc = ::accept4(fd, static_cast<sockaddr*>(address), length ? &len : nullptr, SOCK_CLOEXEC);
    if (rc >= 0 && length) *length = static_cast<int>(len);
    return rc;
}

int Connect(int fd, const void* address, int length) {
    return ::connect(fd, static_cast<const sockaddr*>(address), static_cast<socklen_t>(length));
}

int Shutdown(int fd, int how) {
    return ::shutdown(fd, how);
}

// MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE, which
// would end the process by default. With a null destination toLength is ignored, as for a
// connected socket.
int Send(int fd, const void* data, int length, int flags, const void* to, int toLength) {
    ssize_t rc =
        ::sendto(fd, data, static_cast<size_t>(length), SystemFlags(flags) | MSG_NOSIGNAL,
                 static_cast<const sockaddr*>(to), to ? static_cast<socklen_t>(toLength) : 0);
    return static_cast<int>(rc);
}

// Uses recvmsg because its returned flags tell whether a datagram was cut: 100 bytes read into a
// 60-byte buffer give 60 with truncated set. On failure neither truncated nor fromLength is
// written.
int Receive(int fd, void* buffer, int length, int flags, void* from, int* fromLength,
            bool* truncated) {
    iovec piece{buffer, static_cast<size_t>(length)};
    msghdr message{};
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    if (from && fromLength) {
        message.msg_name = from;
        message.msg_namelen = static_cast<socklen_t>(*fromLength);
    }
    ssize_t rc = ::recvmsg(fd, &message, SystemFlags(flags));
    if (rc < 0) return -1;
    if (from && fromLength) *fromLength = static_cast<int>(message.msg_namelen);
    *truncated = (message.msg_flags & MSG_TRUNC) != 0;
    return static_cast<int>(rc);
}

// For Linger, value is the on/off switch and lingerSeconds the time; other options ignore
// lingerSeconds.
int SetOption(int fd, Option option, int value, int lingerSeconds) {
    int level, name;
    if (!SystemOption(option, &level, &name)) {
        errno = ENOPROTOOPT;
        return -1;
    }
    if (option == Option::Linger) {
        ::linger l{value, lingerSeconds};
        return ::setsockopt(fd, level, name, &l, sizeof l);
    }
    return ::setsockopt(fd, level, name, &value, sizeof value);
}

// lingerSeconds is written for Linger alone.
int GetOption(int fd, Option option, int* value, int* lingerSeconds) {
    int level, name;
    if (!SystemOption(option, &level, &name)) {
        errno = ENOPROTOOPT;
        return -1;
    }
    if (option == Option::Linger) {
        ::linger l{};
        socklen_t len = sizeof l;
        int rc = ::getsockopt(fd, level, name, &l, &len);
        *value = l.l_onoff;
        *lingerSeconds = l.l_linger;
        return rc;
    }
    socklen_t len = sizeof *value;
    return ::getsockopt(fd, level, name, value, &len);
}

// Reads the present flags first, because F_SETFL replaces the whole set and would otherwise clear
// flags such as O_APPEND.
int SetNonBlocking(int fd, bool on) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

int BytesReadable(int fd, int* count) {
    return ::ioctl(fd, FIONREAD, count);
}

// On entry length must hold the buffer's size; on success it becomes the address's real size, and
// on failure it stays unchanged.
int SockName(int fd, void* address, int* length) {
    socklen_t len = static_cast<socklen_t>(*length);
    int rc = ::getsockname(fd, static_cast<sockaddr*>(address), &len);
    if (rc == 0) *length = static_cast<int>(len);
    return rc;
}

int PeerName(int fd, void* address, int* length) {
    socklen_t len = static_cast<socklen_t>(*length);
    int rc = ::getpeername(fd, static_cast<sockaddr*>(address), &len);
    if (rc == 0) *length = static_cast<int>(len);
    return rc;
}

bool ParseDotted(const char* text, std::uint32_t* address) {
    in_addr parsed{};
    if (!::inet_aton(text, &parsed)) return false;
    *address = parsed.s_addr;
    return true;
}

std::string FormatDotted(std::uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{};
    value.s_addr = address;
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

LookupError HostByName(const char* name, HostRecord& out) {
    return HostLookup(
        [name](hostent* entry, char* buf, size_t len, hostent** result, int* herr) {
            return ::gethostbyname_r(name, entry, buf, len, result, herr);
        },
        out);
}

LookupError HostByAddress(std::uint32_t address, HostRecord& out) {
    return HostLookup(
        [&address](hostent* entry, char* buf, size_t len, hostent** result, int* herr) {
            return ::gethostbyaddr_r(&address, sizeof address, AF_INET, entry, buf, len, result,
                                     herr);
        },
        out);
}

LookupError HostsFileByName(const std::string& path, const char* name, HostRecord& out) {
    return HostsFileLookup(
        path,
        [name](std::uint32_t, const std::vector<std::string>& names) {
            for (const std::string& n : names)
                if (SameHostName(n, name)) return true;
            return false;
        },
        out);
}

LookupError HostsFileByAddress(const std::string& path, std::uint32_t address, HostRecord& out) {
    return HostsFileLookup(
        path, [address](std::uint32_t a, const std::vector<std::string>&) { return a == address; },
        out);
}

// A null protocol accepts the service under whichever protocol is found first.
bool ServiceByName(const char* name, const char* protocol, ServiceRecord& out) {
    return ServiceLookup(
        [&](servent* entry, char* buf, size_t len, servent** result) {
            return ::getservbyname_r(name, protocol, entry, buf, len, result);
        },
        out);
}

// The port must be in network byte order, so port 80 is passed as htons(80), which is 20480 on a
// little-endian machine.
bool ServiceByPort(int port, const char* protocol, ServiceRecord& out) {
    return ServiceLookup(
        [&](servent* entry, char* buf, size_t len, servent** result) {
            return ::getservbyport_r(port, protocol, entry, buf, len, result);
        },
        out);
}

} // namespace kq::sys
