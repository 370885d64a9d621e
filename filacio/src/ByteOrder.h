// The byte-order codec of the data files, shared by the reader and the
// writer. Converting is its own inverse, so one set of routines turns file
// order into host order and back. Every access goes through memcpy: stored
// blocks are not aligned.
#pragma once

#include "Filacio.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace filacio {

// True when numbers stored with this byte-order flag must be reversed on
// this host (flag 0: big-endian file).
inline bool NeedsSwap(BYTE orderFlag) {
    const bool fileBig = orderFlag == 0;
    return fileBig != (std::endian::native == std::endian::big);
}

inline void Swap2(BYTE* p) {
    std::swap(p[0], p[1]);
}
inline void Swap4(BYTE* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}
inline void Swap8(BYTE* p) {
    for (int i = 0; i < 4; ++i)
        std::swap(p[i], p[7 - i]);
}

template <class T> T Load(const BYTE* p, bool swap) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    BYTE b[sizeof(T)];
    std::memcpy(b, p, sizeof(T));
    if (swap) {
        if constexpr (sizeof(T) == 2) Swap2(b);
        if constexpr (sizeof(T) == 4) Swap4(b);
        if constexpr (sizeof(T) == 8) Swap8(b);
    }
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

template <class T> void Store(BYTE* p, T v, bool swap) {
    std::memcpy(p, &v, sizeof(T));
    if (swap) {
        if constexpr (sizeof(T) == 2) Swap2(p);
        if constexpr (sizeof(T) == 4) Swap4(p);
        if constexpr (sizeof(T) == 8) Swap8(p);
    }
}

// In-place conversions of stored records (file order <-> host order).
void SwapUnitHeader(BYTE* record);
void SwapFifoHeader(BYTE* record);
// A channel record of the given stored size holding `alarmsHeld` settings.
void SwapChannel(BYTE* record, int recordSize, int alarmsHeld);
void SwapConstant(BYTE* record);
void SwapMath(BYTE* record);
void SwapTimer(BYTE* record);
void SwapGroup(BYTE* record); // name and 32 display slots
void SwapMark(BYTE* record);
void SwapTime(BYTE* kqTime);             // two int32, seconds first
void SwapSample(BYTE* sample, int size); // 4: two int16; 6: int16 and 32-bit; others untouched

} // namespace filacio
