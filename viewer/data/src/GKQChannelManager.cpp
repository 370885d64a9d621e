/*
 * Keeps the channels of a document as its children and finds, orders and numbers them. The
 * children form a ring, so the walks end on coming back to the first child and not at a null link.
 * Sorting moves the channels without touching their indexes, so Renumber has to follow where the
 * index must match the position. The manager also sums up the channels' FIFO headers in a table of
 * time bases.
 */
#include "GKQChannelManager.h"

#include "GKQDocument.h"

#include "ViewerHelpers.h"

GADGET_IMPLEMENT_CLASS(CGKQChannelManager, CGKQChannel);

CGKQChannelManager::CGKQChannelManager(CGCore* parent, int id) : CGKQChannel(parent, id) {
    // The manager is a channel by type; -1 is also the number a display setting has without a
    // channel.
    m_record.number = -1;
}

// Among channels with the same number the first in ring order is returned, and null when there is
// none.
CGKQChannel* CGKQChannelManager::FindChannel(int number) const {
    CGCore* first = GetFirstChild();
    if (!first) return nullptr;
    CGCore* c = first;
    do {
        auto* channel = static_cast<CGKQChannel*>(c);
        if (channel->GetNumber() == number) return channel;
        c = c->GetNext();
    } while (c != first);
    return nullptr;
}

CGKQChannel* CGKQChannelManager::ChannelAt(int n) const {
    return static_cast<CGKQChannel*>(n >= 0 ? GetChild(n) : nullptr);
}

// A selection sort through a temporary parent. It relies on Reparent adding at the end of the
// ring. The channel objects are moved, not copied, so pointers to them stay valid.
void CGKQChannelManager::SortByNumber() {
    CGCore holder(nullptr, 0);
    while (CGCore* c = GetFirstChild())
        c->Reparent(&holder);
    while (CGCore* first = holder.GetFirstChild()) {
        // The smallest number, the first one in ring order among equals.
        CGKQChannel* smallest = static_cast<CGKQChannel*>(first);
        for (CGCore* c = first->GetNext(); c != first; c = c->GetNext())
            if (static_cast<CGKQChannel*>(c)->GetNumber() < smallest->GetNumber())
                smallest = static_cast<CGKQChannel*>(c);
        smallest->Reparent(this);
    }
}

void CGKQChannelManager::Renumber() {
    int i = 0;
    for (CGCore* c = GetFirstChild(); c;
         c = c->GetNext() == GetFirstChild() ? nullptr : c->GetNext())
        static_cast<CGKQChannel*>(c)->SetIndex(i++);
}

CGKQDocument* CGKQChannelManager::Document() {
    return static_cast<CGKQDocument*>(FindAncestorOfKind(GRECORD(CGKQDocument)));
}

// The table must have room for kTimeBases entries. Each pair of unit and FIFO gets one entry, in
// the order in which the channels first name it, and the rest stay cleared.
void CGKQChannelManager::BuildTimeBases(CFilacio& access, KQTimeBase* table) {
    for (int e = 0; e < CGKQDocument::kTimeBases; ++e)
        table[e] = KQTimeBase{};
    CGKQDocument* doc = Document();
    CGCore* first = GetFirstChild();
    if (!doc || !first) return;
    int filled = 0;
    CGCore* c = first;
    do {
        const KQFileChannelR0102& r = static_cast<CGKQChannel*>(c)->GetRecord();
        // Moves on before the tests below, because continue jumps to the loop condition, which
        // compares the next channel with the first.
        c = c->GetNext();
        // A channel outside the file's units and FIFOs has no time base.
        const KQFileFifoHeaderR0102* h = doc->FifoHeader(r.unitIndex, r.fifoIndex);
        if (!h) continue;
        bool known = false;
        for (int e = 0; e < filled; ++e)
            known = known || (table[e].unit == r.unitIndex && table[e].fifo == r.fifoIndex);
        if (known) continue;
        KQTimeBase& t = table[filled++];
        t.interval = h->interval;
        t.factor = h->recordFactor;
        t.unit = r.unitIndex;
        t.fifo = r.fifoIndex;
        t.count = doc->GetFifoDataCount(r.unitIndex, r.fifoIndex, access);
        // A scan number of -1 means the header has no usable times, so the document's times stand
        // in and the count is zero.
        if (h->firstScan == -1 || h->lastScan == -1) {
            t.start = doc->m_facts.startTime;
            t.end = doc->m_facts.endTime;
            t.count = 0;
        } else {
            t.start = h->firstTime;
            t.end = h->lastTime;
        }
        if (!doc->m_units.empty() && doc->IsVirtualUnit(r.unitIndex)) {
            RoundUpTo100ms(t.start);
            const LONGLONG step = static_cast<LONGLONG>(t.interval) * t.factor;
            // The last of 11 samples has index 10, hence count - 1. With no samples that would be
            // index -1, before the start, so the next line sets the end to the start.
            t.end = IndexToTime(t.start.seconds, t.start.milliseconds, t.count - 1, step);
            if (t.count == 0) t.end = t.start;
        }
    } while (c != first && filled < CGKQDocument::kTimeBases);
}
