#include "UnitMessages.h"

#include <algorithm>
#include <bit>
#include <span>

namespace {

// ---- Converting one field ---------------------------------------------------

enum Family { kFamily10, kFamily11, kFamily12, kFamily13 };

// Families newest first, by the top 16 bits of the version word.
constexpr struct {
    std::uint32_t top;
    Family family;
} kFamilies[] = {
    {0x0103, kFamily13}, {0x0102, kFamily12}, {0x0101, kFamily11}, {0x0100, kFamily10}};

bool FindFamily(std::uint32_t version, Family* family) {
    for (const auto& f : kFamilies) {
        if (version >> 16 == f.top) {
            *family = f.family;
            return true;
        }
    }
    return false;
}

enum class Width : std::uint8_t { Half, Word, Long };

// One number of a layout, at an offset from the start of its structure.
struct Field {
    std::uint32_t offset;
    Width width;
};

constexpr Width H = Width::Half;
constexpr Width W = Width::Word;
constexpr Width L = Width::Long;

template <typename T> T Swapped(T value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    if constexpr (sizeof(T) == 2) return __builtin_bswap16(value);
    if constexpr (sizeof(T) == 4) return __builtin_bswap32(value);
    return __builtin_bswap64(value);
}

// Converts the fields of one message in one direction. Every offset is
// checked against the limit (the message length, at most the receive
// buffer) in 64 bits, so no count or offset the message carries can make it
// touch a byte outside.
class Codec {
public:
    Codec(BYTE* message, std::uint64_t limit, bool toHost, Family family)
        : m_message(message), m_limit(limit), m_toHost(toHost), m_family(family) {}

    Family family() const { return m_family; }
    bool Fits(std::uint64_t at, std::uint64_t size) const {
        return at <= m_limit && size <= m_limit - at;
    }

    void Convert(std::uint64_t at, Width width) {
        switch (width) {
        case Width::Half:
            Swap<std::uint16_t>(at);
            break;
        case Width::Word:
            Swap<std::uint32_t>(at);
            break;
        case Width::Long:
            Swap<std::uint64_t>(at);
            break;
        }
    }
    void Fields(std::uint64_t base, std::span<const Field> fields) {
        for (const Field& f : fields)
            Convert(base + f.offset, f.width);
    }
    void Words(std::uint64_t at, int count) {
        for (int i = 0; i < count; ++i)
            Swap<std::uint32_t>(at + 4u * static_cast<std::uint64_t>(i));
    }

    // Converts a word that steers the conversion (a count, kind, flag,
    // offset or width) and gives its host-order value: read before the
    // conversion in a request, after it in a reply. 0 when outside.
    std::int32_t Steer(std::uint64_t at) {
        return static_cast<std::int32_t>(SwapAndRead<std::uint32_t>(at));
    }
    std::int64_t SteerLong(std::uint64_t at) {
        return static_cast<std::int64_t>(SwapAndRead<std::uint64_t>(at));
    }

    // Calls each(entry start) for count entries of size bytes from base,
    // stopping at the first entry that does not lie wholly inside.
    template <typename Each>
    void Entries(std::uint64_t base, std::int64_t count, std::uint64_t size, Each each) {
        for (std::int64_t i = 0; i < count; ++i) {
            std::uint64_t at = base + static_cast<std::uint64_t>(i) * size;
            if (!Fits(at, size)) return;
            each(at);
        }
    }

private:
    template <typename T> void Swap(std::uint64_t at) { SwapAndRead<T>(at); }

    template <typename T> T SwapAndRead(std::uint64_t at) {
        if (!Fits(at, sizeof(T))) return 0;
        T raw;
        std::memcpy(&raw, m_message + at, sizeof raw);
        T swapped = Swapped(raw);
        std::memcpy(m_message + at, &swapped, sizeof swapped);
        return m_toHost ? swapped : raw;
    }

    BYTE* m_message;
    std::uint64_t m_limit;
    bool m_toHost;
    Family m_family;
};

// ---- Structures -------------------------------------------------------------

// A structure: its numbers, then optionally a count word and that many
// entries of one layout behind it.
struct Block {
    std::span<const Field> fields;
    int countAt = -1; // -1: no counted entries
    std::uint32_t entriesAt = 0;
    std::uint32_t entrySize = 0;
    const Block* entry = nullptr;
};

void ConvertBlock(Codec& c, std::uint64_t base, const Block& block) {
    c.Fields(base, block.fields);
    if (block.countAt < 0) return;
    std::int32_t count = c.Steer(base + static_cast<std::uint32_t>(block.countAt));
    c.Entries(base + block.entriesAt, count, block.entrySize,
              [&](std::uint64_t at) { ConvertBlock(c, at, *block.entry); });
}

constexpr Field kRequestHeader[] = {{0, W}, {8, W}, {12, W}, {16, W}, {20, W}, {24, L}};
constexpr Field kReplyHeader[] = {{0, W}, {8, W}, {12, W}, {16, W}, {20, W}, {24, W}, {28, W}};

constexpr Field kWord[] = {{0, W}};
constexpr Field kTwoWords[] = {{0, W}, {4, W}};
constexpr Field kFourWords[] = {{0, W}, {4, W}, {8, W}, {12, W}};
constexpr Block kWordEntry = {kWord};
constexpr Block kPairEntry = {kTwoWords};
constexpr Block kFourWordEntry = {kFourWords};

// ModuleInfoEntry, 40 bytes.
constexpr Field kModuleInfoFields[] = {{0, W},  {4, W},  {8, W},  {12, W}, {16, W},
                                       {20, H}, {22, H}, {24, L}, {32, W}, {36, W}};
constexpr Block kModuleInfoEntry = {kModuleInfoFields};

// SetupListBlock, 192 bytes: six words, a count, room for 40 words, a word.
constexpr Field kSetupListFields[] = {{0, W}, {4, W}, {8, W}, {12, W}, {16, W}, {20, W}, {188, W}};
constexpr Block kSetupListBlock = {kSetupListFields, 24, 28, 4, &kWordEntry};

// ModuleSetupEntry, 24 bytes: five words, 4 bytes.
constexpr Field kModuleSetupFields[] = {{0, W}, {4, W}, {8, W}, {12, W}, {16, W}};
constexpr Block kModuleSetupEntry = {kModuleSetupFields};

// ChannelSetupEntry: the common part is words +0, +4 and +8 (kind in bits
// 28-31 of +8) and 60 bytes; the rest by kind and family. Each counted
// 16-byte entry is four words.
constexpr Field kKind1V10Fields[] = {{72, W},  {76, W},  {80, W},  {84, W},  {88, W},
                                     {128, W}, {132, W}, {136, W}, {140, W}, {144, W}};
constexpr Field kKind1V11Fields[] = {{72, W},  {76, W},  {80, W},  {84, W},  {88, W}, {128, W},
                                     {132, W}, {136, W}, {140, W}, {144, W}, {148, W}};
constexpr Field kKind1V13Fields[] = {{72, W},  {76, W},  {80, W},  {84, W},  {88, W}, {160, W},
                                     {164, W}, {168, W}, {172, W}, {176, W}, {180, W}};
constexpr Field kKind2Fields[] = {{72, W}, {76, W}, {80, W}, {84, W}, {88, W}, {92, W}, {96, W}};
constexpr Field kKind3V10Fields[] = {{72, W}, {76, W}, {80, W}, {84, W}, {88, W}, {128, W}};
constexpr Field kKind3V13Fields[] = {{72, W}, {76, W}, {80, W}, {84, W}, {88, W}, {160, W}};
constexpr Field kKind4Fields[] = {{72, W}, {76, W}};
constexpr Field kKind5V13Fields[] = {{72, W}, {76, W},  {80, W},  {84, W},
                                     {88, W}, {160, W}, {164, W}, {168, W}};
constexpr Field kKind6Fields[] = {{72, W}, {76, W}, {80, W}, {84, W},
                                  {88, W}, {92, W}, {96, W}, {100, W}};
constexpr Field kKind7V13Fields[] = {{72, W}, {76, W},  {80, W}, {84, W},
                                     {88, W}, {160, W}, {164, W}};

constexpr Block kKind1V10 = {kKind1V10Fields, 92, 96, 16, &kFourWordEntry};
constexpr Block kKind1V11 = {kKind1V11Fields, 92, 96, 16, &kFourWordEntry};
constexpr Block kKind1V13 = {kKind1V13Fields, 92, 96, 16, &kFourWordEntry};
constexpr Block kKind2 = {kKind2Fields};
constexpr Block kKind3V10 = {kKind3V10Fields, 92, 96, 16, &kFourWordEntry};
constexpr Block kKind3V13 = {kKind3V13Fields, 92, 96, 16, &kFourWordEntry};
constexpr Block kKind4 = {kKind4Fields};
constexpr Block kKind5V13 = {kKind5V13Fields, 92, 96, 16, &kFourWordEntry};
constexpr Block kKind6 = {kKind6Fields};
constexpr Block kKind7V13 = {kKind7V13Fields, 92, 96, 16, &kFourWordEntry};

// The part behind the common one, by kind (rows) and family 1.0, 1.1, 1.2,
// 1.3 (columns); null: the common part only. Kinds 0 and 8-15 have none.
constexpr const Block* kChannelSetupTails[8][4] = {
    {nullptr, nullptr, nullptr, nullptr}, {&kKind1V10, &kKind1V11, &kKind1V11, &kKind1V13},
    {nullptr, &kKind2, &kKind2, &kKind2}, {&kKind3V10, &kKind3V10, &kKind3V10, &kKind3V13},
    {&kKind4, &kKind4, &kKind4, &kKind4}, {nullptr, nullptr, nullptr, &kKind5V13},
    {nullptr, &kKind6, &kKind6, &kKind6}, {nullptr, nullptr, nullptr, &kKind7V13},
};

void ConvertChannelSetupEntry(Codec& c, std::uint64_t at) {
    c.Words(at, 2);
    std::uint32_t kind = static_cast<std::uint32_t>(c.Steer(at + 8)) >> 28;
    if (kind >= std::size(kChannelSetupTails)) return;
    if (const Block* tail = kChannelSetupTails[kind][c.family()]) ConvertBlock(c, at, *tail);
}

// UnitSetupBlock, from message offset +32.
constexpr Field kUnitSetupFields[] = {{0, W},  {4, W},  {8, W},  {12, W}, {16, W}, {24, L}, {32, W},
                                      {36, W}, {40, W}, {44, W}, {48, W}, {52, W}, {56, W}};
constexpr Block kModuleSetupList = {{}, 556, 560, 24, &kModuleSetupEntry};

void ConvertUnitSetupBlock(Codec& c) {
    constexpr std::uint64_t base = 32;
    c.Fields(base, kUnitSetupFields);
    ConvertBlock(c, base + 64, kSetupListBlock);
    ConvertBlock(c, base, kModuleSetupList);
    std::int32_t channels = c.Steer(base + 708);
    std::uint64_t size = c.family() == kFamily13 ? 184 : 152;
    c.Entries(base + 712, channels, size,
              [&](std::uint64_t at) { ConvertChannelSetupEntry(c, at); });
}

// CalibrationRecord, 816 bytes. Family 1.0 always holds range entries;
// later families choose by the flags word +4, the range mask first.
constexpr Field kRangeCalibrationFields[] = {{0, W}, {192, W}, {196, W}};
constexpr Block kRangeCalibrationEntry = {kRangeCalibrationFields, 4, 8, 8, &kPairEntry};
constexpr Field kPointCalibrationFields[] = {{0, W}, {16, W}, {20, W}};
constexpr Block kPointCalibrationEntry = {kPointCalibrationFields, 4, 8, 8, &kPairEntry};
constexpr std::uint32_t kRangeEntryFlags = 0xE9100000;
constexpr std::uint32_t kPointEntryFlag = 0x00800000;

void ConvertCalibrationRecord(Codec& c, std::uint64_t at) {
    c.Convert(at, W);
    std::uint32_t flags = static_cast<std::uint32_t>(c.Steer(at + 4));
    c.Convert(at + 8, W);
    std::int32_t count = c.Steer(at + 12);
    const Block* entry = nullptr;
    std::uint64_t size = 0;
    if (c.family() == kFamily10 || (flags & kRangeEntryFlags)) {
        entry = &kRangeCalibrationEntry;
        size = 200;
    } else if (flags & kPointEntryFlag) {
        entry = &kPointCalibrationEntry;
        size = 24;
    } else {
        return;
    }
    c.Entries(at + 16, count, size, [&](std::uint64_t e) { ConvertBlock(c, e, *entry); });
}

// +32 4 bytes, +36 count n, n CalibrationRecord from +40.
void ConvertCalibrationRecords(Codec& c) {
    std::int32_t count = c.Steer(36);
    c.Entries(40, count, 816, [&](std::uint64_t at) { ConvertCalibrationRecord(c, at); });
}

// WordPairTable: +36 count n, two lists of n words from +40 and +280.
void ConvertWordPairTable(Codec& c) {
    std::int32_t count = c.Steer(36);
    c.Entries(40, count, 4, [&](std::uint64_t at) { c.Convert(at, W); });
    c.Entries(280, count, 4, [&](std::uint64_t at) { c.Convert(at, W); });
}

// ChannelListEntry: 192 bytes in families 1.0 and 1.1, 240 later; point
// entries only when word +4 is non-zero.
constexpr Field kChannelListFields[] = {{0, W},  {8, W},  {72, W},  {76, W},  {80, W},  {84, W},
                                        {88, L}, {96, L}, {104, L}, {112, L}, {120, L}, {128, L}};
constexpr Field kChannelPointFields[] = {{0, W}, {4, W}, {8, L}, {16, L}};
constexpr Block kChannelPointEntry = {kChannelPointFields};

void ConvertChannelListEntry(Codec& c, std::uint64_t at) {
    c.Fields(at, kChannelListFields);
    bool points = c.Steer(at + 4) != 0;
    std::int32_t count = c.Steer(at + 140);
    if (!points) return;
    c.Entries(at + 144, count, 24,
              [&](std::uint64_t e) { ConvertBlock(c, e, kChannelPointEntry); });
}

void ConvertChannelList(Codec& c) {
    if (c.family() < kFamily12) {
        std::int32_t count = c.Steer(36);
        c.Entries(40, count, 192, [&](std::uint64_t at) { ConvertChannelListEntry(c, at); });
        return;
    }
    c.Convert(36, W);
    std::int64_t first = c.Steer(40);
    std::int64_t last = c.Steer(44);
    c.Entries(48, last - first + 1, 240, [&](std::uint64_t at) { ConvertChannelListEntry(c, at); });
}

// Data blocks: n records and their value cells. n = l - f + 1 on the lower
// 32 bits of the two longs, when both offsets are at least 1 and both
// numbers non-negative; a cell is a half and the value (a half or a word).
constexpr Field kUnitDataRecordFields[] = {{0, L}, {8, W}, {12, W}};
constexpr Block kUnitDataRecord = {kUnitDataRecordFields};

std::int64_t RecordCount(std::int32_t recordAt, std::int32_t cellAt, std::int64_t first,
                         std::int64_t last) {
    if (recordAt < 1 || cellAt < 1 || first < 0 || last < 0) return 0;
    return static_cast<std::int64_t>(static_cast<std::int32_t>(last)) -
           static_cast<std::int64_t>(static_cast<std::int32_t>(first)) + 1;
}

void ConvertRecordsAndCells(Codec& c, std::int32_t recordAt, std::int32_t cellAt,
                            std::int64_t records, std::int64_t cells, std::int32_t width) {
    c.Entries(static_cast<std::uint32_t>(recordAt), records, 16,
              [&](std::uint64_t at) { ConvertBlock(c, at, kUnitDataRecord); });
    if (width != 2 && width != 4) return;
    c.Entries(static_cast<std::uint32_t>(cellAt), cells, width == 2 ? 4 : 6, [&](std::uint64_t at) {
        c.Convert(at, H);
        c.Convert(at + 2, width == 2 ? H : W);
    });
}

// Reply 0x10007: layout A (1.0, 1.1, 4-byte cells) or B (with a value
// width at +52), c cells per record.
void ConvertDataBlock7(Codec& c) {
    c.Words(32, 2);
    std::int32_t perRecord = c.Steer(40);
    std::int32_t recordAt = c.Steer(44);
    std::int32_t cellAt = c.Steer(48);
    std::int32_t width = c.family() >= kFamily12 ? c.Steer(52) : 2;
    std::int64_t first = c.SteerLong(56);
    std::int64_t last = c.SteerLong(64);
    std::int64_t n = RecordCount(recordAt, cellAt, first, last);
    // n is below 2^33 and the cells per record below 2^31: the product is exact.
    std::int64_t cells = n > 0 && perRecord > 0 ? n * perRecord : 0;
    ConvertRecordsAndCells(c, recordAt, cellAt, n, cells, width);
}

// Reply 0x10008: layout C (1.0, 1.1, 4-byte cells) or D (with a value
// width at +64), one cell per record.
void ConvertDataBlock8(Codec& c) {
    c.Words(32, 2);
    std::int32_t recordAt = c.Steer(40);
    std::int32_t cellAt = c.Steer(44);
    std::int64_t first = c.SteerLong(48);
    std::int64_t last = c.SteerLong(56);
    std::int32_t width = c.family() >= kFamily12 ? c.Steer(64) : 2;
    std::int64_t n = RecordCount(recordAt, cellAt, first, last);
    ConvertRecordsAndCells(c, recordAt, cellAt, n, n, width);
}

// Command 14: r rows of c 16-byte entries; rows 32 bytes apart in 1.0 and
// 1.1, 64 bytes later.
void ConvertRowTable(Codec& c) {
    std::int32_t rows = c.Steer(32);
    std::int32_t columns = c.Steer(36);
    std::uint64_t stride = c.family() >= kFamily12 ? 64 : 32;
    c.Entries(40, rows, stride, [&](std::uint64_t row) {
        c.Entries(row, columns, 16, [&](std::uint64_t at) { ConvertBlock(c, at, kFourWordEntry); });
    });
}

// ---- Requests and replies -----------------------------------------------------

using Payload = void (*)(Codec&);

template <const Block& B> void BlockPayload(Codec& c) {
    ConvertBlock(c, 0, B);
}
void HeaderOnly(Codec&) {}

constexpr Field kWord32Fields[] = {{32, W}};
constexpr Field kWords32To36Fields[] = {{32, W}, {36, W}};
constexpr Field kWords32To48Fields[] = {{32, W}, {36, W}, {40, W}, {44, W}, {48, W}};
constexpr Field kWords32To56Fields[] = {{32, W}, {36, W}, {40, W}, {44, W},
                                        {48, W}, {52, W}, {56, W}};
constexpr Field kDataRequestFields[] = {{32, W}, {36, W}, {40, L}, {48, L}};
constexpr Field kCommand23V10Fields[] = {{32, W}, {36, W}, {40, W}, {44, W}};
constexpr Field kCommand8001Fields[] = {{32, L}, {48, W}, {52, W}};
constexpr Field kCommand8002Fields[] = {{32, W}, {40, L}, {48, W}};
constexpr Block kWord32 = {kWord32Fields};
constexpr Block kWords32To36 = {kWords32To36Fields};
constexpr Block kWords32To48 = {kWords32To48Fields};
constexpr Block kWords32To56 = {kWords32To56Fields};
constexpr Block kDataRequest = {kDataRequestFields};
constexpr Block kCommand23V10 = {kCommand23V10Fields};
constexpr Block kCommand8001 = {kCommand8001Fields};
constexpr Block kCommand8002 = {kCommand8002Fields};
// +32 4 bytes, +36 count n, n words from +40.
constexpr Block kWordList = {{}, 36, 40, 4, &kWordEntry};

void ConvertWord32AndWordPairTable(Codec& c) {
    c.Convert(32, W);
    ConvertWordPairTable(c);
}

// Unit information, reply 0x10004.
constexpr Field kUnitInformationFields[] = {{32, W}, {36, W}, {40, W}, {44, W},
                                            {48, L}, {64, W}, {68, W}};
constexpr Block kUnitInformation = {kUnitInformationFields, 84, 88, 40, &kModuleInfoEntry};

// Reply 0x10006: n 32-byte entries of four words and two longs; from 1.1
// on two more words at +288.
constexpr Field kReply6V10Fields[] = {{32, W}, {36, W}, {40, W}, {44, W}, {52, W},
                                      {72, W}, {76, W}, {80, W}, {84, W}};
constexpr Field kReply6V11Fields[] = {{32, W}, {36, W}, {40, W}, {44, W},  {52, W}, {72, W},
                                      {76, W}, {80, W}, {84, W}, {288, W}, {292, W}};
constexpr Field kReply6EntryFields[] = {{0, W}, {4, W}, {8, W}, {12, W}, {16, L}, {24, L}};
constexpr Block kReply6Entry = {kReply6EntryFields};
constexpr Block kReply6V10 = {kReply6V10Fields, 92, 96, 32, &kReply6Entry};
constexpr Block kReply6V11 = {kReply6V11Fields, 92, 96, 32, &kReply6Entry};

// A row applies from its family on, until a row of a newer family for the
// same code takes over.
struct RequestLayout {
    std::uint32_t command;
    Family from;
    Payload payload;
};

constexpr RequestLayout kRequests[] = {
    {3, kFamily10, BlockPayload<kWords32To36>},
    {5, kFamily10, HeaderOnly},
    {5, kFamily12, BlockPayload<kWords32To36>},
    {7, kFamily10, BlockPayload<kDataRequest>},
    {8, kFamily10, BlockPayload<kDataRequest>},
    {12, kFamily10, BlockPayload<kWord32>},
    {13, kFamily10, ConvertUnitSetupBlock},
    {14, kFamily10, ConvertRowTable},
    {15, kFamily10, BlockPayload<kWord32>},
    {16, kFamily10, BlockPayload<kWords32To36>},
    {17, kFamily10, ConvertCalibrationRecords},
    {21, kFamily10, BlockPayload<kWords32To36>},
    {23, kFamily10, BlockPayload<kCommand23V10>},
    {23, kFamily11, BlockPayload<kWords32To48>},
    {24, kFamily10, BlockPayload<kWordList>},
    {26, kFamily11, ConvertWordPairTable},
    {27, kFamily11, BlockPayload<kWordList>},
    {28, kFamily11, BlockPayload<kWordList>},
    {29, kFamily11, BlockPayload<kWordList>},
    {0x8001, kFamily10, BlockPayload<kCommand8001>},
    {0x8002, kFamily10, BlockPayload<kCommand8002>},
};

struct ReplyLayout {
    std::uint32_t code;
    Family from;
    std::uint32_t largest; // longest message accepted
    Payload payload;
};

constexpr ReplyLayout kReplies[] = {
    {0x10004, kFamily10, 328, BlockPayload<kUnitInformation>},
    {0x10005, kFamily10, 11560, ConvertChannelList},
    {0x10005, kFamily12, 24048, ConvertChannelList},
    {0x10006, kFamily10, 288, BlockPayload<kReply6V10>},
    {0x10006, kFamily11, 296, BlockPayload<kReply6V11>},
    {0x10007, kFamily10, 24576, ConvertDataBlock7},
    {0x10008, kFamily10, 24544, ConvertDataBlock8},
    {0x10008, kFamily12, 24536, ConvertDataBlock8},
    {0x10009, kFamily10, 9864, ConvertUnitSetupBlock},
    {0x10009, kFamily13, 11784, ConvertUnitSetupBlock},
    {0x1000A, kFamily10, 96, HeaderOnly},
    {0x1000B, kFamily10, 4936, ConvertCalibrationRecords},
    {0x1000D, kFamily10, 64, BlockPayload<kWords32To56>},
    {0x1000E, kFamily10, 64, BlockPayload<kWords32To56>},
    {0x10010, kFamily10, 40, BlockPayload<kWord32>},
    {0x10012, kFamily10, 40, BlockPayload<kWord32>},
    {0x10015, kFamily10, 40, HeaderOnly},
    {0x10019, kFamily11, 520, ConvertWordPairTable},
    {0x1001C, kFamily11, 520, ConvertWord32AndWordPairTable},
    {0x1001D, kFamily11, 520, ConvertWord32AndWordPairTable},
};
// Any other reply is a header of 32 bytes.
constexpr ReplyLayout kHeaderReply = {0, kFamily10, 32, HeaderOnly};

// The row of a code for a family: the newest row not newer than the family.
const RequestLayout* FindRequest(std::uint32_t command, Family family) {
    const RequestLayout* found = nullptr;
    for (const RequestLayout& row : kRequests)
        if (row.command == command && row.from <= family && (!found || row.from > found->from))
            found = &row;
    return found;
}

const ReplyLayout* FindReply(std::uint32_t code, Family family) {
    const ReplyLayout* found = nullptr;
    for (const ReplyLayout& row : kReplies)
        if (row.code == code && row.from <= family && (!found || row.from > found->from))
            found = &row;
    return found ? found : &kHeaderReply;
}

std::uint32_t HostWord(const BYTE* message, int offset) {
    return static_cast<std::uint32_t>(GetMessageWord(message, offset));
}

std::uint32_t WireWord(const BYTE* message, int offset) {
    return Swapped(HostWord(message, offset));
}

} // namespace

void MessageToNetworkOrder(BYTE* message) {
    std::uint64_t limit = std::min<std::uint64_t>(HostWord(message, kUnitMessageLengthOffset),
                                                  kUnitReceiveBufferSize);
    Family family = kFamily10;
    bool known = FindFamily(HostWord(message, kUnitMessageVersionOffset), &family);
    const RequestLayout* layout =
        known ? FindRequest(HostWord(message, kUnitMessageCommandOffset), family) : nullptr;
    Codec codec(message, limit, false, family);
    codec.Fields(0, kRequestHeader);
    if (layout) layout->payload(codec);
}

BOOL MessageToHostOrder(BYTE* message) {
    std::uint32_t length = WireWord(message, kUnitMessageLengthOffset);
    if (length < kUnitMessageMinimumSize) return FALSE;
    Family family;
    if (!FindFamily(WireWord(message, kUnitMessageVersionOffset), &family)) {
        MessageHeaderToHostOrder(message);
        return FALSE;
    }
    const ReplyLayout* layout = FindReply(WireWord(message, kUnitMessageCommandOffset), family);
    if (length > layout->largest) return FALSE;
    Codec codec(message, length, true, family);
    codec.Fields(0, kReplyHeader);
    layout->payload(codec);
    return TRUE;
}

void MessageHeaderToNetworkOrder(BYTE* message) {
    Codec codec(message, kUnitMessageMinimumSize, false, kFamily10);
    codec.Fields(0, kRequestHeader);
}

void MessageHeaderToHostOrder(BYTE* message) {
    Codec codec(message, kUnitMessageMinimumSize, true, kFamily10);
    codec.Fields(0, kReplyHeader);
}
