// The wire form of the window bus: one request and one reply per connection
// to a process's socket in the runtime folder. Shared by the process start-up
// check (a ping) and the window bus itself. Records are sent and received
// as they are laid out here (both ends are programs of the same build).
#pragma once
#include "platform/Files.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace kq::bus {

inline constexpr std::uint32_t kMagic = 0x3142514B; // "KQB1"
enum Kind : std::uint32_t { kPing = 1, kSend = 2, kPost = 3, kForeground = 4 };

struct Request {
    std::uint32_t magic = kMagic;
    std::uint32_t kind = kPing;
    std::uint32_t target = 0; // the window's token in the receiving process
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t copyData = 0; // dwData of WM_COPYDATA
    std::uint32_t payload = 0;  // bytes that follow (copy data or text)
    std::uint32_t form = 0;     // how lParam crosses (bus::Form)
};
static_assert(sizeof(Request) == 48);

struct Reply {
    std::uint32_t magic = kMagic;
    std::uint32_t ok = 0;
    std::int64_t result = 0;
    std::uint32_t payload = 0; // bytes that follow (the text of WM_GETTEXT)
    std::uint32_t error = 0;   // Win32 error of a refused request
};
static_assert(sizeof(Reply) == 24);

// The largest WM_COPYDATA the bus carries.
inline constexpr std::uint32_t kMaxPayload = 16 * 1024 * 1024;

// The socket path of a process ("" when the runtime folder is unusable).
std::string SocketPath(pid_t pid);
// A connected stream socket to the process (blocking), or -1.
int Connect(pid_t pid);
// Writes or reads exactly n bytes before deadlineMs (a steady-clock time in
// milliseconds); false on error, end of stream or time-out.
bool WriteAll(int fd, const void* data, size_t n, long long deadlineMs);
bool ReadAll(int fd, void* data, size_t n, long long deadlineMs);
long long NowMs();
// Asks the process's bus for a ping answer within the time-out.
bool Ping(pid_t pid, int timeoutMs);

} // namespace kq::bus

namespace kq {
// A handle that WaitForSingleObject can wait on: processes and threads.
class Waitable : public HandleObject {
public:
    // True once the object has ended.
    virtual bool Poll() = 0;
};
} // namespace kq
