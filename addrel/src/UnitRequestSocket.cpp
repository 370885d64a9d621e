/*
 * Sends a request datagram by broadcast and waits for the matching answer. Open must succeed
 * before Send and Receive, which use its socket; the destructor closes it, also after a failed
 * bind. Receive polls in short slices until the deadline, drops what IsUnitAnswer refuses and
 * copies out only an accepted reply. The target port from GetUnitNetSettings is also the port an
 * answer must come from. A process-wide hook can make the socket and bind steps fail, and a
 * process-wide callback runs between empty polls.
 */
#include "UnitRequestSocket.h"

#include "UdpCallSeam.h"
#include "UnitNetSettings.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

namespace {
std::mutex g_seamMutex;
addrel::UdpCallFaultHook g_seam;

// 0 lets the call run; otherwise the error it fails with.
int AskSeam(const char* call) {
    addrel::UdpCallFaultHook hook;
    {
        // The hook is copied under the lock and called after its release, so a hook that itself
        // calls SetUdpCallFaultHook does not deadlock.
        std::lock_guard<std::mutex> lock(g_seamMutex);
        hook = g_seam;
    }
    return hook ? hook(call) : 0;
}

// Large enough for the longest reply; dropped datagrams land here, never in
// the caller's record.
constexpr int kReceiveBufferSize = sizeof(UnitRecord);

// The longest single poll of a wait.
constexpr std::chrono::microseconds kPollSlice{10000};

std::function<void()>& WaitSlice() {
    static std::function<void()> slice;
    return slice;
}
} // namespace

void UnitRequestSocket::SetWaitSlice(std::function<void()> slice) {
    WaitSlice() = std::move(slice);
}

namespace addrel {
void SetUdpCallFaultHook(UdpCallFaultHook hook) {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    g_seam = std::move(hook);
}
} // namespace addrel

UnitRequestSocket::~UnitRequestSocket() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
}

bool UnitRequestSocket::Open(int receiveBuffer) {
    if (int error = AskSeam("socket")) {
        // Set as a failing socket call would set it, so WSAGetLastError gives the caller the
        // hook's value.
        WSASetLastError(error);
        return false;
    }
    m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (m_socket == INVALID_SOCKET) return false;

    int on = 1;
    // Without this option a sendto to a broadcast address is refused.
    setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    if (receiveBuffer > 0)
        setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                   sizeof receiveBuffer);

    if (int error = AskSeam("bind")) {
        WSASetLastError(error);
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    return bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool UnitRequestSocket::Send(const void* datagram, int length) {
    const UnitNetSettings& settings = GetUnitNetSettings();
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(settings.broadcast);
    target.sin_port = htons(settings.port);
    int sent = sendto(m_socket, static_cast<const char*>(datagram), length, 0,
                      reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return sent == length;
}

UnitRequestSocket::Wait UnitRequestSocket::Receive(void* reply, const UnitReplyRule& rule,
                                                   Clock::time_point deadline) {
    // A larger reply would not fit the buffer below.
    if (rule.size > kReceiveBufferSize) return Wait::Failed;
    const USHORT unitPort = GetUnitNetSettings().port;
    alignas(8) BYTE buffer[kReceiveBufferSize];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        // Checked on each round, so a stream of foreign datagrams cannot stretch the wait. A
        // deadline already past gives TimedOut without a look at the socket.
        if (left.count() <= 0) return Wait::TimedOut;
        fd_set readable;
        // select overwrites the set, so it is filled anew for each poll.
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        // Short polls, with the wait slice between them, so that the window
        // repaints while the units are awaited.
        const auto slice = std::min<std::chrono::microseconds>(left, kPollSlice);
        // A full slice gives 0 s and 10000 us; with 3 ms left it is 0 s and 3000 us.
        timeval timeout{static_cast<time_t>(slice.count() / 1000000),
                        static_cast<suseconds_t>(slice.count() % 1000000)};
        int ready = select(0, &readable, nullptr, nullptr, &timeout);
        if (ready == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEINTR) continue;
            return Wait::Failed;
        }
        if (ready == 0) {
            // The loop's head decides whether time is up.
            if (const auto& pump = WaitSlice()) pump();
            continue;
        }

        sockaddr_in from{};
        int fromLength = sizeof from;
        // The limit is rule.size, not the buffer's size: this is what makes a longer datagram fail
        // with WSAEMSGSIZE even where the buffer could hold it.
        int received = recvfrom(m_socket, reinterpret_cast<char*>(buffer), rule.size, 0,
                                reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received == SOCKET_ERROR) {
            // A datagram longer than the reply arrives cut and flagged; it is
            // not the answer, and the wait goes on.
            if (WSAGetLastError() == WSAEMSGSIZE) continue;
            return Wait::Failed;
        }
        if (!IsUnitAnswer(buffer, received, ntohs(from.sin_port), unitPort, rule)) continue;
        std::memcpy(reply, buffer, rule.size);
        return Wait::Answer;
    }
}

UnitRequestSocket::Clock::time_point UnitRequestSocket::DeadlineAfter(long long waitMs) {
    // A negative wait counts as 0, for which Receive times out at once.
    return Clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
}
