/*
 * Reverses the numbers of stored records in place, working on raw bytes. The record routines name
 * the offset and width of their numbers, mostly as tables handed to one shared helper, and bytes
 * not named stay as they are. Nothing here looks at the byte-order flag or at buffer lengths: the
 * caller decides whether to convert and supplies a complete record.
 */
#include "ByteOrder.h"

#include <initializer_list>

namespace filacio {
namespace {

struct Field {
    int offset;
    int width;
};

// Widths other than 2, 4 and 8 are passed over silently. A field listed twice would be turned back
// to its old order.
void SwapFields(BYTE* record, std::initializer_list<Field> fields) {
    for (const Field& f : fields) {
        BYTE* p = record + f.offset;
        if (f.width == 2) Swap2(p);
        if (f.width == 4) Swap4(p);
        if (f.width == 8) Swap8(p);
    }
}

void SwapAlarm(BYTE* record) {
    SwapFields(record, {{0, 4}, {8, 8}, {16, 8}});
}

void SwapDispSlot(BYTE* slot) {
    SwapFields(slot, {{0, 4},
                      {4, 4},
                      {8, 4},
                      {12, 4},
                      {16, 4},
                      {20, 4},
                      {24, 8},
                      {32, 8},
                      {40, 4},
                      {44, 4},
                      {48, 4},
                      {52, 4},
                      {56, 8},
                      {64, 8},
                      {72, 4}});
}

} // namespace

void SwapUnitHeader(BYTE* r) {
    SwapFields(r, {{0, 4}, {4, 4}, {8, 8}, {16, 4}, {20, 4}});
}

void SwapFifoHeader(BYTE* r) {
    SwapFields(r, {{0, 4},
                   {4, 4},
                   {8, 4},
                   {12, 4},
                   {16, 8},
                   {24, 8},
                   {32, 4},
                   {36, 4},
                   {40, 4},
                   {44, 4},
                   {48, 4},
                   {52, 4},
                   {56, 4},
                   {60, 4},
                   {64, 4},
                   {68, 4}});
}

// The settings start at 128 and take 24 bytes each: two end at 176, where the 184-byte record has
// its last number, and four end at 224, where the full record has it. alarmsHeld must fit the
// record size, or the loop runs into what follows.
void SwapChannel(BYTE* r, int recordSize, int alarmsHeld) {
    SwapFields(r, {{0, 4}, {4, 4}, {64, 4}, {68, 4}, {72, 4}, {76, 4}});
    for (int i = 0; i < 6; ++i)
        Swap8(r + 80 + 8 * i);
    for (int i = 0; i < alarmsHeld; ++i)
        SwapAlarm(r + 128 + 24 * i);
    if (recordSize == 184) Swap4(r + 176);
    if (recordSize == kqformat::kChannelRecordSize) Swap4(r + 224);
}

void SwapConstant(BYTE* r) {
    Swap4(r + 12);
}
void SwapMath(BYTE* r) {
    SwapFields(r, {{0, 4}, {4, 4}});
}
void SwapTimer(BYTE* r) {
    SwapFields(r, {{0, 4}, {4, 4}, {8, 4}, {12, 4}});
}

// The last slot ends at 32 + 32 * 80, so the record must have 2592 bytes.
void SwapGroup(BYTE* r) {
    for (int slot = 0; slot < 32; ++slot)
        SwapDispSlot(r + 32 + 80 * slot);
}

void SwapMark(BYTE* r) {
    SwapFields(r, {{0, 2}, {2, 2}, {4, 4}, {8, 8}});
}

void SwapTime(BYTE* t) {
    Swap4(t);
    Swap4(t + 4);
}

void SwapSample(BYTE* s, int size) {
    if (size == 4) {
        Swap2(s);
        Swap2(s + 2);
    } else if (size == 6) {
        Swap2(s);
        Swap4(s + 2);
    }
}

} // namespace filacio
