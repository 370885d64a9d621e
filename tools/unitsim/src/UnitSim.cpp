// The simulator's worker: one poll loop over every listener, connection and
// datagram socket. All state sits behind one mutex; the worker holds it
// while it handles what poll reported, never while it waits.
#include "unitsim/UnitSim.h"
#include "unitsim/Wire.h"

#include "SafeFile.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace unitsim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListenBacklog = 8;
// Rounds tried when a port picked by the system turns out to be taken on another address.
constexpr int kBindAttempts = 50;
// Most bytes taken from a connection in one call of ReadConn, whose buffer sits on the stack.
constexpr size_t kReadChunk = 0x10000;
// Longest wait of one poll, used when nothing is due sooner.
constexpr auto kIdleWait = std::chrono::milliseconds(100);
// Result words of our own choosing (see README.md).
constexpr uint32_t kResultUnknownCommand = 1;
constexpr uint32_t kResultBadParameter = 2;
// The default refusals and the wrong command below are used when a fault carries the value 0.
constexpr uint32_t kDefaultTcpRefusal = 3;
constexpr uint32_t kDefaultUdpRefusal = 5;
constexpr uint32_t kDefaultWrongUdpCommand = 0x7F;
constexpr uint32_t kForeignVersion = 0x02000000;

// A planned misbehaviour for one command. TakeFault counts a positive times down and removes the
// entry when it reaches zero.
struct Fault {
    int kind = 0; // TcpFault or UdpFault as int
    int times = kAlways;
    uint32_t value = 0;
};

// Bytes waiting to go out on a connection.
struct Pending {
    // Earliest moment to send; a delay fault moves it into the future.
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    // Bytes already handed to the socket, so that a partial send resumes where it stopped.
    size_t sent = 0;
    bool closeAfter = false;
};

// One client connection. An fd of -1 means there is none, and DropConn puts the whole struct back
// to this starting state so that nothing carries over to the next client.
struct Conn {
    int fd = -1;
    // Stream bytes received but not yet handled, at most the start of a frame between two reads.
    std::vector<uint8_t> in;
    // Set by the first frame, whatever it holds; later frames are decoded as ordinary requests.
    bool handshakeDone = false;
    std::deque<Pending> out;
    // Asks Run to close the connection once the replies still queued have left.
    bool closeNow = false;
};

// An answer waiting for its time. The fd is borrowed from the simulator's sockets and is not
// closed through this struct.
struct Datagram {
    Clock::time_point due;
    int fd = -1;
    sockaddr_in to{};
    std::vector<uint8_t> bytes;
};

// The description stays as Start received it, while state changes as requests are carried out.
struct Unit {
    UnitDescription desc;
    UnitState state;
    // Keyed by command, or by kAnyCommand for an entry that serves commands without one of their
    // own.
    std::map<uint32_t, Fault> tcpFaults, udpFaults;
    // 10 V output module: counters calibrated but not yet written, per slot
    // and channel, [0] 0 V and [1] 10 V.
    std::array<std::array<std::array<int32_t, 2>, 8>, 6> pendingCounters{};
    // Tells a counter of 0 that was sent from one that was never sent.
    std::array<std::array<std::array<bool, 2>, 8>, 6> pendingCounterSet{};
    int listenFd = -1;
    Conn conn;
};

// Overwrites four bytes in big-endian order: 0x01020304 becomes 01 02 03 04. A word that would not
// fit is left out, so the buffer never grows here.
void PutWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (at + 4 > b.size()) return;
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

bool ToAddress(const std::string& text, uint32_t* out) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    *out = ntohl(a.s_addr);
    return true;
}

// Takes address and port in host order and swaps both for the socket calls.
sockaddr_in SockAddr(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

bool IsLoopback(uint32_t address) {
    return (address >> 24) == 127;
}

// True when this process's network namespace differs from process 1's.
bool InOwnNetworkNamespace() {
    // readlink adds no terminator; the zeroed buffers and the byte held back keep both texts ready
    // for strcmp.
    char self[128] = {}, init[128] = {};
    const ssize_t a = readlink("/proc/self/ns/net", self, sizeof self - 1);
    const ssize_t b = readlink("/proc/1/ns/net", init, sizeof init - 1);
    // An unreadable link counts as not being in a namespace of its own, which makes Bind refuse
    // the address.
    return a > 0 && b > 0 && std::strcmp(self, init) != 0;
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Resetting fd to -1 makes a second call harmless, which CloseAll relies on when Bind failed
// halfway.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Must run before another call can change errno.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

// ---- Log lines ----------------------------------------------------------------

std::string FormatLogLine(const LogEntry& e) {
    const auto since = e.arrival.time_since_epoch();
    const time_t secs = time_t(std::chrono::duration_cast<std::chrono::seconds>(since).count());
    // The part of the time below a full second: 1.5 s gives 500000 here and 1 in secs.
    const long micros =
        long(std::chrono::duration_cast<std::chrono::microseconds>(since).count() % 1000000);
    tm utc{};
    gmtime_r(&secs, &utc);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, micros);
    std::string line = stamp;
    line += e.channel == Channel::Tcp ? " tcp unit " + std::to_string(e.unit) : " udp";
    line += " " + e.text;
    // The log is one line per request, whatever the request's texts hold.
    for (char& c : line)
        if (uint8_t(c) < 0x20 || c == 0x7F) c = '?';
    return line;
}

// ---- Worker -------------------------------------------------------------------

struct UnitSim::Impl {
    // Mutable, like the condition below, because the const getters lock it and WaitForRequests
    // waits on it.
    mutable std::mutex mu;
    mutable std::condition_variable logged;
    std::vector<Unit> units;
    SimOptions options;
    std::vector<Endpoint> tcpEndpoints;
    Endpoint udpEndpoint;
    // Requests are read from the first two sockets, answers leave from udpReply, and udpStray
    // sends the datagrams from a wrong port.
    int udpListen = -1, udpReply = -1, udpStray = -1;
    // A pipe in the poll set; a byte written to it ends the wait at once.
    int wake[2] = {-1, -1};
    std::thread worker;
    // Atomic because Run tests it without holding the mutex.
    std::atomic<bool> stopping{false};
    bool running = false;
    std::vector<LogEntry> log;
    std::deque<Datagram> udpOut;
    // When the next UDP answer may leave. It outlives a request, so answers to requests in quick
    // succession keep their spacing too.
    Clock::time_point udpNext{};
    // How many coming searches are answered without spacing.
    int burst = 0;

    bool Bind(std::string* error);
    void CloseAll();
    void Run();
    void Wake() {
        const char c = 1;
        // The result does not matter: a full pipe is readable already and wakes the worker just
        // the same.
        [[maybe_unused]] ssize_t n = write(wake[1], &c, 1);
    }

    // Called with mu held.
    void Accept(size_t u);
    void ReadConn(size_t u);
    void WriteConn(size_t u, Clock::time_point now);
    void DropConn(Conn& c);
    void HandleFrame(size_t u, const uint8_t* data, size_t size);
    std::vector<uint8_t> Answer(Unit& unit, uint32_t command, const uint8_t* data, size_t size,
                                uint32_t sequence);
    void ReadUdp(int fd);
    void HandleDatagram(const uint8_t* data, size_t size, const sockaddr_in& from);
    void QueueUdp(uint32_t command, const Fault* fault, std::vector<uint8_t> answer,
                  const sockaddr_in& to, Clock::time_point& due, Clock::duration step);
    void SendUdp(Clock::time_point now);
    void Append(LogEntry entry);
    bool TakeFault(std::map<uint32_t, Fault>& faults, uint32_t command, Fault* fault,
                   int onlyKind = -1);
    Clock::time_point NextDue() const;
};

// Looks for an entry under the command itself and then under kAnyCommand, and uses up one of its
// turns. With onlyKind set, that kind alone is accepted; without it, a handshake version fault is
// left for the call that asks for it. An entry turned down this way keeps its count.
bool UnitSim::Impl::TakeFault(std::map<uint32_t, Fault>& faults, uint32_t command, Fault* fault,
                              int onlyKind) {
    auto it = faults.find(command);
    if (it == faults.end()) it = faults.find(kAnyCommand);
    if (it == faults.end()) return false;
    if (onlyKind >= 0 ? it->second.kind != onlyKind
                      : it->second.kind == int(TcpFault::HandshakeVersion))
        return false;
    *fault = it->second;
    // The fault is copied out before this line may erase it. With times 2, two requests are hit
    // and the second one removes the entry.
    if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
    return true;
}

// Called with mu held. Waiters in WaitForRequests wake and compare the new log size with the
// number they want.
void UnitSim::Impl::Append(LogEntry entry) {
    log.push_back(std::move(entry));
    logged.notify_all();
}

bool UnitSim::Impl::Bind(std::string* error) {
    // Closes whatever was opened so far, so a failed Bind leaves no descriptor behind. The error
    // text is built before the call, while errno still belongs to the failure.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        CloseAll();
        return false;
    };
    uint32_t first = 0, listenAddr = 0, replyAddr = 0;
    if (!ToAddress(options.tcpFirstAddress, &first))
        return fail("bad TCP address " + options.tcpFirstAddress);
    if (!ToAddress(options.udpListenAddress, &listenAddr))
        return fail("bad UDP address " + options.udpListenAddress);
    if (!ToAddress(options.udpReplyAddress, &replyAddr))
        return fail("bad UDP reply address " + options.udpReplyAddress);
    const uint32_t last = first + uint32_t(units.size()) - 1;
    if (last < first) return fail("too many units for the TCP addresses");
    // The addresses have no gaps, so testing the first and the last covers those between.
    const bool loopback =
        IsLoopback(first) && IsLoopback(last) && IsLoopback(listenAddr) && IsLoopback(replyAddr);
    if (!loopback) {
        if (!options.insideNetns)
            return fail("refusing an address outside 127.0.0.0/8 (needs --inside-netns)");
        if (!InOwnNetworkNamespace())
            return fail("refusing an address outside 127.0.0.0/8: not inside a network "
                        "namespace of its own");
    }

    // TCP: the first listener picks the port, the others reuse it; a port
    // taken on a later address starts the round again.
    for (int attempt = 0;; ++attempt) {
        // Read afresh in each round, so that after a clash the system picks a new port.
        uint16_t port = options.tcpPort;
        bool retry = false;
        for (size_t i = 0; i < units.size(); ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return fail(Errno("socket"));
            const int one = 1;
            // Allows a restart on the same port while closed connections of an earlier run linger
            // in the system.
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            // Stored before bind, so that CloseAll or the retry below finds and closes it.
            units[i].listenFd = fd;
            const sockaddr_in sa = SockAddr(first + uint32_t(i), port);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
                // Another round helps only if the system chose the port. A fixed port would clash
                // again, and the first address cannot clash with a choice made for it.
                if (errno == EADDRINUSE && options.tcpPort == 0 && i > 0 &&
                    attempt + 1 < kBindAttempts) {
                    retry = true;
                    break;
                }
                return fail(Errno(("bind " + FormatAddress(first + uint32_t(i))).c_str()));
            }
            if (listen(fd, kListenBacklog) != 0) return fail(Errno("listen"));
            SetNonBlocking(fd);
            // The first listener was bound to port 0; the number it got is now used for the units
            // after it.
            if (i == 0 && port == 0) {
                sockaddr_in got{};
                socklen_t len = sizeof got;
                getsockname(fd, reinterpret_cast<sockaddr*>(&got), &len);
                port = ntohs(got.sin_port);
            }
            tcpEndpoints.push_back({FormatAddress(first + uint32_t(i)), port});
        }
        if (!retry) break;
        for (Unit& u : units)
            CloseFd(u.listenFd);
        // Entries of the abandoned round carry its port.
        tcpEndpoints.clear();
    }

    // UDP: requests arrive on the listen address, answers leave from the
    // reply address at the same port. A wildcard listener needs address
    // reuse to share its port with the reply socket.
    const bool wildcard = listenAddr == INADDR_ANY || replyAddr == INADDR_ANY;
    // Works like the TCP rounds: the listen socket gets a port, and the reply socket must then get
    // the same one.
    for (int attempt = 0;; ++attempt) {
        uint16_t port = options.udpPort;
        udpListen = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        udpReply = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (udpListen < 0 || udpReply < 0) return fail(Errno("socket"));
        if (wildcard) {
            const int one = 1;
            setsockopt(udpListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            setsockopt(udpReply, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        }
        sockaddr_in sa = SockAddr(listenAddr, port);
        if (bind(udpListen, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
            return fail(Errno(("bind " + options.udpListenAddress).c_str()));
        sockaddr_in got{};
        socklen_t len = sizeof got;
        getsockname(udpListen, reinterpret_cast<sockaddr*>(&got), &len);
        port = ntohs(got.sin_port);
        sa = SockAddr(replyAddr, port);
        if (bind(udpReply, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
            udpEndpoint = {options.udpListenAddress, port};
            break;
        }
        // Gives up on a fixed port, on an error other than a taken port, or when the last of the
        // allowed rounds has failed.
        if (errno != EADDRINUSE || options.udpPort != 0 || attempt + 1 >= kBindAttempts)
            return fail(Errno(("bind " + options.udpReplyAddress).c_str()));
        CloseFd(udpListen);
        CloseFd(udpReply);
    }
    udpStray = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The reply address with port 0, so a stray datagram comes from the right host but a different
    // port.
    const sockaddr_in stray = SockAddr(replyAddr, 0);
    if (udpStray < 0 || bind(udpStray, reinterpret_cast<const sockaddr*>(&stray), sizeof stray))
        return fail(Errno("bind stray socket"));
    // Neither end may block: Run reads until the pipe is empty, and Wake writes while holding the
    // mutex.
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return fail(Errno("pipe"));
    return true;
}

// Fits any stage of a partly finished Bind, as unopened descriptors are -1. The queued datagrams
// go too, since they name sockets that are now closed. Unit states and the log stay readable.
void UnitSim::Impl::CloseAll() {
    for (Unit& u : units) {
        CloseFd(u.listenFd);
        CloseFd(u.conn.fd);
    }
    CloseFd(udpListen);
    CloseFd(udpReply);
    CloseFd(udpStray);
    CloseFd(wake[0]);
    CloseFd(wake[1]);
    udpOut.clear();
}

// Drops unsent replies and the unread input along with the socket, and makes the next frame a
// handshake again.
void UnitSim::Impl::DropConn(Conn& c) {
    CloseFd(c.fd);
    c = Conn{};
}

// Takes every connection that is waiting. With three in the backlog the count rises by three and
// the last one stays open. Any accept error, including an empty backlog, ends the loop.
void UnitSim::Impl::Accept(size_t u) {
    Unit& unit = units[u];
    for (;;) {
        const int fd = accept4(unit.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // One connection per unit: a new one replaces the old.
        DropConn(unit.conn);
        unit.conn.fd = fd;
        ++unit.state.connections;
    }
}

// Does one recv and then handles each complete frame in the buffer. Bytes still in the socket make
// the next poll report it again, so one busy client does not hold up the others.
void UnitSim::Impl::ReadConn(size_t u) {
    Conn& c = units[u].conn;
    uint8_t chunk[kReadChunk];
    const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n > 0) c.in.insert(c.in.end(), chunk, chunk + n);
    // Whole frames first; a frame whose length word no peer may send ends
    // the connection, since the stream cannot be followed past it.
    while (c.fd >= 0 && c.in.size() >= 4) {
        // The length counts the whole frame from this word on, which is why the same number is
        // erased below.
        const uint32_t length = BeReader(c.in.data(), c.in.size()).Word(0);
        if (length < kTcpHeaderSize || length > kTcpMaxLength) {
            // Logs no more than a header's worth of the bad frame.
            HandleFrame(u, c.in.data(), std::min<size_t>(c.in.size(), kTcpHeaderSize));
            DropConn(c);
            return;
        }
        // The rest is still on its way; the part received waits in the buffer.
        if (c.in.size() < length) break;
        HandleFrame(u, c.in.data(), length);
        if (c.fd < 0) return;
        c.in.erase(c.in.begin(), c.in.begin() + length);
    }
    if (n <= 0) {
        // The peer closed (or failed) with part of a frame unread.
        if (!c.in.empty()) HandleFrame(u, c.in.data(), c.in.size());
        DropConn(c);
    }
}

// Sends in queue order, so a delayed reply at the front also holds back those behind it.
void UnitSim::Impl::WriteConn(size_t u, Clock::time_point now) {
    Conn& c = units[u].conn;
    while (c.fd >= 0 && !c.out.empty() && c.out.front().due <= now) {
        Pending& p = c.out.front();
        while (p.sent < p.bytes.size()) {
            // MSG_NOSIGNAL turns a vanished peer into an error return; the default SIGPIPE would
            // end the process.
            const ssize_t n =
                send(c.fd, p.bytes.data() + p.sent, p.bytes.size() - p.sent, MSG_NOSIGNAL);
            // The entry stays at the front with its sent count, and Run asks poll for writability
            // to go on.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (n <= 0) {
                DropConn(c);
                return;
            }
            p.sent += size_t(n);
        }
        // Copied first because pop_front destroys p.
        const bool closeAfter = p.closeAfter;
        c.out.pop_front();
        if (closeAfter) DropConn(c);
    }
}

// Logs a request, picks its fault, builds the proper reply, spoils it as the fault asks and queues
// it for WriteConn. The log entry comes first, so requests that get no answer are counted as well.
void UnitSim::Impl::HandleFrame(size_t u, const uint8_t* data, size_t size) {
    Unit& unit = units[u];
    Conn& conn = unit.conn;
    const bool handshake = !conn.handshakeDone;
    conn.handshakeDone = true;
    DecodedRequest d = DecodeRequest(data, size, handshake, unit.desc.protocolVersion);

    LogEntry entry;
    entry.arrival = std::chrono::system_clock::now();
    entry.channel = Channel::Tcp;
    entry.unit = int(u);
    entry.length = d.length;
    entry.version = d.version;
    entry.command = d.command;
    entry.sequence = d.sequence;
    entry.text = d.text;
    entry.violations = d.violations;
    entry.bytes.assign(data, data + size);
    Append(std::move(entry));
    // Malformed frames are logged, not answered.
    if (size < kTcpHeaderSize || d.length != size) return;

    const uint32_t version = unit.desc.protocolVersion;
    // A reply carries the request's command plus 0x10000: command 4 is answered with 0x10004.
    const uint32_t replyCode = 0x10000 + d.command;
    Fault fault;
    bool faulted = false;
    // Asked for first, because the general lookup after it passes over this kind.
    if (handshake && d.command == 1)
        faulted = TakeFault(unit.tcpFaults, 1, &fault, int(TcpFault::HandshakeVersion));
    if (!faulted) faulted = TakeFault(unit.tcpFaults, d.command, &fault);
    const auto kind = faulted ? TcpFault(fault.kind) : TcpFault::None;

    std::vector<uint8_t> reply;
    if (kind == TcpFault::Refuse) {
        // The unit does not do what it refuses.
        reply = ReplyFrame(32, version, d.sequence, replyCode,
                           fault.value ? fault.value : kDefaultTcpRefusal)
                    .Take();
    } else if (handshake && d.command == 1) {
        reply = EncodeHandshakeReply(kind == TcpFault::HandshakeVersion ? fault.value : version,
                                     d.sequence);
    } else {
        // Runs for every other fault too. With Silence or a cut reply the command still takes
        // effect on the unit, and just the answer suffers.
        reply = Answer(unit, d.command, data, size, d.sequence);
    }

    Pending p;
    p.due = Clock::now();
    switch (kind) {
    case TcpFault::Silence:
        return;
    case TcpFault::CloseAfterRequest:
        // Replies queued earlier still go out, since Run closes when the queue is empty.
        conn.closeNow = true;
        return;
    case TcpFault::Delay:
        p.due += std::chrono::milliseconds(fault.value);
        break;
    case TcpFault::ShortLength: {
        // Values from 1 to 31 are used as given, others become 31. A value of 2 still sends four
        // bytes, as the length word itself must be whole.
        const uint32_t length = fault.value && fault.value < 32 ? fault.value : 31;
        PutWord(reply, 0, length);
        reply.resize(std::max<size_t>(4, length));
        break;
    }
    case TcpFault::Truncated:
        // The length word stays as it was: of a 32-byte reply 16 bytes leave, and the client waits
        // for the rest on an open connection.
        reply.resize(reply.size() / 2);
        break;
    case TcpFault::CloseMidReply:
        // The same cut, but the connection closes after the half that was sent.
        reply.resize(reply.size() / 2);
        p.closeAfter = true;
        break;
    case TcpFault::LengthTooLong:
        // Padded with zeros so that as many bytes really follow as the length word announces.
        reply.resize(kTcpMaxLength + 1);
        PutWord(reply, 0, kTcpMaxLength + 1);
        break;
    case TcpFault::LengthBeyondLimit: {
        // One byte more than this reply may have, but within the general maximum, so that just the
        // limit of the single reply is broken.
        const uint32_t length = std::min(ReplyLimit(replyCode, version) + 1, kTcpMaxLength);
        reply.resize(length);
        PutWord(reply, 0, length);
        break;
    }
    case TcpFault::WrongSequence:
        PutWord(reply, 16, d.sequence + 1);
        break;
    case TcpFault::WrongReplyCode:
        PutWord(reply, 20, fault.value ? fault.value : d.command);
        break;
    case TcpFault::ForeignFamily:
        PutWord(reply, 12, kForeignVersion);
        break;
    default:
        break;
    }
    p.bytes = std::move(reply);
    conn.out.push_back(std::move(p));
}

// Carries out a command on the unit's state and returns the undamaged reply. Called with mu held;
// the offsets count from the start of the frame.
std::vector<uint8_t> UnitSim::Impl::Answer(Unit& unit, uint32_t command, const uint8_t* data,
                                           size_t size, uint32_t sequence) {
    const BeReader in(data, size);
    const uint32_t version = unit.desc.protocolVersion;
    const uint32_t code = 0x10000 + command;
    UnitState& st = unit.state;
    switch (command) {
    case 1:
    case 3:
        // Command 1 arrives here when it is not the first frame of a connection; HandleFrame
        // answers the handshake itself.
        if (command == 3) {
            st.pcAddress = in.Word(36);
            st.pcHostName = in.Text(40, 72);
        }
        return ReplyFrame(32, version, sequence, code, 0).Take();
    case 4:
        return EncodeUnitInfoReply(unit.desc, st.modules, version, sequence);
    case 11:
        return EncodeCalibrationReply(st.modules, version, sequence);
    case 16: {
        st.pcTime = int32_t(in.Word(32));
        st.pcTimeSet = true;
        BeWriter out = ReplyFrame(40, version, sequence, code, 0);
        // Echoes the time just stored, which command 24 later uses as its stamp.
        out.Word(32, uint32_t(st.pcTime));
        return out.Take();
    }
    case 21:
        st.tcpPatterns.push_back({in.Byte(40), in.Byte(41)});
        return ReplyFrame(32, version, sequence, code, 0).Take();
    case 23: {
        CalibratedPoint p;
        p.slot = int32_t(in.Word(32));
        p.channel = int32_t(in.Word(36));
        p.rangeCode = in.Word(40);
        p.counter = int32_t(in.Word(44));
        // The word is read from frames of at least 56 bytes. A shorter one counts as 0 and so as a
        // calibration rather than an adjustment.
        p.adjust = size >= 56 ? int32_t(in.Word(48)) : 0;
        bool known = false;
        // Tested before slot is used as an index; both numbers come from the client and may be
        // negative.
        if (p.slot >= 0 && p.slot < 6 && p.channel >= 0 && p.channel < 8) {
            const auto codes = RangeCodes(ModuleKind(st.modules[p.slot].code));
            // Bit 0x10000 marks the second step and is no part of the range: 0x10005 is looked up
            // as 5.
            known = std::find(codes.begin(), codes.end(), p.rangeCode & ~0x10000u) != codes.end();
        }
        if (!known) return ReplyFrame(32, version, sequence, code, kResultBadParameter).Take();
        // An adjustment is recorded on its own list and leaves the waiting counters alone.
        if (p.adjust) {
            st.adjusted.push_back(p);
        } else {
            st.calibrated.push_back(p);
            if (ModuleKind(st.modules[p.slot].code) == 6) {
                const int step = (p.rangeCode & 0x10000) ? 1 : 0;
                // Kept aside until command 24 writes the channel; a repeated calibration replaces
                // the earlier counter.
                unit.pendingCounters[p.slot][p.channel][step] = p.counter;
                unit.pendingCounterSet[p.slot][p.channel][step] = true;
            }
        }
        return ReplyFrame(32, version, sequence, code, 0).Take();
    }
    case 24: {
        const uint32_t count = in.Word(36);
        // Six words from offset 40 end at byte 64, so a shorter frame cannot hold them.
        if (count != 6 || size < 64)
            return ReplyFrame(32, version, sequence, code, kResultBadParameter).Take();
        // Flashing stamps the written channels with the PC time last sent.
        const int32_t stamp = st.pcTimeSet ? st.pcTime : int32_t(time(nullptr));
        std::array<uint32_t, 6> words{};
        for (size_t k = 0; k < 6; ++k) {
            words[k] = in.Word(40 + 4 * k);
            for (int c = 0; c < 8; ++c) {
                // Bit c stands for channel c: 0x05 in the second word writes channels 0 and 2 of
                // slot 1.
                if (!(words[k] & (1u << c))) continue;
                ModuleSlot& m = st.modules[k];
                m.calibrationTimes[c] = stamp;
                for (int step = 0; step < 2; ++step) {
                    // A step without a new counter keeps the value the module already has.
                    if (!unit.pendingCounterSet[k][c][step]) continue;
                    m.counters[c][step] = unit.pendingCounters[k][c][step];
                    unit.pendingCounterSet[k][c][step] = false;
                }
                // Written points leave the list, so what remains there has been calibrated but not
                // written.
                std::erase_if(st.calibrated, [&](const CalibratedPoint& p) {
                    return p.slot == int(k) && p.channel == c;
                });
            }
        }
        st.written.push_back(words);
        return ReplyFrame(32, version, sequence, code, 0).Take();
    }
    default:
        return ReplyFrame(32, version, sequence, code, kResultUnknownCommand).Take();
    }
}

// Reads until the socket is empty or fails. A datagram of zero bytes gives n = 0 and is handled
// like the others.
void UnitSim::Impl::ReadUdp(int fd) {
    for (;;) {
        uint8_t buf[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            recvfrom(fd, buf, sizeof buf, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) return;
        // With MSG_TRUNC n is the datagram's full length: one of 3000 bytes reports 3000, yet buf
        // holds 2048.
        HandleDatagram(buf, std::min(size_t(n), sizeof buf), from);
    }
}

// Puts one unit's answer into the send queue, changed as the fault says; a null fault means none.
// Each datagram queued moves due on by step for the caller. With a step of 10 ms a duplicate pair
// takes 0 and 10 ms and leaves due at 20.
void UnitSim::Impl::QueueUdp(uint32_t command, const Fault* fault, std::vector<uint8_t> answer,
                             const sockaddr_in& to, Clock::time_point& due, Clock::duration step) {
    const auto kind = fault ? UdpFault(fault->kind) : UdpFault::None;
    auto push = [&](int fd, std::vector<uint8_t> bytes) {
        udpOut.push_back({due, fd, to, std::move(bytes)});
        due += step;
    };
    switch (kind) {
    case UdpFault::Silence:
        // Leaves due alone, so a silent unit causes no gap between the others.
        return;
    case UdpFault::Short:
        answer.resize(4);
        break;
    case UdpFault::WrongCommand:
        PutWord(answer, 16, fault->value ? fault->value : kDefaultWrongUdpCommand);
        break;
    case UdpFault::StrayFirst: {
        BeWriter stray(kUdpHeaderSize);
        stray.Word(0, uint32_t(kUdpHeaderSize));
        stray.Word(8, 16);
        stray.Word(12, kUdpVersion);
        stray.Word(16, command);
        // Queued ahead of the real answer: a bare header with the same command, sent from the
        // stray port.
        push(udpStray, stray.Take());
        break;
    }
    case UdpFault::Duplicate:
        // Passes a copy, since the last line still needs the answer.
        push(udpReply, answer);
        break;
    default:
        break;
    }
    push(udpReply, std::move(answer));
}

// Logs a datagram and lets each unit decide whether to answer. Command 1 is answered for all units
// in turn, the others for the unit whose identity they carry.
void UnitSim::Impl::HandleDatagram(const uint8_t* data, size_t size, const sockaddr_in& from) {
    const DecodedDatagram d = DecodeDatagram(data, size);
    LogEntry entry;
    entry.arrival = std::chrono::system_clock::now();
    entry.channel = Channel::Udp;
    entry.length = uint32_t(size);
    entry.version = d.version;
    entry.command = d.command;
    entry.text = d.text;
    entry.bytes.assign(data, data + size);
    Append(std::move(entry));
    // Incomplete datagrams stay in the log without an answer.
    if (!d.complete) return;

    const Clock::time_point now = Clock::now();
    // Starts now, or after the answers already planned. The queue thus stays in time order, and
    // SendUdp need look no further than its front.
    Clock::time_point due = std::max(now, udpNext);
    Clock::duration step = options.answerSpacing;
    if (d.command == 1 && burst > 0) {
        --burst;
        // A zero step gives all answers to this search the same due time.
        step = Clock::duration::zero();
    }
    for (size_t u = 0; u < units.size(); ++u) {
        Unit& unit = units[u];
        UnitState& st = unit.state;
        Fault fault;
        if (d.command == 1) {
            const bool faulted = TakeFault(unit.udpFaults, 1, &fault);
            QueueUdp(1, faulted ? &fault : nullptr, EncodeUnitRecord(unit.desc, st.network), from,
                     due, step);
            continue;
        }
        // Set, display and release are for the unit they name.
        if (d.serial != PackSerial(unit.desc.serial) || d.mac != unit.desc.mac) continue;
        // Command 3 is matched by serial and MAC alone; the other commands must carry the right
        // record word as well.
        if (d.command != 3 && d.recordWord != unit.desc.recordWord) continue;
        const bool faulted = TakeFault(unit.udpFaults, d.command, &fault);
        // Refusal applies to commands 2 and 4. For command 3 the fault's turn is used up and the
        // answer is a normal one.
        const bool refuse = faulted && UdpFault(fault.kind) == UdpFault::Refuse &&
                            (d.command == 2 || d.command == 4);
        const uint32_t result = refuse ? (fault.value ? fault.value : kDefaultUdpRefusal) : 0;
        const size_t length = d.command == 2 ? kSetSize : kReleaseSize;
        BeWriter out(length);
        out.Word(0, uint32_t(length));
        out.Word(8, 16);
        out.Word(12, kUdpVersion);
        out.Word(16, d.command);
        if (d.command == 3) {
            st.udpPatterns.push_back(d.patterns);
            out.Byte(40, d.patterns[0]);
            out.Byte(41, d.patterns[1]);
        } else {
            out.Word(24, result);
            out.Long(32, PackSerial(unit.desc.serial));
            if (d.command == 2 && !refuse) {
                // Stored before the settings are written into the answer below, which thus shows
                // the new ones, or the old ones after a refusal.
                st.network = d.network;
                ++st.sets;
            } else if (d.command == 4 && !refuse) {
                ++st.releases;
            }
            if (d.command == 2) WriteNetworkSettings(out, 48, st.network);
        }
        QueueUdp(d.command, faulted ? &fault : nullptr, out.Take(), from, due, step);
    }
    // Answers to the next request queue up behind these.
    udpNext = due;
}

// Sends what is due from the front of the queue. If the socket is full the datagram stays for a
// later round; after any other error it is dropped, so one bad destination does not block the
// rest.
void UnitSim::Impl::SendUdp(Clock::time_point now) {
    while (!udpOut.empty() && udpOut.front().due <= now) {
        const Datagram& g = udpOut.front();
        const ssize_t n = sendto(g.fd, g.bytes.data(), g.bytes.size(), MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&g.to), sizeof g.to);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        udpOut.pop_front();
    }
}

// Called with mu held. The front of each queue is enough, because nothing behind it can leave
// earlier.
Clock::time_point UnitSim::Impl::NextDue() const {
    Clock::time_point next = Clock::now() + kIdleWait;
    for (const Unit& u : units)
        if (u.conn.fd >= 0 && !u.conn.out.empty()) next = std::min(next, u.conn.out.front().due);
    if (!udpOut.empty()) next = std::min(next, udpOut.front().due);
    return next;
}

// Each round lists the sockets, waits, handles the reported input and then sends what is due. The
// list is rebuilt each time because connections come and go between rounds.
void UnitSim::Impl::Run() {
    // What each poll slot stands for: -1 wake pipe, -2/-3 UDP sockets,
    // 2u a unit's listener, 2u + 1 its connection.
    std::vector<pollfd> fds;
    std::vector<long> what;
    while (!stopping.load()) {
        fds.clear();
        what.clear();
        int timeoutMs;
        {
            std::lock_guard<std::mutex> lock(mu);
            const Clock::time_point now = Clock::now();
            fds.push_back({wake[0], POLLIN, 0});
            what.push_back(-1);
            fds.push_back({udpListen, POLLIN, 0});
            what.push_back(-2);
            fds.push_back({udpReply, POLLIN, 0});
            what.push_back(-3);
            for (size_t u = 0; u < units.size(); ++u) {
                fds.push_back({units[u].listenFd, POLLIN, 0});
                what.push_back(long(2 * u));
                const Conn& c = units[u].conn;
                if (c.fd < 0) continue;
                short ev = POLLIN;
                // Asked for only when a reply is due. An idle socket is nearly always writable,
                // and poll would return at once through the whole of a delay.
                if (!c.out.empty() && c.out.front().due <= now) ev |= POLLOUT;
                fds.push_back({c.fd, ev, 0});
                what.push_back(long(2 * u + 1));
            }
            const auto wait = NextDue() - now;
            // Rounded up: 0.4 ms left becomes 1 ms, while 0 would make the loop spin until the
            // time came. An overdue time gives 0.
            timeoutMs = int(std::clamp<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(wait).count(), 0, kIdleWait.count()));
        }
        // A signal merely cuts the wait short; the events are still zero then, and the round goes
        // on to the sending part.
        if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) break;

        std::lock_guard<std::mutex> lock(mu);
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            const long w = what[i];
            if (w == -1) {
                char drain[64];
                while (read(wake[0], drain, sizeof drain) > 0) {
                }
            } else if (w == -2) {
                ReadUdp(udpListen);
            } else if (w == -3) {
                ReadUdp(udpReply);
            } else if (w % 2 == 0) {
                // A unit's listener stands before its connection in the list, so this may replace
                // the connection that is looked at next.
                Accept(size_t(w / 2));
            } else {
                Conn& c = units[size_t(w / 2)].conn;
                // The connection may have been replaced since the poll.
                if (c.fd != fds[i].fd) continue;
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadConn(size_t(w / 2));
            }
        }
        // Taken again after the input, so that replies queued in this round without a delay are
        // already due and leave at once.
        const Clock::time_point now = Clock::now();
        for (size_t u = 0; u < units.size(); ++u) {
            Conn& c = units[u].conn;
            if (c.fd < 0) continue;
            WriteConn(u, now);
            // Waits for an empty queue, and looks again each round until it is.
            if (c.closeNow && c.out.empty()) DropConn(c);
        }
        SendUdp(now);
    }
}

// ---- Public face ---------------------------------------------------------------

UnitSim::UnitSim() : impl_(std::make_unique<Impl>()) {}

// The worker uses impl_ by reference and must be joined before that is destroyed.
UnitSim::~UnitSim() {
    Stop();
}

// Resets everything from an earlier run, binds the sockets and starts the worker. Faults and
// bursts have to be set after this call, as it clears them.
bool UnitSim::Start(const std::vector<UnitDescription>& units, const SimOptions& options,
                    std::string* error) {
    Impl& m = *impl_;
    std::lock_guard<std::mutex> lock(m.mu);
    if (m.running) {
        if (error) *error = "already running";
        return false;
    }
    if (units.empty()) {
        if (error) *error = "no unit described";
        return false;
    }
    m.options = options;
    m.units.clear();
    m.units.resize(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        m.units[i].desc = units[i];
        // The state begins as a copy of the described modules and settings, and commands then
        // change the copy.
        m.units[i].state.modules = units[i].modules;
        m.units[i].state.network = units[i].network;
    }
    m.tcpEndpoints.clear();
    m.udpEndpoint = {};
    m.log.clear();
    m.burst = 0;
    m.udpNext = {};
    if (!m.Bind(error)) {
        // After a failed start the unit count is 0 again.
        m.units.clear();
        m.tcpEndpoints.clear();
        return false;
    }
    // Cleared before the thread exists; a value left by the last Stop would end Run at once.
    m.stopping = false;
    m.running = true;
    m.worker = std::thread([&m] { m.Run(); });
    return true;
}

// Ends the worker, closes the sockets and writes the log if a path was given. Without a running
// worker it does nothing, so calling it twice is fine.
void UnitSim::Stop() {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lock(m.mu);
        if (!m.running) return;
        m.stopping = true;
        m.Wake();
    }
    // Joined without the lock, because the worker needs the mutex to finish its round; holding it
    // here would deadlock.
    if (m.worker.joinable()) m.worker.join();
    std::lock_guard<std::mutex> lock(m.mu);
    m.CloseAll();
    // Stays true until the sockets are closed, so a Start from another thread is refused in the
    // meantime.
    m.running = false;
    if (!m.options.logPath.empty()) {
        // The worker is gone, so no entry can be added while the text is built.
        std::string text;
        for (const LogEntry& e : m.log)
            text += FormatLogLine(e) + "\n";
        WriteFileSafely(m.options.logPath, text);
    }
}

bool UnitSim::IsRunning() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->running;
}

size_t UnitSim::UnitCount() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->units.size();
}

Endpoint UnitSim::TcpEndpoint(size_t unit) const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // An unknown unit, or one asked for before a successful Start, gives an empty endpoint.
    return unit < impl_->tcpEndpoints.size() ? impl_->tcpEndpoints[unit] : Endpoint{};
}

std::vector<Endpoint> UnitSim::TcpEndpoints() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->tcpEndpoints;
}

Endpoint UnitSim::UdpEndpoint() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->udpEndpoint;
}

uint16_t UnitSim::UdpPort() const {
    // Leaves the locking to UdpEndpoint; the mutex is not recursive and must not be taken here as
    // well.
    return UdpEndpoint().port;
}

// Sets or replaces the fault for one command. None or a times of 0 removes it, a negative times
// means always, and an unknown unit is ignored.
void UnitSim::SetTcpFault(size_t unit, uint32_t command, TcpFault fault, int times,
                          uint32_t value) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    if (unit >= impl_->units.size()) return;
    auto& faults = impl_->units[unit].tcpFaults;
    if (fault == TcpFault::None || times == 0)
        faults.erase(command);
    else
        faults[command] = {int(fault), times < 0 ? kAlways : times, value};
}

// Follows the same rules as SetTcpFault, with a table of its own for UDP.
void UnitSim::SetUdpFault(size_t unit, uint32_t command, UdpFault fault, int times,
                          uint32_t value) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    if (unit >= impl_->units.size()) return;
    auto& faults = impl_->units[unit].udpFaults;
    if (fault == UdpFault::None || times == 0)
        faults.erase(command);
    else
        faults[command] = {int(fault), times < 0 ? kAlways : times, value};
}

void UnitSim::SetUdpBurst(int searches) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // A negative number counts as 0, which brings the normal spacing back.
    impl_->burst = std::max(searches, 0);
}

// Affects requests handled from now on; answers already queued keep their damage.
void UnitSim::ClearFaults() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    for (Unit& u : impl_->units) {
        u.tcpFaults.clear();
        u.udpFaults.clear();
    }
    impl_->burst = 0;
}

// Returns a copy, so the caller can read it while the worker goes on adding entries.
std::vector<LogEntry> UnitSim::Log() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->log;
}

size_t UnitSim::RequestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->log.size();
}

// WaitForRequests counts from here on, since it looks at the size of the log.
void UnitSim::ClearLog() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->log.clear();
}

// True as soon as the log holds n entries, counting those already there; false if the time runs
// out first. The lock is released during the wait so that the worker can add entries.
bool UnitSim::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(impl_->mu);
    return impl_->logged.wait_for(lock, timeout, [&] { return impl_->log.size() >= n; });
}

// A copy taken between two rounds of handling, so it never shows a half-finished command.
UnitState UnitSim::State(size_t unit) const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return unit < impl_->units.size() ? impl_->units[unit].state : UnitState{};
}

} // namespace unitsim
