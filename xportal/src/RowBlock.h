// The cells of one block of rows a conversion hands to the writer at once,
// and the texts they point to, which live until the block is written. Also
// the last record time formatted, so that the records of one second share
// their date and clock texts.
#pragma once

#include "CellTexts.h"
#include "Sheetcvt.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <memory>

// Cells of the three kinds.
inline SheetcvtCell TextCell(const char* text) {
    SheetcvtCell cell;
    cell.u.text = text;
    cell.kind = SHEETCVT_CELL_STRING;
    cell.digits = 0;
    return cell;
}
inline SheetcvtCell NumberCell(double value, int decimals) {
    SheetcvtCell cell;
    cell.u.value = value;
    cell.kind = SHEETCVT_CELL_DOUBLE;
    cell.digits = decimals;
    return cell;
}
inline SheetcvtCell ExponentCell(double value, int digits) {
    SheetcvtCell cell;
    cell.u.value = value;
    cell.kind = SHEETCVT_CELL_EXP;
    cell.digits = digits;
    return cell;
}

class CRowBlock {
public:
    // Room for cells cells and textBytes bytes of texts; forgets the texts
    // and the time of the block before.
    void Start(size_t cells, size_t textBytes);
    SheetcvtCell* Cells() { return m_cellRoom.data.get(); }
    // The next size bytes of text room.
    char* TextSlot(size_t size);

    // Scratch room for count decoded values and status codes.
    double* Values(size_t count);
    int* Statuses(size_t count);

    // The time texts of the last time key formatted in this block.
    bool SameTime(LONGLONG key) const { return m_timeKnown && key == m_timeKey; }
    void SetTime(LONGLONG key, const char* date, const char* clock);
    const char* Date() const { return m_date; }
    const char* Clock() const { return m_clock; }
    // Local times of the records; kept from block to block of one
    // conversion, as a block lives no longer than its conversion.
    xportal::LocalClock& Local() { return m_local; }

private:
    // Grown, never cleared: every cell and text is written before it is read.
    template <typename T> struct Room {
        std::unique_ptr<T[]> data;
        size_t size = 0;
        T* Get(size_t count) {
            if (size < count) {
                data.reset(new T[count]);
                size = count;
            }
            return data.get();
        }
    };
    Room<SheetcvtCell> m_cellRoom;
    Room<char> m_texts;
    size_t m_textsUsed = 0;
    Room<double> m_values;
    Room<int> m_statuses;
    bool m_timeKnown = false;
    LONGLONG m_timeKey = 0;
    const char* m_date = "";
    const char* m_clock = "";
    xportal::LocalClock m_local;
};
