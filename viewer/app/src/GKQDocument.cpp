/*
 * Holds what is known of one recording and prepares it for display. ReadHeader copies the times,
 * tables and unit and FIFO headers out of a CFilacio, then BuildChannelManager and LoadGroups
 * build on them. That order matters: channels are chosen by the facts and units already read, and
 * default groups are filled from the finished channel list. Later scan counts reach the headers
 * through FifoHeader, which checks the indexes, and the current group's channels go to the reader
 * for loading.
 */
#include "GKQDocument.h"

#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelDataReader.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"

#include <algorithm>
#include <climits>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGKQDocument, CGDocument);

namespace {
constexpr int kReaderId = 1;
constexpr int kGroupManagerId = 2;
constexpr int kChannelManagerId = 3;
} // namespace

// Adds i intervals in milliseconds to a start time. From 10 s 500 ms, index 3 at 700 ms gives t =
// 2600, so 12 s 600 ms. A negative index returns the marker {0, -1}.
KQTime IndexToTime(LONG s0, LONG ms0, LONGLONG i, LONGLONG interval) {
    if (i < 0) return KQTime{0, -1};
    // Wide enough for any index and interval; seconds beyond the range of a
    // time stamp are held at its ends.
    const __int128 t = static_cast<__int128>(ms0) + static_cast<__int128>(i) * interval;
    const __int128 seconds = s0 + t / 1000;
    const LONG held = seconds > INT32_MAX   ? INT32_MAX
                      : seconds < INT32_MIN ? INT32_MIN
                                            : static_cast<LONG>(seconds);
    return KQTime{held, static_cast<LONG>(t % 1000)};
}

CGKQDocument::CGKQDocument(CGDocumentLink* document) : CGDocument(nullptr, 0, document) {
    std::memset(m_fifos, 0, sizeof m_fifos);
    // Both children exist from construction on; the channel manager is only made in
    // BuildChannelManager.
    m_reader = new CGKQChannelDataReader(this, kReaderId);
    m_groups = new CGKQGroupDataManager(this, kGroupManagerId);
}

// The reader, the groups and the channel manager are children and go with
// the node.
CGKQDocument::~CGKQDocument() = default;

// Splits "/data/run.1.kqd" into folder "/data/", name "run.1" and extension ".kqd". The folder
// keeps its slash and the extension its dot, so plain joining restores the path. A null path
// counts as empty.
void CGKQDocument::SplitPath(const char* path) {
    m_fullPath = path ? path : "";
    const size_t slash = m_fullPath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    m_drive.clear();
    m_folder = m_fullPath.substr(0, nameStart);
    std::string file = m_fullPath.substr(nameStart);
    // The dot is sought in the file part alone, so one in a folder name cannot cut the path.
    const size_t dot = file.find_last_of('.');
    m_name = dot == std::string::npos ? file : file.substr(0, dot);
    m_extension = dot == std::string::npos ? std::string() : file.substr(dot);
    m_nameCopy = m_name;
    m_fileName = m_name + m_extension;
    m_fullPath = m_drive + m_folder + m_name + m_extension;
    if (m_reader) m_reader->SetPath(m_fullPath.c_str());
}

int CGKQDocument::ReadHeader(CFilacio& access) {
    access.GetKqFileFacts(&m_facts);
    // A negative length counts as 0, here and for the tables below.
    m_comment.assign(std::max<LONG>(m_facts.commentLength, 0), 0);
    if (!m_comment.empty() && access.m_pComment)
        std::memcpy(m_comment.data(), access.m_pComment, m_comment.size());

    // A recording that did not end normally: the end from the last scan.
    if (m_facts.endPCTime < m_facts.startPCTime) {
        const LONGLONG last = access.GetLastDataPCTime();
        if (last >= m_facts.startPCTime) {
            // MakeEndTime needs the old endPCTime, so that field is overwritten only afterwards.
            m_facts.endTime = CFilacio::MakeEndTime(m_facts.endTime, m_facts.endPCTime,
                                                    m_facts.startTime, m_facts.startPCTime, last);
            m_facts.endPCTime = last;
        }
    }
    // For this creator the PC times become milliseconds from the start: 100 s to 160 s gives 0 and
    // 60000. It uses endTime, so it must follow the correction above.
    if (m_facts.creator == 1) {
        m_facts.startPCTime = 0;
        m_facts.endPCTime =
            (static_cast<LONGLONG>(m_facts.endTime.seconds) - m_facts.startTime.seconds) * 1000;
    }

    m_constants.assign(std::max<LONG>(m_facts.constantCount, 0), KQFileConstantR0100{});
    if (!m_constants.empty()) access.GetKqFileConstants(m_constants.data());
    m_math.assign(std::max<LONG>(m_facts.mathCount, 0), KQFileMathR0100{});
    for (size_t i = 0; i < m_math.size(); ++i)
        access.GetKqFileMathChExpression(static_cast<int>(i), &m_math[i]);
    m_timers.assign(std::max<LONG>(m_facts.timerCount, 0), KQFileTimerR0100{});
    if (!m_timers.empty()) access.GetKqFileTimers(m_timers.data());
    m_refFiles.assign(std::max<LONG>(m_facts.refFileCount, 0), 0);
    for (size_t i = 0; i < m_refFiles.size(); ++i)
        access.GetKqFileRefFileNo(static_cast<int>(i), &m_refFiles[i]);

    // Clears headers of an earlier read that the loops below may not overwrite.
    std::memset(m_fifos, 0, sizeof m_fifos);
    // Upper limit for the rounding interval: 200 and 5000 give 200, but 5000 alone gives 1000.
    // Intervals of 0 or less are ignored.
    LONG smallest = 1000;
    m_units.assign(std::clamp<LONG>(m_facts.unitCount, 0, kqformat::kMaxUnits),
                   KQFileUnitHeaderR0100{});
    for (size_t u = 0; u < m_units.size(); ++u) {
        access.GetKqFileUnitDataHeader(static_cast<int>(u), &m_units[u]);
        const int fifos = std::min<LONG>(m_units[u].fifoCount, kqformat::kMaxFifos);
        for (int f = 0; f < fifos; ++f) {
            access.GetKqFileFifoHeader(static_cast<int>(u), f, &m_fifos[u][f]);
            if (m_fifos[u][f].interval > 0) smallest = std::min(smallest, m_fifos[u][f].interval);
        }
    }
    // Rounding works on copies, so m_facts keeps the exact times.
    m_roundedStart = m_facts.startTime;
    m_roundedEnd = m_facts.endTime;
    CFilacio::RoundStartEndTime(smallest, &m_roundedStart, &m_roundedEnd);
    return 1;
}

bool CGKQDocument::IsVirtualUnit(int unit) const {
    return unit >= 0 && unit < static_cast<int>(m_units.size()) && m_units[unit].word < -0x7FFF0000;
}

const KQFileFifoHeaderR0102* CGKQDocument::FifoHeader(int unit, int fifo) const {
    if (unit < 0 || unit >= static_cast<int>(m_units.size())) return nullptr;
    if (fifo < 0 || fifo >= std::min<LONG>(m_units[unit].fifoCount, kqformat::kMaxFifos))
        return nullptr;
    return &m_fifos[unit][fifo];
}

void CGKQDocument::BuildChannelManager(CFilacio& access) {
    delete m_channels;
    m_channels = new CGKQChannelManager(nullptr, kChannelManagerId);
    // CreateChannel links each channel in front, so counting down leaves the list in file order
    // before it is sorted.
    for (int i = m_facts.channelCount - 1; i >= 0; --i)
        CreateChannel(access, i);
    m_channels->SortByNumber();
    m_channels->Renumber();
    // The manager is linked to the document only once it is filled, sorted and renumbered.
    m_channels->LinkLast(this);
}

void CGKQDocument::CreateChannel(CFilacio& access, int index) {
    KQFileChannelR0102 record{};
    access.GetKqFileChannelInfo(index, &record);
    // Unless processingState is 1, only channels of the chosen unit or of a virtual unit are kept.
    // The thousands of the number give the unit: 2015 belongs to unit 2.
    if (m_facts.processingState != 1 && record.number / 1000 != m_chosenUnit &&
        !IsVirtualUnit(record.unitIndex))
        return;
    auto* channel = new CGKQChannel(nullptr, 0);
    channel->SetRecord(record, index);
    channel->ComputeScale();
    // The pointer is not kept because the channel, as parent, takes over the data object.
    new CGKQChannelData(channel, 0);
    channel->LinkFirst(m_channels);
}

// Uses the groups stored in the file if there are any, and returns 0 at the first that fails to
// load. Otherwise groups are filled from the channels in sequence, so BuildChannelManager must
// have run.
int CGKQDocument::LoadGroups(CFilacio& access) {
    if (m_facts.groupCount > 0) {
        const int slots = std::min<LONG>(m_facts.slotsPerGroup, CGKQGroupData::kSlots);
        for (int g = std::min<LONG>(m_facts.groupCount, CGKQGroupDataManager::kGroups) - 1; g >= 0;
             --g)
            if (!m_groups->Group(g)->LoadFromFile(access, g, slots)) return 0;
        return 1;
    }
    const int n = m_channels ? m_channels->GetChildCount() : 0;
    // With fewer channels than kSlots, even none, last is 0 and group 0 is still loaded.
    const int last = std::min(n / CGKQGroupData::kSlots, CGKQGroupDataManager::kGroups - 1);
    for (int k = 0; k <= last; ++k) {
        const int inGroup = std::min(n - k * CGKQGroupData::kSlots, CGKQGroupData::kSlots);
        m_groups->Group(k)->LoadFromChannels(access, m_channels, k, inGroup);
    }
    return 1;
}

LONG CGKQDocument::GetFifoDataCount(int unit, int fifo, CFilacio& access) {
    const KQFileFifoHeaderR0102* h = FifoHeader(unit, fifo);
    // A scan number of -1 at either end means there is no data.
    if (!h || h->firstScan == -1 || h->lastScan == -1) return 0;
    // Widening before the subtraction keeps it from overflowing. Both ends count: scans 5 to 14
    // give d = 9 and a count of 10.
    const LONGLONG d = static_cast<LONGLONG>(static_cast<int32_t>(h->lastScan)) -
                       static_cast<int32_t>(h->firstScan);
    // Numbers that run backwards describe no scans.
    if (d < 0) return 0;
    const LONG all = static_cast<LONG>(std::min<LONGLONG>(d + 1, INT32_MAX));
    // Only the remaining cases go on to compare the last scan's time with the file's end.
    if (m_facts.processingState != 0 || m_facts.creator == 1 || m_facts.creator == 6) return all;
    LONGLONG endPC = LLONG_MIN;
    // If the time cannot be read, the full count stands.
    if (access.GetKqFileFifoScanDataEndPCTime(unit, fifo, all, &endPC) != 0) return all;
    // The last scan after the file's end is left out.
    return endPC > m_facts.endPCTime ? all - 1 : all;
}

int CGKQDocument::NeedsReadProgress(CGKQChannel** channels, int count) {
    if (m_conversionDialog) return 0;
    LONGLONG sum = 0;
    for (int i = 0; i < count; ++i) {
        if (!channels[i]) continue;
        const KQFileChannelR0102& r = channels[i]->GetRecord();
        const KQFileFifoHeaderR0102* h = FifoHeader(r.unitIndex, r.fifoIndex);
        if (!h) continue;
        // Scans are added per channel, so two channels on one FIFO of 500 scans add 1000. The sum
        // stops as soon as it passes the limit.
        sum += h->lastScan - h->firstScan + 1;
        if (sum > kProgressScans) return 1;
    }
    return 0;
}

CGKQGroupData* CGKQDocument::CurrentGroup() const {
    return m_groups ? m_groups->Group(m_currentGroup) : nullptr;
}

// The list needs room for kSlots entries. A channel number found in several slots is listed once,
// at its first slot: 101, 102, 101 gives 101, 102.
void CGKQDocument::CollectShownChannels(CGKQChannel** list, int* count) {
    *count = 0;
    CGKQGroupData* group = CurrentGroup();
    if (!group) return;
    for (int s = 0; s < CGKQGroupData::kSlots; ++s) {
        CGKQChannel* c = group->SlotAt(s)->GetChannel();
        if (!c) continue;
        bool listed = false;
        for (int i = 0; i < *count; ++i)
            listed = listed || list[i]->GetNumber() == c->GetNumber();
        if (!listed) list[(*count)++] = c;
    }
}

// Returns the reader's result, or 0 without a reader. With no current group the reader is still
// called, with a count of 0.
int CGKQDocument::LoadShownChannels(int mode) {
    CGKQChannel* list[CGKQGroupData::kSlots];
    int count = 0;
    CollectShownChannels(list, &count);
    return m_reader ? m_reader->LoadChannels(list, count, mode) : 0;
}
