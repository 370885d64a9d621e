/*
 * Reads the alarms of a document's data file once and keeps them as child gadgets that can be
 * sorted and counted. LoadAlarms links the manager under the document and starts ReadAlarms, which
 * lets the file library fill one fixed buffer for the channels that have alarm settings, then
 * makes a CGKQAlarmData for each accepted interval. The alarms point into that buffer, so the
 * buffer is never reallocated while they exist. Sorting reorders the child ring itself, and the
 * m_directions bits remember which way each column goes next.
 */
#include "GKQAlarmDataManager.h"

#include "GKQChannel.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"
#include "StatusDisplay.h"
#include "ViewerFrameServices.h"
#include "ViewerResource.h"

#include <algorithm>
#include <new>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGKQAlarmDataManager, CGCore);

namespace {

constexpr int kAlarmManagerId = 5;

// The Status dialog of one read, with the share of the scans walked.
class ReadProgress {
public:
    ReadProgress() : m_display(ViewerFrameServices().GetStatusDisplay()) {
        if (!m_display) return;
        CString text;
        text.LoadString(IDS_READING_ALARM_DATA);
        m_display->Show(text);
    }
    ~ReadProgress() {
        if (m_display) m_display->Close();
    }
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;

    // m_shown starts at -1, so a first value of 0 is displayed too; after that the display is
    // touched only when the percentage changes.
    void Set(int percent) {
        percent = std::clamp(percent, 0, 100);
        if (m_display && percent != m_shown) m_display->SetProgress(percent);
        m_shown = percent;
    }
    // Callback for the file library; context is the ReadProgress passed with it. Multiplying
    // before dividing keeps the fraction: 3 of 8 scans give 300 / 8 = 37. A total of 0 is ignored,
    // which avoids dividing by it.
    static void OnScans(void* context, LONGLONG done, LONGLONG total) {
        if (total > 0)
            static_cast<ReadProgress*>(context)->Set(static_cast<int>(done * 100 / total));
    }

private:
    CStatusDisplay* m_display;
    int m_shown = -1;
};

} // namespace

CGKQAlarmDataManager::CGKQAlarmDataManager(CGCore* parent, int id)
    : CGCore(parent, id),
      m_buffer(CheckAlloc(new (std::nothrow) KQDllAlarmData[kCapacity](), "ReadAlarms")) {}

// The loop takes the first child again each time, so it relies on an alarm unlinking itself from
// its parent when deleted.
CGKQAlarmDataManager::~CGKQAlarmDataManager() {
    // The alarms point into the buffer: they go first.
    while (CGCore* alarm = GetFirstChild())
        delete alarm;
    delete[] m_buffer;
}

void CGKQAlarmDataManager::ReadAlarms() {
    auto* document = dynamic_cast<CGKQDocument*>(GetParent());
    CGKQChannelManager* channels = document ? document->GetChannelManager() : nullptr;
    if (!m_buffer || !channels) return;
    CFilacio access;
    if (access.openReadFileInfo(m_path.c_str()) != 0) return;
    // Created after the file has opened, so a failed open shows no dialog. Its destructor closes
    // the dialog on every return below.
    ReadProgress progress;

    // The channels with an alarm setting, in the document's order.
    const int settings = std::clamp<int>(document->m_facts.alarmsPerChannel, 0, 4);
    std::vector<CGKQChannel*> watched;
    std::vector<KQDllAlarmChannel> list;
    for (int n = 0; CGKQChannel* channel = channels->ChannelAt(n); ++n) {
        KQFileChannelR0102& r = channel->Record();
        if (std::none_of(r.alarms, r.alarms + settings, [](const auto& a) { return a.type != 0; }))
            continue;
        watched.push_back(channel);
        // watched and list grow together, so entry k of both means the same channel. The entry
        // carries a pointer to the record's own alarm settings, so the records must stay in place
        // during the read.
        list.push_back(KQDllAlarmChannel{r.unitIndex, r.fifoIndex, r.scanPosition, r.number,
                                         (r.type & 0xFF) + 2, settings, r.alarms, 0, 0, 0});
    }
    if (list.empty()) return;

    m_count = 0;
    access.GetKqFileChsAlarmData(static_cast<LONG>(list.size()), list.data(), m_buffer, &m_count,
                                 kCapacity, &ReadProgress::OnScans, &progress);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const KQDllAlarmChannel& c = list[k];
        // A channel that filled the buffer still contributes the alarms that fitted; one with
        // another error is skipped. After the full channel the loop stops below.
        if (c.result != 0 && c.result != FILE_ACCESS_ALARM_BUFFER_FULL) continue;
        CGKQChannel* channel = watched[k];
        CString label, comment, tag;
        channel->GetLabel(0, label);
        channel->GetLabel(1, comment);
        channel->GetLabel(2, tag);
        const KQFileFifoHeaderR0102* header = document->FifoHeader(c.unit, c.fifo);
        // A missing header is replaced by a zeroed one, so the alarm is still listed, with a time
        // step of 0.
        const KQFileFifoHeaderR0102 fifo = header ? *header : KQFileFifoHeaderR0102{};
        const LONG unitWord = c.unit >= 0 && c.unit < static_cast<int>(document->m_units.size())
                                  ? document->m_units[c.unit].word
                                  : 0;
        // first and count select the channel's part of the shared buffer: 10 and 3 give entries
        // 10, 11 and 12, whose indexes also become the alarms' ids.
        for (int i = c.first; i < c.first + c.count; ++i) {
            auto* alarm =
                CheckAlloc(new (std::nothrow) CGKQAlarmData(nullptr, i, m_buffer + i, label, tag,
                                                            comment, fifo, unitWord),
                           "ReadAlarms");
            // Alarms already linked stay in the list when memory runs out.
            if (!alarm) return;
            alarm->LinkLast(this);
        }
        if (c.result == FILE_ACCESS_ALARM_BUFFER_FULL) break;
    }
    progress.Set(100);
}

void CGKQAlarmDataManager::Sort(int key) {
    std::vector<CGKQAlarmData*> list;
    // The siblings form a ring, so the walk ends when the next one is the first again, not at
    // null.
    for (CGCore* c = GetFirstChild(); c;
         c = (c->GetNext() == GetFirstChild()) ? nullptr : c->GetNext())
        list.push_back(static_cast<CGKQAlarmData*>(c));
    if (list.size() < 2) return;
    std::vector<CGKQAlarmData*> scratch(list.size());
    // Top-down merge sort: the first count / 2 alarms form the first half;
    // an alarm of the first half goes before the first alarm of the second
    // that it does not compare greater than, so equal alarms keep their order.
    auto sort = [&](auto&& self, std::size_t from, std::size_t to) -> void {
        const std::size_t n = to - from;
        if (n < 2) return;
        const std::size_t mid = from + n / 2;
        self(self, from, mid);
        self(self, mid, to);
        std::size_t a = from, b = mid, out = from;
        while (a < mid && b < to)
            scratch[out++] = list[a]->Compare(*list[b], key) > 0 ? list[b++] : list[a++];
        while (a < mid)
            scratch[out++] = list[a++];
        while (b < to)
            scratch[out++] = list[b++];
        std::copy(scratch.begin() + from, scratch.begin() + to, list.begin() + from);
    };
    // The alarms are still linked here, as Compare needs: it reaches the document's label mode and
    // end time through their parent.
    sort(sort, 0, list.size());
    // Taking every alarm out before adding any back makes the ring follow the sorted list exactly.
    for (CGKQAlarmData* alarm : list)
        alarm->UnlinkSelf();
    for (CGKQAlarmData* alarm : list)
        alarm->LinkLast(this);
}

// Sorts in the direction the bit holds, then flips it: a clear bit sorts ascending, and the next
// call for the same column sorts descending. Equal alarms keep their previous order both ways, so
// the second sort is not an exact reversal.
void CGKQAlarmDataManager::Toggle(int key, DWORD bit) {
    Sort((m_directions & bit) ? -key : key);
    m_directions ^= bit;
}

void CGKQAlarmDataManager::ToggleSortChannel() {
    Toggle(CGKQAlarmData::kKeyChannel, kDirChannel);
}
void CGKQAlarmDataManager::ToggleSortLevel() {
    Toggle(CGKQAlarmData::kKeyLevel, kDirLevel);
}
void CGKQAlarmDataManager::ToggleSortType() {
    Toggle(CGKQAlarmData::kKeyType, kDirType);
}
void CGKQAlarmDataManager::ToggleSortOnTime() {
    Toggle(CGKQAlarmData::kKeyOnTime, kDirOnTime);
}
void CGKQAlarmDataManager::ToggleSortOffTime() {
    Toggle(CGKQAlarmData::kKeyOffTime, kDirOffTime);
}

// Counts the alarms that overlap the range, both ends included. For 10 s to 20 s, alarms lasting 5
// to 10 s and 20 to 30 s count, but one from 21 s does not. Milliseconds of -1 at either end mean
// no time is set and give 0.
int CGKQAlarmDataManager::CountAlarmsBetween(int fromSeconds, int fromMs, int toSeconds,
                                             int toMs) const {
    if (fromMs == -1 || toMs == -1) return 0;
    int n = 0;
    const CGCore* first = GetFirstChild();
    for (const CGCore* c = first; c; c = (c->GetNext() == first) ? nullptr : c->GetNext()) {
        const auto* alarm = static_cast<const CGKQAlarmData*>(c);
        const KQTime off = alarm->GetOffTime();
        if (CGKQAlarmData::CompareTimes(off.seconds, off.milliseconds, fromSeconds, fromMs) >= 0 &&
            CGKQAlarmData::CompareTimes(alarm->m_onTime.seconds, alarm->m_onTime.milliseconds,
                                        toSeconds, toMs) <= 0)
            ++n;
    }
    return n;
}

// The range runs from the on time of a to the off time of b, so the order of the arguments
// matters.
int CGKQAlarmDataManager::CountAlarmsBetweenAlarms(const CGKQAlarmData* a,
                                                   const CGKQAlarmData* b) const {
    if (!a || !b) return 0;
    const KQTime off = b->GetOffTime();
    return CountAlarmsBetween(a->m_onTime.seconds, a->m_onTime.milliseconds, off.seconds,
                              off.milliseconds);
}

BOOL CGKQDocument::LoadAlarms(LPCTSTR path) {
    if (m_alarms) return TRUE; // read once, for the document's life
    auto* manager =
        CheckAlloc(new (std::nothrow) CGKQAlarmDataManager(nullptr, kAlarmManagerId), "LoadAlarms");
    if (!manager) return FALSE;
    // Linked before reading, because ReadAlarms finds the document through its parent. TRUE means
    // that the manager exists, not that alarms were found: if the file does not open, the manager
    // stays empty and later calls do not read again.
    manager->LinkLast(this);
    m_alarms = manager;
    manager->SetPath(path);
    manager->ReadAlarms();
    return TRUE;
}
