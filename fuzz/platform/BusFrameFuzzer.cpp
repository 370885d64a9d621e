// Feeds the input to the window bus's frame readers in pieces, the way
// bytes come off a socket (the first byte sets the piece size), and answers
// every complete request as the receiving side does, with a handler that
// reads all the copy data and text it is given and fills a text buffer to
// the size it is told, as window procedures do.
#include "../../platform/src/core/BusFrame.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bus = kq::bus;

namespace {
LRESULT Handler(UINT msg, WPARAM wParam, LPARAM lParam) {
    unsigned sum = 0;
    if (msg == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* bytes = static_cast<const unsigned char*>(cds->lpData);
        for (DWORD i = 0; i < cds->cbData; ++i)
            sum = sum * 31 + bytes[i];
        return static_cast<LRESULT>(sum ^ cds->dwData);
    }
    if (msg == WM_SETTEXT)
        return static_cast<LRESULT>(std::strlen(reinterpret_cast<const char*>(lParam)));
    if (msg == WM_GETTEXT) {
        static const std::string title(300, 'T');
        size_t n = std::min<size_t>(static_cast<size_t>(wParam) - 1, title.size());
        std::memcpy(reinterpret_cast<char*>(lParam), title.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    return static_cast<LRESULT>(wParam + lParam);
}

template <typename Reader, typename OnFrame>
void Stream(const uint8_t* data, size_t size, size_t piece, OnFrame onFrame) {
    Reader reader;
    size_t at = 0;
    while (at < size) {
        size_t n = std::min(piece, size - at);
        at += reader.Feed(reinterpret_cast<const char*>(data) + at, n);
        if (reader.GetState() == bus::FrameReader::kBad) return;
        if (reader.GetState() == bus::FrameReader::kComplete) {
            onFrame(reader);
            reader.Reset();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = data[0] ? data[0] : 4096;
    ++data;
    --size;
    Stream<bus::RequestReader>(data, size, piece, [](bus::RequestReader& r) {
        bus::Reply reply;
        std::string back;
        bus::AnswerSend(r.GetRequest(), r.Payload(), Handler, &reply, &back);
        if (back.size() != reply.payload) __builtin_trap();
        // What the sender makes of that reply, into a buffer of the size it
        // asked for (bounded here).
        const UINT msg = r.GetRequest().message;
        const size_t want = std::min<std::uint64_t>(r.GetRequest().wParam, 512);
        std::vector<char> buffer(want ? want : 1);
        bus::FinishSend(msg, want, reinterpret_cast<LPARAM>(buffer.data()), reply,
                        std::vector<char>(back.begin(), back.end()));
    });
    Stream<bus::ReplyReader>(data, size, piece, [](bus::ReplyReader& r) {
        char buffer[16];
        bus::FinishSend(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), r.GetReply(),
                        r.Payload());
        if (std::strlen(buffer) >= sizeof buffer) __builtin_trap();
    });
    return 0;
}
