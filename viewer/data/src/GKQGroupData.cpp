/*
 * Holds one display group: 32 channel slots as child objects, and a block of words for each pane
 * that lists its slots, its time base and its display state. Loading fills a slot first and then
 * appends it to the pane whose time base matches the channel's unit and fifo. ReloadPanes rebuilds
 * those lists from the data file, while the display words travel separately through the group
 * record. The slots must therefore have their channels before panes are assigned, and the panes
 * must be empty before slots are appended.
 */
#include "GKQGroupData.h"

#include "GKQChannel.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "SettingFile.h"

#include <algorithm>
#include <cstring>
#include <iterator>

GADGET_IMPLEMENT_CLASS(CGKQGroupData, CGCore);

namespace {
// The pane blocks follow the 32 slots in the group record.
constexpr size_t kRecordPanes = kqv::kGroupSlots + kqv::kSlotsPerGroup * kqv::kSlotSize;
constexpr size_t kPaneBytes = pane::kWords * 4;
static_assert(kRecordPanes + 4 * kPaneBytes == CGKQGroupData::kRecordSize);

// The pane words that hold the windows' display state.
bool IsDisplayWord(int w) {
    // Nine consecutive words from kDisplay1, plus kDisplay10. Pane words outside this set, such as
    // the slot lists and data times, are rebuilt by ReloadPanes and must not be taken from a
    // record.
    return (w >= pane::kDisplay1 && w <= pane::kDisplay1 + 8) || w == pane::kDisplay10;
}
} // namespace

// Repairs in place, word by word, so one bad value does not cost the others: a zone of 7 becomes 1
// and the grid pattern stays as read.
void pane::CheckDisplayWords(LONG* w) {
    // The windows index tables and divide by these words: anything a file
    // holds outside what they can show becomes the default once, here.
    if (std::find(std::begin(kZoomSteps), std::end(kZoomSteps), w[kZoom]) == std::end(kZoomSteps))
        w[kZoom] = 1;
    if (w[kZone] < 1 || w[kZone] > 6) w[kZone] = 1;
    if (w[kGridPattern] < 0 || w[kGridPattern] > 2) w[kGridPattern] = 0;
    // This bounds the selection by the slot count only; FindStatusChange still tests it against
    // the channels the pane really has.
    if (w[kSelected] < 0 || w[kSelected] >= CGKQGroupData::kSlots) w[kSelected] = 0;
    if (w[kStripWidth] < 0) w[kStripWidth] = 0;
}

// The new settings attach themselves to this parent, and SlotAt finds them again by id.
// SetDefaults may run before they exist because it touches no slot.
CGKQGroupData::CGKQGroupData(CGCore* manager, int id) : CGCore(manager, id) {
    SetDefaults();
    for (int s = 0; s < kSlots; ++s)
        new CGKQChannelDispSetting(this, s);
}

CGKQDocument* CGKQGroupData::Document() {
    return static_cast<CGKQDocument*>(FindAncestorOfKind(GRECORD(CGKQDocument)));
}

CGKQChannelDispSetting* CGKQGroupData::SlotAt(int slot) const {
    return slot >= 0 && slot < kSlots ? static_cast<CGKQChannelDispSetting*>(GetChild(slot))
                                      : nullptr;
}

// The buffer is cleared first because StoreGroupRecord writes 32 raw bytes of it, so the rest of a
// longer old name would reach the record. A null name gives an empty one.
void CGKQGroupData::SetName(const char* name) {
    std::memset(m_name, 0, sizeof m_name);
    if (name) std::strncpy(m_name, name, 32);
}

// Empties the channel lists but leaves the display words alone, so a reload keeps what the user
// sees. It must run before slots are assigned again, since AssignSlotToPane appends.
void CGKQGroupData::ResetPaneChannels() {
    for (int p = 0; p < kPanes; ++p) {
        LONG* w = m_panes[p];
        w[pane::kUnit] = -1;
        w[pane::kFifo] = -1;
        w[pane::kInterval] = 0;
        w[pane::kCount] = 0;
        for (int i = 0; i < 32; ++i) {
            w[pane::kChannels + i] = 0;
            w[pane::kSlots + i] = pane::kNoSlot;
            m_paneChannels[p][i] = nullptr;
        }
        w[pane::kFactor] = 1;
    }
}

// Resets the name and panes but not the slots, which ResetAll adds. The name takes the index plus
// one, so group 0 is numbered 1.
void CGKQGroupData::SetDefaults() {
    CString name;
    name.LoadString(IDS_GROUP_DEFAULT_NAME);
    CString text;
    text.Format(name, GetIndex() + 1);
    SetName(text);
    // Zeroing comes first because an empty pane is not all zero: ResetPaneChannels then sets unit
    // and fifo to -1 and the factor to 1.
    std::memset(m_panes, 0, sizeof m_panes);
    ResetPaneChannels();
    for (int p = 0; p < kPanes; ++p) {
        LONG* w = m_panes[p];
        w[68] = 0;
        w[69] = 1;
        w[70] = 1;
        w[pane::kSelected] = 0;
        w[72] = 1;
        w[pane::kColour1] = 0x02808080;
        w[pane::kColour2] = 0x025C5C5C;
        w[75] = 1;
        w[76] = 0;
        w[pane::kDisplay10] = 0;
    }
    m_channelCount = 0;
}

void CGKQGroupData::ResetAll() {
    SetDefaults();
    for (int s = kSlots - 1; s >= 0; --s)
        SlotAt(s)->SetDefaults();
}

// Expects empty panes. A slot that cannot be read ends the load with 0; the slots before it stay
// loaded and m_channelCount keeps its old value.
int CGKQGroupData::LoadFromFile(CFilacio& access, int index, int n) {
    char name[64] = {};
    access.GetKqFileGroupName(index, name);
    name[32] = 0;
    SetName(name);
    for (int i = 0; i < std::min(n, static_cast<int>(kSlots)); ++i) {
        if (!SlotAt(i)->ReadSlotRecord(access, index, i)) return 0;
        AssignSlotToPane(access, i);
    }
    m_channelCount = CountShownChannels();
    return 1;
}

// Fills the group with the k-th run of 32 channels: k = 2 starts at channel 64 and is named with
// number 3. The first absent channel ends the run.
int CGKQGroupData::LoadFromChannels(CFilacio& access, CGKQChannelManager* manager, int k, int n) {
    CString format, name;
    format.LoadString(IDS_GROUP_NAME);
    name.Format(format, k + 1);
    SetName(name);
    for (int i = 0; i < std::min(n, static_cast<int>(kSlots)); ++i) {
        CGKQChannel* channel = manager->ChannelAt(kSlots * k + i);
        if (!channel) break;
        SlotAt(i)->InitFromChannel(channel, i);
        AssignSlotToPane(access, i);
    }
    m_channelCount = CountShownChannels();
    return 1;
}

// Counts slots that have a channel, whether or not they are switched on for display;
// CountVisibleChannels asks for that.
int CGKQGroupData::CountShownChannels() {
    int n = 0;
    for (int s = 0; s < kSlots; ++s)
        n += SlotAt(s)->GetChannel() ? 1 : 0;
    return n;
}

int CGKQGroupData::HasChannels() {
    return CountShownChannels() > 0 ? 1 : 0;
}

int CGKQGroupData::CountVisibleChannels() {
    int n = 0;
    for (int s = 0; s < kSlots; ++s)
        n += SlotAt(s)->IsShown() ? 1 : 0;
    return n;
}

// The index of the matching time base is also the pane index, so kTimeBases must not exceed the
// number of panes. A channel without a matching time base stays in its slot but appears in no
// pane.
void CGKQGroupData::AssignSlotToPane(CFilacio& access, int slot) {
    CGKQChannelDispSetting* setting = SlotAt(slot);
    CGKQChannel* channel = setting ? setting->GetChannel() : nullptr;
    CGKQDocument* doc = Document();
    if (!channel || !doc) return;
    const LONG u = channel->GetRecord().unitIndex;
    const LONG f = channel->GetRecord().fifoIndex;
    int p = 0;
    while (p < CGKQDocument::kTimeBases &&
           !(doc->m_timeBases[p].unit == u && doc->m_timeBases[p].fifo == f))
        ++p;
    if (p == CGKQDocument::kTimeBases) return;
    const KQTimeBase& t = doc->m_timeBases[p];
    LONG* w = m_panes[p];
    w[pane::kUnit] = u;
    w[pane::kFifo] = f;
    w[pane::kInterval] = t.interval;
    w[pane::kFactor] = t.factor;
    const LONG n = w[pane::kCount];
    // Appends at position n. The pane's selection word is such a position, not a slot number.
    if (n >= 0 && n < kSlots) {
        m_paneChannels[p][n] = channel;
        w[pane::kSlots + n] = slot;
        w[pane::kCount] = n + 1;
    }
    const KQFileFifoHeaderR0102* h = doc->FifoHeader(u, f);
    // A fifo without scans keeps its channel in the pane, but with no data to show.
    if (!h || h->firstScan == -1 || h->lastScan == -1) {
        w[pane::kDataCount] = 0;
        return;
    }
    w[pane::kDataCount] = doc->GetFifoDataCount(u, f, access);
    w[pane::kStartSeconds] = t.start.seconds;
    w[pane::kStartMs] = t.start.milliseconds;
    w[pane::kEndSeconds] = t.end.seconds;
    w[pane::kEndMs] = t.end.milliseconds;
}

// The panes are emptied before the file is opened, so after a failure they list no channels.
// ApplyGroupRecord relies on the result to decide whether to restore the display words.
int CGKQGroupData::ReloadPanes() {
    ResetPaneChannels();
    CGKQDocument* doc = Document();
    CFilacio access;
    if (!doc || access.openReadFileInfo(doc->GetFullPath()) != 0) {
        ViewerFrameServices().ShowMessage(kMsgCantReadFile, nullptr);
        return 0;
    }
    for (int s = 0; s < kSlots; ++s)
        AssignSlotToPane(access, s);
    m_channelCount = CountShownChannels();
    return 1;
}

void CGKQGroupData::NormaliseAll() {
    for (int s = kSlots - 1; s >= 0; --s)
        SlotAt(s)->Normalise();
}

// Walks from i0 one sample at a time and returns the time where the selected channel's alarm bits
// begin or end. With alarm on samples 15 to 17, a forward search from 10 gives 15 and one from 15
// gives 17. When nothing is found the time of i0 comes back; a bad pane gives -1 milliseconds.
KQTime CGKQGroupData::FindStatusChange(LONGLONG i0, int p, int forward) {
    if (p < 0 || p >= kPanes) return KQTime{0, -1};
    const LONG* w = m_panes[p];
    const KQTime start{w[pane::kStartSeconds], w[pane::kStartMs]};
    const LONGLONG interval = static_cast<LONGLONG>(w[pane::kInterval]) * w[pane::kFactor];
    auto timeOf = [&](LONGLONG i) {
        return IndexToTime(start.seconds, start.milliseconds, i, interval);
    };
    // Both words come from the display-setting files: a selection outside
    // the pane's channels, or a slot of none, has nothing to search.
    const LONG selected = w[pane::kSelected];
    if (selected < 0 || selected >= w[pane::kCount] || selected >= kSlots) return timeOf(i0);
    CGKQChannelDispSetting* setting = SlotAt(w[pane::kSlots + selected]);
    if (!setting) return timeOf(i0);

    const LONGLONG n = w[pane::kDataCount];
    auto classAt = [&](LONGLONG j) {
        // Outside the data the class shares no bit with the low four, so an alarm lasting to the
        // edge counts as ending there.
        if (j < 0 || j >= n) return 0xF0;
        int alarms = 0, status = 0;
        setting->GetStatusAt(j, &alarms, &status);
        return alarms & 0x0F;
    };
    int g = 0, status = 0;
    setting->GetStatusAt(i0, &g, &status);
    const LONGLONG step = forward ? 1 : -1;
    for (LONGLONG j = i0 + step;; j += step) {
        const int l = classAt(j);
        const bool beyond = forward ? j >= n : j < 0;
        if (l != g) {
            // A bit went out: the answer is the last sample that had it. If that is i0 itself the
            // search goes on, otherwise a repeated call would stay in place.
            if ((g & ~l) && j - step != i0) return timeOf(j - step);
            // A bit came on at j. Beyond the data this is only the edge class, so i0 is returned.
            if (l & ~g) return timeOf(forward ? (j > n - 1 ? i0 : j) : (j < 0 ? i0 : j));
            g = l;
        }
        // Past the data nothing changes any more.
        if (beyond) return timeOf(i0);
    }
}

// The order matters: ReloadPanes reads the channels that the slot records set, and the display
// words go on top of the rebuilt panes. If the reload fails, the present display words stay.
void CGKQGroupData::ApplyGroupRecord(const BYTE* record) {
    char name[33] = {};
    // The stored name may fill its 32 bytes without a terminator; the 33rd byte supplies it.
    std::memcpy(name, record, 32);
    SetName(name);
    for (int s = kSlots - 1; s >= 0; --s)
        SlotAt(s)->ApplySlotRecord(kqv::DecodeSlot(record + kqv::kGroupSlots + kqv::kSlotSize * s));
    if (ReloadPanes()) {
        for (int p = 0; p < kPanes; ++p)
            for (int w = 0; w < pane::kWords; ++w)
                if (IsDisplayWord(w))
                    m_panes[p][w] = kqv::GetLong(record + kRecordPanes + kPaneBytes * p + 4 * w);
        for (int p = 0; p < kPanes; ++p)
            pane::CheckDisplayWords(m_panes[p]);
    }
    // The count follows the slots, whatever the record says.
    m_channelCount = CountShownChannels();
}

// Each slot is decoded, overlaid and encoded again, so fields that StoreSlotRecord does not set
// keep their value. The record must therefore hold defined contents on entry.
void CGKQGroupData::StoreGroupRecord(BYTE* record) {
    std::memcpy(record, m_name, 32);
    kqv::PutLong(record + kqv::kGroupChannelCount, m_channelCount);
    for (int s = kSlots - 1; s >= 0; --s) {
        BYTE* at = record + kqv::kGroupSlots + kqv::kSlotSize * s;
        KQFileDispChR0100 slot = kqv::DecodeSlot(at);
        SlotAt(s)->StoreSlotRecord(slot);
        kqv::EncodeSlot(at, slot);
    }
    for (int p = 0; p < kPanes; ++p)
        for (int w = 0; w < pane::kWords; ++w)
            kqv::PutLong(record + kRecordPanes + kPaneBytes * p + 4 * w, m_panes[p][w]);
}
