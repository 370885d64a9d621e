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
constexpr LONG kFixedHeaderSize = kqformat::kFixedHeaderSize;
constexpr LONG kMaxUnits = kqformat::kMaxUnits;
constexpr LONG kMaxFifos = kqformat::kMaxFifos;
constexpr LONG kUnitHeaderSize = kqformat::kUnitHeaderSize;
constexpr LONG kFifoHeaderSize = kqformat::kFifoHeaderSize;
constexpr LONG kMaxScanBytes = kqformat::kMaxScanRecordSize;
constexpr LONG kMaxAlarmSettings = kqformat::kAlarmSettingsPerChannel;
constexpr LONG kAlarmSize = kqformat::kAlarmSettingSize;
constexpr LONG kConstantSize = kqformat::kConstantRecordSize;
constexpr LONG kMathSize = kqformat::kMathRecordSize;
constexpr LONG kTimerSize = kqformat::kTimerRecordSize;
constexpr LONG kGroupSize = kqformat::kGroupRecordSize;
constexpr LONG kSlotsPerGroup = kqformat::kSlotsPerGroup;
constexpr LONG kSlotSize = kqformat::kSlotRecordSize;
constexpr LONG kMarkSize = kqformat::kMarkRecordSize;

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
