/*
 * Hands out pieces of buffers that are reused from block to block, so Start must come before any
 * text or cell is placed.
 */
#include "RowBlock.h"

void CRowBlock::Start(size_t cells, size_t textBytes) {
    m_cellRoom.Get(cells);
    m_texts.Get(textBytes);
    m_textsUsed = 0;
    m_timeKnown = false;
}

// Nothing is checked here: the sizes taken must not exceed the textBytes given to Start.
char* CRowBlock::TextSlot(size_t size) {
    char* slot = m_texts.data.get() + m_textsUsed;
    m_textsUsed += size;
    return slot;
}

double* CRowBlock::Values(size_t count) {
    return m_values.Get(count);
}

int* CRowBlock::Statuses(size_t count) {
    return m_statuses.Get(count);
}

void CRowBlock::SetTime(LONGLONG key, const char* date, const char* clock) {
    m_timeKnown = true;
    m_timeKey = key;
    m_date = date;
    m_clock = clock;
}
