// Frames of the window bus as the receiving side gathers and answers them.
#include "../../src/core/BusFrame.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace bus = kq::bus;

namespace {
// The payload argument is just the length the header claims; no data is attached, so a test can
// announce a size it never sends.
bus::Request Send(UINT msg, std::uint32_t form, std::uint32_t payload = 0) {
    bus::Request req;
    req.kind = bus::kSend;
    req.message = msg;
    req.form = form;
    req.payload = payload;
    return req;
}

// A frame is the raw bytes of the request struct followed directly by its payload.
std::string Bytes(const bus::Request& req, const std::string& payload = {}) {
    return std::string(reinterpret_cast<const char*>(&req), sizeof(req)) + payload;
}
} // namespace

TEST(BusFrame, AFrameInPiecesIsTheSameAsAWholeOne) {
    // The header claims 5 bytes, which covers "hello"; the 4 bytes of "next" stand for the start
    // of a following frame.
    const std::string frame = Bytes(Send(WM_COPYDATA, bus::kCopyData, 5), "hello") + "next";
    bus::RequestReader reader;
    size_t used = 0;
    // Feeding one byte at a time puts a break at each position inside the header and the payload.
    // The loop ends once the reader is complete, so the sum in used is the header size plus 5.
    for (size_t i = 0; i < frame.size() && reader.GetState() == bus::FrameReader::kReading; ++i)
        used += reader.Feed(frame.data() + i, 1);
    ASSERT_EQ(reader.GetState(), bus::FrameReader::kComplete);
    EXPECT_EQ(used, frame.size() - 4) << "nothing after the frame is taken";
    EXPECT_EQ(std::string(reader.Payload().begin(), reader.Payload().end()), "hello");
    EXPECT_EQ(reader.GetRequest().message, static_cast<UINT>(WM_COPYDATA));
    EXPECT_EQ(reader.Wanted(), 0u);
}

TEST(BusFrame, HeadersThatDoNotCheckOutEndTheFrame) {
    bus::Request badMagic = Send(WM_USER, bus::kNumbers);
    badMagic.magic = 0;
    bus::Request badKind = Send(WM_USER, bus::kNumbers);
    badKind.kind = 9;
    const bus::Request cases[] = {
        badMagic,
        badKind,
        Send(WM_USER, bus::kNumbers, 1),                // numbers carry no data
        Send(WM_GETTEXT, bus::kTextOut, 1),             // nor does a text request
        Send(WM_COPYDATA, bus::kCopyData, 0xFFFFFFFFu), // past the bound
        Send(WM_SETTEXT, bus::kTextIn, bus::kMaxText + 1),
        Send(WM_USER, 7),
    };
    for (const bus::Request& req : cases) {
        bus::RequestReader reader;
        const std::string bytes = Bytes(req);
        // Only the header is fed, even where it claims data, so the reader must reject it before
        // any payload arrives.
        reader.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(reader.GetState(), bus::FrameReader::kBad) << req.message << " " << req.form;
        EXPECT_EQ(reader.Wanted(), 0u);
    }
}

// The receiver never hands on a number as a pointer: the form must fit the
// message, and data arrives rebuilt in this process.
TEST(BusFrame, AnswersRebuildDataAndRefuseMismatchedForms) {
    // The first eight pair a message with a form that does not fit it; the last two are plain
    // numbers and must reach the callback.
    struct Case {
        UINT msg;
        std::uint32_t form;
        bool delivered;
    } cases[] = {
        {WM_SETTEXT, bus::kNumbers, false},   {WM_GETTEXT, bus::kNumbers, false},
        {WM_COPYDATA, bus::kNumbers, false},  {WM_CREATE, bus::kNumbers, false},
        {WM_SETFONT, bus::kNumbers, false},   {WM_SETTEXT, bus::kCopyData, false},
        {WM_USER + 5, bus::kCopyData, false}, {bus::kCommonDialogFirst, bus::kNumbers, false},
        {WM_CLOSE, bus::kNumbers, true},      {WM_USER + 5, bus::kNumbers, true},
    };
    for (const Case& c : cases) {
        bool called = false;
        bus::Request req = Send(c.msg, c.form);
        // A nonzero lParam plays the part of an address from another process. The callback must
        // not see it in the refused cases.
        req.lParam = 0x10;
        std::vector<char> payload;
        bus::Reply reply;
        std::string back;
        bus::AnswerSend(
            req, payload,
            [&](UINT, WPARAM, LPARAM lParam) -> LRESULT {
                called = true;
                return lParam;
            },
            &reply, &back);
        EXPECT_EQ(called, c.delivered) << c.msg;
        EXPECT_EQ(reply.ok, c.delivered ? 1u : 0u) << c.msg;
        if (!c.delivered)
            EXPECT_EQ(reply.error, static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
    }

    bus::Request copy = Send(WM_COPYDATA, bus::kCopyData, 3);
    // This number must arrive as dwData, while lpData has to point at the three payload bytes. The
    // callback returns the comparison, so a result of 1 means all fields matched.
    copy.copyData = 0x701;
    std::vector<char> data{'a', 'b', 'c'};
    bus::Reply reply;
    std::string back;
    bus::AnswerSend(
        copy, data,
        [&](UINT, WPARAM, LPARAM lParam) -> LRESULT {
            auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
            return cds->dwData == 0x701 && cds->cbData == 3 &&
                   std::memcmp(cds->lpData, "abc", 3) == 0;
        },
        &reply, &back);
    EXPECT_EQ(reply.result, 1);

    // A text request gets a buffer of its own size here; what comes back is
    // cut to it and always ends.
    bus::Request get = Send(WM_GETTEXT, bus::kTextOut);
    // The size of 4 counts the terminator. The callback fills all 4 bytes with 'x' and leaves no
    // terminator, so 3 characters may come back.
    get.wParam = 4;
    std::vector<char> none;
    bus::AnswerSend(
        get, none,
        [](UINT, WPARAM size, LPARAM lParam) -> LRESULT {
            std::memset(reinterpret_cast<char*>(lParam), 'x', size);
            return static_cast<LRESULT>(size);
        },
        &reply, &back);
    EXPECT_EQ(back, "xxx");
    EXPECT_EQ(reply.payload, 3u);
    // Filled with 'z' so that a missing terminator would show up in the string compared below.
    char caller[8] = "zzzzzzz";
    // The caller's own limit of 3 cuts the text again: two characters and a terminator fit, so the
    // 3-character reply ends as "xx" and the result is 2.
    EXPECT_EQ(bus::FinishSend(WM_GETTEXT, 3, reinterpret_cast<LPARAM>(caller), reply,
                              std::vector<char>(back.begin(), back.end())),
              2);
    EXPECT_STREQ(caller, "xx");
}
