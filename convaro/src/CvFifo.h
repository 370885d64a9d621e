// The data blocks (units) and FIFOs a conversion job converts, each FIFO
// with its selected channels and its plan of output files.
#pragma once

#include "ChunkLists.h"
#include "ConversionRequest.h"

#include "Filacio.h"

#include <functional>
#include <vector>

class CGKQCVUnit {
public:
    CGKQCVUnit(int unit, int block) : m_unit(unit), m_block(block) {}
    int m_unit;
    int m_block;
    KQFileUnitHeaderR0100 m_header{};
};

class CGKQCVFifo {
public:
    CGKQCVFifo(int unit, int block, int fifo, int firstRecord, int lastRecord)
        : m_unit(unit), m_block(block), m_fifo(fifo), m_firstRecord(firstRecord),
          m_lastRecord(lastRecord) {}

    // Reads the FIFO header and clamps the record range to the records the
    // FIFO holds; a last record that was scanned after the file's end is left
    // out for files that may hold one. false when the header cannot be read.
    bool SetRange(CFilacio& file, const KQFileFacts& facts);

    // Splits the FIFO into output files for the request's kind and layout.
    // countGroupChannels(g) counts the channels of display group g (1-based)
    // that this FIFO converts.
    void PlanOutputFiles(const ConversionRequest& request,
                         const std::function<int(int group)>& countGroupChannels);

    // Files the plan writes: (channel or group chunks) x record chunks; for
    // text 1 when that is above 0.
    int GetFileCount(const ConversionRequest& request) const;

    // The first selected channel record with this number, or null.
    const KQFileChannelR0102* FindChannel(int number) const;

    int m_unit, m_block, m_fifo;
    int m_firstRecord, m_lastRecord;
    KQFileFifoHeaderR0102 m_header{};
    std::vector<KQFileChannelR0102> m_channels; // sorted by channel number
    ChunkList m_records, m_channelChunks, m_groups;
};
