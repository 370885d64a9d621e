/*
 * Checks, byte by byte, how unit messages are converted in place between host order and big-endian
 * wire order. Each case builds a MessageTwin, which holds the same message as a host image and a
 * wire image, by marking the fields that must be swapped. Requests start from the host image and
 * must end as the wire image, while replies go the other way and also have their BOOL result
 * checked. Because whole buffers are compared, a byte swapped by mistake fails a case just as a
 * missed field does. The last tests use counts, offsets and lengths that overrun, where staying
 * inside the buffer is what matters.
 */
#include "MessageTwin.h"
#include "UnitMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The major number sits in the top byte and the minor in the next, so 0x01020000 is 1.2. Later
// versions compare greater, which DataBlock relies on when it tests version >= V12.
constexpr std::uint32_t V10 = 0x01000000, V11 = 0x01010000, V12 = 0x01020000, V13 = 0x01030000;

// ---- Entries written the way the unit lays them out ---------------------------

void ModuleInfoEntry(MessageTwin& t, std::size_t at) {
    // The fields fill the entry without a gap: five words to +20, two halves to +24, a long to +32
    // and two words to +40. That is the 40-byte step UnitInformation uses.
    t.Words(at, 5);
    t.Half(at + 20);
    t.Half(at + 22);
    t.Long(at + 24);
    t.Words(at + 32, 2);
}

void UnitInformation(MessageTwin& t) {
    t.Words(32, 4);
    t.Long(48); // +56: MAC bytes
    t.Word(64);
    t.Word(68); // +72: 12 bytes
    // The module count. Six entries of 40 bytes from +88 end at 88 + 240 = 328, the full length of
    // this reply, and the 328 and 329-byte cases test either side of that limit.
    t.Word(84, 6);
    for (std::size_t i = 0; i < 6; ++i)
        ModuleInfoEntry(t, 88 + 40 * i);
}

// An entry takes 200 bytes whatever its pair count, because the two closing words stay at +192 and
// +196. Pairs start at +8 and take 8 bytes each, so 23 is the most that fit: 8 + 23 * 8 = 192. A
// larger count would write over the closing words.
void RangeEntry(MessageTwin& t, std::size_t at, std::uint32_t pairs) {
    t.Word(at);
    t.Word(at + 4, pairs);
    t.Words(at + 8, 2 * static_cast<int>(pairs));
    t.Word(at + 192);
    t.Word(at + 196);
}

// The short counterpart of RangeEntry: one pair, and the closing words directly behind it at +16
// and +20. Entries are therefore 24 bytes apart, as in the cases that place them at 56 and 80.
void PointEntry(MessageTwin& t, std::size_t at) {
    t.Word(at);
    t.Word(at + 4, 1);
    t.Words(at + 8, 2);
    t.Word(at + 16);
    t.Word(at + 20);
}

// The head is 16 bytes, so the first entry of a record at 40 starts at 56. The flags decide which
// entry layout follows from version 1.1 on; the caller must add entries that agree with flags and
// count.
void RecordHead(MessageTwin& t, std::size_t at, std::uint32_t flags, std::uint32_t count) {
    t.Word(at);
    t.Word(at + 4, flags);
    t.Word(at + 8);
    t.Word(at + 12, count);
}

// A unit setup block from +32 with one module entry and the channel
// entries that write(t, entry start) lays out, size bytes apart.
std::size_t SetupBlock(MessageTwin& t, int channels, std::size_t size,
                       const std::function<void(MessageTwin&, std::size_t)>& write) {
    // Offsets below are relative to the block, which starts right behind the 32-byte header. Gaps
    // between the marked fields, such as the four bytes at b + 20, must come through the
    // conversion unchanged.
    const std::size_t b = 32;
    t.Words(b, 5);
    t.Long(b + 24);
    t.Words(b + 32, 7);
    t.Words(b + 64, 6);
    t.Word(b + 64 + 24, 3);
    t.Words(b + 64 + 28, 3);
    t.Word(b + 64 + 188);
    t.Word(b + 556, 1);
    t.Words(b + 560, 5);
    // The channel count stands at 740 and the entries start at 744. Message sizes in the cases
    // follow from that: two 152-byte entries end at 744 + 304 = 1048, two of 184 bytes at 1112.
    t.Word(b + 708, static_cast<std::uint32_t>(channels));
    for (int i = 0; i < channels; ++i)
        write(t, b + 712 + size * static_cast<std::size_t>(i));
    return b + 712 + size * static_cast<std::size_t>(channels);
}

void ChannelCommon(MessageTwin& t, std::size_t at, std::uint32_t kind) {
    t.Words(at, 2);
    // The kind occupies the top four bits and the rest is filler, so kind 5 gives 0x50012345. A
    // converter has to read the kind from the host-order value: before swapping in a request,
    // after swapping in a reply.
    t.Word(at + 8, kind << 28 | 0x0012345u);
}

// ---- Requests -------------------------------------------------------------------

struct RequestCase {
    const char* name;
    std::function<MessageTwin()> build;
};

// Writes the buffer size into the length word as well, which keeps the two equal. The converters
// are given a bare pointer and have no other source for the length.
MessageTwin Request(std::size_t size, std::uint32_t version, std::uint32_t command) {
    MessageTwin t(size);
    RequestHeader(t, static_cast<std::uint32_t>(size), version, command);
    return t;
}

// Both versions carry two rows of two entries, and just the row distance differs. With a stride of
// 64 the rows start at 40 and 104, and the last 32 bytes of each lie beyond the announced entries
// and must not be swapped.
MessageTwin Command14(std::uint32_t version, std::size_t stride) {
    MessageTwin t = Request(40 + 2 * stride, version, 14);
    t.Word(32, 2);
    t.Word(36, 2);
    for (std::size_t row = 0; row < 2; ++row)
        t.Words(40 + stride * row, 8); // two entries of four words
    return t;
}

MessageTwin Command23(std::uint32_t version, std::size_t size, int words) {
    MessageTwin t = Request(size, version, 23);
    t.Words(32, words);
    return t;
}

const RequestCase kRequestCases[] = {
    {"handshake, header only", [] { return Request(32, V10, 1); }},
    {"PC address: two words, the host name passes",
     [] {
         MessageTwin t = Request(112, V13, 3);
         t.Words(32, 2);
         return t;
     }},
    {"command 5 to 1.1: header only", [] { return Request(40, V11, 5); }},
    {"command 5 to 1.2: +32 and +36",
     [] {
         MessageTwin t = Request(40, V12, 5);
         t.Words(32, 2);
         return t;
     }},
    {"command 7: two words, two longs",
     [] {
         MessageTwin t = Request(56, V11, 7);
         t.Words(32, 2);
         t.Long(40);
         t.Long(48);
         return t;
     }},
    {"command 13, 1.0: kind-1 channel entry, +148 passes",
     [] {
         // The count of 2 at +92 announces two groups of four words, which fill +96 to +128. The
         // five words after them end at +148, leaving the last four bytes of the 152-byte entry
         // unconverted.
         MessageTwin t(1048);
         RequestHeader(t, 1048, V10, 13);
         SetupBlock(t, 2, 152, [](MessageTwin& m, std::size_t e) {
             ChannelCommon(m, e, 1);
             m.Words(e + 72, 5);
             m.Word(e + 92, 2);
             m.Words(e + 96, 8);
             m.Words(e + 128, 5);
         });
         return t;
     }},
    {"command 13, 1.3: kinds 5 and 7 as kind 3 with more words",
     [] {
         MessageTwin t(1112);
         RequestHeader(t, 1112, V13, 13);
         // SetupBlock calls the writer once per channel in order, so this counter tells the
         // entries apart: the first is kind 5, the second kind 7. Capturing it by reference is
         // fine because the writer is not used after SetupBlock returns.
         int next = 0;
         SetupBlock(t, 2, 184, [&next](MessageTwin& m, std::size_t e) {
             bool five = next++ == 0;
             ChannelCommon(m, e, five ? 5 : 7);
             m.Words(e + 72, 5);
             // Four groups of four words fill +96 to +160 here, so the closing words start at +160
             // instead of the +128 of a 152-byte entry.
             m.Word(e + 92, 4);
             m.Words(e + 96, 16);
             m.Words(e + 160, five ? 3 : 2);
         });
         return t;
     }},
    {"command 14, 1.0: rows 32 bytes apart", [] { return Command14(V10, 32); }},
    {"command 14, 1.2: rows 64 bytes apart", [] { return Command14(V12, 64); }},
    {"command 16: two words",
     [] {
         MessageTwin t = Request(40, V11, 16);
         t.Words(32, 2);
         return t;
     }},
    {"command 17, 1.1: a point-entry record",
     [] {
         MessageTwin t = Request(856, V11, 17);
         t.Word(36, 1);
         // With this flag value a 1.1 record holds point entries. The two end at 104, and the
         // remainder of the 856-byte message has to stay as it is.
         RecordHead(t, 40, 0x00800000, 2);
         PointEntry(t, 56);
         PointEntry(t, 80);
         return t;
     }},
    {"command 21: two words, the patterns pass",
     [] {
         MessageTwin t = Request(48, V12, 21);
         t.Words(32, 2);
         return t;
     }},
    {"command 23, 1.0: 48 bytes", [] { return Command23(V10, 48, 4); }},
    {"command 23, 1.1: five words and 4 bytes", [] { return Command23(V11, 56, 5); }},
    {"command 24: six words",
     [] {
         MessageTwin t = Request(64, V13, 24);
         t.Word(36, 6);
         t.Words(40, 6);
         return t;
     }},
    {"command 26, 1.0: header only", [] { return Request(520, V10, 26); }},
    {"command 26, 1.1: word-pair table",
     [] {
         MessageTwin t = Request(520, V11, 26);
         // The count governs two separate columns, one from 40 and one from 280. Each has room for
         // (280 - 40) / 4 = 60 words; with a count of 3, the other 57 in each column are left
         // alone.
         t.Word(36, 3);
         t.Words(40, 3);
         t.Words(280, 3);
         return t;
     }},
    {"command 28, 1.0: header only", [] { return Request(64, V10, 28); }},
    {"command 0x8001: a long, 8 bytes, two words",
     [] {
         MessageTwin t = Request(56, V12, 0x8001);
         t.Long(32);
         t.Words(48, 2);
         return t;
     }},
    {"command 0x8002: a word, 4 bytes, a long, a word",
     [] {
         MessageTwin t = Request(56, V12, 0x8002);
         t.Word(32);
         t.Long(40);
         t.Word(48);
         return t;
     }},
    {"unknown command: header only", [] { return Request(64, V13, 0x8003); }},
    {"unknown family: header only", [] { return Request(56, 0x02000000, 23); }},
};

TEST(UnitMessages, RequestsGoOutBigEndianFieldByField) {
    for (const RequestCase& c : kRequestCases) {
        MessageTwin t = c.build();
        // The conversion works in place, so it runs on a copy and the twin keeps both images for
        // the comparison. FirstDifference gives -1 when the buffers are equal.
        std::vector<std::uint8_t> message = t.host;
        MessageToNetworkOrder(message.data());
        EXPECT_EQ(FirstDifference(message, t.wire), -1) << c.name;
    }
}

// ---- Replies --------------------------------------------------------------------

enum class Outcome { Converted, HeaderOnly, Untouched };

struct ReplyCase {
    const char* name;
    std::function<MessageTwin()> build;
    // Converted expects TRUE and the host image. HeaderOnly expects FALSE although the header has
    // been swapped, and Untouched expects FALSE with the wire bytes exactly as they came.
    Outcome outcome;
};

MessageTwin Reply(std::size_t size, std::uint32_t version, std::uint32_t code) {
    MessageTwin t(size);
    ReplyHeader(t, static_cast<std::uint32_t>(size), version, code);
    return t;
}

// The body is laid out for 328 bytes whatever the size, so size has to be at least that. A larger
// size changes the length word and adds trailing bytes, which is how the 329-byte case goes over
// the limit.
MessageTwin UnitInformationReply(std::size_t size, std::uint32_t version) {
    MessageTwin t(size);
    ReplyHeader(t, static_cast<std::uint32_t>(size), version, 0x10004);
    UnitInformation(t);
    return t;
}

// A data block reply of records from recordAt and cells from +112, two
// cells per record in 0x10007; records and cells are those expected.
MessageTwin DataBlock(std::uint32_t version, std::uint32_t code, std::int64_t first,
                      std::uint32_t recordAt, std::uint32_t width, int records, int cells,
                      std::size_t cellSize) {
    MessageTwin t(160);
    ReplyHeader(t, 160, version, code);
    t.Words(32, 2);
    // The cells-per-record word in 0x10007 pushes the two offsets from +40 and +44 to +44 and +48.
    // The width sits at +52, before the longs, in 0x10007, but at +64, behind them, in 0x10008.
    bool seven = code == 0x10007;
    if (seven) t.Word(40, 2); // cells per record
    std::size_t at = seven ? 44 : 40;
    t.Word(at, recordAt);
    t.Word(at + 4, 112);
    t.Long(seven ? 56 : 48, static_cast<std::uint64_t>(first));
    // The last number is inclusive, so first and first + 1 announce two records. A first number of
    // -1 is stored as a long with all bits set, and that case expects no record or cell to be
    // converted.
    t.Long(seven ? 64 : 56, static_cast<std::uint64_t>(first + 1));
    if (version >= V12) t.Word(seven ? 52 : 64, width);
    for (int i = 0; i < records; ++i) {
        t.Long(recordAt + 16 * i);
        t.Words(recordAt + 16 * i + 8, 2);
    }
    for (int i = 0; i < cells; ++i) {
        std::size_t cell = 112 + cellSize * static_cast<std::size_t>(i);
        t.Half(cell);
        // A 6-byte cell is a half followed by a word at +2, a 4-byte cell is two halves. The cases
        // pair width 4 with the 6-byte form and width 2 with the 4-byte form; for width 3 they
        // pass no cells, so the cell bytes must stay unswapped.
        if (cellSize == 6)
            t.Word(cell + 2);
        else
            t.Half(cell + 2);
    }
    return t;
}

MessageTwin Reply6(std::uint32_t version, std::size_t size) {
    MessageTwin t = Reply(size, version, 0x10006);
    t.Words(32, 4);
    t.Word(52);
    t.Words(72, 4);
    t.Word(92, 6);
    // Six entries of 32 bytes from 96 end at exactly 288, which is the longest 1.0 reply. The two
    // words at 288 make it 296 bytes, accepted for 1.1 but refused for 1.0.
    for (std::size_t i = 0; i < 6; ++i) {
        t.Words(96 + 32 * i, 4);
        t.Long(96 + 32 * i + 16);
        t.Long(96 + 32 * i + 24);
    }
    if (size > 288) t.Words(288, 2);
    return t;
}

void ChannelListEntry(MessageTwin& t, std::size_t at, bool points, int count) {
    t.Word(at);
    t.Word(at + 4, points ? 1 : 0);
    t.Word(at + 8);
    t.Words(at + 72, 4);
    for (std::size_t i = 0; i < 6; ++i)
        t.Long(at + 88 + 8 * i);
    // The count is written even when points is false, and then no point entries are marked. A
    // converter that goes by the count without looking at the word at +4 would swap bytes it
    // should leave.
    t.Word(at + 140, static_cast<std::uint32_t>(count));
    for (int i = 0; points && i < count; ++i) {
        std::size_t e = at + 144 + 24 * static_cast<std::size_t>(i);
        t.Words(e, 2);
        t.Long(e + 8);
        t.Long(e + 16);
    }
}

const ReplyCase kReplyCases[] = {
    {"unit information at 328 bytes", [] { return UnitInformationReply(328, V13); },
     Outcome::Converted},
    {"unit information at 329 bytes", [] { return UnitInformationReply(329, V13); },
     Outcome::Untouched},
    {"31 bytes",
     [] {
         // A full 32-byte header does not fit, so just the length, version and code are set by
         // hand. They would otherwise pass for a valid 0x10017 reply, so the refusal has to come
         // from the length.
         MessageTwin t(31);
         t.Word(0, 31);
         t.Word(12, V13);
         t.Word(20, 0x10017);
         return t;
     },
     Outcome::Untouched},
    {"32-byte 0x10017", [] { return Reply(32, V13, 0x10017); }, Outcome::Converted},
    {"33-byte 0x10017", [] { return Reply(33, V13, 0x10017); }, Outcome::Untouched},
    {"version 0x02000000", [] { return Reply(328, 0x02000000, 0x10004); }, Outcome::HeaderOnly},
    {"channel list, 1.1: counted entries",
     [] {
         MessageTwin t = Reply(424, V11, 0x10005);
         // An explicit count of two entries, 192 bytes apart: 144 bytes plus room for two 24-byte
         // points. They end at 40 + 2 * 192 = 424, the message size.
         t.Word(36, 2);
         ChannelListEntry(t, 40, true, 2);
         ChannelListEntry(t, 232, false, 2);
         return t;
     },
     Outcome::Converted},
    {"channel list, 1.2: first to last",
     [] {
         MessageTwin t = Reply(528, V12, 0x10005);
         t.Word(36);
         // In 1.2 the number of entries comes from the first and last channel: 8 - 7 + 1 = 2.
         // Entries are 240 bytes apart, with room for four points, so the second one starts at 288
         // even though it uses a single point.
         t.Word(40, 7);
         t.Word(44, 8);
         ChannelListEntry(t, 48, true, 4);
         ChannelListEntry(t, 288, true, 1);
         return t;
     },
     Outcome::Converted},
    {"0x10006, 1.0 at 288 bytes", [] { return Reply6(V10, 288); }, Outcome::Converted},
    {"0x10006, 1.0 at 296 bytes", [] { return Reply6(V10, 296); }, Outcome::Untouched},
    {"0x10006, 1.1: two more words", [] { return Reply6(V11, 296); }, Outcome::Converted},
    {"data block A", [] { return DataBlock(V10, 0x10007, 5, 72, 2, 2, 4, 4); }, Outcome::Converted},
    {"data block B, width 4", [] { return DataBlock(V12, 0x10007, 5, 72, 4, 2, 4, 6); },
     Outcome::Converted},
    {"data block B, width 3: cells pass", [] { return DataBlock(V13, 0x10007, 5, 72, 3, 2, 0, 0); },
     Outcome::Converted},
    {"data block A, record offset 0", [] { return DataBlock(V11, 0x10007, 5, 0, 2, 0, 0, 0); },
     Outcome::Converted},
    {"data block C", [] { return DataBlock(V11, 0x10008, 3, 72, 2, 2, 2, 4); }, Outcome::Converted},
    {"data block D, width 4", [] { return DataBlock(V12, 0x10008, 3, 72, 4, 2, 2, 6); },
     Outcome::Converted},
    {"data block D, width 3: records only",
     [] { return DataBlock(V12, 0x10008, 3, 72, 3, 2, 0, 0); }, Outcome::Converted},
    {"data block D, negative first number",
     [] { return DataBlock(V13, 0x10008, -1, 72, 2, 0, 0, 0); }, Outcome::Converted},
    {"setup, 1.0: a kind-2 channel entry is its common part",
     [] {
         MessageTwin t(896);
         ReplyHeader(t, 896, V10, 0x10009);
         SetupBlock(t, 1, 152, [](MessageTwin& m, std::size_t e) { ChannelCommon(m, e, 2); });
         return t;
     },
     Outcome::Converted},
    {"setup, 1.1: a kind-2 channel entry has seven more words",
     [] {
         MessageTwin t(896);
         ReplyHeader(t, 896, V11, 0x10009);
         SetupBlock(t, 1, 152, [](MessageTwin& m, std::size_t e) {
             ChannelCommon(m, e, 2);
             m.Words(e + 72, 7);
         });
         return t;
     },
     Outcome::Converted},
    {"setup, 1.3: kinds 1, 4 and 9",
     [] {
         MessageTwin t(1296);
         ReplyHeader(t, 1296, V13, 0x10009);
         int next = 0;
         SetupBlock(t, 3, 184, [&next](MessageTwin& m, std::size_t e) {
             int which = next++;
             // Kind 9 stands for a kind without a layout of its own: just the common part may be
             // swapped, and the rest of its 184 bytes must pass.
             ChannelCommon(m, e, which == 0 ? 1 : which == 1 ? 4 : 9);
             if (which == 0) {
                 m.Words(e + 72, 5);
                 m.Word(e + 92, 3);
                 // Three groups end at +144, yet the closing words still start at +160, since
                 // their place follows from the room for four groups and not from the count.
                 m.Words(e + 96, 12);
                 m.Words(e + 160, 6);
             } else if (which == 1) {
                 m.Words(e + 72, 2);
             }
         });
         return t;
     },
     Outcome::Converted},
    {"setup, 1.2 at the 1.3 size", [] { return Reply(11784, V12, 0x10009); }, Outcome::Untouched},
    {"calibration records, 1.1: by their flags",
     [] {
         MessageTwin t = Reply(4936, V11, 0x1000B);
         // Three records 816 bytes apart show the choice by flags: 0x00800000 gives point entries,
         // 0x01800000 gives range entries, and 0x00400000 has its head converted but none of its
         // three announced entries.
         t.Word(36, 3);
         RecordHead(t, 40, 0x00800000, 2);
         PointEntry(t, 56);
         PointEntry(t, 80);
         RecordHead(t, 856, 0x01800000, 1);
         RangeEntry(t, 872, 2);
         RecordHead(t, 1672, 0x00400000, 3);
         return t;
     },
     Outcome::Converted},
    {"calibration records, 1.0: always ranges",
     [] {
         MessageTwin t = Reply(856, V10, 0x1000B);
         t.Word(36, 1);
         RecordHead(t, 40, 0x00800000, 1);
         // The flags would mean point entries in 1.1, but 1.0 must still convert a range entry.
         // Its 23 pairs are the full capacity and reach right up to the closing words.
         RangeEntry(t, 56, 23);
         return t;
     },
     Outcome::Converted},
    {"0x1000D: seven words",
     [] {
         MessageTwin t = Reply(64, V12, 0x1000D);
         t.Words(32, 7);
         return t;
     },
     Outcome::Converted},
    {"0x10012: a word",
     [] {
         MessageTwin t = Reply(40, V10, 0x10012);
         t.Word(32);
         return t;
     },
     Outcome::Converted},
    {"0x1001C, 1.1: a word and the word-pair table",
     [] {
         MessageTwin t = Reply(520, V11, 0x1001C);
         t.Word(32);
         // A count of 60 fills both columns completely: the first ends at 280, where the second
         // begins, and the second ends at 520, the end of the message.
         t.Word(36, 60);
         t.Words(40, 60);
         t.Words(280, 60);
         return t;
     },
     Outcome::Converted},
    {"0x1001C, 1.0: a 32-byte header reply", [] { return Reply(520, V10, 0x1001C); },
     Outcome::Untouched},
};

TEST(UnitMessages, RepliesComeInFieldByField) {
    for (const ReplyCase& c : kReplyCases) {
        MessageTwin t = c.build();
        std::vector<std::uint8_t> message = t.wire;
        // The result must agree with the buffer: FALSE covers both a refused message and one whose
        // header alone was converted, so the byte comparison below is needed to tell these apart.
        BOOL result = MessageToHostOrder(message.data());
        EXPECT_EQ(result, c.outcome == Outcome::Converted ? TRUE : FALSE) << c.name;
        const std::vector<std::uint8_t>& expected =
            c.outcome == Outcome::Untouched ? t.wire : t.host;
        EXPECT_EQ(FirstDifference(message, expected), -1) << c.name;
    }
}

TEST(UnitMessages, HandshakeConvertersTouchTheHeaderAlone) {
    MessageTwin request = Request(32, V10, 1);
    std::vector<std::uint8_t> message = request.host;
    MessageHeaderToNetworkOrder(message.data());
    EXPECT_EQ(FirstDifference(message, request.wire), -1);

    // The version belongs to no known family, so MessageToHostOrder would report FALSE for it. The
    // header converter has to swap it all the same, without judging the version.
    MessageTwin reply = Reply(32, 0x7F000000, 0x10001);
    message = reply.wire;
    MessageHeaderToHostOrder(message.data());
    EXPECT_EQ(FirstDifference(message, reply.host), -1);
}

// ---- Counts and offsets that run past the end --------------------------------------

// A heap copy of exactly the message, so that the sanitizer build sees any
// byte touched beyond it.
std::vector<std::uint8_t> Exact(const std::vector<std::uint8_t>& bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST(UnitMessages, CountsPastTheEndConvertOnlyWhatLiesInside) {
    // A request whose length word is beyond the receive buffer, with a count
    // that never ends: every word up to the buffer's end and none after.
    {
        MessageTwin t(kUnitReceiveBufferSize);
        // The length word cannot be used as it stands, so the conversion has to be capped at the
        // receive buffer size. The count of 0x7FFFFFFF words then runs into that cap.
        RequestHeader(t, 0xFFFFFFFF, V11, 24);
        t.Word(36, 0x7FFFFFFF);
        for (std::size_t at = 40; at + 4 <= kUnitReceiveBufferSize; at += 4)
            t.Word(at);
        std::vector<std::uint8_t> message = Exact(t.host);
        MessageToNetworkOrder(message.data());
        EXPECT_EQ(FirstDifference(message, t.wire), -1);
    }
    // Six module entries announced in 100 bytes: the one that would cross
    // the end stays as it came.
    {
        MessageTwin t(100);
        ReplyHeader(t, 100, V12, 0x10004);
        t.Words(32, 4);
        t.Long(48);
        t.Words(64, 2);
        // The first entry would span 88 to 128 in a message of 100 bytes. It must be left out
        // whole, even though its first three words would fit, and the call still returns TRUE.
        t.Word(84, 6);
        std::vector<std::uint8_t> message = Exact(t.wire);
        EXPECT_TRUE(MessageToHostOrder(message.data()));
        EXPECT_EQ(FirstDifference(message, t.host), -1);
    }
    // A data block of 2^31 records of 2^31 - 1 cells: the records up to the
    // last cell, and the one cell that fits at the very end.
    {
        MessageTwin t(kUnitReceiveBufferSize);
        ReplyHeader(t, kUnitReceiveBufferSize, V12, 0x10007);
        t.Words(32, 2);
        // Numbers 0 to 0x7FFFFFFF make 2^31 records, and this many cells for each gives a total
        // near 2^62. A product taken in 32 bits would wrap, so the bounds must hold without
        // relying on it.
        t.Word(40, 0x7FFFFFFF);
        t.Word(44, 72);
        t.Word(48, kUnitReceiveBufferSize - 4);
        t.Word(52, 2);
        t.Long(56, 0);
        t.Long(64, 0x7FFFFFFF);
        for (std::size_t at = 72; at + 16 <= kUnitReceiveBufferSize - 4; at += 16) {
            t.Long(at);
            t.Words(at + 8, 2);
        }
        // Width 2 means 4-byte cells, and the cell offset leaves room for exactly one, made of
        // these two halves.
        t.Half(kUnitReceiveBufferSize - 4);
        t.Half(kUnitReceiveBufferSize - 2);
        std::vector<std::uint8_t> message = Exact(t.wire);
        EXPECT_TRUE(MessageToHostOrder(message.data()));
        EXPECT_EQ(FirstDifference(message, t.host), -1);
    }
}

// Every reply code and command in every family, at lengths from the
// shortest to the longest, filled with counts, kinds, flags and offsets
// drawn from values that overrun: the converters must stay inside each
// exactly sized message (the sanitizer build checks every access).
TEST(UnitMessages, HostileValuesStayInsideTheMessage) {
    const std::uint32_t words[] = {0,          1,          2,          6,
                                   40,         72,         0x5FF0,     0x6000,
                                   0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000000,
                                   0x50000000, 0x70000000, 0xE9100000, 0x00800000};
    const std::uint32_t versions[] = {V10, V11, V12, V13};
    const std::uint32_t commands[] = {3,  5,  7,  8,  12, 13, 14, 15,     16,    17,
                                      21, 23, 24, 26, 27, 28, 29, 0x8001, 0x8002};
    const std::uint32_t replies[] = {0x10004, 0x10005, 0x10006, 0x10007, 0x10008, 0x10009,
                                     0x1000A, 0x1000B, 0x1000D, 0x10010, 0x10019, 0x1001C};
    // A fixed seed makes each run produce the same messages, so a failure can be repeated. The
    // shift drops the low bits, which repeat quickly in this kind of generator and would otherwise
    // decide the picks made with %.
    std::uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    auto fill = [&](std::vector<std::uint8_t>& m, bool wire, std::uint32_t version,
                    std::uint32_t code) {
        // Whole words are filled, so a length such as 331 leaves its last three bytes zero. About
        // a quarter of the words get a number below the size plus 64 instead of a table value, for
        // example 0 to 163 in a 100-byte message.
        for (std::size_t at = 0; at + 4 <= m.size(); at += 4) {
            std::uint32_t v = words[random() % std::size(words)];
            if (random() % 4 == 0) v = random() % static_cast<std::uint32_t>(m.size() + 64);
            std::memcpy(&m[at], &v, 4);
        }
        // Written after the random fill so that length, version and code are valid and the
        // converters get past the header to the body. Replies need these three swapped, because
        // they are read as wire order.
        std::uint32_t header[] = {static_cast<std::uint32_t>(m.size()), version, code};
        const std::size_t offsets[] = {0, 12, 20};
        for (int i = 0; i < 3; ++i) {
            std::uint32_t v = wire ? __builtin_bswap32(header[i]) : header[i];
            std::memcpy(&m[offsets[i]], &v, 4);
        }
    };
    // There are no expectations here: a run fails through an access outside the vector, which the
    // sanitizer build reports. The loops give 4 * 12 * 7 * 5 = 1680 replies and 4 * 19 * 6 * 5 =
    // 2280 requests.
    for (std::uint32_t version : versions) {
        for (std::uint32_t code : replies) {
            for (std::size_t length : {32u, 100u, 331u, 1000u, 5000u, 12000u, 24576u}) {
                for (int round = 0; round < 5; ++round) {
                    std::vector<std::uint8_t> m(length);
                    fill(m, true, version, code);
                    MessageToHostOrder(m.data());
                }
            }
        }
        for (std::uint32_t command : commands) {
            for (std::size_t length : {32u, 60u, 520u, 4000u, 12000u, 24576u}) {
                for (int round = 0; round < 5; ++round) {
                    std::vector<std::uint8_t> m(length);
                    fill(m, false, version, command);
                    MessageToNetworkOrder(m.data());
                }
            }
        }
    }
}

} // namespace
