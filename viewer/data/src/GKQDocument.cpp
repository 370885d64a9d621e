/*
 * Loads one recording and keeps the state its views share: header facts, unit and FIFO headers,
 * channels, groups, marks and cursors. OpenDocument drives the load through LoadDataFile, where
 * each step builds on the one before: the header is read before channel records can be checked, a
 * unit is settled before channels are created, and channels exist before groups are filled from
 * them. One file reader object is passed through these steps and is gone when the load returns.
 * The active document and its root are class-wide, so activating one document replaces another.
 * The free functions at the top convert between a sample index and a time.
 */
#include "GKQDocument.h"

#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelDataReader.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQMarkDataManager.h"
#include "GKQRootRecords.h"
#include "MessageHelper.h"
#include "SelectUnitDialog.h"
#include "ViewerFrameServices.h"
#include "ViewerHelpers.h"
#include "ViewerResource.h"

#include "gadget/GNotifyTarget.h"
#include "platform/CmdUI.h"
#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/App.h"
#include "platform/Resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGKQDocument, CGDocument);

// Shared by all documents and not owned here, so both must be cleared before the object they point
// to goes away.
CGKQDocument* CGKQDocument::s_activeDocument = nullptr;
CGCore* CGKQDocument::s_activeRoot = nullptr;

namespace {
constexpr int kReaderId = 1;
constexpr int kGroupManagerId = 2;
constexpr int kChannelManagerId = 3;
constexpr int kMarkManagerId = 4;
} // namespace

// Time of sample i, with the interval in milliseconds. From 100 s and 500 ms, index 3 at interval
// 250 gives t = 500 + 750 = 1250, so the result is 101 s and 250 ms.
KQTime IndexToTime(LONG s0, LONG ms0, LONGLONG i, LONGLONG interval) {
    // Milliseconds of -1 mark "no time"; TimeToIndex tests for the same value and answers -1.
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

// Same sum as IndexToTime, but as fractional seconds: 100 s, 500 ms, index 3 and interval 250 give
// 101.25. Seconds are not held to the range of a time stamp here.
double IndexToSeconds(LONG s0, LONG ms0, LONGLONG i, LONGLONG interval) {
    const __int128 t = static_cast<__int128>(ms0) + static_cast<__int128>(i) * interval;
    return static_cast<double>(s0 + t / 1000) + static_cast<double>(t % 1000) * 0.001;
}

// Turns a cursor time into an index from 0 to count - 1, or -1 when there is none. A cursor before
// the first sample gives 0 and one past the end gives the last sample.
LONGLONG TimeToIndex(KQTime cursor, LONG s0, LONG ms0, LONGLONG interval, LONGLONG count) {
    // A start second of 0 counts as no time base. The interval test also guards the division
    // below, and with no samples there is no index to hold the result to.
    if (s0 == 0 || interval <= 0 || cursor.milliseconds == -1 || count <= 0) return -1;
    // Widened before multiplying, since seconds times 1000 leaves the 32-bit range once seconds
    // pass about 2.1 million.
    const LONGLONG t0 = static_cast<LONGLONG>(s0) * 1000 + ms0;
    const LONGLONG c = static_cast<LONGLONG>(cursor.seconds) * 1000 + cursor.milliseconds;
    if (t0 > c) return 0;
    const LONGLONG d = c - t0;
    LONGLONG i = d / interval;
    if (d % interval >= interval / 2) ++i;
    return std::min(i, count - 1);
}

// A type without a case of its own, 0 included, keeps the "none" text; -1 has a text of its own.
void CreatorTypeName(LONG type, CString& out) {
    unsigned id = IDS_CREATOR_TYPE_NONE;
    switch (type) {
    case 1: id = IDS_CREATOR_TYPE_1; break;
    case 2: id = IDS_CREATOR_TYPE_2; break;
    case 3: id = IDS_CREATOR_TYPE_3; break;
    case 4: id = IDS_CREATOR_TYPE_4; break;
    case 5: id = IDS_CREATOR_TYPE_5; break;
    case 6: id = IDS_CREATOR_TYPE_6; break;
    case -1: id = IDS_CREATOR_TYPE_ETC; break;
    }
    out.LoadString(id);
}

// The reader and the groups are made once and serve every load, so SplitPath and LoadGroups can
// count on them. The channel and mark managers are made anew for each file.
CGKQDocument::CGKQDocument(CGDocumentLink* document) : CGDocument(nullptr, 0, document) {
    std::memset(m_fifos, 0, sizeof m_fifos);
    m_reader = new CGKQChannelDataReader(this, kReaderId);
    m_groups = new CGKQGroupDataManager(this, kGroupManagerId);
}

// The reader, the groups and the channel manager are children and go with
// the node.
CGKQDocument::~CGKQDocument() {
    if (m_heldFile != INVALID_HANDLE_VALUE) CloseHandle(m_heldFile);
    // Called from the destructor body, while the base node still stands, so that NotifyRelay can
    // still search the children and the active pointer does not outlive the document.
    Deactivate();
}

int CGKQDocument::OpenDocument(const char* path) {
    if (!LoadDataFile(path)) return 0;
    LoadDisplaySettings(path);
    RefreshAllGroups();
    // The group in use may have no channels; the search then moves on to the next one that has
    // some.
    m_currentGroup = FindGroupWithChannels(m_currentGroup);
    CString ready;
    ready.LoadString(AFX_IDS_IDLEMESSAGE);
    ShowStatusText(ready);
    return 1;
}

// Returns 1 when the recording is loaded and 0 when it is refused. The limit on scans is tested
// before any member of the document is changed.
int CGKQDocument::LoadDataFile(const char* path) {
    if (!path) return 0;
    CFilacio access;
    if (access.openReadFileInfo(path) != 0) return 0;
    const LONG most = access.GetKQFileMaxFifoDataNum();
    if (most > kMaxScans) {
        ViewerFrameServices().ShowMessage(kMsgSamplesOver5M, nullptr);
        return 0;
    }
    // An empty recording is only reported; loading goes on and its channels and groups are still
    // built.
    if (most == 0) ViewerFrameServices().ShowMessage(kMsgNoData, nullptr);
    // A recording cut short opens with the scans stored whole; the user is
    // told that the rest is missing.
    if (access.EndsEarly())
        AfxMessageBox(kq::ResourceText(kq::IsJapaneseBuild()
                                           ? "ファイルが途中で終わっています。完全に残っているデータだけを表示します。"
                                           : "The file ends early. Only the data stored whole is shown.")
                          .c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
    SplitPath(path);
    ReadHeader(access);
    if (m_facts.channelCount <= 0) {
        ViewerFrameServices().ShowMessage(kMsgNoChannelInfo, nullptr);
        return 0;
    }
    if (m_facts.unitCount <= 0) {
        ViewerFrameServices().ShowMessage(kMsgNoUnitInfo, nullptr);
        return 0;
    }
    // A channel naming a data block the file does not have: refused.
    for (int i = 0; i < m_facts.channelCount; ++i) {
        KQFileChannelR0102 record{};
        if (access.GetKqFileChannelInfo(i, &record) != 0) return 0;
        // Tested against m_units, which ReadHeader limits to kMaxUnits, so a channel pointing past
        // that limit is refused even if the file claims more units.
        if (record.unitIndex < 0 || record.unitIndex >= static_cast<LONG>(m_units.size()))
            return 0;
    }
    // Needs the end times as ReadHeader leaves them, after any repair.
    ComputeClockRatio();
    // Must come before BuildChannelManager, because CreateChannel drops channels that do not
    // belong to m_chosenUnit.
    if (m_facts.processingState != 1) SelectUnit(access);
    BuildChannelManager(access);
    m_channels->BuildTimeBases(access, m_timeBases);
    if (!LoadGroups(access)) return 0;
    LoadMarks(access);
    HoldDataFile(path);
    return 1;
}

// Only the display settings are written. If that fails, the modified flag stays set, so the
// changes still count as unsaved.
int CGKQDocument::SaveDocument() {
    if (SaveDisplaySettings(m_fullPath.c_str()))
        SetModifiedFlag(FALSE);
    else
        ViewerFrameServices().ShowMessage(kMsgCantWriteFile, nullptr);
    return 1;
}

int CGKQDocument::IsSamePath(const char* path) const {
    if (!path || m_fullPath.empty()) return 0;
    // Names differing only in case are different files here; two names of
    // one file (links, "./") are the same document.
    struct stat a {}, b {};
    // Device and inode together identify a file whatever name leads to it. If either path cannot
    // be examined, for instance because the file is gone, the names are compared as text.
    if (::stat(path, &a) == 0 && ::stat(m_fullPath.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? 1 : 0;
    return m_fullPath == path ? 1 : 0;
}

// The buffer is static and shared by all documents: the next call on any of them overwrites it, so
// a caller that keeps the path must copy it.
const char* CGKQDocument::GetPathName() const {
    static std::string path;
    path = m_drive + m_folder + m_name + m_extension;
    return path.c_str();
}

// Gathers the distinct units the channels belong to and settles on one. A single unit is taken
// without asking; with none, or when the dialog is cancelled, m_chosenUnit keeps its value.
int CGKQDocument::SelectUnit(CFilacio& access) {
    std::vector<int> units;
    for (int i = 0; i < m_facts.channelCount; ++i) {
        KQFileChannelR0102 record{};
        if (access.GetKqFileChannelInfo(i, &record) != 0) continue;
        if (IsVirtualUnit(record.unitIndex)) continue;
        // The thousands of a channel number give its unit: 2015 belongs to unit 2.
        const int unit = record.number / 1000;
        if (std::find(units.begin(), units.end(), unit) == units.end() &&
            units.size() < static_cast<size_t>(kqformat::kMaxUnits))
            units.push_back(unit);
    }
    if (units.size() == 1) {
        m_chosenUnit = units[0];
    } else if (units.size() > 1) {
        CString format;
        format.LoadString(IDS_SELECT_UNIT_ENTRY);
        std::vector<std::string> texts;
        for (int unit : units) {
            CString text;
            text.Format(format, unit);
            texts.push_back(text.str());
        }
        const int chosen = ChooseUnit(texts);
        // The answer is a position in the list, not a unit number: with units 2 and 5, position 1
        // means unit 5.
        if (chosen >= 0 && chosen < static_cast<int>(units.size())) m_chosenUnit = units[chosen];
    }
    return 1;
}

// Returns the chosen position, or -1 if the dialog is not confirmed. The pointers handed to the
// dialog point into texts, which must stay unchanged while it is open.
int CGKQDocument::ChooseUnit(const std::vector<std::string>& texts) {
    std::vector<const char*> list;
    for (const std::string& text : texts) list.push_back(text.c_str());
    CSelectUnitDialog dialog;
    dialog.SetUnits(static_cast<int>(list.size()), list.data());
    return dialog.DoModal() == IDOK ? dialog.GetSelection() : -1;
}

void CGKQDocument::ComputeClockRatio() {
    // The leading :: is needed: without it the name would find this member, which takes no
    // arguments. The start and end times are passed in milliseconds.
    m_clockRatio = ::ComputeClockRatio(
        m_facts.creator, m_facts.startPCTime, m_facts.endPCTime,
        static_cast<LONGLONG>(m_facts.startTime.seconds) * 1000 + m_facts.startTime.milliseconds,
        static_cast<LONGLONG>(m_facts.endTime.seconds) * 1000 + m_facts.endTime.milliseconds);
}

void CGKQDocument::LoadMarks(CFilacio& access) {
    // A negative count from the file is taken as zero.
    m_markRecords.assign(std::max<LONG>(m_facts.markCount, 0), KQFileMarkR0100{});
    delete m_marks;
    m_marks = new CGKQMarkDataManager(this, kMarkManagerId);
    // Every record is kept for Reset Mark; only the non-empty ones within
    // the recording become marks, numbered in file order.
    for (size_t j = 0; j < m_markRecords.size(); ++j) {
        KQFileMarkR0100& record = m_markRecords[j];
        if (access.GetKqFileMarkData(static_cast<int>(j), &record) != 0) continue;
        if (record.flags == 0) continue;
        // Both ends of the recording are included. The bounds are those ReadHeader may have
        // adjusted, so marks must be loaded after it.
        if (record.pcTime < m_facts.startPCTime || record.pcTime > m_facts.endPCTime) continue;
        m_marks->AddFileMark(record);
    }
}

// Keeps the file open after loading, until the next load or the destructor. Closing the earlier
// handle first avoids leaking it, and a failed open leaves the value that means there is nothing
// to close.
void CGKQDocument::HoldDataFile(const char* path) {
    if (m_heldFile != INVALID_HANDLE_VALUE) CloseHandle(m_heldFile);
    m_heldFile = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CGKQDocument::RefreshAllGroups() {
    for (int g = CGKQGroupDataManager::kGroups - 1; g >= 0; --g)
        if (CGKQGroupData* group = m_groups->Group(g)) group->NormaliseAll();
}

// Searches in a circle from start, looking at each group once and going from the last back to 0. A
// start out of range begins at 0; if no group has channels, the current group is kept.
int CGKQDocument::FindGroupWithChannels(int start) {
    const int n = CGKQGroupDataManager::kGroups;
    int g = start < 0 || start >= n ? 0 : start;
    for (int step = 0; step < n; ++step, g = (g + 1) % n) {
        CGKQGroupData* group = m_groups->Group(g);
        if (group && group->HasChannels()) return g;
    }
    return m_currentGroup;
}

LONGLONG CGKQDocument::CursorAToIndex(LONG s0, LONG ms0, LONGLONG interval,
                                      LONGLONG count) const {
    return TimeToIndex(m_cursorA, s0, ms0, interval, count);
}

LONGLONG CGKQDocument::CursorBToIndex(LONG s0, LONG ms0, LONGLONG interval,
                                      LONGLONG count) const {
    return TimeToIndex(m_cursorB, s0, ms0, interval, count);
}

// The string resource must take two texts, name first and extension second. The extension brings
// its own dot.
void CGKQDocument::FormatTitle(unsigned stringId, CString& out) const {
    CString format;
    format.LoadString(stringId);
    out.Format(format, m_name.c_str(), m_extension.c_str());
}

void CGKQDocument::GetGraphTitle(CString& out) const {
    FormatTitle(IDS_GRAPH_TITLE, out);
}

void CGKQDocument::GetSheetTitle(CString& out) const {
    FormatTitle(IDS_SHEET_TITLE, out);
}

void CGKQDocument::GetListTitle(CString& out) const {
    FormatTitle(IDS_LIST_TITLE, out);
}

void CGKQDocument::GetCreatorName(CString& out) const {
    unsigned id = IDS_CREATOR_NONE;
    switch (m_facts.creator) {
    case 1: id = IDS_CREATOR_1; break;
    case 2: id = IDS_CREATOR_2; break;
    case 3: id = IDS_CREATOR_3; break;
    case 4: id = IDS_CREATOR_4; break;
    case 5: id = IDS_CREATOR_5; break;
    case 6: id = IDS_CREATOR_6; break;
    case -1: id = IDS_CREATOR_ETC; break;
    }
    out.LoadString(id);
}

void CGKQDocument::ShowStatusText(const char* text) {
    ViewerFrameServices().ShowStatusText(text);
}

// A null document announces that none is active. If this document has no relay child, or the child
// is of another type, nothing is sent.
void CGKQDocument::NotifyRelay(CGKQDocument* document) {
    if (auto* relay = dynamic_cast<CGNotifyTarget*>(FindChildById(kRepeaterId)))
        relay->OnNotify(kActiveDocumentChanged, document);
}

void CGKQDocument::Activate(CGCore* root) {
    // The root is updated even when this document is already active, since another of its roots
    // may have come forward; the relay hears only of a change of document.
    s_activeRoot = root;
    if (s_activeDocument == this) return;
    s_activeDocument = this;
    NotifyRelay(this);
}

// Clears the pointer only if it is this root, so a root that goes away does not disturb one
// activated since.
void CGKQDocument::ForgetRoot(CGCore* root) {
    if (s_activeRoot == root) s_activeRoot = nullptr;
}

void CGKQDocument::Deactivate() {
    s_activeRoot = nullptr;
    // Only the active document may announce that none is active; otherwise closing one in the
    // background would end the activation of another.
    if (s_activeDocument != this) return;
    s_activeDocument = nullptr;
    NotifyRelay(nullptr);
}

// Splits at the last slash and the last dot after it: "/data/run.01.dat" gives folder "/data/",
// name "run.01" and extension ".dat". The drive stays empty, and the parts joined again give the
// full path.
void CGKQDocument::SplitPath(const char* path) {
    m_fullPath = path ? path : "";
    const size_t slash = m_fullPath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    m_drive.clear();
    m_folder = m_fullPath.substr(0, nameStart);
    std::string file = m_fullPath.substr(nameStart);
    const size_t dot = file.find_last_of('.');
    m_name = dot == std::string::npos ? file : file.substr(0, dot);
    m_extension = dot == std::string::npos ? std::string() : file.substr(dot);
    m_nameCopy = m_name;
    m_fileName = m_name + m_extension;
    m_fullPath = m_drive + m_folder + m_name + m_extension;
    if (m_reader) m_reader->SetPath(m_fullPath.c_str());
}

// Copies the header data into the document, so that later steps need not read it again. Counts
// from the file are raised to at least 0 before they size a vector.
int CGKQDocument::ReadHeader(CFilacio& access) {
    access.GetKqFileFacts(&m_facts);
    m_comment.assign(std::max<LONG>(m_facts.commentLength, 0), 0);
    if (!m_comment.empty() && access.m_pComment)
        std::memcpy(m_comment.data(), access.m_pComment, m_comment.size());

    // A recording that did not end normally: the end from the last scan.
    if (m_facts.endPCTime < m_facts.startPCTime) {
        const LONGLONG last = access.GetLastDataPCTime();
        // If even the last scan lies before the start, the stored end is left as it is.
        if (last >= m_facts.startPCTime) {
            // Must run before endPCTime is replaced, because it works from the old value as well
            // as the new one.
            m_facts.endTime = CFilacio::MakeEndTime(m_facts.endTime, m_facts.endPCTime,
                                                    m_facts.startTime, m_facts.startPCTime, last);
            m_facts.endPCTime = last;
        }
    }
    // For this creator the PC times are replaced by a span counted from 0 in whole seconds: a
    // start at 100 s and an end at 160 s give 0 and 60000.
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

    // Clears the headers of an earlier file, which may have had more units or FIFOs.
    std::memset(m_fifos, 0, sizeof m_fifos);
    // Also the upper limit: intervals of 100 and 2000 give 100, while 2000 alone leaves 1000.
    // Intervals of 0 or less are passed over.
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
    // As a signed 32-bit value, the word passes this test from 0x80000000 to 0x8000FFFF, that is,
    // when its upper half is 0x8000. An index outside m_units is not virtual.
    return unit >= 0 && unit < static_cast<int>(m_units.size()) && m_units[unit].word < -0x7FFF0000;
}

// Returns null for a unit or FIFO the file does not have, using the same limits as ReadHeader. The
// pointer leads into m_fifos, whose contents the next load replaces.
const KQFileFifoHeaderR0102* CGKQDocument::FifoHeader(int unit, int fifo) const {
    if (unit < 0 || unit >= static_cast<int>(m_units.size())) return nullptr;
    if (fifo < 0 || fifo >= std::min<LONG>(m_units[unit].fifoCount, kqformat::kMaxFifos))
        return nullptr;
    return &m_fifos[unit][fifo];
}

void CGKQDocument::BuildChannelManager(CFilacio& access) {
    delete m_channels;
    m_channels = new CGKQChannelManager(nullptr, kChannelManagerId);
    // CreateChannel links each channel at the front, so counting down leaves them in file order
    // before the sort.
    for (int i = m_facts.channelCount - 1; i >= 0; --i)
        CreateChannel(access, i);
    m_channels->SortByNumber();
    // Must follow the sort, so that the numbering goes by the sorted order.
    m_channels->Renumber();
    m_channels->LinkLast(this);
}

void CGKQDocument::CreateChannel(CFilacio& access, int index) {
    KQFileChannelR0102 record{};
    access.GetKqFileChannelInfo(index, &record);
    // Unless processingState is 1, only the chosen unit and virtual units are kept: with unit 2
    // chosen, channel 2015 stays and 3001 is dropped.
    if (m_facts.processingState != 1 && record.number / 1000 != m_chosenUnit &&
        !IsVirtualUnit(record.unitIndex))
        return;
    auto* channel = new CGKQChannel(nullptr, 0);
    channel->SetRecord(record, index);
    channel->ComputeScale();
    // The pointer need not be kept, as the new object is given the channel as its parent.
    new CGKQChannelData(channel, 0);
    channel->LinkFirst(m_channels);
}

// Uses the groups stored in the file, cut to the groups and slots available here, and stops at the
// first that fails. If the file has none, groups are filled with the channels in sorted order.
int CGKQDocument::LoadGroups(CFilacio& access) {
    if (m_facts.groupCount > 0) {
        const int slots = std::min<LONG>(m_facts.slotsPerGroup, CGKQGroupData::kSlots);
        for (int g = std::min<LONG>(m_facts.groupCount, CGKQGroupDataManager::kGroups) - 1; g >= 0;
             --g)
            if (!m_groups->Group(g)->LoadFromFile(access, g, slots)) return 0;
        return 1;
    }
    const int n = m_channels ? m_channels->GetChildCount() : 0;
    // If a group had 10 slots, 25 channels would give last = 2 and fills of 10, 10 and 5. Channels
    // beyond the last group get no slot.
    const int last = std::min(n / CGKQGroupData::kSlots, CGKQGroupDataManager::kGroups - 1);
    for (int k = 0; k <= last; ++k) {
        const int inGroup = std::min(n - k * CGKQGroupData::kSlots, CGKQGroupData::kSlots);
        m_groups->Group(k)->LoadFromChannels(access, m_channels, k, inGroup);
    }
    return 1;
}

// Number of scans in a FIFO, both ends included: first 5 and last 14 give 10. A scan number of -1,
// or a missing header, means there are none.
LONG CGKQDocument::GetFifoDataCount(int unit, int fifo, CFilacio& access) {
    const KQFileFifoHeaderR0102* h = FifoHeader(unit, fifo);
    if (!h || h->firstScan == -1 || h->lastScan == -1) return 0;
    const LONGLONG d = static_cast<LONGLONG>(static_cast<int32_t>(h->lastScan)) -
                       static_cast<int32_t>(h->firstScan);
    // Numbers that run backwards describe no scans.
    if (d < 0) return 0;
    const LONG all = static_cast<LONG>(std::min<LONGLONG>(d + 1, INT32_MAX));
    // Only a recording with processingState 0 from the other creators has its last scan checked
    // against the end of the file.
    if (m_facts.processingState != 0 || m_facts.creator == 1 || m_facts.creator == 6) return all;
    LONGLONG endPC = LLONG_MIN;
    // If the time of the last scan cannot be read, the full count stands.
    if (access.GetKqFileFifoScanDataEndPCTime(unit, fifo, all, &endPC) != 0) return all;
    // The last scan after the file's end is left out.
    return endPC > m_facts.endPCTime ? all - 1 : all;
}

// Returns 1 when the channels together hold more than kProgressScans scans; exactly that many does
// not ask for progress. Channels sharing a FIFO each add its scans. While the conversion dialog is
// set, the answer is 0.
int CGKQDocument::NeedsReadProgress(CGKQChannel** channels, int count) {
    if (m_conversionDialog) return 0;
    LONGLONG sum = 0;
    for (int i = 0; i < count; ++i) {
        if (!channels[i]) continue;
        const KQFileChannelR0102& r = channels[i]->GetRecord();
        const KQFileFifoHeaderR0102* h = FifoHeader(r.unitIndex, r.fifoIndex);
        if (!h || h->lastScan < h->firstScan) continue;
        // Scan numbers come from the file: their span is taken without
        // overflow, and any span past the limit asks for progress at once.
        LONGLONG span = 0;
        if (__builtin_sub_overflow(h->lastScan, h->firstScan, &span) || span >= kProgressScans)
            return 1;
        sum += span + 1;
        // Leaving here keeps the sum within the limit before each addition, so it cannot overflow.
        if (sum > kProgressScans) return 1;
    }
    return 0;
}

CGCore* CGKQDocument::FindGraphRoot() const {
    return FindChildOfKind(&g_graphRootRecord);
}

CGCore* CGKQDocument::FindSheetRoot() const {
    return FindChildOfKind(&g_sheetRootRecord);
}

CGCore* CGKQDocument::FindListRoot() const {
    return FindChildOfKind(&g_listRootRecord);
}

CGKQGroupData* CGKQDocument::CurrentGroup() const {
    return m_groups ? m_groups->Group(m_currentGroup) : nullptr;
}

// Lists the channels of the current group in slot order, each number once: slots holding 1001,
// nothing, 1003 and 1001 give 1001 and 1003. The caller's list must have room for kSlots entries.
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

int CGKQDocument::LoadShownChannels(int mode) {
    // Sized for the case where every slot holds a different channel.
    CGKQChannel* list[CGKQGroupData::kSlots];
    int count = 0;
    CollectShownChannels(list, &count);
    return m_reader ? m_reader->LoadChannels(list, count, mode) : 0;
}
