/*
 * Gathers bus frames from the bytes that arrive and carries a message's parameters over to another
 * process and back. Feed fills the header inside the derived reader, lets PayloadLength judge it,
 * then collects the payload; the reader's counters and state hold the progress between calls. A
 * sender calls PrepareRequest and, once the reply is in, FinishSend, while the receiver uses
 * AnswerSend for a send and MayPost for a post. FormOf decides on both sides how a message
 * crosses, so the two processes must agree on it.
 */
#include "BusFrame.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cstring>

namespace kq::bus {

// One call can finish the header, go on into the payload and stop at the end of the frame. With 3
// header bytes and 5 payload bytes outstanding, feeding 10 uses 8; the other 2 stay with the
// caller.
size_t FrameReader::Feed(const char* data, size_t n) {
    size_t used = 0;
    if (n == 0) return 0;
    if (m_state == kReading && m_headerHave < m_headerSize) {
        size_t take = std::min(n, m_headerSize - m_headerHave);
        std::memcpy(static_cast<char*>(m_header) + m_headerHave, data, take);
        m_headerHave += take;
        used += take;
        if (m_headerHave < m_headerSize) return used;
        // Asked only once the header is whole, since until then its fields are partly unset or
        // left from the last frame.
        long long length = PayloadLength();
        if (length < 0) {
            m_state = kBad;
            return used;
        }
        m_payloadLength = static_cast<size_t>(length);
    }
    // Bad and complete both last until Reset. An empty payload passes this line and completes in
    // the same call.
    if (m_state != kReading) return used;
    // The payload grows as it arrives: a header alone reserves nothing.
    size_t take = std::min(n - used, m_payloadLength - m_payload.size());
    m_payload.insert(m_payload.end(), data + used, data + used + take);
    used += take;
    if (m_payload.size() == m_payloadLength) m_state = kComplete;
    return used;
}

void FrameReader::Reset() {
    m_headerHave = 0;
    m_payloadLength = 0;
    m_state = kReading;
    m_payload.clear();
}

size_t FrameReader::Wanted() const {
    if (m_state != kReading) return 0;
    // Until the header is whole the payload length is unknown, so only the rest of the header is
    // asked for.
    if (m_headerHave < m_headerSize) return m_headerSize - m_headerHave;
    return m_payloadLength - m_payload.size();
}

long long RequestReader::PayloadLength() const {
    const Request& r = m_request;
    if (r.magic != kMagic || r.kind < kPing || r.kind > kForeground) return -1;
    long long bound = 0; // numbers and text requests carry no data
    if (r.form == kCopyData)
        bound = kMaxPayload;
    else if (r.form == kTextIn)
        bound = kMaxText;
    else if (r.form != kNumbers && r.form != kTextOut)
        return -1;
    // With a bound of 0 a single payload byte already refuses the frame.
    return r.payload <= bound ? static_cast<long long>(r.payload) : -1;
}

long long ReplyReader::PayloadLength() const {
    if (m_reply.magic != kMagic || m_reply.payload > kMaxText) return -1;
    return static_cast<long long>(m_reply.payload);
}

// On success *payload points into the caller's own memory, which must stay valid until the bytes
// are sent.
bool PrepareRequest(Kind kind, UINT msg, WPARAM wParam, LPARAM lParam, Request* req,
                    const void** payload, DWORD* error) {
    req->kind = kind;
    req->message = msg;
    req->wParam = static_cast<std::uint64_t>(wParam);
    req->lParam = static_cast<std::int64_t>(lParam);
    req->payload = 0;
    *payload = nullptr;
    const Form form = FormOf(msg);
    // A post outlives the caller's data, so only numbers can be posted.
    if (form == kRefused || (kind == kPost && form != kNumbers)) {
        *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    req->form = form;
    switch (form) {
    case kCopyData: {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // A null lpData is accepted only with a length of 0.
        if (!cds || cds->cbData > kMaxPayload || (cds->cbData && !cds->lpData)) {
            *error = ERROR_INVALID_PARAMETER;
            return false;
        }
        req->copyData = static_cast<std::uint64_t>(cds->dwData);
        req->payload = cds->cbData;
        *payload = cds->lpData;
        req->lParam = 0;
        break;
    }
    case kTextIn: {
        const char* text = reinterpret_cast<const char*>(lParam);
        size_t length = text ? std::strlen(text) : 0;
        if (length > kMaxText) {
            *error = ERROR_INVALID_PARAMETER;
            return false;
        }
        req->payload = static_cast<std::uint32_t>(length);
        *payload = text;
        req->lParam = 0;
        break;
    }
    case kTextOut:
        req->lParam = 0;
        break;
    default:
        break;
    }
    return true;
}

LRESULT FinishSend(UINT msg, WPARAM wParam, LPARAM lParam, const Reply& reply,
                   const std::vector<char>& replyPayload) {
    if (FormOf(msg) != kTextOut) return static_cast<LRESULT>(reply.result);
    char* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || wParam == 0) return 0;
    // wParam is at least 1 here, so the subtraction cannot wrap. For wParam 4 and the reply Hello,
    // three bytes are copied and 3 is returned.
    size_t n = std::min<size_t>(replyPayload.size(), static_cast<size_t>(wParam) - 1);
    if (n) std::memcpy(buffer, replyPayload.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

void AnswerSend(const Request& req, std::vector<char>& payload, const Deliver& deliver,
                Reply* reply, std::string* replyPayload) {
    reply->ok = 0;
    reply->result = 0;
    reply->payload = 0;
    replyPayload->clear();
    // The form is worked out again from the message and must match the one named; otherwise a
    // WM_COPYDATA sent as numbers would hand a foreign lParam to the handler as an address.
    const Form form = FormOf(req.message);
    if (form == kRefused || form != static_cast<Form>(req.form) ||
        (form == kNumbers && !payload.empty())) {
        reply->error = ERROR_INVALID_PARAMETER;
        return;
    }
    reply->ok = 1;
    const WPARAM wParam = static_cast<WPARAM>(req.wParam);
    switch (form) {
    case kCopyData: {
        // The structure and its bytes last only for the call, so a handler must copy what it wants
        // to keep.
        COPYDATASTRUCT cds{};
        cds.dwData = static_cast<ULONG_PTR>(req.copyData);
        cds.cbData = static_cast<DWORD>(payload.size());
        cds.lpData = payload.empty() ? nullptr : payload.data();
        reply->result = deliver(req.message, wParam, reinterpret_cast<LPARAM>(&cds));
        break;
    }
    case kTextIn: {
        // The handler sees a terminated text, cut at any NUL inside.
        std::string text(payload.begin(), payload.end());
        reply->result = deliver(req.message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
        break;
    }
    case kTextOut: {
        // The buffer the sender named, here; only what was written goes back.
        const size_t size = std::min<std::uint64_t>(req.wParam, kMaxText);
        if (size == 0) break;
        std::vector<char> buffer(size + 1, '\0');
        deliver(req.message, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer.data()));
        // Ends the text within the named size whatever the handler wrote, so strlen finds at most
        // size - 1 bytes. The handler's own result is not used.
        buffer[size - 1] = '\0';
        replyPayload->assign(buffer.data(), std::strlen(buffer.data()));
        reply->payload = static_cast<std::uint32_t>(replyPayload->size());
        reply->result = static_cast<std::int64_t>(replyPayload->size());
        break;
    }
    default:
        reply->result = deliver(req.message, wParam, static_cast<LPARAM>(req.lParam));
        break;
    }
}

bool MayPost(const Request& req, std::size_t payloadSize) {
    return FormOf(req.message) == kNumbers && req.form == kNumbers && payloadSize == 0;
}

} // namespace kq::bus
