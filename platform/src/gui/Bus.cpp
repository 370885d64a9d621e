// The window bus: a Unix-domain socket per process, served on the GUI
// thread, and a file per process listing its top-level windows, both in the
// private runtime folder.
#include "platform/WindowBus.h"

#include "../core/ProcessBusWire.h"
#include "WindowInternal.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Process.h"

#include <QCoreApplication>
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
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kq {
namespace {

struct Entry {
    HWND hwnd = 0;
    pid_t pid = 0;
    DWORD tid = 0;
    HWND parent = 0;
    std::string className;
    std::string title;
};

struct Bus {
    int listenFd = -1;
    std::thread::id guiThread;
    DWORD guiTid = 0;
    std::string published; // the registry text last written
    std::string socketPath;
    std::string registryPath;
    std::atomic<DWORD> replyTimeout{30000};
};

Bus& TheBus() {
    static Bus* bus = new Bus;
    return *bus;
}

thread_local DWORD t_senderPid = 0;

std::string Clean(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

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

// A registry file: one line per window, "token tid parent class title"
// separated by tabs (tokens in hexadecimal).
std::vector<Entry> ReadRegistry(const std::string& path, pid_t pid) {
    std::vector<Entry> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string part;
        while (std::getline(s, part, '\t'))
            f.push_back(part);
        if (f.size() < 3) continue;
        Entry e;
        e.pid = pid;
        e.hwnd = static_cast<HWND>(std::strtoul(f[0].c_str(), nullptr, 16));
        e.tid = static_cast<DWORD>(std::strtoul(f[1].c_str(), nullptr, 10));
        e.parent = static_cast<HWND>(std::strtoul(f[2].c_str(), nullptr, 16));
        if (f.size() > 3) e.className = f[3];
        if (f.size() > 4) e.title = f[4];
        if (e.hwnd >= kFirstWindowToken) entries.push_back(e);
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
    DIR* dir = opendir(folder.c_str());
    if (!dir) return out;
    std::vector<std::pair<pid_t, std::string>> files;
    while (dirent* d = readdir(dir)) {
        if (std::strncmp(d->d_name, "windows-", 8) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(d->d_name + 8, &end, 10);
        if (!end || *end || pid <= 0) continue;
        files.emplace_back(static_cast<pid_t>(pid), folder + d->d_name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    for (auto& [pid, path] : files) {
        if (pid == getpid()) continue;
        if (ProcessEnded(pid)) {
            unlink(path.c_str());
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

void ServeOne();

// Sends one request to another program and waits for its reply; the GUI
// thread answers requests that arrive meanwhile.
bool Exchange(const Entry& target, bus::Request req, const void* payload, LRESULT* result) {
    int fd = bus::Connect(target.pid);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    DWORD timeout = TheBus().replyTimeout;
    long long deadline = bus::NowMs() + timeout;
    req.target = target.hwnd;
    bool ok = bus::WriteAll(fd, &req, sizeof(req), deadline) &&
              (!req.payload || bus::WriteAll(fd, payload, req.payload, deadline));
    bus::Reply reply;
    if (ok) {
        bool serve = OnGuiThread();
        for (;;) {
            long long left = deadline - bus::NowMs();
            if (left <= 0) {
                ok = false;
                break;
            }
            pollfd p[2] = {{fd, POLLIN, 0}, {TheBus().listenFd, POLLIN, 0}};
            int r = poll(p, serve ? 2 : 1, static_cast<int>(std::min<long long>(left, 1000)));
            if (r < 0 && errno != EINTR) {
                ok = false;
                break;
            }
            if (r <= 0) continue;
            if (serve && (p[1].revents & POLLIN)) ServeOne();
            if (p[0].revents) {
                ok =
                    bus::ReadAll(fd, &reply, sizeof(reply), deadline) && reply.magic == bus::kMagic;
                break;
            }
        }
    }
    close(fd);
    if (!ok) {
        SetLastError(bus::NowMs() >= deadline ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (!reply.ok) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *result = static_cast<LRESULT>(reply.result);
    return true;
}

// Accepts one waiting connection and answers it. Only programs of the same
// user are answered; the handler learns the sender's process id.
void ServeOne() {
    Bus& bus = TheBus();
    int fd = accept4(bus.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
        close(fd);
        return;
    }
    long long deadline = bus::NowMs() + 5000;
    bus::Request req;
    if (!bus::ReadAll(fd, &req, sizeof(req), deadline) || req.magic != bus::kMagic ||
        req.payload > bus::kMaxPayload) {
        close(fd);
        return;
    }
    std::vector<char> payload(req.payload);
    if (req.payload && !bus::ReadAll(fd, payload.data(), payload.size(), deadline)) {
        close(fd);
        return;
    }
    bus::Reply reply;
    HWND target = req.kind != bus::kPing && LookupWindow(req.target) ? req.target : 0;
    if (req.kind == bus::kPing) {
        reply.ok = 1;
    } else if (target && req.kind == bus::kPost) {
        reply.ok = ::PostMessage(target, req.message, static_cast<WPARAM>(req.wParam),
                                 static_cast<LPARAM>(req.lParam));
    } else if (target && req.kind == bus::kForeground) {
        reply.ok = 1;
        reply.result = ::SetForegroundWindow(target);
    } else if (target && req.kind == bus::kSend) {
        COPYDATASTRUCT cds{};
        LPARAM lParam = static_cast<LPARAM>(req.lParam);
        if (req.hasCopyData) {
            cds.dwData = static_cast<ULONG_PTR>(req.copyData);
            cds.cbData = req.payload;
            cds.lpData = payload.empty() ? nullptr : payload.data();
            lParam = reinterpret_cast<LPARAM>(&cds);
        }
        DWORD outer = t_senderPid;
        t_senderPid = static_cast<DWORD>(cred.pid);
        reply.ok = 1;
        reply.result = ::SendMessage(target, req.message, static_cast<WPARAM>(req.wParam), lParam);
        t_senderPid = outer;
    }
    bus::WriteAll(fd, &reply, sizeof(reply), bus::NowMs() + 5000);
    close(fd);
}

void WriteRegistry() {
    Bus& bus = TheBus();
    if (bus.registryPath.empty()) return;
    std::string text;
    char line[64];
    for (const Entry& e : OwnEntries()) {
        std::snprintf(line, sizeof(line), "%x\t%u\t%x\t", e.hwnd, e.tid, e.parent);
        text += line + Clean(e.className) + "\t" + Clean(e.title) + "\n";
    }
    if (text == bus.published) return;
    std::string tmp = bus.registryPath + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    bool ok = static_cast<size_t>(write(fd, text.data(), text.size())) == text.size();
    close(fd);
    if (ok && rename(tmp.c_str(), bus.registryPath.c_str()) == 0) bus.published = text;
}

void StopBus() {
    Bus& bus = TheBus();
    if (bus.listenFd < 0) return;
    close(bus.listenFd);
    bus.listenFd = -1;
    unlink(bus.socketPath.c_str());
    unlink(bus.registryPath.c_str());
}

// Starts serving when the process's Qt application is made.
void StartBus() {
    Bus& bus = TheBus();
    if (bus.listenFd >= 0) return;
    std::string folder = RuntimeFolder();
    if (folder.empty()) return;
    bus.socketPath = bus::SocketPath(getpid());
    bus.registryPath = folder + "windows-" + std::to_string(getpid());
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
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] { ServeOne(); });
    // Titles change without notice: the registry follows within a few tens
    // of milliseconds. New and destroyed top-level windows are published at
    // once.
    auto* timer = new QTimer(app);
    QObject::connect(timer, &QTimer::timeout, app, [] { WriteRegistry(); });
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
    req.kind = bus::kSend;
    req.message = msg;
    req.wParam = static_cast<std::uint64_t>(wParam);
    req.lParam = static_cast<std::int64_t>(lParam);
    const void* payload = nullptr;
    if (msg == WM_COPYDATA && lParam) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (cds->cbData > bus::kMaxPayload || (cds->cbData && !cds->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        req.hasCopyData = 1;
        req.copyData = static_cast<std::uint64_t>(cds->dwData);
        req.payload = cds->cbData;
        req.lParam = 0;
        payload = cds->lpData;
    }
    LRESULT result = 0;
    if (!Exchange(target, req, payload, &result)) return 0;
    return result;
}

BOOL PostToOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The data of WM_COPYDATA lives only as long as a send.
    if (msg == WM_COPYDATA) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Entry target;
    if (!FindRemote(hwnd, &target)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bus::Request req;
    req.kind = bus::kPost;
    req.message = msg;
    req.wParam = static_cast<std::uint64_t>(wParam);
    req.lParam = static_cast<std::int64_t>(lParam);
    LRESULT result = 0;
    return Exchange(target, req, nullptr, &result);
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
    LRESULT result = 0;
    return Exchange(target, req, nullptr, &result) && result;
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
