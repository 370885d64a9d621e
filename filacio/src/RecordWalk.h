// Walks over runs of fixed-size scan records: where the records of a read go,
// and the reading of a long run in a few contiguous pieces at once.
#pragma once

#include "Filacio.h"

#include <memory>

namespace filacio {

// Where the records of one read go. A read hands whole records to take() a
// batch at a time, in file order.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void take(const BYTE* records, LONG count, LONG stride) = 0;
    // A sink of its own that puts each record where this one would after
    // `index` more records; each piece of a split read fills one.
    virtual std::unique_ptr<RecordSink> from(LONG index) const = 0;
    // Moves on past `count` records that went through sinks made by from(),
    // so that what the caller sees ends where a single walk would leave it.
    virtual void skip(LONG count) = 0;
    // Stores what take() held back to finish a line of an array with the
    // records of the next batch; called where a walk ends, whole or not.
    virtual void finish() {}
};

// How many pieces a run of this many bytes is read in: 1 below the size where
// threads pay for themselves.
int PiecesFor(long long bytes);

// Reads `count` records of `stride` bytes from `offset` of the descriptor in
// `pieces` contiguous pieces, each on its own thread (the first on the
// caller's). Answers how many records arrived whole in order from the first
// before any failure: `count` when the whole run arrived. Records of later
// pieces may have been taken past a failure; the sink has moved on by the
// answered count only.
LONG ReadRecordPieces(int fd, long long offset, LONG count, LONG stride, RecordSink& sink,
                      int pieces);

} // namespace filacio
