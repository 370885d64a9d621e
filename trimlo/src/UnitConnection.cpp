#include "UnitConnection.h"

#include "UnitMessages.h"
#include "platform/Time.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultPort = 34316;
constexpr int kDefaultWaitTries = 30000;
constexpr LONG kHandshakeCommand = 1;
// The 1.0 form of command 23 is 48 bytes; its word +44 is 0.
constexpr LONG kCalibrateCommand = 23;
constexpr LONG kCalibrateV10Length = 48;

// A decimal setting from the environment within [lowest, highest]; the
// default when it is missing or malformed.
int Setting(const char* name, int fallback, long lowest, long highest) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < lowest || value > highest) return fallback;
    return static_cast<int>(value);
}

int UnitPort() {
    static const int port = Setting("KQ_UNIT_TCP_PORT", kDefaultPort, 1, 65535);
    return port;
}

int WaitTries() {
    static const int tries = Setting("KQ_UNIT_TCP_WAIT_TRIES", kDefaultWaitTries, 1, INT_MAX);
    return tries;
}

// How long a whole reply may take from its request: each try of the wait
// is a 1 ms poll and a 1 ms pause, so 30000 tries are about 60 s.
std::chrono::milliseconds ReplyBound() {
    return std::chrono::milliseconds(2LL * WaitTries());
}

// The longest single poll of a wait: between two polls the wait slice runs
// (the window repaints), so it stays short.
constexpr std::chrono::milliseconds kPollSlice{10};

std::function<void()>& WaitSlice() {
    static std::function<void()> slice;
    return slice;
}

// Numbers every message the process sends; never reset.
DWORD g_sequence = 0;

LONG TakeSequence() {
    return static_cast<LONG>(g_sequence++);
}

void FillHeader(BYTE* message, LONG version, LONG sequence) {
    std::memset(message + 4, 0, 4);
    SetMessageWord(message, 8, kUnitMessageHeaderSize);
    SetMessageWord(message, kUnitMessageVersionOffset, version);
    SetMessageWord(message, kUnitMessageSequenceOffset, sequence);
}

} // namespace

CUnitConnection::CUnitConnection(const char* host)
    : m_host(host ? host : ""), m_unitVersion(kUnitVersion10) {}

CUnitConnection::~CUnitConnection() {
    Close();
}

BOOL CUnitConnection::Connect(const char* host) {
    if (host) m_host = host;
    Close();
    std::memset(&m_address, 0, sizeof m_address);
    // An unresolved name leaves INADDR_NONE; neither it nor the any-address
    // is a unit, so no socket is made for them.
    int lookup = GetSocketAddress(m_host.c_str(), UnitPort(), &m_address);
    ULONG address = m_address.sin_addr.s_addr;
    if (lookup != 0 || address == INADDR_ANY || address == INADDR_NONE) return FALSE;

    // SocketCreate gives the error code in place of the socket.
    WSASetLastError(0);
    SOCKET s = SocketCreate(AF_INET, SOCK_STREAM, 0);
    int error = WSAGetLastError();
    if (error != 0 && s == static_cast<SOCKET>(error)) return FALSE;
    m_socket = s;
    if (SocketConnect(m_socket, reinterpret_cast<sockaddr*>(&m_address)) != 0) return Fail();
    if (!Handshake(&m_unitVersion)) return Fail();
    if (m_unitVersion > kUnitVersion13) return Fail();
    return TRUE;
}

void CUnitConnection::Close() {
    if (m_socket != INVALID_SOCKET) SocketDestroy(m_socket);
    m_socket = INVALID_SOCKET;
    m_awaiting = false;
    m_deadlineSet = false;
}

BOOL CUnitConnection::IsConnected() const {
    return m_socket != INVALID_SOCKET;
}

BOOL CUnitConnection::Fail() {
    Close();
    return FALSE;
}

BOOL CUnitConnection::Handshake(LONG* unitVersion) {
    if (m_socket == INVALID_SOCKET) return FALSE;
    BYTE request[kUnitMessageMinimumSize] = {};
    SetMessageWord(request, kUnitMessageLengthOffset, kUnitMessageMinimumSize);
    LONG sequence = TakeSequence();
    FillHeader(request, kUnitVersion10, sequence);
    SetMessageWord(request, kUnitMessageCommandOffset, kHandshakeCommand);
    MessageHeaderToNetworkOrder(request);
    m_awaiting = false;
    if (SocketSend(m_socket, reinterpret_cast<const char*>(request), sizeof request, 0) !=
        static_cast<int>(sizeof request))
        return Fail();
    StartReplyClock();

    BYTE reply[kUnitMessageMinimumSize];
    if (!ReceiveFrame(reply, kUnitMessageMinimumSize, kUnitMessageMinimumSize)) return Fail();
    MessageHeaderToHostOrder(reply);
    if (GetMessageWord(reply, kUnitMessageSequenceOffset) != sequence) return Fail();
    *unitVersion = GetMessageWord(reply, kUnitMessageVersionOffset);
    m_deadlineSet = false;
    return TRUE;
}

BOOL CUnitConnection::Send(BYTE* message) {
    if (m_socket == INVALID_SOCKET) return FALSE;
    DWORD length = static_cast<DWORD>(GetMessageWord(message, kUnitMessageLengthOffset));
    if (length < kUnitMessageMinimumSize || length > kUnitReceiveBufferSize) return FALSE;

    FillHeader(message, kUnitVersion11, TakeSequence());
    AdaptToUnitVersion(m_unitVersion, message);
    length = static_cast<DWORD>(GetMessageWord(message, kUnitMessageLengthOffset));
    LONG sequence = GetMessageWord(message, kUnitMessageSequenceOffset);
    LONG command = GetMessageWord(message, kUnitMessageCommandOffset);
    MessageToNetworkOrder(message);
    m_awaiting = false;
    // A request that went out in part leaves the unit reading a frame that
    // the next request would complete: the connection cannot go on.
    if (SocketSend(m_socket, reinterpret_cast<const char*>(message), static_cast<int>(length), 0) !=
        static_cast<int>(length))
        return Fail();
    m_awaiting = true;
    StartReplyClock();
    m_expectedSequence = sequence;
    m_expectedCode = kUnitReplyCodeBase + command;
    return TRUE;
}

BOOL CUnitConnection::ReceiveBytes(BYTE* into, int length) {
    // A whole-length receive blocks for as long as the unit holds back the
    // rest of a frame, so every piece is waited for, within the one
    // deadline of the reply, and only what has arrived is read. A unit that
    // drips its reply a byte at a time cannot stretch the wait.
    int received = 0;
    while (received < length) {
        if (!WaitReadable()) return FALSE;
        ULONG available = 0;
        if (ioctlsocket(m_socket, FIONREAD, &available) != 0) return FALSE;
        // Readable with nothing to read: the unit closed, which the receive
        // of one byte then reports.
        int piece = static_cast<int>(
            std::min<ULONG>(std::max<ULONG>(available, 1), static_cast<ULONG>(length - received)));
        if (SocketReceive(m_socket, reinterpret_cast<char*>(into) + received, piece, 0) != piece)
            return FALSE;
        received += piece;
    }
    return TRUE;
}

BOOL CUnitConnection::ReceiveFrame(BYTE* buffer, DWORD minimum, DWORD maximum) {
    SetMessageWord(buffer, kUnitMessageLengthOffset, 0);
    if (!ReceiveBytes(buffer, 4)) return FALSE;
    DWORD length = ntohl(static_cast<ULONG>(GetMessageWord(buffer, kUnitMessageLengthOffset)));
    if (length < minimum || length > maximum) return FALSE;
    return ReceiveBytes(buffer + 4, static_cast<int>(length) - 4);
}

BOOL CUnitConnection::Receive(BYTE* buffer) {
    if (m_socket == INVALID_SOCKET || !m_awaiting) return FALSE;
    if (!ReceiveFrame(buffer, kUnitMessageMinimumSize, kUnitReceiveBufferSize)) return Fail();
    // The whole frame was read, but a reply the converter refuses or one
    // that answers another request leaves no way to trust what follows.
    if (!MessageToHostOrder(buffer)) return Fail();
    if (GetMessageWord(buffer, kUnitMessageSequenceOffset) != m_expectedSequence ||
        GetMessageWord(buffer, kUnitMessageCommandOffset) != m_expectedCode)
        return Fail();
    m_awaiting = false;
    m_deadlineSet = false;
    StampReceivedVersion(buffer);
    return TRUE;
}

void CUnitConnection::StartReplyClock() {
    m_deadline = std::chrono::steady_clock::now() + ReplyBound();
    m_deadlineSet = true;
}

void CUnitConnection::SetWaitSlice(std::function<void()> slice) {
    WaitSlice() = std::move(slice);
}

BOOL CUnitConnection::WaitReadable() {
    if (m_socket == INVALID_SOCKET) return FALSE;
    // Outside an exchange the wait has a bound of its own.
    if (!m_deadlineSet) StartReplyClock();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const auto slice = std::min(left, kPollSlice);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_socket, &readable);
        timeval wait{0, static_cast<long>(slice.count()) * 1000};
        // Readable, or a select error that the receive will then report.
        if (SocketSelect(0, &readable, nullptr, nullptr, &wait) != 0) return TRUE;
        if (const auto& pump = WaitSlice()) pump();
        // The slice may have closed nothing, but a socket closed meanwhile
        // ends the wait.
        if (m_socket == INVALID_SOCKET) return FALSE;
    }
    m_deadlineSet = false;
    return FALSE;
}

void CUnitConnection::AdaptToUnitVersion(LONG unitVersion, BYTE* message) {
    if (GetMessageWord(message, kUnitMessageVersionOffset) == unitVersion) return;
    if (unitVersion >= kUnitVersion11) {
        SetMessageWord(message, kUnitMessageVersionOffset, unitVersion);
    } else if (unitVersion == kUnitVersion10) {
        SetMessageWord(message, kUnitMessageVersionOffset, kUnitVersion10);
        if (GetMessageWord(message, kUnitMessageCommandOffset) == kCalibrateCommand) {
            SetMessageWord(message, kUnitMessageLengthOffset, kCalibrateV10Length);
            SetMessageWord(message, 44, 0);
        }
    }
}

void CUnitConnection::StampReceivedVersion(BYTE* message) {
    LONG version = GetMessageWord(message, kUnitMessageVersionOffset);
    if (version == kUnitVersion10 || version >= kUnitVersion11)
        SetMessageWord(message, kUnitMessageVersionOffset, kUnitVersion13);
}
