// The sample cache of a data document: 64 slots, each a channel with its
// sample buffer. A load finds the requested channels already held, reads the
// missing ones into the least-used slots (slots filled by the previous load
// come last) and makes each document channel refer to its slot's samples.
// The channels of one FIFO are read together in one pass over the file.
#pragma once

#include "GChannel.h"

#include "Filacio.h"

#include <vector>

class CGKQChannel;
class CGKQDocument;

class CGKQChannelDataReader : public CGChannel {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kSlotCount = 64;
    // Bit of a use counter: the slot was filled by the previous load.
    static constexpr LONG kFilledLastLoad = 0x40000000;

    CGKQChannelDataReader(CGCore* document, int id);

    void SetPath(const char* path) { m_path = path ? path : ""; }
    const CString& GetPath() const { return m_path; }

    // mode 1: channel i into slot i; any other mode: the cached load. 1/0.
    int LoadChannels(CGKQChannel** channels, int count, int mode);
    int LoadIntoFreeSlots(CGKQChannel** missing, CGKQChannel** slots, int count);
    int LoadIntoFixedSlots(CGKQChannel** channels, int count);

    CGKQChannel* Slot(int index) const;

private:
    CGKQDocument* Document() const;
    int LoadInto(CGKQChannel** channels, CGKQChannel** slots, int count, bool fixed);
    // Every document channel that refers to the slot's samples lets go.
    void DropReferencesTo(CGKQChannel* slot);
    // The members (indices into channels and slots) of one FIFO, scans
    // samples each, into their slots' new buffers. 1/0.
    int ReadFifo(CFilacio& access, CGKQChannel** channels, CGKQChannel** slots,
                 const std::vector<int>& members, int unit, int fifo, LONG scans);

    CString m_path;
};
