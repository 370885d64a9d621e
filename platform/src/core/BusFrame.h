// Frames of the window bus and how a message's parameters cross them. A
// pointer means nothing in another process, so no parameter is ever taken
// as one on the receiving side: the text of WM_SETTEXT and WM_GETTEXT and the
// bytes of WM_COPYDATA travel by value and are rebuilt in the receiver;
// other messages that carry pointers or handles of the process do not cross
// at all. Frames arrive in pieces on non-blocking sockets and are gathered
// until whole; every declared size is checked before it is used.
#pragma once
#include "ProcessBusWire.h"
#include "platform/Messages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kq::bus {

// How a message's lParam crosses (Request::form).
enum Form : std::uint32_t {
    kNumbers = 0,    // wParam and lParam as numbers
    kCopyData = 1,   // WM_COPYDATA: dwData in copyData, the bytes as payload
    kTextIn = 2,     // WM_SETTEXT: the text as payload (without its NUL)
    kTextOut = 3,    // WM_GETTEXT: wParam is the buffer size; the text comes back
    kRefused = 0xFF, // does not cross
};

// The largest text that WM_SETTEXT or WM_GETTEXT carries.
inline constexpr std::uint32_t kMaxText = 1024 * 1024;

// Messages the platform's own dialogs and controls handle with pointers in
// their parameters, in the range otherwise left to programs.
inline constexpr UINT kCommonDialogFirst = WM_USER + 100, kCommonDialogLast = WM_USER + 200;
inline constexpr UINT kTabControlFirst = 0x1300, kTabControlLast = 0x13FF;

constexpr Form FormOf(UINT message) {
    switch (message) {
    case WM_COPYDATA:
        return kCopyData;
    case WM_SETTEXT:
        return kTextIn;
    case WM_GETTEXT:
        return kTextOut;
    // System messages whose parameters are numbers or window tokens and
    // that one program may fairly ask of another's window.
    case WM_NULL:
    case WM_ENABLE:
    case WM_GETTEXTLENGTH:
    case WM_CLOSE:
    case WM_SHOWWINDOW:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        return kNumbers;
    default:
        break;
    }
    if (message < WM_USER) return kRefused;
    if (message >= kCommonDialogFirst && message <= kCommonDialogLast) return kRefused;
    if (message >= kTabControlFirst && message <= kTabControlLast) return kRefused;
    // The programs' own messages carry numbers.
    return kNumbers;
}

// Gathers one frame from pieces: a fixed header, then as many payload bytes
// as the header declares. A header that does not check out ends the frame
// as bad; nothing after a complete frame is taken.
class FrameReader {
public:
    enum State { kReading, kComplete, kBad };
    virtual ~FrameReader() = default;
    // The header lives in the derived reader: a reader is never copied.
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;
    // Starts over for the next frame.
    void Reset();
    // Takes bytes from data (up to n); answers how many it used.
    size_t Feed(const char* data, size_t n);
    // Bytes still wanted (0 once complete or bad).
    size_t Wanted() const;
    State GetState() const { return m_state; }
    std::vector<char>& Payload() { return m_payload; }

protected:
    FrameReader(void* header, size_t headerSize) : m_header(header), m_headerSize(headerSize) {}
    // The payload length the complete header declares; -1 refuses it.
    virtual long long PayloadLength() const = 0;

private:
    void* m_header;
    size_t m_headerSize;
    size_t m_headerHave = 0;
    size_t m_payloadLength = 0;
    State m_state = kReading;
    std::vector<char> m_payload;
};

// The request a receiving process reads from a connection.
class RequestReader : public FrameReader {
public:
    RequestReader() : FrameReader(&m_request, sizeof(m_request)) {}
    const Request& GetRequest() const { return m_request; }

protected:
    long long PayloadLength() const override;

private:
    Request m_request;
};

// The reply a sending process reads.
class ReplyReader : public FrameReader {
public:
    ReplyReader() : FrameReader(&m_reply, sizeof(m_reply)) {}
    const Reply& GetReply() const { return m_reply; }

protected:
    long long PayloadLength() const override;

private:
    Reply m_reply;
};

// The sending side: fills the request's message fields for a send (or a
// post) of msg; *payload points at the req->payload bytes to follow. False
// with the Win32 error in *error for a message that cannot cross that way.
bool PrepareRequest(Kind kind, UINT msg, WPARAM wParam, LPARAM lParam, Request* req,
                    const void** payload, DWORD* error);
// The sending side, once the reply has come: the result for the caller; the
// text of WM_GETTEXT goes into the caller's buffer (lParam, wParam bytes).
LRESULT FinishSend(UINT msg, WPARAM wParam, LPARAM lParam, const Reply& reply,
                   const std::vector<char>& replyPayload);

// What the receiving side runs a message through: the window's procedure.
using Deliver = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;
// The receiving side of a complete send: rebuilds the parameters in this
// process, runs deliver and fills the reply (and the text WM_GETTEXT sends
// back). A message that does not cross by the form the request names is
// refused (reply.ok 0, reply.error set) without calling deliver.
void AnswerSend(const Request& req, std::vector<char>& payload, const Deliver& deliver,
                Reply* reply, std::string* replyPayload);
// Whether a post request may be queued: only messages of numbers.
bool MayPost(const Request& req, std::size_t payloadSize);

} // namespace kq::bus
