// How the records, channels and display groups of one FIFO are split into
// output files so that every sheet stays within its row and column limits.
#pragma once

#include "Filacio.h"

#include <functional>
#include <vector>

// One output file's share: record indices, raw channel numbers or 1-based
// display-group numbers, both ends included.
struct Chunk {
    int first;
    int last;
    bool operator==(const Chunk&) const = default;
};
using ChunkList = std::vector<Chunk>;

// Rows of data a sheet holds besides its 26 header and heading rows.
constexpr int kLotusRecordRows = 8166;
constexpr int kExcelRecordRows = 65510;
// Value columns besides the 4 label columns.
constexpr int kSheetChannelColumns = 252;

// Records first..last taken every step-th, perFile to a chunk; the last
// chunk ends on the last record the step reaches. Empty when last < first.
ChunkList RecordChunkList(int first, int last, int step, int perFile);

// Channel-number ranges of perFile channels each over channels sorted by
// number.
ChunkList ChannelChunkList(const std::vector<KQFileChannelR0102>& sorted, int perFile);

// Groups firstGroup..lastGroup, packed greedily so that no chunk holds more
// than limit channels; countGroupChannels(g) counts the channels of group g.
ChunkList GroupChunkList(int firstGroup, int lastGroup, int limit,
                         const std::function<int(int group)>& countGroupChannels);
