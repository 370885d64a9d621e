// The channels the data document keeps after the unit choice, as children in
// ascending channel number, and the building of the document's time bases.
#pragma once

#include "GKQChannel.h"

struct KQTimeBase;
class CGKQDocument;

class CGKQChannelManager : public CGKQChannel {
    GADGET_DECLARE_CLASS()

public:
    CGKQChannelManager(CGCore* parent, int id);

    // The first child (from the first child on) with that number; null when none.
    CGKQChannel* FindChannel(int number) const;
    // Ascending by number; equal numbers keep their order.
    void SortByNumber();
    // Each child's index := its position from 0.
    void Renumber();
    // Fills at most 4 entries of the table (all reset first) with the
    // distinct (unit, FIFO) pairs of the channels in ring order.
    void BuildTimeBases(CFilacio& access, KQTimeBase* table);
    // The child at position n, or null.
    CGKQChannel* ChannelAt(int n) const;

private:
    CGKQDocument* Document();
};
