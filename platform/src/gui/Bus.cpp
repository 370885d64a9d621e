// The window bus: a Unix-domain socket per process, served on the GUI
// thread, and a file per process listing its top-level windows, both in the
// private runtime folder.
//
// Any process of the user can connect, so the serving side trusts no peer:
// frames are read without ever waiting for bytes that have not come (each
// connection gathers its frame as it arrives), a connection that does not
// finish its frame or take its reply in time is dropped, a peer has a
// bounded number of connections at once, and parameters are rebuilt by
// value or refused (BusFrame.h).
#include "platform/WindowBus.h"

#include "../core/BusFrame.h"
#include "../core/ProcessBusWire.h"
#include "../core/WindowList.h"
#include "WindowInternal.h"
#include "platform/CommonDialogs.h"
#include "platform/DialogControls.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// The platform's own pointer-carrying messages in the programs' range never
// cross.
static_assert(kq::bus::FormOf(CDM_GETFILEPATH) == kq::bus::kRefused);
static_assert(kq::bus::FormOf(CDM_SETCONTROLTEXT) == kq::bus::kRefused);
static_assert(kq::bus::FormOf(TCM_GETITEM) == kq::bus::kRefused);

namespace kq {
namespace {

// Connections one peer process may hold open at once, and all peers
// together; more are closed as soon as they are accepted.
constexpr size_t kMaxConnectionsPerPeer = 8;
constexpr size_t kMaxConnections = 64;
// Time a peer has to deliver its whole frame, and to take the reply.
constexpr long long kFrameTimeoutMs = 5000;

struct Entry {
    HWND hwnd = 0;
    pid_t pid = 0;
    DWORD tid = 0;
    HWND parent = 0;
    std::string className;
    std::string title;
};

// One accepted connection: its frame as far as it has come, then the reply
// until it has gone.
struct Connection {
    int fd = -1;
    pid_t pid = 0;
    long long deadline = 0;
    bus::RequestReader frame;
    bool answering = false; // the request is being handled
    std::string out;        // the reply
    size_t sent = 0;
    QPointer<QSocketNotifier> readable;
    QPointer<QSocketNotifier> writable;
};
using ConnectionPtr = std::shared_ptr<Connection>;

struct Bus {
    int listenFd = -1;
    std::thread::id guiThread;
    DWORD guiTid = 0;
    std::string published; // the registry text last written
    std::string socketPath;
    std::string registryPath;   // in the program's code page
    std::string registryNative; // the same for the system (StopBus runs at exit)
    std::atomic<DWORD> replyTimeout{30000};
    std::map<int, ConnectionPtr> connections; // GUI thread only
};

Bus& TheBus() {
    static Bus* bus = new Bus;
    return *bus;
}

thread_local DWORD t_senderPid = 0;

bool OnGuiThread() {
    return TheBus().listenFd >= 0 && std::this_thread::get_id() == TheBus().guiThread;
}

// The top-level windows of this process, owned ones after their owners.
std::vector<HWND> OwnTopLevel() {
    std::vector<HWND> out;
    for (HWND h : RelatedWindows(0, false)) {
        CWnd* w = LookupWindow(h);
        if (w && !(w->GetStyle() & WS_CHILD)) out.push_back(h);
    }
    for (size_t i = 0; i < out.size(); ++i)
        for (HWND h : RelatedWindows(out[i], false)) {
            CWnd* w = LookupWindow(h);
            if (w && !(w->GetStyle() & WS_CHILD)) out.push_back(h);
        }
    return out;
}

// This process's top-level windows as the bus publishes them (GUI thread).
std::vector<Entry> OwnEntries() {
    std::vector<Entry> entries;
    for (HWND h : OwnTopLevel()) {
        CWnd* w = LookupWindow(h);
        if (!w) continue;
        Entry e;
        e.hwnd = h;
        e.pid = getpid();
        e.tid = TheBus().guiTid;
        e.parent = ::GetParent(h);
        e.className = WindowState::Of(w)->className;
        char title[256] = {};
        ::GetWindowText(h, title, sizeof(title));
        e.title = title;
        entries.push_back(e);
    }
    return entries;
}

// The windows a process's registry file lists (WindowList.h).
std::vector<Entry> ReadRegistry(const std::string& path, pid_t pid) {
    std::vector<Entry> entries;
    for (WindowListEntry& w : ParseWindowList(ReadWindowListFile(NativePath(path.c_str())))) {
        if (w.hwnd < kFirstWindowToken) continue;
        entries.push_back(
            Entry{w.hwnd, pid, w.tid, w.parent, std::move(w.className), std::move(w.title)});
    }
    return entries;
}

// Whether the process has ended: gone, or ended and not yet reaped by its
// parent (its windows are gone with it either way).
bool ProcessEnded(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    size_t paren = text.rfind(')');
    if (paren == std::string::npos || paren + 2 >= text.size()) return false;
    char state = text[paren + 2];
    return state == 'Z' || state == 'X';
}

// The windows other live processes have published; the files of processes
// that have ended are removed.
std::vector<Entry> OtherEntries() {
    std::vector<Entry> out;
    std::string folder = RuntimeFolder();
    if (folder.empty()) return out;
    DIR* dir = opendir(NativePath(folder.c_str()).c_str());
    if (!dir) return out;
    std::vector<std::pair<pid_t, std::string>> files;
    std::vector<std::pair<pid_t, std::string>> temporaries;
    while (dirent* d = readdir(dir)) {
        if (std::strncmp(d->d_name, "windows-", 8) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(d->d_name + 8, &end, 10);
        if (!end || pid <= 0 || pid > 0x7FFFFFFF) continue;
        if (!*end)
            files.emplace_back(static_cast<pid_t>(pid), folder + d->d_name);
        else if (IsTemporaryOf(d->d_name, std::string(d->d_name, end)))
            temporaries.emplace_back(static_cast<pid_t>(pid), folder + d->d_name);
    }
    closedir(dir);
    // A list being replaced when its process was killed.
    for (auto& [pid, path] : temporaries)
        if (ProcessEnded(pid)) unlink(NativePath(path.c_str()).c_str());
    std::sort(files.begin(), files.end());
    for (auto& [pid, path] : files) {
        if (pid == getpid()) continue;
        if (ProcessEnded(pid)) {
            unlink(NativePath(path.c_str()).c_str());
            unlink(bus::SocketPath(pid).c_str());
            continue;
        }
        for (Entry& e : ReadRegistry(path, pid))
            out.push_back(e);
    }
    return out;
}

// The entry of another program's window; tokens of this process's own
// blocks are never looked for there.
bool FindRemote(HWND hwnd, Entry* found) {
    if (hwnd < kFirstWindowToken || IsTokenOfThisProcess(hwnd)) return false;
    for (Entry& e : OtherEntries())
        if (e.hwnd == hwnd) {
            *found = e;
            return true;
        }
    return false;
}

// ---- serving: the connections of other programs (GUI thread) ----------------------

void ReadFrom(const ConnectionPtr& c);
void WriteTo(const ConnectionPtr& c);

void CloseConnection(const ConnectionPtr& c) {
    Bus& bus = TheBus();
    auto it = bus.connections.find(c->fd);
    if (it == bus.connections.end() || it->second != c) return;
    bus.connections.erase(it);
    for (QSocketNotifier* n : {c->readable.data(), c->writable.data()})
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    close(c->fd);
    c->fd = -1;
}

QSocketNotifier* Watch(const ConnectionPtr& c, QSocketNotifier::Type type) {
    auto* n = new QSocketNotifier(c->fd, type, QCoreApplication::instance());
    std::weak_ptr<Connection> weak = c;
    QObject::connect(n, &QSocketNotifier::activated, n, [weak, type] {
        if (ConnectionPtr c = weak.lock()) {
            if (type == QSocketNotifier::Read)
                ReadFrom(c);
            else
                WriteTo(c);
        }
    });
    return n;
}

// Takes the connections waiting at the socket. Only programs of the same
// user are served, each with a bounded number of connections.
void AcceptWaiting() {
    Bus& bus = TheBus();
    for (int round = 0; round < 64 && bus.listenFd >= 0; ++round) {
        int fd = accept4(bus.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        ucred cred{};
        socklen_t len = sizeof(cred);
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
            close(fd);
            continue;
        }
        size_t fromPeer = 0;
        for (auto& [other, c] : bus.connections)
            if (c->pid == cred.pid) ++fromPeer;
        if (fromPeer >= kMaxConnectionsPerPeer || bus.connections.size() >= kMaxConnections) {
            close(fd);
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        c->pid = cred.pid;
        c->deadline = bus::NowMs() + kFrameTimeoutMs;
        bus.connections[fd] = c;
        c->readable = Watch(c, QSocketNotifier::Read);
        ReadFrom(c);
    }
}

// Runs a complete request and starts sending the reply.
void Answer(const ConnectionPtr& c) {
    c->answering = true;
    if (c->readable) c->readable->setEnabled(false);
    const bus::Request& req = c->frame.GetRequest();
    bus::Reply reply;
    std::string replyPayload;
    HWND target = req.kind != bus::kPing && LookupWindow(req.target) ? req.target : 0;
    if (req.kind == bus::kPing) {
        reply.ok = 1;
    } else if (!target) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (req.kind == bus::kPost) {
        if (bus::MayPost(req, c->frame.Payload().size()))
            reply.ok = PostFromOtherProgram(target, req.message, static_cast<WPARAM>(req.wParam),
                                            static_cast<LPARAM>(req.lParam),
                                            static_cast<DWORD>(c->pid));
        else
            reply.error = ERROR_INVALID_PARAMETER;
    } else if (req.kind == bus::kForeground) {
        reply.ok = 1;
        reply.result = ::SetForegroundWindow(target);
    } else if (req.kind == bus::kSend) {
        // The handler learns who sent the message.
        DWORD outer = ExchangeMessageSender(static_cast<DWORD>(c->pid));
        bus::AnswerSend(
            req, c->frame.Payload(),
            [target](UINT msg, WPARAM wParam, LPARAM lParam) {
                return ::SendMessage(target, msg, wParam, lParam);
            },
            &reply, &replyPayload);
        ExchangeMessageSender(outer);
    }
    c->frame.Payload() = {};
    c->answering = false;
    if (c->fd < 0) return; // closed meanwhile
    c->out.assign(reinterpret_cast<const char*>(&reply), sizeof(reply));
    c->out += replyPayload;
    c->deadline = bus::NowMs() + kFrameTimeoutMs;
    WriteTo(c);
}

// Reads what has arrived, never waiting for more.
void ReadFrom(const ConnectionPtr& c) {
    if (c->fd < 0 || c->answering || c->frame.GetState() != bus::FrameReader::kReading) return;
    char buffer[65536];
    while (c->frame.Wanted() > 0) {
        ssize_t n = recv(c->fd, buffer, std::min(sizeof(buffer), c->frame.Wanted()), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            CloseConnection(c);
            return;
        }
        c->frame.Feed(buffer, static_cast<size_t>(n));
    }
    if (c->frame.GetState() == bus::FrameReader::kComplete)
        Answer(c);
    else
        CloseConnection(c);
}

// Sends what the socket takes of the reply; closes once it has all gone.
void WriteTo(const ConnectionPtr& c) {
    if (c->fd < 0 || c->answering || c->out.empty()) return;
    while (c->sent < c->out.size()) {
        ssize_t n = send(c->fd, c->out.data() + c->sent, c->out.size() - c->sent,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!c->writable) c->writable = Watch(c, QSocketNotifier::Write);
            return;
        }
        if (n <= 0) break;
        c->sent += static_cast<size_t>(n);
    }
    CloseConnection(c);
}

// Drops the connections that have run out of time (never one whose request
// is being handled).
void DropLateConnections() {
    long long now = bus::NowMs();
    std::vector<ConnectionPtr> late;
    for (auto& [fd, c] : TheBus().connections)
        if (!c->answering && now > c->deadline) late.push_back(c);
    for (const ConnectionPtr& c : late)
        CloseConnection(c);
}

// Serves what is ready among the socket and the connections within
// timeoutMs; extra adds one more descriptor to wait for (its revents go to
// *extraEvents).
void ServeOnce(int timeoutMs, pollfd* extra, short* extraEvents) {
    Bus& bus = TheBus();
    std::vector<pollfd> fds;
    std::vector<ConnectionPtr> watched;
    if (extra) fds.push_back(*extra);
    fds.push_back({bus.listenFd, POLLIN, 0});
    for (auto& [fd, c] : bus.connections) {
        if (c->answering) continue;
        fds.push_back({fd, static_cast<short>(c->out.empty() ? POLLIN : POLLOUT), 0});
        watched.push_back(c);
    }
    int r = poll(fds.data(), fds.size(), timeoutMs);
    if (extraEvents) *extraEvents = r > 0 && extra ? fds[0].revents : 0;
    if (r <= 0) {
        DropLateConnections();
        return;
    }
    size_t first = extra ? 1 : 0;
    for (size_t i = 0; i < watched.size(); ++i) {
        if (!fds[first + 1 + i].revents) continue;
        if (watched[i]->out.empty())
            ReadFrom(watched[i]);
        else
            WriteTo(watched[i]);
    }
    if (fds[first].revents & POLLIN) AcceptWaiting();
    DropLateConnections();
}

// ---- sending: a request to another program and its reply --------------------------

// Sends one request and waits for the reply; the GUI thread serves the
// requests of other programs meanwhile (so two programs may send to each
// other). The reply, too, is taken as it comes.
bool Exchange(const Entry& target, bus::Request req, const void* payload, bus::Reply* reply,
              std::vector<char>* replyPayload) {
    int fd = bus::Connect(target.pid);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const long long deadline = bus::NowMs() + TheBus().replyTimeout;
    req.target = target.hwnd;
    std::string out(reinterpret_cast<const char*>(&req), sizeof(req));
    if (req.payload) out.append(static_cast<const char*>(payload), req.payload);
    size_t sent = 0;
    bus::ReplyReader in;
    const bool serve = OnGuiThread();
    bool failed = false;
    while (!failed && in.GetState() == bus::FrameReader::kReading) {
        long long left = deadline - bus::NowMs();
        if (left <= 0) break;
        const bool sending = sent < out.size();
        pollfd mine{fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
        const int wait = static_cast<int>(std::min<long long>(left, 1000));
        short events = 0;
        if (serve) {
            ServeOnce(wait, &mine, &events);
        } else {
            int r = poll(&mine, 1, wait);
            if (r < 0 && errno != EINTR) break;
            events = r > 0 ? mine.revents : 0;
        }
        if (!events) continue;
        if (sending) {
            ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                failed = true;
            continue;
        }
        char buffer[65536];
        ssize_t n = recv(fd, buffer, std::min(sizeof(buffer), in.Wanted()), MSG_DONTWAIT);
        if (n > 0)
            in.Feed(buffer, static_cast<size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            failed = true;
    }
    close(fd);
    if (in.GetState() != bus::FrameReader::kComplete) {
        SetLastError(!failed && bus::NowMs() >= deadline ? ERROR_TIMEOUT
                                                         : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *reply = in.GetReply();
    *replyPayload = std::move(in.Payload());
    if (!reply->ok) {
        SetLastError(reply->error ? reply->error : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

void WriteRegistry() {
    Bus& bus = TheBus();
    if (bus.registryPath.empty()) return;
    std::vector<WindowListEntry> list;
    for (const Entry& e : OwnEntries())
        list.push_back({e.hwnd, e.tid, e.parent, e.className, e.title});
    std::string text = FormatWindowList(list);
    if (text == bus.published) return;
    int fd = -1;
    std::string temp = CreateTemporaryBeside(bus.registryPath, kTemporaryInfix, &fd);
    if (temp.empty()) return;
    bool ok = static_cast<size_t>(write(fd, text.data(), text.size())) == text.size();
    ok = close(fd) == 0 && ok;
    if (ok && CommitTemporary(temp, bus.registryPath, true))
        bus.published = text;
    else
        unlink(NativePath(temp.c_str()).c_str());
}

void StopBus() {
    Bus& bus = TheBus();
    if (bus.listenFd < 0) return;
    close(bus.listenFd);
    bus.listenFd = -1;
    for (auto& [fd, c] : bus.connections) {
        close(fd);
        c->fd = -1;
    }
    bus.connections.clear();
    unlink(bus.socketPath.c_str());
    unlink(bus.registryNative.c_str());
}

// The sockets and window lists ("bus-<pid>", "windows-<pid>" and the
// temporaries of a list) of processes that have ended without removing them
// (killed, or ended by a signal): removed when a program starts, so that
// they do not pile up in the runtime folder.
void RemoveEndedEntries(const std::string& folder) {
    DIR* dir = opendir(NativePath(folder.c_str()).c_str());
    if (!dir) return;
    const int dirFd = dirfd(dir);
    while (dirent* d = readdir(dir)) {
        const char* name = d->d_name;
        size_t skip = std::strncmp(name, "bus-", 4) == 0       ? 4
                      : std::strncmp(name, "windows-", 8) == 0 ? 8
                                                               : 0;
        if (skip == 0 || name[skip] < '1' || name[skip] > '9') continue;
        char* end = nullptr;
        errno = 0;
        long pid = std::strtol(name + skip, &end, 10);
        if (errno != 0 || pid <= 0 || pid > 0x7FFFFFFF || pid == getpid()) continue;
        // A socket has no other names; a list only its temporaries.
        const std::string list(name, static_cast<size_t>(end - name));
        if (*end && (skip == 4 || !IsTemporaryOf(name, list))) continue;
        if (ProcessEnded(static_cast<pid_t>(pid))) unlinkat(dirFd, name, 0);
    }
    closedir(dir);
}

// Starts serving when the process's Qt application is made.
void StartBus() {
    Bus& bus = TheBus();
    if (bus.listenFd >= 0) return;
    std::string folder = RuntimeFolder();
    if (folder.empty()) return;
    RemoveEndedEntries(folder);
    bus.socketPath = bus::SocketPath(getpid());
    bus.registryPath = folder + "windows-" + std::to_string(getpid());
    bus.registryNative = NativePath(bus.registryPath.c_str());
    sockaddr_un addr{};
    if (bus.socketPath.size() >= sizeof(addr.sun_path)) return;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, bus.socketPath.c_str(), bus.socketPath.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    unlink(bus.socketPath.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return;
    }
    bus.listenFd = fd;
    bus.guiThread = std::this_thread::get_id();
    bus.guiTid = GetCurrentThreadId();

    QCoreApplication* app = QCoreApplication::instance();
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] { AcceptWaiting(); });
    // Titles change without notice: the registry follows within a few tens
    // of milliseconds. New and destroyed top-level windows are published at
    // once. Late connections go on the same beat.
    auto* timer = new QTimer(app);
    QObject::connect(timer, &QTimer::timeout, app, [] {
        WriteRegistry();
        DropLateConnections();
    });
    timer->start(40);
    QObject::connect(app, &QObject::destroyed, [] { StopBus(); });
    std::atexit(StopBus);
}

} // namespace

// ---- what the plain calls do with other programs' windows ------------------------

LRESULT SendToOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Entry target;
    if (!FindRemote(hwnd, &target)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    bus::Request req;
    const void* payload = nullptr;
    DWORD error = 0;
    if (!bus::PrepareRequest(bus::kSend, msg, wParam, lParam, &req, &payload, &error)) {
        SetLastError(error);
        return 0;
    }
    bus::Reply reply;
    std::vector<char> replyPayload;
    if (!Exchange(target, req, payload, &reply, &replyPayload)) return 0;
    return bus::FinishSend(msg, wParam, lParam, reply, replyPayload);
}

BOOL PostToOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bus::Request req;
    const void* payload = nullptr;
    DWORD error = 0;
    // Only numbers can be posted: the data of a pointer lives only as long
    // as a send.
    if (!bus::PrepareRequest(bus::kPost, msg, wParam, lParam, &req, &payload, &error)) {
        SetLastError(error);
        return FALSE;
    }
    Entry target;
    if (!FindRemote(hwnd, &target)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bus::Reply reply;
    std::vector<char> replyPayload;
    return Exchange(target, req, payload, &reply, &replyPayload);
}

bool IsOtherProgramsWindow(HWND hwnd) {
    Entry e;
    return FindRemote(hwnd, &e);
}

HWND ParentOfOtherProgramsWindow(HWND hwnd) {
    Entry e;
    return FindRemote(hwnd, &e) ? e.parent : 0;
}

BOOL SetOtherProgramsWindowForeground(HWND hwnd) {
    Entry target;
    if (!FindRemote(hwnd, &target)) return FALSE;
    bus::Request req;
    req.kind = bus::kForeground;
    bus::Reply reply;
    std::vector<char> replyPayload;
    return Exchange(target, req, nullptr, &reply, &replyPayload) && reply.result;
}

void PublishWindowsNow() {
    if (OnGuiThread()) WriteRegistry();
}

// ---- the bus's own names -------------------------------------------------------

bool IsRemoteWindow(HWND hwnd) {
    return !LookupWindow(hwnd) && IsOtherProgramsWindow(hwnd);
}

void SetWindowClassName(HWND hwnd, const char* className) {
    CWnd* w = LookupWindow(hwnd);
    if (!w) return;
    WindowState::Of(w)->className = className ? className : "";
    PublishWindowsNow();
}

void PublishWindows() {
    PublishWindowsNow();
}

LRESULT BusSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(hwnd, msg, wParam, lParam);
}

BOOL BusPostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(hwnd, msg, wParam, lParam);
}

BOOL BusIsWindow(HWND hwnd) {
    return ::IsWindow(hwnd);
}

HWND BusGetParent(HWND hwnd) {
    return ::GetParent(hwnd);
}

BOOL BusSetForegroundWindow(HWND hwnd) {
    return ::SetForegroundWindow(hwnd);
}

DWORD CurrentMessageSenderPid() {
    return t_senderPid;
}

DWORD ExchangeMessageSender(DWORD senderPid) {
    DWORD outer = t_senderPid;
    t_senderPid = senderPid;
    return outer;
}

void SetBusReplyTimeout(DWORD milliseconds) {
    TheBus().replyTimeout = milliseconds;
}

} // namespace kq

namespace {
void StartWindowBus() {
    kq::StartBus();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(StartWindowBus)

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> all;
    if (kq::OnGuiThread() || kq::TheBus().listenFd < 0) {
        for (HWND h : kq::OwnTopLevel())
            all.push_back(h);
    } else {
        for (const kq::Entry& e : kq::ReadRegistry(kq::TheBus().registryPath, getpid()))
            all.push_back(e.hwnd);
    }
    for (const kq::Entry& e : kq::OtherEntries())
        all.push_back(e.hwnd);
    for (HWND h : all)
        if (!proc(h, lParam)) break;
    return TRUE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    auto matches = [&](const kq::Entry& e) {
        return (!className || e.className == className) && (!windowName || e.title == windowName);
    };
    std::vector<kq::Entry> own = kq::OnGuiThread()
                                     ? kq::OwnEntries()
                                     : kq::ReadRegistry(kq::TheBus().registryPath, getpid());
    for (const kq::Entry& e : own)
        if (matches(e)) return e.hwnd;
    for (const kq::Entry& e : kq::OtherEntries())
        if (matches(e)) return e.hwnd;
    return 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    if (kq::LookupWindow(hwnd)) {
        if (processId) *processId = GetCurrentProcessId();
        return kq::TheBus().guiTid ? kq::TheBus().guiTid : GetCurrentThreadId();
    }
    kq::Entry e;
    if (!kq::FindRemote(hwnd, &e)) {
        if (processId) *processId = 0;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId) *processId = static_cast<DWORD>(e.pid);
    return e.tid;
}
