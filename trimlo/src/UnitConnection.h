// CUnitConnection: the calibrator's one TCP connection to one unit.
//
// Connect resolves the unit, connects to its calibration port and learns
// the unit's protocol version with a handshake; Send fills the header of a
// request, adapts it to that version and sends it in network order;
// Receive reads one whole reply, converts it to host order and checks that
// it answers the request sent last. Every operation gives TRUE or FALSE and
// shows nothing. A reply that fails midway leaves the byte stream out of
// step, so every failure after a request went out closes the socket.
//
// Settings, read once per process from the environment (a malformed value
// keeps the default): KQ_UNIT_TCP_PORT, the unit's port (34316), and
// KQ_UNIT_TCP_WAIT_TRIES, the reply's bound in tries of a 1 ms poll and a
// 1 ms pause (30000, about 60 s). The bound runs from the request: a reply
// whose bytes come slowly fails when it is not whole by then. While it
// waits, the connection calls the wait slice (SetWaitSlice) every few
// milliseconds, so that the window can repaint.
#pragma once

#include "Sockwell.h"

#include <chrono>
#include <functional>
#include <string>

class CUnitConnection {
public:
    explicit CUnitConnection(const char* host);
    ~CUnitConnection();
    CUnitConnection(const CUnitConnection&) = delete;
    CUnitConnection& operator=(const CUnitConnection&) = delete;

    // A non-null host replaces the stored one. Closes an open socket first.
    // FALSE without opening a socket when the host does not resolve to a
    // usable address; FALSE and closed when the connection, the handshake
    // or the unit's version (above 1.3) fails.
    BOOL Connect(const char* host);
    void Close();
    BOOL IsConnected() const;

    // Sends the 32-byte version-1.0 request, receives the unit's 32-byte
    // answer to it and stores its version in *unitVersion.
    BOOL Handshake(LONG* unitVersion);
    // The caller sets the length (+0), the command (+20) and the payload of
    // a zero-filled request of 32 to 0x6000 bytes; afterwards the buffer
    // holds network byte order.
    BOOL Send(BYTE* message);
    // Receives the reply to the last request into a buffer of 0x6000 bytes.
    BOOL Receive(BYTE* buffer);
    // Until the socket is readable or the reply's deadline has passed.
    BOOL WaitReadable();
    // What every wait calls between its polls, for every connection of the
    // process; it must not send or receive on a connection. Empty: nothing.
    static void SetWaitSlice(std::function<void()> slice);

    static void AdaptToUnitVersion(LONG unitVersion, BYTE* message);
    static void StampReceivedVersion(BYTE* message);

    // The version of the last successful handshake; 1.0 until then.
    LONG GetUnitVersion() const { return m_unitVersion; }

private:
    // Closes the socket and reports failure.
    BOOL Fail();
    // Reads exactly length bytes, each piece within the reply wait.
    BOOL ReceiveBytes(BYTE* into, int length);
    // Reads one frame's length word and the rest of it; FALSE unless its
    // length lies within [minimum, maximum] and it arrived whole.
    BOOL ReceiveFrame(BYTE* buffer, DWORD minimum, DWORD maximum);

    std::string m_host;
    SOCKET m_socket = INVALID_SOCKET;
    sockaddr_in m_address{};
    LONG m_unitVersion;
    // What the next reply must carry: the sequence number and the reply
    // code of the request sent last; awaiting is false once it came.
    bool m_awaiting = false;
    LONG m_expectedSequence = 0;
    LONG m_expectedCode = 0;
    // The deadline of the reply awaited, set when its request went out.
    void StartReplyClock();
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_deadlineSet = false;
};
