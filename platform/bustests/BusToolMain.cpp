// A small program that the process tests start:
//   args <file>            writes each argument after "args <file>" on a line
//   exit <code>            ends with that code
//   sleep <ms> <code>      sleeps, then ends with the code
//   mutex <name> <file>    creates the named mutex, writes "1" to the file
//                          when it existed already and "0" otherwise, then
//                          holds it until killed
//   hidden <file>          writes "1" when started hidden, "0" otherwise
//   hostile <pid> <token> <file>
//                          plays a hostile peer on the bus of process pid:
//                          raw frames that name window token, the answer
//                          to each written to the file as "case answer"
#include "../src/core/BusFrame.h"
#include "../src/core/ProcessBusWire.h"
#include "platform/Mutex.h"
#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
void WriteFile(const char* path, const std::string& text) {
    std::string tmp = std::string(path) + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::rename(tmp.c_str(), path);
    }
}
namespace bus = kq::bus;

// True when the server closed the connection within ms.
bool ClosedWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char c;
    ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
    // Closed with data of ours unread, the socket reports a reset.
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
}

// Sends the request (in pieces of the given sizes, 100 ms apart, when any
// are given) and reads the answer: "ok <result> [<text>]", "refused
// <error>" or "closed".
std::string Ask(pid_t pid, const bus::Request& req, const std::string& payload = {},
                const std::vector<size_t>& pieces = {}) {
    int fd = bus::Connect(pid);
    if (fd < 0) return "no-connection";
    std::string frame(reinterpret_cast<const char*>(&req), sizeof(req));
    frame += payload;
    size_t at = 0;
    for (size_t piece : pieces) {
        send(fd, frame.data() + at, piece, MSG_NOSIGNAL);
        at += piece;
        usleep(100000);
    }
    send(fd, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
    long long deadline = bus::NowMs() + 5000;
    bus::Reply reply;
    std::string answer = "closed";
    if (bus::ReadAll(fd, &reply, sizeof(reply), deadline)) {
        std::string text(reply.payload <= 4096 ? reply.payload : 0, '\0');
        if (!text.empty()) bus::ReadAll(fd, text.data(), text.size(), deadline);
        answer = reply.ok ? "ok " + std::to_string(reply.result) + (text.empty() ? "" : " " + text)
                          : "refused " + std::to_string(reply.error);
    }
    close(fd);
    return answer;
}

bus::Request Message(bus::Kind kind, UINT msg, std::uint32_t form, HWND target,
                     std::uint64_t wParam = 0, std::int64_t lParam = 0) {
    bus::Request req;
    req.kind = kind;
    req.message = msg;
    req.form = form;
    req.target = target;
    req.wParam = wParam;
    req.lParam = lParam;
    return req;
}

int Hostile(pid_t pid, HWND target, const char* path) {
    std::string out;
    auto note = [&](const char* name, const std::string& answer) {
        out += std::string(name) + " " + answer + "\n";
    };
    const std::int64_t wild = 0x10; // an address no process may read
    // Messages whose parameters would be pointers in the receiver.
    note("settext-pointer", Ask(pid, Message(bus::kSend, 0x000C, bus::kNumbers, target, 0, wild)));
    note("gettext-pointer",
         Ask(pid, Message(bus::kSend, 0x000D, bus::kNumbers, target, 100, wild)));
    note("copydata-pointer", Ask(pid, Message(bus::kSend, 0x004A, bus::kNumbers, target, 0, wild)));
    note("create-pointer", Ask(pid, Message(bus::kSend, 0x0001, bus::kNumbers, target, 0, wild)));
    note("filedialog-pointer", Ask(pid, Message(bus::kSend, bus::kCommonDialogFirst + 1,
                                                bus::kNumbers, target, 9, wild)));
    note("post-settext", Ask(pid, Message(bus::kPost, 0x000C, bus::kNumbers, target, 0, wild)));
    // Data in a form that does not fit the message.
    bus::Request mixed = Message(bus::kSend, 0x000C, bus::kCopyData, target);
    mixed.payload = 3;
    note("settext-as-copydata", Ask(pid, mixed, "abc"));
    bus::Request numbersWithData = Message(bus::kSend, 0x0400 + 21, bus::kNumbers, target, 2);
    numbersWithData.payload = 3;
    note("numbers-with-data", Ask(pid, numbersWithData, "abc"));
    // Broken frames.
    bus::Request badMagic = Message(bus::kSend, 0x0400 + 21, bus::kNumbers, target, 2);
    badMagic.magic = 0x12345678;
    note("bad-magic", Ask(pid, badMagic));
    bus::Request huge = Message(bus::kSend, 0x004A, bus::kCopyData, target);
    huge.payload = 0xFFFFFFFF;
    note("huge-payload", Ask(pid, huge));
    // Text by value: unterminated on the wire, and a buffer far too large.
    bus::Request setText = Message(bus::kSend, 0x000C, bus::kTextIn, target);
    setText.payload = 7;
    note("settext-value", Ask(pid, setText, "Hostile"));
    note("gettext-value",
         Ask(pid, Message(bus::kSend, 0x000D, bus::kTextOut, target, 0xFFFFFFFFull)));
    // A frame that comes in pieces is answered once whole.
    note("slow-frame",
         Ask(pid, Message(bus::kSend, 0x0400 + 21, bus::kNumbers, target, 7), {}, {5, 20, 1, 10}));

    // More connections than one peer may hold: the surplus is closed at
    // once, the rest stay until their frame is late.
    std::vector<int> fds;
    for (int i = 0; i < 12; ++i)
        fds.push_back(bus::Connect(pid));
    for (int fd : fds)
        if (fd >= 0) send(fd, "KQB1xx", 6, MSG_NOSIGNAL);
    int closedSoon = 0;
    for (int fd : fds)
        if (fd < 0 || ClosedWithin(fd, 300)) ++closedSoon;
    note("connections-refused", std::to_string(closedSoon));
    note("peer-limit-reached", Ask(pid, Message(bus::kPing, 0, bus::kNumbers, 0)));
    int closedLate = 0;
    for (int fd : fds)
        if (fd >= 0 && ClosedWithin(fd, 8000)) ++closedLate;
    note("partial-frames-dropped", std::to_string(closedLate));
    for (int fd : fds)
        if (fd >= 0) close(fd);
    note("ping-after", Ask(pid, Message(bus::kPing, 0, bus::kNumbers, 0)));
    WriteFile(path, out);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    std::string mode = argv[1];
    if (mode == "args") {
        std::string text;
        for (int i = 3; i < argc; ++i)
            text += std::string(argv[i]) + "\n";
        WriteFile(argv[2], text);
        return 0;
    }
    if (mode == "exit") return std::atoi(argv[2]);
    if (mode == "sleep" && argc >= 4) {
        usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
        return std::atoi(argv[3]);
    }
    if (mode == "mutex" && argc >= 4) {
        HANDLE h = CreateMutex(nullptr, FALSE, argv[2]);
        WriteFile(argv[3], !h ? "E" : GetLastError() == ERROR_ALREADY_EXISTS ? "1" : "0");
        for (;;)
            pause();
    }
    if (mode == "hostile" && argc >= 5)
        return Hostile(static_cast<pid_t>(std::atoi(argv[2])),
                       static_cast<HWND>(std::strtoul(argv[3], nullptr, 16)), argv[4]);
    if (mode == "hidden") {
        WriteFile(argv[2], kq::StartedHidden() ? "1" : "0");
        return 0;
    }
    return 101;
}
