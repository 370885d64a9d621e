/*
 * Keeps a fixed set of channel slots filled with samples read from a file and lets the requested
 * channels refer to them. A request goes through LoadChannels, which reuses slots that already
 * carry the wanted channel number and passes the rest to LoadInto together with the least used
 * slots. LoadInto gives each slot its new record, groups the channels by FIFO and has ReadFifo
 * fetch the samples, in one pass where the layout allows it. The slots' number, hit mark and use
 * counter carry the state from one load to the next.
 */
#include "GKQChannelDataReader.h"

#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"
#include "StatusDisplay.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "KqFormat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGKQChannelDataReader, CGChannel);

namespace {

CGKQChannelData* DataOf(CGKQChannel* channel) {
    return channel ? channel->GetChannelData() : nullptr;
}

// An empty slot names no channel (0 would be the first channel of unit 0).
void MarkEmpty(CGKQChannel* slot) {
    slot->Record().number = -1;
}

// The Status dialog of one load, shown only when the load is large.
class LoadProgress {
public:
    // A null m_display means that no dialog is shown, so the other methods test it first.
    explicit LoadProgress(bool wanted)
        : m_display(wanted ? ViewerFrameServices().GetStatusDisplay() : nullptr) {
        if (!m_display) return;
        CString text;
        text.LoadString(IDS_READING_CHANNEL_DATA);
        m_display->Show(text);
    }
    // Closing here covers every return from LoadInto, failed reads included.
    ~LoadProgress() {
        if (m_display) m_display->Close();
    }
    void Set(int done, int total) {
        // The percentage is rounded down: 3 of 8 channels gives 37.
        if (m_display && total > 0) m_display->SetProgress(done * 100 / total);
    }

private:
    CStatusDisplay* m_display;
};

// The channels of one FIFO of the opened file, in ascending scan position.
std::vector<KQFileChannelR0102> FifoChannels(CFilacio& access, int unit, int fifo) {
    // Zeroed first, so a call that fills in nothing leaves a count of 0 and the loop does not run.
    KQFileFacts facts{};
    access.GetKqFileFacts(&facts);
    std::vector<KQFileChannelR0102> out;
    for (int i = 0; i < facts.channelCount; ++i) {
        KQFileChannelR0102 r{};
        if (access.GetKqFileChannelInfo(i, &r) != 0) continue;
        if (r.unitIndex == unit && r.fifoIndex == fifo) out.push_back(r);
    }
    // Entries with equal scan positions end up next to each other; ReadFifo relies on that to
    // notice a position that is not unique.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.scanPosition < b.scanPosition; });
    return out;
}

// The low byte of a type is taken as the value's size in bytes, so a type ending in 0x08 is
// refused.
bool StoredSizeKnown(LONG type) {
    const int size = type & 0xFF;
    return size == 2 || size == 4;
}

} // namespace

// Each slot gets a data object at once, because the load code uses DataOf(slot) without a null
// test.
CGKQChannelDataReader::CGKQChannelDataReader(CGCore* document, int id) : CGChannel(document, id) {
    for (int i = 0; i < kSlotCount; ++i) {
        auto* slot = new CGKQChannel(this, i);
        MarkEmpty(slot);
        new CGKQChannelData(slot, 0);
    }
}

// Gives null outside 0 to kSlotCount - 1; the callers here stay inside that range and use the
// result untested.
CGKQChannel* CGKQChannelDataReader::Slot(int index) const {
    return index >= 0 && index < kSlotCount ? static_cast<CGKQChannel*>(GetChild(index)) : nullptr;
}

CGKQDocument* CGKQChannelDataReader::Document() const {
    CGCore* p = GetParent();
    return p && p->IsKindOf(GRECORD(CGKQDocument)) ? static_cast<CGKQDocument*>(p) : nullptr;
}

// Returns 1 on success and 0 on failure. Null entries in channels are passed over, except in mode
// 1, which pairs channel i with slot i and does no matching by number.
int CGKQChannelDataReader::LoadChannels(CGKQChannel** channels, int count, int mode) {
    if (mode == 1) return LoadIntoFixedSlots(channels, count);
    std::vector<CGKQChannel*> slots(kSlotCount);
    for (int s = 0; s < kSlotCount; ++s)
        slots[s] = Slot(s);
    std::vector<CGKQChannel*> missing;
    for (int i = 0; i < count; ++i) {
        CGKQChannel* c = channels[i];
        if (!c) continue;
        auto hit = std::find_if(slots.begin(), slots.end(),
                                [c](CGKQChannel* s) { return s->GetNumber() == c->GetNumber(); });
        if (hit == slots.end()) {
            missing.push_back(c);
            continue;
        }
        (*hit)->m_hit = 1;
        // The channel sees the slot's samples even when another channel of
        // the same number was the one that loaded them.
        if (CGKQChannelData* d = DataOf(c); d && d != DataOf(*hit)) d->ReferTo(*DataOf(*hit));
    }
    // A request served wholly from the slots succeeds without opening the file.
    int result = 1;
    if (!missing.empty()) {
        // Slots hit by this request are left out, so a missing channel cannot overwrite samples
        // that another requested channel has just been given.
        std::vector<CGKQChannel*> candidates;
        for (CGKQChannel* s : slots)
            if (!s->m_hit) candidates.push_back(s);
        // Least used first; slots filled by the previous load (bit 30) come
        // last; equal counters stay in slot order.
        std::stable_sort(candidates.begin(), candidates.end(), [](CGKQChannel* a, CGKQChannel* b) {
            // With counters 3, 1 and 1 | kFilledLastLoad the order is 1, 3, then the freshly
            // filled slot, since the high bit outweighs any small count.
            return a->m_useCount < b->m_useCount;
        });
        // Cleared only after the sort, which needs the bit. The protection thus lasts until the
        // next load that has missing channels; LoadInto sets it again on the slots it fills.
        for (CGKQChannel* s : candidates)
            s->m_useCount &= ~kFilledLastLoad;
        // The shorter list sets the count, which keeps LoadInto's index inside both arrays.
        const int n = static_cast<int>(std::min(missing.size(), candidates.size()));
        result = LoadIntoFreeSlots(missing.data(), candidates.data(), n);
    }
    for (CGKQChannel* s : slots)
        if (s->m_hit) {
            // The mark is cleared after a failure too, or the next load would take the slot for
            // one in use. The counter rises once per request, however many channels hit the slot.
            s->m_hit = 0;
            if (result) s->m_useCount += 1;
        }
    return result;
}

int CGKQChannelDataReader::LoadIntoFreeSlots(CGKQChannel** missing, CGKQChannel** slots,
                                             int count) {
    return LoadInto(missing, slots, count, false);
}

int CGKQChannelDataReader::LoadIntoFixedSlots(CGKQChannel** channels, int count) {
    std::vector<CGKQChannel*> slots;
    for (int i = 0; i < std::min(count, kSlotCount); ++i)
        slots.push_back(Slot(i));
    return LoadInto(channels, slots.data(), static_cast<int>(slots.size()), true);
}

// Finds borrowers by comparing buffer addresses, so it has to run while the slot still holds its
// old samples. A slot without samples returns early, as its null pointer would match every channel
// that has no buffer.
void CGKQChannelDataReader::DropReferencesTo(CGKQChannel* slot) {
    CGKQDocument* doc = Document();
    const BYTE* samples = DataOf(slot)->GetBuffer();
    if (!doc || !doc->GetChannelManager() || !doc->GetChannelManager()->GetFirstChild() || !samples)
        return;
    CGCore* first = doc->GetChannelManager()->GetFirstChild();
    CGCore* c = first;
    // The children form a ring: the walk ends on coming back to the first one, not on null.
    do {
        CGKQChannelData* d = DataOf(static_cast<CGKQChannel*>(c));
        if (d && !d->IsOwner() && d->GetBuffer() == samples) d->DropReference();
        c = c->GetNext();
    } while (c != first);
}

int CGKQChannelDataReader::LoadInto(CGKQChannel** channels, CGKQChannel** slots, int count,
                                    bool fixed) {
    CGKQDocument* doc = Document();
    // An empty request succeeds even without a document; any other request needs one.
    if (!doc || count <= 0) return count <= 0 ? 1 : 0;
    LoadProgress progress(doc->NeedsReadProgress(channels, count) != 0);
    CFilacio access;
    // Opened before any slot is touched, so a file that cannot be opened leaves the slots' records
    // and samples as they were.
    if (access.openReadFileInfo(m_path) != 0) return 0;

    // Every slot takes its new channel's record; whoever still refers to
    // the slot's old samples lets go of them first.
    for (int i = 0; i < count; ++i) {
        DropReferencesTo(slots[i]);
        slots[i]->SetRecord(channels[i]->GetRecord(), channels[i]->GetIndex());
        slots[i]->ComputeScale();
        DataOf(slots[i])->ReleaseSamples();
    }

    // The channels of one FIFO are read together, FIFO by FIFO in the order
    // of the request.
    std::vector<std::pair<std::pair<LONG, LONG>, std::vector<int>>> fifos;
    // Members are indexes into both channels and slots. Requests for FIFOs 1, 0, 1 of one unit
    // give the groups {0, 2} and {1}.
    for (int i = 0; i < count; ++i) {
        const KQFileChannelR0102& r = channels[i]->GetRecord();
        const std::pair<LONG, LONG> key{r.unitIndex, r.fifoIndex};
        auto it = std::find_if(fifos.begin(), fifos.end(), [&](auto& f) { return f.first == key; });
        if (it == fifos.end()) {
            fifos.push_back({key, {}});
            // push_back may move the vector's storage, so the iterator is taken anew.
            it = fifos.end() - 1;
        }
        it->second.push_back(i);
    }

    int done = 0;
    for (auto& [key, members] : fifos) {
        const auto [unit, fifo] = key;
        const KQFileFifoHeaderR0102* h = doc->FifoHeader(unit, fifo);
        // A channel outside the file's units and FIFOs loads nothing.
        LONG scans = 0;
        // A -1 in either scan number leaves the count at 0; ReadFifo then reads nothing and still
        // reports success.
        if (h && h->firstScan != -1 && h->lastScan != -1)
            scans = doc->GetFifoDataCount(unit, fifo, access);
        if (!ReadFifo(access, channels, slots, members, unit, fifo, h ? scans : 0)) {
            for (int i : members) {
                DataOf(slots[i])->ReleaseSamples();
                // The record already names the new channel, so without this a later request would
                // find the number and take a slot that has no samples.
                MarkEmpty(slots[i]);
            }
            return 0;
        }
        for (int i : members) {
            CGKQChannel* s = slots[i];
            // A free slot starts again at 1, dropping the count earned by its former channel. It
            // carries no hit mark, so LoadChannels does not count it a second time.
            s->m_useCount = fixed ? s->m_useCount + 1 : (1 | kFilledLastLoad);
            if (CGKQChannelData* d = DataOf(channels[i])) d->ReferTo(*DataOf(s));
            progress.Set(++done, count);
        }
    }
    return 1;
}

// Returns 0 when memory or a read fails, and 1 otherwise, even if no channel had anything to read.
int CGKQChannelDataReader::ReadFifo(CFilacio& access, CGKQChannel** channels, CGKQChannel** slots,
                                    const std::vector<int>& members, int unit, int fifo,
                                    LONG scans) {
    // Buffers first: a channel whose values are neither 2 nor 4 bytes
    // loads nothing.
    std::vector<int> reading;
    for (int i : members) {
        const LONG type = channels[i]->GetDataType();
        if (!StoredSizeKnown(type) || scans <= 0) continue;
        if (!DataOf(slots[i])->AllocateForRead(scans, type & 0xFF)) {
            ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
            // All members let go, including those whose buffers were allocated before the failing
            // one.
            for (int j : members)
                DataOf(slots[j])->ReleaseSamples();
            return 0;
        }
        reading.push_back(i);
    }
    // The code below takes the first and last entry of a map that must not be empty.
    if (reading.empty()) return 1;

    // Where each channel lies among the FIFO's channels; the read spans
    // from the first asked for to the last, skipping the others.
    const std::vector<KQFileChannelR0102> layout = FifoChannels(access, unit, fifo);
    // Gives -1 when the scan position is absent or shared. With layout positions 0, 2, 2, 5, a
    // channel at 5 gets index 3 and one at 2 gets -1.
    auto position = [&](int i) -> int {
        const LONG scan = channels[i]->GetRecord().scanPosition;
        for (size_t k = 0; k < layout.size(); ++k)
            if (layout[k].scanPosition == scan) {
                const bool unique = k + 1 >= layout.size() || layout[k + 1].scanPosition != scan;
                return unique ? static_cast<int>(k) : -1;
            }
        return -1;
    };
    std::map<int, int> first; // layout position -> the first channel read into it
    std::vector<std::pair<int, int>> copies;
    bool together = true;
    for (int i : reading) {
        const int k = position(i);
        if (k < 0) {
            together = false;
            break;
        }
        // The read takes one buffer per layout position, so a second slot wanting the same channel
        // is filled by a copy afterwards.
        if (auto it = first.find(k); it != first.end())
            copies.push_back({i, it->second});
        else
            first[k] = i;
    }
    int rc = 0;
    if (together) {
        // The map is ordered by position. Channels at 2 and 5 need four buffers, and those for 3
        // and 4 keep a null pointer.
        const int lo = first.begin()->first, hi = first.rbegin()->first;
        std::vector<KQDllChReadBuffer> buffers(hi - lo + 1);
        for (int k = lo; k <= hi; ++k) {
            KQDllChReadBuffer& b = buffers[k - lo];
            b.type = layout[k].type;
            b.sampleSize = kqformat::StoredSampleSize(layout[k].type);
            b.next = nullptr;
            b.timeOffset = 0;
            // This also tests the channels lying between the requested ones, because the single
            // read passes over their values too.
            if (!StoredSizeKnown(layout[k].type)) together = false;
            if (auto it = first.find(k); it != first.end())
                b.next = DataOf(slots[it->second])->Buffer();
        }
        if (together)
            rc = access.GetKqFileFifoScans(unit, fifo, layout[lo].scanPosition, 0, scans,
                                           hi - lo + 1, buffers.data(), nullptr, nullptr);
    }
    if (!together) {
        // A layout the one-pass read cannot span: channel by channel.
        for (int i : reading) {
            const KQFileChannelR0102& r = channels[i]->GetRecord();
            // Clean-up is left to LoadInto, which releases and empties every member when this
            // returns 0.
            if (!DataOf(slots[i])->Load(access, r.type, unit, fifo, r.scanPosition, scans))
                return 0;
        }
        return 1;
    }
    if (rc != 0) {
        for (int j : members)
            DataOf(slots[j])->ReleaseSamples();
        if (rc == 7) ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
        return 0;
    }
    // Copied before the summaries are built, since the copied slots are summarised as well.
    for (auto [to, from] : copies)
        std::memcpy(DataOf(slots[to])->Buffer(), DataOf(slots[from])->GetBuffer(),
                    static_cast<size_t>(scans) * DataOf(slots[from])->GetSampleSize());
    std::vector<CGKQChannelData*> built;
    for (int i : reading)
        built.push_back(DataOf(slots[i]));
    CGKQChannelData::BuildRangeSummaries(built.data(), static_cast<int>(built.size()));
    return 1;
}
