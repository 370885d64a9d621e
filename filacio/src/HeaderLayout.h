// The one walker over a header image: where the comment, the six record
// blocks, the referenced files and the unit count lie, with every count and
// record size checked against the image and the limits of the format. The
// reader walks the image as read from the file, the writer the caller's image
// before it converts it.
#pragma once

#include "Filacio.h"

#include <cstddef>

namespace filacio {

// Limits of the format.
constexpr LONG kFixedHeaderSize = 192; // header of a file without comment and records
constexpr LONG kMaxUnits = 21;
constexpr LONG kMaxFifos = 4;
constexpr LONG kUnitHeaderSize = 24;
constexpr LONG kFifoHeaderSize = 72;
constexpr LONG kMaxScanBytes = 2176;
constexpr LONG kMaxAlarmSettings = 4;
constexpr LONG kAlarmSize = 24;
constexpr LONG kConstantSize = 16;
constexpr LONG kMathSize = 136;
constexpr LONG kTimerSize = 16;
constexpr LONG kGroupSize = 2592;
constexpr LONG kSlotsPerGroup = 32;
constexpr LONG kSlotSize = 80;
constexpr LONG kMarkSize = 32;

struct Block {
    LONG count = 0;
    LONG recordSize = 0;
    std::size_t records = 0; // offset of the first record in the image
};

struct HeaderLayout {
    LONG headerSize = 0;
    LONG commentLength = 0;
    Block channels;
    LONG alarmsPerChannel = 0;
    LONG alarmSize = 0;
    Block constants;
    Block math;
    Block timers;
    Block groups;
    LONG slotsPerGroup = 0;
    LONG slotSize = 0;
    Block marks; // marks as stored, empty records included
    std::size_t refGuid = 0;
    Block refFiles; // 8-byte file numbers
    std::size_t unitCountOffset = 0;
    LONG unitCount = 0;
};

// Alarm settings a stored channel record of this size can hold.
int AlarmsHeld(const HeaderLayout& layout);

// Walks an image of `size` bytes whose numbers must be reversed to be read
// when `swap` is set. Returns 0, or 4 when the image is not consistent.
int WalkHeader(const BYTE* image, std::size_t size, bool swap, HeaderLayout* layout);

// Reverses every number of a walked image in place (host order <-> file order).
void SwapHeader(BYTE* image, const HeaderLayout& layout);

} // namespace filacio
