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
#include <limits>
#include <map>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kq {
namespace {

// Machine-wide tokens: each process takes a block of 65536 tokens above
// kGlobalFirst; a window's bus token is its block base plus its own token.
constexpr std::uint32_t kGlobalFirst = 0x40000000;
constexpr std::uint32_t kBlocks = 0x3FFF;
constexpr std::uint32_t kBlockSize = 0x10000;

struct Entry {
    std::uint32_t global = 0;
    std::uint32_t local = 0;
    pid_t pid = 0;
    DWORD tid = 0;
    bool hasParent = false;
    std::string className;
    std::string title;
};

struct Bus {
    std::mutex mutex;
    int listenFd = -1;
    std::uint32_t base = 0;
    std::thread::id guiThread;
    DWORD guiTid = 0;
    std::map<HWND, std::string> classNames;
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

std::uint32_t TakeBlock(const std::string& folder) {
    std::string path = folder + "bus-blocks";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    std::uint32_t block = static_cast<std::uint32_t>(getpid()) % kBlocks;
    if (fd < 0) return block;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    char text[32] = {};
    ssize_t n = pread(fd, text, sizeof(text) - 1, 0);
    std::uint32_t next =
        n > 0 ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) % kBlocks : 0;
    block = next;
    std::string out = std::to_string((next + 1) % kBlocks) + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, out.data(), out.size(), 0);
    close(fd);
    return block;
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

std::vector<Entry> OwnEntries() {
    Bus& bus = TheBus();
    std::vector<Entry> entries;
    for (HWND h : OwnTopLevel()) {
        Entry e;
        e.local = h;
        e.global = h < kBlockSize && bus.base ? bus.base + h : 0;
        e.pid = getpid();
        e.tid = bus.guiTid;
        e.hasParent = ::GetParent(h) != 0;
        {
            std::lock_guard lock(bus.mutex);
            auto it = bus.classNames.find(h);
            if (it != bus.classNames.end()) e.className = it->second;
        }
        char title[256] = {};
        ::GetWindowText(h, title, sizeof(title));
        e.title = title;
        entries.push_back(e);
    }
    return entries;
}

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
        if (f.size() < 4) continue;
        Entry e;
        e.pid = pid;
        e.global = static_cast<std::uint32_t>(std::strtoul(f[0].c_str(), nullptr, 16));
        e.local = static_cast<std::uint32_t>(std::strtoul(f[1].c_str(), nullptr, 16));
        e.tid = static_cast<DWORD>(std::strtoul(f[2].c_str(), nullptr, 10));
        e.hasParent = f[3] == "1";
        if (f.size() > 4) e.className = f[4];
        if (f.size() > 5) e.title = f[5];
        entries.push_back(e);
    }
    return entries;
}

// The windows other live processes have published; files of processes that
// have ended are removed.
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
        if (kill(pid, 0) != 0 && errno == ESRCH) {
            unlink(path.c_str());
            unlink(bus::SocketPath(pid).c_str());
            continue;
        }
        for (Entry& e : ReadRegistry(path, pid))
            out.push_back(e);
    }
    return out;
}

bool FindRemote(HWND hwnd, Entry* found) {
    if (hwnd < kGlobalFirst) return false;
    for (Entry& e : OtherEntries())
        if (e.global == hwnd) {
            *found = e;
            return true;
        }
    return false;
}

// A token of this process: its own token, or its bus token turned back.
HWND OwnWindow(HWND hwnd) {
    if (LookupWindow(hwnd)) return hwnd;
    Bus& bus = TheBus();
    if (bus.base && hwnd >= bus.base && hwnd < bus.base + kBlockSize &&
        LookupWindow(hwnd - bus.base))
        return hwnd - bus.base;
    return 0;
}

bool OnGuiThread() {
    return TheBus().listenFd >= 0 && std::this_thread::get_id() == TheBus().guiThread;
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
    req.target = target.local;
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

// Accepts one waiting connection and answers it.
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
    HWND target = req.kind == bus::kPing ? 0 : OwnWindow(req.target);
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
        if (!e.global) continue;
        std::snprintf(line, sizeof(line), "%x\t%x\t%u\t%d\t", e.global, e.local, e.tid,
                      e.hasParent ? 1 : 0);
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
    bus.base = kGlobalFirst + TakeBlock(folder) * kBlockSize;
    bus.guiThread = std::this_thread::get_id();
    bus.guiTid = GetCurrentThreadId();

    QCoreApplication* app = QCoreApplication::instance();
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] { ServeOne(); });
    auto* timer = new QTimer(app);
    QObject::connect(timer, &QTimer::timeout, app, [] { WriteRegistry(); });
    timer->start(40);
    QObject::connect(app, &QObject::destroyed, [] { StopBus(); });
    std::atexit(StopBus);
}

} // namespace

HWND BusHandle(HWND hwnd) {
    Bus& bus = TheBus();
    CWnd* w = LookupWindow(hwnd);
    if (!w || (w->GetStyle() & WS_CHILD) || !bus.base || hwnd >= kBlockSize) return 0;
    return bus.base + hwnd;
}

bool IsRemoteWindow(HWND hwnd) {
    Entry e;
    return !OwnWindow(hwnd) && FindRemote(hwnd, &e);
}

void SetWindowClassName(HWND hwnd, const char* className) {
    Bus& bus = TheBus();
    {
        std::lock_guard lock(bus.mutex);
        bus.classNames[hwnd] = className ? className : "";
    }
    if (OnGuiThread()) WriteRegistry();
}

void PublishWindows() {
    if (OnGuiThread()) WriteRegistry();
}

LRESULT BusSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (HWND own = OwnWindow(hwnd)) return ::SendMessage(own, msg, wParam, lParam);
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

BOOL BusPostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (HWND own = OwnWindow(hwnd)) return ::PostMessage(own, msg, wParam, lParam);
    Entry target;
    if (msg == WM_COPYDATA || !FindRemote(hwnd, &target)) {
        SetLastError(msg == WM_COPYDATA ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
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

BOOL BusIsWindow(HWND hwnd) {
    return OwnWindow(hwnd) || IsRemoteWindow(hwnd);
}

HWND BusGetParent(HWND hwnd) {
    if (HWND own = OwnWindow(hwnd)) return ::GetParent(own);
    Entry e;
    if (!FindRemote(hwnd, &e) || !e.hasParent) return 0;
    // The parent of another program's window is known to exist, not by
    // token: answer a token of that program that is not one of its windows.
    return static_cast<HWND>(e.global & ~(kBlockSize - 1));
}

BOOL BusSetForegroundWindow(HWND hwnd) {
    if (HWND own = OwnWindow(hwnd)) return ::SetForegroundWindow(own);
    Entry target;
    if (!FindRemote(hwnd, &target)) return FALSE;
    bus::Request req;
    req.kind = bus::kForeground;
    LRESULT result = 0;
    return Exchange(target, req, nullptr, &result) && result;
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
    if (kq::OnGuiThread() || !kq::TheBus().base) {
        for (HWND h : kq::OwnTopLevel())
            all.push_back(h);
    } else {
        for (const kq::Entry& e : kq::ReadRegistry(kq::TheBus().registryPath, getpid()))
            all.push_back(e.local);
    }
    for (const kq::Entry& e : kq::OtherEntries())
        all.push_back(e.global);
    for (HWND h : all)
        if (!proc(h, lParam)) break;
    return TRUE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    auto matches = [&](const kq::Entry& e) {
        return (!className || e.className == className) && (!windowName || e.title == windowName);
    };
    if (kq::OnGuiThread())
        for (const kq::Entry& e : kq::OwnEntries())
            if (matches(e)) return e.local;
    for (const kq::Entry& e : kq::OtherEntries())
        if (matches(e)) return e.global;
    return 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    if (kq::OwnWindow(hwnd)) {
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
