/*
 * Walks a header image front to back and records where each variable-length block starts, then
 * uses those offsets to reverse the image's numbers in place. A block's position depends on the
 * sizes of all blocks before it, so the walk must follow storage order and stops at the first
 * inconsistency. SwapHeader takes its counts and offsets from the layout, not from the image, so
 * it works in either direction but needs a layout filled by a successful WalkHeader on that same
 * image.
 */
#include "HeaderLayout.h"

#include "ByteOrder.h"

#include <algorithm>

namespace filacio {
namespace {

constexpr int kNotDataFile = FILE_ACCESS_NOT_DATA_FILE;

// Reads the head words of the blocks in order, never past the image.
class Cursor {
public:
    Cursor(const BYTE* image, std::size_t size, bool swap)
        : m_image(image), m_size(size), m_swap(swap) {}

    // The sum is done in 64 bits, so a large count times record size is compared without wrapping.
    // A negative byte count is refused.
    bool has(long long bytes) const {
        return bytes >= 0 &&
               static_cast<long long>(m_pos) + bytes <= static_cast<long long>(m_size);
    }
    bool word(LONG* value) {
        if (!has(4)) return false;
        *value = Load<LONG>(m_image + m_pos, m_swap);
        m_pos += 4;
        return true;
    }
    // Skips count records of recordSize bytes; the block must lie inside the image.
    bool records(Block* block, LONG count, LONG recordSize) {
        // The block is filled in before the checks, so after a failed walk it may hold values that
        // were rejected. A negative count is refused here for every block; a zero count passes
        // with whatever record size is stored and leaves the position unchanged.
        block->count = count;
        block->recordSize = recordSize;
        block->records = m_pos;
        if (count < 0) return false;
        const long long bytes = static_cast<long long>(count) * recordSize;
        if (!has(bytes)) return false;
        m_pos += static_cast<std::size_t>(bytes);
        return true;
    }
    bool skip(std::size_t bytes) {
        if (!has(static_cast<long long>(bytes))) return false;
        m_pos += bytes;
        return true;
    }
    std::size_t pos() const { return m_pos; }

private:
    const BYTE* m_image;
    std::size_t m_size;
    bool m_swap;
    // Starts just past the comment length, which takes bytes 100 to 103.
    std::size_t m_pos = 104;
};

// A block with records must use the format's record size.
bool SizeOk(LONG count, LONG recordSize, LONG expected) {
    return count == 0 || recordSize == expected;
}

} // namespace

int AlarmsHeld(const HeaderLayout& l) {
    // Only the largest channel record has room for four settings; the two smaller sizes hold two,
    // so a stored 4 becomes 2 there.
    const int room = (l.channels.recordSize == kqformat::kChannelRecordSize) ? 4 : 2;
    return std::clamp<int>(l.alarmsPerChannel, 0, room);
}

int WalkHeader(const BYTE* image, std::size_t size, bool swap, HeaderLayout* l) {
    *l = HeaderLayout{};
    if (size < static_cast<std::size_t>(kFixedHeaderSize)) return kNotDataFile;
    l->headerSize = static_cast<LONG>(size);
    l->commentLength = Load<LONG>(image + 100, swap);

    Cursor c(image, size, swap);
    // The sign is tested before the conversion to an unsigned size. A comment of 10 bytes puts the
    // channel count at 104 + 10 = 114.
    if (l->commentLength < 0 || !c.skip(static_cast<std::size_t>(l->commentLength)))
        return kNotDataFile;

    LONG count = 0, recordSize = 0;
    // Channels.
    if (!c.word(&count) || !c.word(&recordSize) || !c.word(&l->alarmsPerChannel) ||
        !c.word(&l->alarmSize))
        return kNotDataFile;
    // These limits apply only when there are channels; an empty block's other head words are kept
    // unchecked.
    if (count > 0) {
        if (recordSize != kqformat::kChannelRecordSizeTwoAlarms &&
            recordSize != kqformat::kChannelRecordSizeExtra &&
            recordSize != kqformat::kChannelRecordSize)
            return kNotDataFile;
        if (l->alarmsPerChannel < 0 || l->alarmsPerChannel > kMaxAlarmSettings ||
            l->alarmSize != kAlarmSize)
            return kNotDataFile;
    }
    if (!c.records(&l->channels, count, recordSize)) return kNotDataFile;

    // Constants, math, timers: count and record size.
    struct Simple {
        Block* block;
        LONG expected;
    } simple[] = {{&l->constants, kConstantSize}, {&l->math, kMathSize}, {&l->timers, kTimerSize}};
    // The array order is the storage order, so its entries cannot be rearranged.
    for (const Simple& s : simple) {
        if (!c.word(&count) || !c.word(&recordSize) || !SizeOk(count, recordSize, s.expected) ||
            !c.records(s.block, count, recordSize))
            return kNotDataFile;
    }

    // Display groups.
    if (!c.word(&count) || !c.word(&recordSize) || !c.word(&l->slotsPerGroup) ||
        !c.word(&l->slotSize))
        return kNotDataFile;
    if (count > 0 && (recordSize != kGroupSize || l->slotsPerGroup != kSlotsPerGroup ||
                      l->slotSize != kSlotSize))
        return kNotDataFile;
    if (!c.records(&l->groups, count, recordSize)) return kNotDataFile;

    // Marks.
    if (!c.word(&count) || !c.word(&recordSize) || !SizeOk(count, recordSize, kMarkSize) ||
        !c.records(&l->marks, count, recordSize))
        return kNotDataFile;

    // Referenced files.
    l->refGuid = c.pos();
    // This block's head is a count alone, so the record size of 8 is supplied here: 3 files take
    // 24 bytes.
    if (!c.skip(16) || !c.word(&count) || !c.records(&l->refFiles, count, 8)) return kNotDataFile;

    // Unit count, the last field.
    l->unitCountOffset = c.pos();
    // Bytes after the unit count do not make the walk fail.
    if (!c.word(&l->unitCount)) return kNotDataFile;
    if (l->unitCount < 0 || l->unitCount > kMaxUnits) return kNotDataFile;
    return 0;
}

void SwapHeader(BYTE* image, const HeaderLayout& l) {
    // Fixed fields by width: four bytes here, then two and eight below. Bytes 0 to 3 and 32 to 47
    // are left as they stand.
    static const int words4[] = {4, 8, 16, 20, 24, 28, 56, 60, 80, 84, 88, 92, 96, 100};
    for (int off : words4)
        Swap4(image + off);
    Swap2(image + 12);
    Swap2(image + 14);
    Swap8(image + 48);
    Swap8(image + 64);
    Swap8(image + 72);

    // Head words lie directly before the records, so they are reached backwards. With an empty
    // comment the channel records start at 120 and the four words swapped are at 116, 112, 108 and
    // 104.
    auto swapHead = [&](const Block& b, int words) {
        for (int i = 1; i <= words; ++i)
            Swap4(image + b.records - 4 * i);
    };
    swapHead(l.channels, 4);
    const int alarms = AlarmsHeld(l);
    // The stride comes from the layout because three channel record sizes are accepted.
    for (LONG i = 0; i < l.channels.count; ++i)
        SwapChannel(image + l.channels.records + i * l.channels.recordSize, l.channels.recordSize,
                    alarms);
    swapHead(l.constants, 2);
    for (LONG i = 0; i < l.constants.count; ++i)
        SwapConstant(image + l.constants.records + i * 16);
    swapHead(l.math, 2);
    for (LONG i = 0; i < l.math.count; ++i)
        SwapMath(image + l.math.records + i * 136);
    swapHead(l.timers, 2);
    for (LONG i = 0; i < l.timers.count; ++i)
        SwapTimer(image + l.timers.records + i * 16);
    swapHead(l.groups, 4);
    for (LONG i = 0; i < l.groups.count; ++i)
        SwapGroup(image + l.groups.records + static_cast<std::size_t>(i) * kGroupSize);
    swapHead(l.marks, 2);
    for (LONG i = 0; i < l.marks.count; ++i)
        SwapMark(image + l.marks.records + i * 32);
    // One word only: the 16 bytes at refGuid come before the count and are not reversed.
    swapHead(l.refFiles, 1);
    for (LONG i = 0; i < l.refFiles.count; ++i)
        Swap8(image + l.refFiles.records + i * 8);
    Swap4(image + l.unitCountOffset);
}

} // namespace filacio
