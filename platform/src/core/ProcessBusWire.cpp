/*
 * Exchanges fixed-size records with another program over a Unix stream socket named by its pid.
 * Ping shows the whole path: Connect opens the socket, WriteAll sends the request and ReadAll
 * collects the reply, both waiting in WaitFor against one shared deadline taken from NowMs.
 */
#include "ProcessBusWire.h"

#include "platform/Folders.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kq::bus {

std::string SocketPath(pid_t pid) {
    std::string folder = RuntimeFolder();
    if (folder.empty()) return {};
    return folder + "bus-" + std::to_string(pid);
}

int Connect(pid_t pid) {
    std::string path = SocketPath(pid);
    sockaddr_un addr{};
    // The path must fit with its NUL; a cut one would name another socket.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
bool WaitFor(int fd, short events, long long deadlineMs) {
    for (;;) {
        long long left = deadlineMs - NowMs();
        if (left < 0) return false;
        pollfd p{fd, events, 0};
        // poll takes an int, so a long wait goes in slices of at most 1000000 ms; a slice that
        // runs out just goes round again.
        int r = poll(&p, 1, static_cast<int>(left > 1000000 ? 1000000 : left));
        // Also reached on a hang-up or socket error, which the send or recv that follows then
        // reports.
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}
} // namespace

bool WriteAll(int fd, const void* data, size_t n, long long deadlineMs) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        if (!WaitFor(fd, POLLOUT, deadlineMs)) return false;
        // A peer that has gone gives an error instead of SIGPIPE. A full buffer gives EAGAIN and
        // leads back to WaitFor, so the deadline holds even on a blocking socket.
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t n, long long deadlineMs) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        if (!WaitFor(fd, POLLIN, deadlineMs)) return false;
        ssize_t r = recv(fd, p, n, MSG_DONTWAIT);
        // The peer closed with bytes still owed; data may be partly filled.
        if (r == 0) return false;
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool Ping(pid_t pid, int timeoutMs) {
    int fd = Connect(pid);
    if (fd < 0) return false;
    long long deadline = NowMs() + timeoutMs;
    Request req;
    req.kind = kPing;
    Reply reply;
    bool ok = WriteAll(fd, &req, sizeof(req), deadline) &&
              ReadAll(fd, &reply, sizeof(reply), deadline) && reply.magic == kMagic && reply.ok;
    close(fd);
    return ok;
}

} // namespace kq::bus
