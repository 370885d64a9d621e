/*
 * Finds the recorded files that belong to one input file, arranges them in groups and numbered
 * sets, and writes them as a single combined file with one FIFO per group. CGKQCFFileManager scans
 * the folder and owns the file objects; the sets hold plain pointers into its groups, so the
 * groups must stay unchanged while a combined file uses them. CGKQCFCombFile needs its calls in
 * the order BuildHeader, Create, WriteData, since each relies on what the one before stored.
 * BuildHeader fixes sizes and scan counts from headers alone, and CombineChannelReader must then
 * fill exactly those columns. It reads pieces on the calling thread while a PieceWriter stores
 * them from a second one, with two buffers passed back and forth. Output goes to a temporary file
 * that takes its final name only after the last FIFO is written.
 */
#include "CombineFile.h"

#include "FileLinkManager.h"
#include "SPDocument.h"

#include "Errdeck.h"
#include "platform/Files.h"
#include "platform/LargeBuffer.h"
#include "platform/Paths.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {
constexpr int kCombiningText = 27;

// Calls take for each match until it returns false, and closes the search handle on either way out
// of the loop. Without a match take is not called at all.
template <typename Take> void ForEachEntry(const std::string& pattern, Take take) {
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!take(data)) break;
    } while (FindNextFile(find, &data));
    FindClose(find);
}

// Directories are counted too, which matches the counter in ScanFolder that also advances for
// them.
int CountEntries(const std::string& pattern) {
    int count = 0;
    ForEachEntry(pattern, [&](const WIN32_FIND_DATA&) { return ++count, true; });
    return count;
}

// A bound of -1 marks an empty FIFO. The layout code below produces this itself: a count of 0
// gives firstScan 0 and lastScan -1, which reads back here as 0 scans.
LONG RecordCount(const KQFileFifoHeaderR0102& h) {
    if (h.firstScan == -1 || h.lastScan == -1) return 0;
    return ClampedScanCount(h.firstScan, h.lastScan);
}

const KQFileFifoHeaderR0102* FirstFifo(const CGKQLinkFileInfo& file) {
    return file.Fifo(0, 0);
}

// The group keys of a combined file: those of its leading referenced
// numbers that share its first number, at most one per FIFO slot.
std::vector<LONG> ReferencedKeys(const CGKQLinkFileInfo& file) {
    std::vector<LONG> keys;
    if (file.m_refFiles.empty()) return keys;
    // The references are stored set by set, so the leading run with one chain number is the first
    // set, and that set names each group once.
    const LONGLONG first = ChainNumber(file.m_refFiles.front());
    for (LONGLONG ref : file.m_refFiles) {
        if (ChainNumber(ref) != first || keys.size() == kMaxOutputFifos) break;
        keys.push_back(GroupKey(ref));
    }
    return keys;
}
} // namespace

// Zero seconds mean a time not set yet: such a current value takes whatever comes, while a
// candidate with zero seconds never displaces a time that is set.
void TakeEarlier(KQTime* current, const KQTime& candidate) {
    if (current->seconds == 0 ||
        (TimeMillis(*current) - TimeMillis(candidate) > 0 && candidate.seconds != 0))
        *current = candidate;
}

void TakeLater(KQTime* current, const KQTime& candidate) {
    if (current->seconds == 0 || TimeMillis(*current) < TimeMillis(candidate)) *current = candidate;
}

// ---- groups and file collection ----

const CGKQLinkFileInfo* CGKQCFFifo::FileNumbered(LONGLONG number) const {
    // Returns the first match in list order, or null. The pointer is borrowed from m_files and
    // ends with the entry there.
    for (const auto& f : m_files)
        if (ChainNumber(f->m_fileNumber) == number) return f.get();
    return nullptr;
}

LONGLONG CGKQCFFileManager::InputNumber() const {
    return ChainNumber(m_input.m_fileNumber);
}

// The order matters. SetInput provides the folder, GUID and unit that ScanFolder compares with,
// and KeepInputGroups must run before SortAndIndex, whose search for the input's number has no end
// check of its own.
int CGKQCFFileManager::Collect(const char* inputPath) {
    if (int rc = SetInput(inputPath)) return rc;
    ScanFolder();
    if (m_groups.empty()) return SYNC_INVALID_FILE;
    KeepInputGroups();
    SortAndIndex();
    if (m_groups.empty()) return SYNC_INVALID_FILE;
    // The output has four FIFO slots; a measurement with more groups cannot
    // be combined into it.
    if (m_groups.size() > kMaxOutputFifos) return SYNC_INVALID_FILE;
    return 0;
}

int CGKQCFFileManager::SetInput(const char* inputPath) {
    m_input.Reset();
    m_groups.clear();
    if (int rc = m_input.ReadHeaders(inputPath)) return rc;
    const LONG creator = m_input.m_creator, processed = m_input.m_processed;
    // Accepted creators are 1, anything from 6 up and anything from -2 down. Creator 5 passes only
    // if processed is neither 0 nor 1, which holds for the files written here (creator 5,
    // processed 2). The values -1, 0, 2, 3 and 4 are refused.
    const bool unitFile = creator == 1 || creator == 6 || creator < -1 || creator > 5;
    const bool combined = creator == 5 && processed != 0 && processed != 1;
    if (!unitFile && !combined) return SYNC_INVALID_FILE;
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(inputPath, drive, dir, fname, ext);
    // _splitpath leaves the trailing separator on the directory part, so a file name can be
    // appended directly.
    m_folder = std::string(drive) + dir;
    m_name = std::string(fname) + ext;
    return 0;
}

void CGKQCFFileManager::ScanFolder() {
    const std::string pattern = m_folder + "*" + ".kqd";
    // The first pass over the folder serves only the percentage: with 256 entries the 64th shows
    // 100 * 64 / 256 = 25. Up to 128 entries no steps are shown, and the test also keeps the
    // division away from a count of 0.
    const int count = CountEntries(pattern);
    m_document->ShowStageProgress(0, 2);
    int k = 0;
    ForEachEntry(pattern, [&](const WIN32_FIND_DATA& entry) {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ClassifyFile(entry.cFileName);
        ++k;
        if (count > 128) m_document->ShowStageProgress(100 * k / count, 2);
        return true;
    });
}

// Puts a file into the group with its key, or opens a new group for it. A file that cannot be
// read, has another GUID or has a creator other than 1 or 6 is dropped without an error, so
// foreign files in the folder do not stop the run.
void CGKQCFFileManager::ClassifyFile(const std::string& name) {
    const std::string path = m_folder + name;
    auto file = std::make_unique<CGKQLinkFileInfo>();
    file->OpenHandle(path.c_str());
    if (file->ReadHeaders(path.c_str())) return;
    if (!SameGuid(file->m_guid, m_input.m_guid)) return;
    if (file->m_creator != 1 && file->m_creator != 6) return;
    // An input without a unit ID (0) accepts files of any unit.
    const LONGLONG unit = m_input.GetUnitId();
    if (unit != 0 && file->GetUnitId() != unit) return;
    const LONG key = GroupKey(file->m_fileNumber);
    for (auto& group : m_groups) {
        if (group->m_key == key) {
            group->m_files.push_back(std::move(file));
            return;
        }
    }
    auto group = std::make_unique<CGKQCFFifo>();
    group->m_key = key;
    group->m_files.push_back(std::move(file));
    m_groups.push_back(std::move(group));
}

void CGKQCFFileManager::KeepInputGroups() {
    const LONGLONG number = InputNumber();
    // A group without a file of the input's number could not take part in the input's own set, and
    // SortAndIndex relies on finding that number in each group that is left.
    std::erase_if(m_groups, [&](const auto& g) { return g->FileNumbered(number) == nullptr; });
}

void CGKQCFFileManager::SortAndIndex() {
    // Sorting by key makes the group order, and with it the output FIFO index, independent of the
    // order in which the folder lists its files.
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const auto& a, const auto& b) { return a->m_key < b->m_key; });
    const LONGLONG number = InputNumber();
    for (auto& g : m_groups) {
        auto& files = g->m_files;
        std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return ChainNumber(a->m_fileNumber) < ChainNumber(b->m_fileNumber);
        });
        // Only the unbroken run of numbers through the input's number stays.
        std::size_t at = 0;
        // Ends because KeepInputGroups left only groups that contain this number. For numbers 3,
        // 4, 6, 7, 8, 10 and input 7, the search stops at 7 and the run grows to 6, 7, 8. A
        // repeated number ends the run as well, as it is not one more than its neighbour.
        while (ChainNumber(files[at]->m_fileNumber) != number)
            ++at;
        std::size_t first = at, last = at;
        while (first > 0 && ChainNumber(files[first - 1]->m_fileNumber) + 1 ==
                                ChainNumber(files[first]->m_fileNumber))
            --first;
        while (last + 1 < files.size() && ChainNumber(files[last]->m_fileNumber) + 1 ==
                                              ChainNumber(files[last + 1]->m_fileNumber))
            ++last;
        // The tail goes first; erasing the front first would shift the positions that last refers
        // to.
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(last + 1), files.end());
        files.erase(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(first));
    }
    // The master is the group with the shortest interval in the input's own file; its files later
    // supply the general header fields. Intervals 100, 20, 20 select group 1, since a tie keeps
    // the lower index. A file without a FIFO header counts as interval 0.
    m_master = 0;
    LONG best = 0;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        CGKQCFFifo& g = *m_groups[i];
        g.m_index = static_cast<int>(i);
        const CGKQLinkFileInfo* input = g.FileNumbered(number);
        const KQFileFifoHeaderR0102* h = input ? FirstFifo(*input) : nullptr;
        const LONG interval = h ? h->interval : 0;
        if (i == 0 || interval < best) {
            best = interval;
            m_master = static_cast<int>(i);
        }
        const CGKQLinkFileInfo& latest = *g.m_files.back();
        if (const KQFileFifoHeaderR0102* lh = FirstFifo(latest)) {
            g.m_interval = lh->interval;
            g.m_factor = lh->recordFactor;
        }
        // The data of unit 0, FIFO 0 of each file is what is combined.
        g.m_channels.clear();
        // The channel list comes from the earliest file of the run and applies to the whole group.
        // It is sorted by scan position because the reader lays out its columns in this order and
        // reads the channels from position 0 on.
        for (const KQFileChannelR0102& ch : g.m_files.front()->m_channels)
            if (ch.unitIndex == 0 && ch.fifoIndex == 0) g.m_channels.push_back(ch);
        std::stable_sort(
            g.m_channels.begin(), g.m_channels.end(),
            [](const auto& a, const auto& b) { return a.scanPosition < b.scanPosition; });
        // The FIFO index becomes the group's index, by which AddSetToEstimate later finds the
        // channels that belong to each output slot.
        for (KQFileChannelR0102& ch : g.m_channels) {
            ch.unitIndex = 0;
            ch.fifoIndex = g.m_index;
        }
    }
}

// ---- file sets ----

bool CGKQCFFileSet::IsComplete() const {
    // A set has one entry per group in group order, with null where the group lacks the number.
    // Code that dereferences the entries directly, such as MasterOf and AddSetToEstimate, needs a
    // complete set.
    return !m_files.empty() &&
           std::all_of(m_files.begin(), m_files.end(), [](const auto* f) { return f != nullptr; });
}

// Compares the group keys of this set with those another file refers to. The result is 0 for equal
// keys, -1 if the other file has only some of ours, 1 if it has ours and more, and 2 for anything
// else or no references. Ours 1, 2, 3 against theirs 1, 2 gives -1.
int CGKQCFFileSet::CompareGroups(const CGKQLinkFileInfo& other) const {
    std::vector<LONG> theirs = ReferencedKeys(other);
    if (theirs.empty()) return 2;
    std::vector<LONG> ours;
    for (const auto* f : m_files)
        if (f) ours.push_back(GroupKey(f->m_fileNumber));
    // Both lists must be sorted and free of repeats, for std::includes needs sorted ranges and the
    // equality test compares element by element.
    std::sort(theirs.begin(), theirs.end());
    theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
    std::sort(ours.begin(), ours.end());
    ours.erase(std::unique(ours.begin(), ours.end()), ours.end());
    if (theirs == ours) return 0;
    if (std::includes(ours.begin(), ours.end(), theirs.begin(), theirs.end())) return -1;
    if (std::includes(theirs.begin(), theirs.end(), ours.begin(), ours.end())) return 1;
    return 2;
}

// ---- the combined file ----

CGKQCFCombFile::CGKQCFCombFile(CGKQSPDocument* document, CGKQCFFileManager* files)
    : m_files(files), m_document(document) {}

CGKQCFCombFile::~CGKQCFCombFile() {
    DiscardTemporary();
}

// The writer is destroyed before the deletion, since Windows normally refuses to delete a file
// that is still held open. After a completed run the path is empty, so the destructor leaves the
// finished file alone.
void CGKQCFCombFile::DiscardTemporary() {
    m_writer.reset();
    if (!m_tempPath.empty()) DeleteFile(m_tempPath.c_str());
    m_tempPath.clear();
}

const CGKQLinkFileInfo& CGKQCFCombFile::MasterOf(const CGKQCFFileSet& set) const {
    return *set.m_files[m_files->m_master];
}

int CGKQCFCombFile::BuildHeader() {
    if (m_built) return 0;
    m_built = true;
    const int groups = m_files->GroupCount();
    auto setOf = [&](LONGLONG number) {
        auto set = std::make_unique<CGKQCFFileSet>();
        set->m_number = number;
        for (const auto& g : m_files->m_groups)
            set->m_files.push_back(g->FileNumbered(number));
        return set;
    };
    const LONGLONG input = m_files->InputNumber();
    m_sets.clear();
    m_sets.push_back(setOf(input));
    m_initialIndex = 0;
    if (!InitialSet().IsComplete() || groups == 0) return SYNC_INVALID_FILE;

    // The header comes first because AddSetToEstimate sums the sample sizes from the channel list
    // that it fills. StoreUnitLayout then takes over the working layout.
    CopyHeaderFromSet(InitialSet());
    AddSetToEstimate(InitialSet(), true);
    StoreUnitLayout();

    // Walks to higher numbers while the last accepted set ends with condition 2, read from the
    // file of group 0. If 8 ends otherwise, 8 is still included but 9 is not tried. An incomplete
    // set or a size limit also ends the walk.
    for (LONGLONG n = input + 1; m_sets.back()->m_files[0]->m_endCondition == 2; ++n) {
        auto set = setOf(n);
        if (!set->IsComplete() || !AddSetToEstimate(*set, false)) break;
        StoreUnitLayout();
        MergeSet(*set);
        m_sets.push_back(std::move(set));
    }
    // Walks to lower numbers unless the input's set already has start condition 1; the first set
    // found with that condition is included and ends the walk. As this runs second, the size
    // limits are used up by later sets before earlier ones.
    if (InitialSet().m_files[0]->m_startCondition != 1) {
        for (LONGLONG n = input - 1; n >= 0; --n) {
            auto set = setOf(n);
            if (!set->IsComplete() || !AddSetToEstimate(*set, false)) break;
            StoreUnitLayout();
            MergeSet(*set);
            // Read before the move below, after which set is null.
            const bool start = set->m_files[0]->m_startCondition == 1;
            m_sets.insert(m_sets.begin(), std::move(set));
            // Each insertion at the front moves the input's set up by one, and InitialSet() must
            // keep referring to it.
            ++m_initialIndex;
            if (start) break;
        }
    }
    return 0;
}

void CGKQCFCombFile::CopyHeaderFromSet(const CGKQCFFileSet& set) {
    const CGKQLinkFileInfo& m = MasterOf(set);
    m_byteOrder = 1;
    m_version = 0x01020100;
    m_fileType = m.m_fileType;
    m_flags = m.m_flags;
    m_timeZone = m.m_timeZone;
    // Processed 2 together with creator 5 is the mark by which CheckExistingOutput recognises a
    // combined file on a later run.
    m_processed = 2;
    m_creator = 5;
    m_guid = m.m_guid;
    m_fileNumber = m.m_fileNumber;
    m_startCondition = m.m_startCondition;
    m_endCondition = m.m_endCondition;
    m_pcStart = m.m_pcStart;
    m_pcEnd = m.m_pcEnd;
    m_kqStart = m.m_kqStart;
    m_kqEnd = m.m_kqEnd;
    m_word96 = m.m_word96;
    m_comment = m.m_comment;
    m_channelSize = kqformat::kChannelRecordSize;
    m_channels.clear();
    for (const auto& g : m_files->m_groups)
        m_channels.insert(m_channels.end(), g->m_channels.begin(), g->m_channels.end());
    m_alarmsPerChannel = m.m_alarmsPerChannel;
    m_alarmSize = m.m_alarmSize;
    m_constants = m.m_constants;
    m_constantSize = m.m_constantSize;
    m_math = m.m_math;
    m_mathSize = m.m_mathSize;
    m_timers = m.m_timers;
    m_timerSize = m.m_timerSize;
    m_groupCount = m.m_groupCount;
    m_groupSize = m.m_groupSize;
    m_slotsPerGroup = m.m_slotsPerGroup;
    m_slotSize = m.m_slotSize;
    m_groups = m.m_groups;
    m_guid2 = m.m_guid;
    m_markSize = 32;
    m_marks = m.m_marks;
    m_refFiles.clear();
    for (const auto* f : set.m_files)
        m_refFiles.push_back(f->m_fileNumber);
    m_unitCount = 1;
    ComputeHeaderSize();
}

// Prepares the working unit and FIFO headers from the first set. Slots beyond the set's files stay
// zeroed. Scans are renumbered from 0 and their count follows from the time span and step rather
// than from the source's scan numbers: 500 grid steps give scans 0 to 499.
void CGKQCFCombFile::SetUnitFromSet(const CGKQCFFileSet& set) {
    const CGKQLinkFileInfo& m = MasterOf(set);
    m_workUnit = m.m_unitCount > 0 ? m.m_units[0] : KQFileUnitHeaderR0100{};
    m_workUnit.size = 24;
    m_workUnit.fifoCount = static_cast<LONG>(set.m_files.size());
    std::memset(m_workFifos, 0, sizeof m_workFifos);
    for (std::size_t k = 0; k < set.m_files.size() && k < kMaxOutputFifos; ++k) {
        const KQFileFifoHeaderR0102* src = FirstFifo(*set.m_files[k]);
        KQFileFifoHeaderR0102& h = m_workFifos[k];
        if (src) h = *src;
        // Channel blocks written here; the time columns stay as they were.
        h.flags = (h.flags & ~0xF) | 2;
        h.size = 72;
        h.oldest = 0;
        h.firstScan = 0;
        h.lastScan =
            static_cast<LONGLONG>(GridStepCount(
                h.firstTime, h.lastTime, static_cast<long long>(h.interval) * h.recordFactor)) -
            1;
    }
}

// Works out the layout with this set added and accepts it only if it keeps within the file size
// and scan limits. On refusal it shows a message, sets m_limitReached and leaves the working
// layout and totals untouched, so the sets accepted before can still be written.
bool CGKQCFCombFile::AddSetToEstimate(const CGKQCFFileSet& set, bool initial) {
    const CGKQLinkFileInfo& m = MasterOf(set);
    const long long files = m_filesSoFar + static_cast<long long>(set.m_files.size());
    const long long marks = m_marksSoFar + static_cast<long long>(m.m_marks.size());
    long long channels = 0;
    for (const auto* f : set.m_files)
        channels += static_cast<long long>(f->m_channels.size());
    const long long header = kqformat::kFixedHeaderSize +
                             static_cast<long long>(m.m_comment.size()) +
                             static_cast<long long>(m.m_constants.size()) * m.m_constantSize +
                             channels * kqformat::kChannelRecordSize +
                             static_cast<long long>(m.m_math.size()) * m.m_mathSize +
                             static_cast<long long>(m.m_timers.size()) * m.m_timerSize +
                             static_cast<long long>(m.m_groupCount) * m.m_groupSize +
                             marks * kqformat::kMarkRecordSize + 8 * files;
    // Must come before the copy below, which would otherwise start from empty FIFO headers.
    if (initial) SetUnitFromSet(set);

    // Worked on copies: a refused set leaves the layout as it was.
    KQFileFifoHeaderR0102 fifos[kMaxOutputFifos];
    std::memcpy(fifos, m_workFifos, sizeof fifos);
    long long sizes[kMaxOutputFifos] = {};
    long long unitSize = 28;
    LONG largest = 0;
    const int count = std::min<int>(static_cast<int>(set.m_files.size()), kMaxOutputFifos);
    for (int k = 0; k < count; ++k) {
        KQFileFifoHeaderR0102& h = fifos[k];
        long long n = 0;
        // The count is taken over the whole span from the earliest to the latest time, so pauses
        // between files count as scans. CombineChannelReader has to write those as missing samples
        // to fill the columns.
        if (h.interval != 0 && h.recordFactor != 0) {
            if (const KQFileFifoHeaderR0102* src = FirstFifo(*set.m_files[k])) {
                TakeEarlier(&h.firstTime, src->firstTime);
                TakeLater(&h.lastTime, src->lastTime);
            }
            h.firstScan = 0;
            n = GridStepCount(h.firstTime, h.lastTime,
                              static_cast<long long>(h.interval) * h.recordFactor);
            h.lastScan = n - 1;
        } else {
            // Without an interval or factor there is no step to divide the time span by, so the
            // count comes from the scan numbers already in the slot.
            n = RecordCount(h);
        }
        long long scanBytes = 0;
        for (const KQFileChannelR0102& ch : m_channels)
            if (ch.fifoIndex == k) scanBytes += kqformat::StoredSampleSize(ch.type);
        // Each scan takes its time stamps plus the samples of its channels. With 1000 scans of two
        // 4-byte channels and one 6-byte channel, the samples alone take 1000 * 14 = 14000 bytes.
        sizes[k] =
            4 + kqformat::kFifoHeaderSize + kqformat::StampBytes(h.flags) * n + n * scanBytes;
        unitSize += sizes[k];
        largest =
            static_cast<LONG>(std::max<long long>(largest, std::min<long long>(n, 0x7fffffff)));
    }
    // Calculated in 64 bits, so that a sum too large for the format is seen here instead of
    // wrapping. An accepted set stays below 0x7fffffff, so the casts to LONG in StoreUnitLayout
    // keep its sizes intact.
    if (unitSize + header >= 0x7fffffff) {
        ShowLimitMessage(3167, 23);
        m_limitReached = true;
        return false;
    }
    // Exactly kMaxOutputScans scans are still accepted.
    if (largest >= kMaxOutputScans + 1) {
        ShowLimitMessage(3165, 21);
        m_limitReached = true;
        return false;
    }
    std::memcpy(m_workFifos, fifos, sizeof fifos);
    std::copy(std::begin(sizes), std::end(sizes), m_workFifoSizes);
    m_workUnitSize = unitSize;
    m_largestScans = largest;
    m_filesSoFar = files;
    m_marksSoFar = marks;
    return true;
}

// Makes the working layout the one that WriteData uses. Call it only after AddSetToEstimate has
// accepted a set, and before the next set is tried.
void CGKQCFCombFile::StoreUnitLayout() {
    m_unitCount = 1;
    m_units[0] = m_workUnit;
    m_unitSizes[0] = static_cast<LONG>(m_workUnitSize);
    for (int k = 0; k < kMaxOutputFifos; ++k) {
        m_fifoSizes[0][k] = static_cast<LONG>(m_workFifoSizes[k]);
        m_fifos[0][k] = m_workFifos[k];
    }
    m_maxFifoScans = m_largestScans;
}

void CGKQCFCombFile::MergeSet(const CGKQCFFileSet& set) {
    const CGKQLinkFileInfo& m = MasterOf(set);
    KQTime start = m_kqStart;
    TakeEarlier(&start, m.m_kqStart);
    // The start condition and PC start time change only together with the unit start time, so that
    // all three describe the same file. The end below is handled the same way.
    if (start.seconds != m_kqStart.seconds || start.milliseconds != m_kqStart.milliseconds) {
        m_kqStart = start;
        m_startCondition = m.m_startCondition;
        m_pcStart = m.m_pcStart;
    }
    KQTime end = m_kqEnd;
    TakeLater(&end, m.m_kqEnd);
    if (end.seconds != m_kqEnd.seconds || end.milliseconds != m_kqEnd.milliseconds) {
        m_kqEnd = end;
        m_endCondition = m.m_endCondition;
        m_pcEnd = m.m_pcEnd;
    }
    m_word96 |= m.m_word96;
    m_marks.insert(m_marks.end(), m.m_marks.begin(), m.m_marks.end());
    std::vector<LONGLONG> numbers;
    for (const auto* f : set.m_files)
        numbers.push_back(f->m_fileNumber);
    // Blocks of references stay in number order: input 7, then 8, then 6 with two groups gives 6,
    // 6, 7, 7, 8, 8. IsSubset and CoversSets depend on this, as they take the first and last
    // entries for the lowest and highest number.
    if (!m_refFiles.empty() && set.m_number <= ChainNumber(m_refFiles.front()))
        m_refFiles.insert(m_refFiles.begin(), numbers.begin(), numbers.end());
    else
        m_refFiles.insert(m_refFiles.end(), numbers.begin(), numbers.end());
    ComputeHeaderSize();
}

void CGKQCFCombFile::ShowLimitMessage(int id, int stringId) {
    m_document->ShowLimitMessage(id, stringId);
}

// Only notes the path; the file is deleted in Finish. A combined input may be met twice, once as
// the input and once in the folder scan, and is then listed once if both paths have the same text.
void CGKQCFCombFile::Supersede(const std::string& path) {
    if (std::find(m_superseded.begin(), m_superseded.end(), path) == m_superseded.end())
        m_superseded.push_back(path);
}

// True if the numbers of the existing file lie within those of this run. With sets 5 to 9, a file
// of 6 to 8 is a subset, while one of 4 to 9 is not but passes CoversSets.
bool CGKQCFCombFile::IsSubset(const CGKQLinkFileInfo& e) const {
    if (e.m_refFiles.empty() || m_sets.empty()) return false;
    const LONGLONG first = ChainNumber(e.m_refFiles.front()),
                   last = ChainNumber(e.m_refFiles.back());
    return first >= m_sets.front()->m_number && last <= m_sets.back()->m_number;
}

bool CGKQCFCombFile::CoversSets(const CGKQLinkFileInfo& e) const {
    if (e.m_refFiles.empty()) return false;
    const LONGLONG first = ChainNumber(e.m_refFiles.front()),
                   last = ChainNumber(e.m_refFiles.back());
    auto inside = [&](LONGLONG n) { return n >= first && n <= last; };
    // Sets cut off by the size limits count as covered when the run's own
    // number is.
    if (m_limitReached && inside(InitialSet().m_number)) return true;
    return std::all_of(m_sets.begin(), m_sets.end(),
                       [&](const auto& s) { return inside(s->m_number); });
}

// Decides whether an existing combined file makes this run needless, is replaced by it, or is left
// alone. In the first case its path goes to the document and SYNC_COMBINE_FILE_EXISTS is returned;
// otherwise the result is 0. A file with more groups than this run is never replaced, since the
// new file would lack some of its data.
int CGKQCFCombFile::CompareExisting(const CGKQLinkFileInfo& e) {
    switch (InitialSet().CompareGroups(e)) {
    case -1:
        if (IsSubset(e)) Supersede(e.m_path);
        return 0;
    case 0:
        // Tested before IsSubset, because a file with exactly the same range meets both tests and
        // should be kept rather than written again.
        if (CoversSets(e)) {
            m_document->m_outputPath = e.m_path;
            return SYNC_COMBINE_FILE_EXISTS;
        }
        if (IsSubset(e)) Supersede(e.m_path);
        return 0;
    case 1:
        if (CoversSets(e)) {
            m_document->m_outputPath = e.m_path;
            return SYNC_COMBINE_FILE_EXISTS;
        }
        return 0;
    default:
        return 0;
    }
}

// Files that cannot be read or belong to another measurement give 0, so they are neither reused
// nor replaced. The comparison uses m_guid and the sets, which BuildHeader must have filled.
int CGKQCFCombFile::CheckExistingOutput(const char* path) {
    CGKQLinkFileInfo e;
    if (e.ReadHeaders(path)) return 0;
    if (!SameGuid(e.m_guid, m_guid) || e.m_processed != 2) return 0;
    if (m_files->m_input.GetUnitId() != e.GetUnitId() || e.m_creator != 5) return 0;
    return CompareExisting(e);
}

// Writes nothing yet: it checks the output path, looks for existing results and collects the files
// to be replaced.
int CGKQCFCombFile::Create(const char* outputPath) {
    DiscardTemporary();
    // With MAX_PATH at 260 the longest path accepted has 255 characters.
    if (std::strlen(outputPath) + 5 > MAX_PATH) return SYNC_BAD_PATH;
    m_finalPath = outputPath;
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(outputPath, drive, dir, nullptr, nullptr);
    m_outputFolder = std::string(drive) + dir;
    m_superseded.clear();
    m_replaceFinal = false;

    const CGKQLinkFileInfo& input = m_files->m_input;
    if (input.m_processed != 0) {
        // CompareExisting overwrites the document's output path when it finds a match. Here the
        // match is the input itself, so the path is put back and SYNC_LATEST is returned instead.
        const std::string keep = m_document->m_outputPath;
        if (CompareExisting(input) == SYNC_COMBINE_FILE_EXISTS) {
            m_document->m_outputPath = keep;
            return SYNC_LATEST;
        }
    }
    int result = 0;
    ForEachEntry(m_outputFolder + "*" + ".kqc", [&](const WIN32_FIND_DATA& entry) {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return true;
        result = CheckExistingOutput((m_outputFolder + entry.cFileName).c_str());
        return result == 0;
    });
    if (result) return result;
    // Has to follow the folder scan, since only then is the list of replaceable files complete.
    if (GetFileAttributes(outputPath) != INVALID_FILE_ATTRIBUTES) {
        // An older combined file at this name is replaced once the new one
        // is complete; any other file keeps its name.
        if (std::find(m_superseded.begin(), m_superseded.end(), m_finalPath) == m_superseded.end())
            return SYNC_NAME_TAKEN;
        m_replaceFinal = true;
    }
    return 0;
}

int CGKQCFCombFile::MapWriteError(int writerResult, DWORD systemError) {
    return WriteFailureResult(writerResult, systemError);
}

int CGKQCFCombFile::WriteData() {
    DiscardTemporary();
    m_writer = std::make_unique<CombineOutputWriter>();
    DWORD error = 0;
    int rc = m_document->OpenOutputTemporary(*m_writer, m_finalPath, &m_tempPath, &error);
    if (rc == 0) {
        // Starts as zeros, so bytes that BuildHeaderImage does not set are written as 0.
        std::vector<BYTE> image(static_cast<std::size_t>(m_headerSize), 0);
        BuildHeaderImage(image.data());
        rc = m_writer->EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()),
                                             &error);
    }
    if (rc == 0)
        rc = m_writer->EditWriteKqFileUnitDataSizeHeader(m_unitSizes[0], &m_units[0], &error);
    if (rc) {
        DiscardTemporary();
        return MapWriteError(rc, error);
    }
    m_document->ShowStageProgress(0, kCombiningText);
    // The reader is kept for later runs, as its buffers only grow and can be used again.
    if (!m_reader) m_reader = std::make_unique<CombineChannelReader>(this);
    CombineChannelReader& reader = *m_reader;
    reader.m_progress = 0;

    // Progress is shared out by samples. FIFOs of 1000 scans with 4 channels and 500 scans with 2
    // channels have 4000 and 1000 samples, so they receive 80 and 20 percent.
    long long total = 0;
    for (int k = 0; k < m_units[0].fifoCount; ++k)
        total += static_cast<long long>(RecordCount(m_fifos[0][k])) *
                 static_cast<long long>(m_files->m_groups[k]->m_channels.size());

    // A write that ends early leaves no half-written file behind.
    auto fail = [&](int code, DWORD systemError) {
        DiscardTemporary();
        return MapWriteError(code, systemError);
    };
    for (int k = 0; k < m_units[0].fifoCount; ++k) {
        KQFileFifoHeaderR0102& h = m_fifos[0][k];
        if (int r = m_writer->EditWriteKqFileFifoDataSizeHeader(m_fifoSizes[0][k], &h, &error))
            return fail(r, error);
        const LONG n = RecordCount(h);
        const LONG channels = static_cast<LONG>(m_files->m_groups[k]->m_channels.size());
        // Setup reads the length, FIFO index and flags, so they must be set before it is called.
        reader.m_columnLength = n;
        reader.m_fifo = k;
        reader.m_flags = h.flags;
        if (int r = reader.Setup(channels)) return fail(r, 0);
        const double share =
            total > 0 ? static_cast<double>(n) * channels * 100.0 / static_cast<double>(total) : 0;
        reader.m_step = channels > 0 ? share / channels : 0;
        error = 0;
        if (int r = reader.WriteFifo(*m_writer, &error)) return fail(r, error);
        m_document->ShowStageProgress(static_cast<int>(reader.m_progress), kCombiningText);
    }
    return Finish();
}

int CGKQCFCombFile::Finish() {
    // Closes the temporary file before CommitOutput gives it the final name.
    m_writer.reset();
    // Older files go only now that the new one is complete; the one at this
    // name is replaced in one step.
    const std::string temp = std::move(m_tempPath);
    // A moved-from string has no guaranteed content. Clearing it ensures that DiscardTemporary
    // does not delete anything from here on.
    m_tempPath.clear();
    if (!m_document->CommitOutput(temp, m_finalPath, m_replaceFinal))
        return MapWriteError(0, GetLastError());
    // The final path is left out because the new file now bears that name. If the commit failed,
    // this point is not reached and the older files all remain.
    for (const std::string& older : m_superseded)
        if (older != m_finalPath) m_document->DeleteOutputWithRetry(older.c_str());
    m_superseded.clear();
    return 0;
}

// ---- reading a FIFO over the sets ----

namespace {
constexpr LONG kPcTimesFlag = kqformat::kFifoPCTimes;
constexpr LONG kKqTimesFlag = kqformat::kFifoKQTimes;
// Scans of one read piece (times and every channel). Each column of a piece
// is one write at its own place in the output, so a piece holds enough scans
// for writes of about 128 KB per 4-byte column: with many channels, smaller
// pieces cost a seek and a write for every few kilobytes. The piece stays
// between 4 and 16 MB, so few channels still take long pieces and many
// channels keep memory bounded.
constexpr std::size_t kPieceColumnScans = 32768;
constexpr std::size_t kMinPieceBytes = std::size_t{4} << 20;
constexpr std::size_t kMaxPieceBytes = std::size_t{16} << 20;

LONG SampleSizeOf(LONG type) {
    return kqformat::StoredSampleSize(type) == 4 ? 4 : 6;
}

} // namespace

// Where the FIFO's columns are written.
struct CombineChannelReader::Output {
    CombineOutputWriter& writer;
    DWORD* error;
    long long at = 0; // the writer's position from the start of the FIFO's data
    bool pc = false, kq = false;
    long long pcColumn = 0, kqColumn = 0, end = 0;

    // The writer moves by relative distances, so at must match its real position: going from 8000
    // to 24000 moves by 16000. Whoever writes through the writer has to add the written bytes to
    // at.
    int MoveTo(long long offset) {
        if (writer.MoveWritePosition(offset - at)) {
            *error = 0;
            return FILE_ACCESS_WRITE;
        }
        at = offset;
        return 0;
    }
};

// Writes the pieces handed to it in order on a thread of its own, so that
// the next piece is read meanwhile. After a failure it drops what follows
// and keeps the first result. Without a thread it writes each piece at once.
class CombineChannelReader::PieceWriter {
public:
    PieceWriter(CombineChannelReader& reader, Output& out) : m_reader(reader), m_out(out) {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            m_inline = true;
        }
    }
    // Run leaves its loop only when the queue is empty, so pieces already handed over are still
    // dealt with before the join returns.
    ~PieceWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    // Waits until piece p may be filled; false after a failure.
    bool WaitFree(int p) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_busy[p] || m_result != 0; });
        return m_result == 0;
    }
    void Submit(int p) {
        if (m_inline) {
            if (m_result == 0) m_result = m_reader.WritePiece(m_reader.m_pieces[p], m_out);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_busy[p] = true;
            m_queue.push_back(p);
        }
        m_changed.notify_all();
    }
    // Waits until every piece handed over is written; the first failure.
    int Finish() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_queue.empty(); });
        return m_result;
    }

private:
    void Run() {
        for (;;) {
            int p = 0;
            bool write = false;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty()) return;
                p = m_queue.front();
                write = m_result == 0;
            }
            // Written without holding the lock, so that the reader can hand over or wait for the
            // other buffer. WritePiece uses only the layout made by Setup, which does not change
            // while pieces are under way.
            const int rc = write ? m_reader.WritePiece(m_reader.m_pieces[p], m_out) : 0;
            {
                std::lock_guard lock(m_mutex);
                // Removed only after the write, so an empty queue tells Finish that nothing is
                // still being written.
                m_queue.pop_front();
                m_busy[p] = false;
                if (rc != 0 && m_result == 0) m_result = rc;
            }
            m_changed.notify_all();
        }
    }

    CombineChannelReader& m_reader;
    Output& m_out;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int> m_queue;
    bool m_busy[2] = {};
    bool m_stop = false, m_inline = false;
    int m_result = 0;
    std::thread m_thread;
};

CombineChannelReader::CombineChannelReader(CGKQCFCombFile* file) : m_file(file) {}

CombineChannelReader::~CombineChannelReader() = default;

void CombineChannelReader::FreeMemory::operator()(BYTE* p) const {
    kq::FreeLargeBuffer(p);
}

// Lays out the output columns and the two piece buffers for the FIFO chosen in m_fifo. Returns an
// error before allocating anything if a channel column would be longer than kColumnSamples.
int CombineChannelReader::Setup(LONG channels) {
    const auto& records = m_file->m_files->m_groups[m_fifo]->m_channels;
    m_channelCount = std::max<LONG>(0, std::min(channels, static_cast<LONG>(records.size())));
    m_samplesWritten = 0;
    m_lastPc = 0;
    m_produced = 0;
    m_filling = 0;
    const LONG n = std::max<LONG>(m_columnLength, 0);
    if (m_channelCount > 0 && n > kColumnSamples) return SYNC_TOTAL_SIZE_ZERO;

    // The columns as the writer lays them out: PC times, KQTimes, then each
    // channel's n samples in scan position order.
    long long at =
        ((m_flags & kPcTimesFlag) ? 8LL * n : 0) + ((m_flags & kKqTimesFlag) ? 8LL * n : 0);
    std::size_t scanBytes = 16;
    m_descriptors.assign(static_cast<std::size_t>(std::max<LONG>(m_channelCount, 1)),
                         KQDllChReadBuffer{});
    m_columnOffsets.assign(static_cast<std::size_t>(m_channelCount), 0);
    for (LONG j = 0; j < m_channelCount; ++j) {
        const LONG type = records[j].type;
        m_descriptors[j] = KQDllChReadBuffer{type, SampleSizeOf(type), nullptr, 0};
        m_columnOffsets[j] = at;
        at += static_cast<long long>(n) * m_descriptors[j].sampleSize;
        scanBytes += static_cast<std::size_t>(m_descriptors[j].sampleSize);
    }
    // With ten 4-byte channels a scan takes 56 bytes, and the 4 MB minimum raises the piece to
    // 74898 scans. With a thousand it takes 4016 bytes, and the 16 MB maximum lowers it to 4177.
    const std::size_t scansFit = std::clamp<std::size_t>(
        kPieceColumnScans, std::max<std::size_t>(1, kMinPieceBytes / scanBytes),
        std::max<std::size_t>(1, kMaxPieceBytes / scanBytes));
    LONG piece = m_file->m_pieceScans > 0 ? m_file->m_pieceScans : static_cast<LONG>(scansFit);
    m_pieceScans = std::max<LONG>(1, std::min(piece, n));
    m_pieceOffsets.assign(static_cast<std::size_t>(m_channelCount), 0);
    std::size_t bytes = 0;
    for (LONG j = 0; j < m_channelCount; ++j) {
        // Columns inside a buffer are spaced for a full piece, so a shorter piece uses the same
        // offsets and leaves the rest of each column unused.
        m_pieceOffsets[j] = bytes;
        bytes += static_cast<std::size_t>(m_pieceScans) * m_descriptors[j].sampleSize;
    }
    // The buffers only grow: every piece fills what it uses.
    if (m_sampleBytes < bytes) {
        // The old memory is released first, so that both blocks never exist together, and the size
        // is reset so that a failed allocation leaves no size without memory behind it.
        m_sampleMemory.reset();
        m_sampleBytes = 0;
        m_sampleMemory.reset(static_cast<BYTE*>(kq::AllocateLargeBuffer(2 * bytes)));
        if (!m_sampleMemory) throw std::bad_alloc(); // as the vectors before it did
        m_sampleBytes = bytes;
    }
    m_pieces[0].samples = m_sampleMemory.get();
    // The second half starts at the allocated size, which can be larger than what this FIFO needs.
    m_pieces[1].samples = m_sampleMemory.get() + m_sampleBytes;
    const std::size_t scans = static_cast<std::size_t>(m_pieceScans);
    for (Piece& p : m_pieces) {
        if (p.pcTimes.size() < scans) p.pcTimes.resize(scans);
        if (p.kqTimes.size() < scans) p.kqTimes.resize(scans);
    }
    m_lastStatus.assign(static_cast<std::size_t>(m_channelCount), 0);
    return 0;
}

int CombineChannelReader::WriteFifo(CombineOutputWriter& writer, DWORD* error) {
    const LONG n = m_columnLength;
    Output out{writer, error};
    out.pc = (m_flags & kPcTimesFlag) != 0;
    out.kq = (m_flags & kKqTimesFlag) != 0;
    out.kqColumn = out.pc ? 8LL * std::max<LONG>(n, 0) : 0;
    out.end = out.kqColumn + (out.kq ? 8LL * std::max<LONG>(n, 0) : 0);
    for (LONG j = 0; j < m_channelCount; ++j)
        out.end += static_cast<long long>(n) * m_descriptors[j].sampleSize;
    if (n <= 0 || (m_channelCount == 0 && !out.pc && !out.kq)) return 0;

    // Declared after out, so it is destroyed first and its thread has ended before out goes away,
    // on early returns too.
    PieceWriter pieces(*this, out);
    // A failed read ends the walk once the pieces before it are written; a
    // write that failed before it is the run's result.
    auto stop = [&](int readResult) {
        if (int rc = pieces.Finish()) return rc;
        *error = 0;
        return readResult;
    };
    const std::size_t sets = std::max<std::size_t>(1, m_file->m_sets.size());
    const KQFileFifoHeaderR0102& fifo = m_file->m_fifos[0][m_fifo];
    // Gaps are found by time: a file that does not start one step after the
    // previous one ended is preceded by the scans missing between them.
    const long long step = static_cast<long long>(fifo.interval) * fifo.recordFactor;
    long long previousEnd = 0;
    bool any = false;
    for (const auto& set : m_file->m_sets) {
        const CGKQLinkFileInfo* file = set->m_files[m_fifo];
        const KQFileFifoHeaderR0102* h = file ? file->Fifo(0, 0) : nullptr;
        if (h && h->firstTime.seconds != 0) {
            // With a step of 100 ms, a previous end at 5000 and a start at 5500, (5500 - 5000) /
            // 100 - 1 = 4 scans are missing, at 5100 to 5400. An overlapping file gives a negative
            // number, for which FillMissing does nothing.
            if (any && step > 0 && previousEnd + step != TimeMillis(h->firstTime))
                if (int rc =
                        FillMissing((TimeMillis(h->firstTime) - previousEnd) / step - 1, pieces))
                    return stop(rc);
            any = true;
            previousEnd = TimeMillis(h->lastTime);
            // Records past the columns' end (overlapping files) are cut.
            const LONG count = std::min<LONG>(RecordCount(*h), n - m_produced);
            if (count > 0)
                if (int rc = ReadFile(*file, count, pieces)) return stop(rc);
        }
        m_progress += m_channelCount * m_step / static_cast<double>(sets);
        m_file->m_document->ShowStageProgress(static_cast<int>(m_progress), kCombiningText);
    }
    // A FIFO whose files end early is filled to its end.
    if (int rc = FillMissing(n - m_produced, pieces)) return stop(rc);
    // After this the writer thread is idle, so this thread may move the output position itself. It
    // is left at the end of the data, where the next FIFO's header follows.
    if (int rc = pieces.Finish()) return rc;
    m_samplesWritten = m_produced;
    return out.MoveTo(out.end);
}

int CombineChannelReader::ReadFile(const CGKQLinkFileInfo& file, LONG count, PieceWriter& writer) {
    const KQFileFifoHeaderR0102& h = *file.Fifo(0, 0);
    CFilacio source;
    if (int rc = source.openReadFileInfo(file.m_path)) return rc;
    const bool hasPc = (h.flags & kPcTimesFlag) != 0, hasKq = (h.flags & kKqTimesFlag) != 0;
    const bool times = (m_flags & (kPcTimesFlag | kKqTimesFlag)) != 0;
    for (LONG start = 0; start < count;) {
        const LONG m = std::min(m_pieceScans, count - start);
        Piece& piece = m_pieces[m_filling];
        // Times the file does not store stay 0.
        if (!hasPc) std::fill_n(piece.pcTimes.begin(), m, 0);
        if (!hasKq) std::fill_n(piece.kqTimes.begin(), m, KQTime{});
        LONGLONG* pcTimes = times && hasPc ? piece.pcTimes.data() : nullptr;
        KQTime* kqTimes = times && hasKq ? piece.kqTimes.data() : nullptr;
        // A ring is walked once for the stamps and every channel; channel
        // blocks are read column by column.
        m_fields.clear();
        for (LONG j = 0; j < m_channelCount; ++j) {
            m_fields.push_back(m_descriptors[j]);
            // Set anew for each piece, because the pieces alternate between the two buffers.
            m_fields.back().next = Column(piece, j);
        }
        if (int rc =
                source.GetKqFileFifoScans(0, 0, 0, start, m, static_cast<LONG>(m_fields.size()),
                                          m_fields.data(), pcTimes, kqTimes))
            return rc;
        if (int rc = Submit(m, writer)) return rc;
        start += m;
    }
    return 0;
}

// Produces scans without data in pieces, cut at the column's end. The PC time repeats the last one
// known, and each sample is zero apart from its status, which keeps the low byte of the channel's
// previous sample.
int CombineChannelReader::FillMissing(long long count, PieceWriter& writer) {
    count = std::min<long long>(count, m_columnLength - m_produced);
    while (count > 0) {
        const LONG m = static_cast<LONG>(std::min<long long>(count, m_pieceScans));
        Piece& piece = m_pieces[m_filling];
        std::fill_n(piece.pcTimes.begin(), m, m_lastPc);
        std::fill_n(piece.kqTimes.begin(), m, KQTime{0, -1});
        for (LONG j = 0; j < m_channelCount; ++j) {
            uint16_t status = kMissingStatus;
            if (m_produced > 0) status |= m_lastStatus[j] & 0xFF;
            const LONG size = m_descriptors[j].sampleSize;
            BYTE* at = Column(piece, j);
            std::memset(at, 0, static_cast<std::size_t>(m) * size);
            for (LONG i = 0; i < m; ++i)
                std::memcpy(at + static_cast<std::size_t>(i) * size, &status, 2);
        }
        if (int rc = Submit(m, writer)) return rc;
        count -= m;
    }
    return 0;
}

// Hands the filled piece to the writer and returns once the other buffer is free. Count must be at
// least 1, as the last scan's status and PC time are kept here for a gap that may follow; the
// buffer itself will be overwritten by then.
int CombineChannelReader::Submit(LONG count, PieceWriter& writer) {
    Piece& piece = m_pieces[m_filling];
    piece.first = m_produced;
    piece.count = count;
    for (LONG j = 0; j < m_channelCount; ++j)
        std::memcpy(&m_lastStatus[j],
                    Column(piece, j) +
                        static_cast<std::size_t>(count - 1) * m_descriptors[j].sampleSize,
                    2);
    m_lastPc = piece.pcTimes[count - 1];
    m_produced += count;
    writer.Submit(m_filling);
    m_filling = 1 - m_filling;
    // A failed write is reported by Finish().
    if (!writer.WaitFree(m_filling)) return writer.Finish();
    return 0;
}

// Stores one piece as a separate write per column, since a column is contiguous over the whole
// FIFO while a piece holds only some of its scans. Normally runs on the writer thread.
int CombineChannelReader::WritePiece(const Piece& piece, Output& out) {
    CombineOutputWriter& w = out.writer;
    const LONG count = piece.count;
    if (out.pc) {
        if (int rc = out.MoveTo(out.pcColumn + 8LL * piece.first)) return rc;
        if (int rc = w.EditWriteKqFileFifoPCKQTimeData(
                count, const_cast<LONGLONG*>(piece.pcTimes.data()), nullptr, out.error))
            return rc;
        out.at += 8LL * count;
    }
    if (out.kq) {
        if (int rc = out.MoveTo(out.kqColumn + 8LL * piece.first)) return rc;
        if (int rc = w.EditWriteKqFileFifoPCKQTimeData(
                count, nullptr, const_cast<KQTime*>(piece.kqTimes.data()), out.error))
            return rc;
        out.at += 8LL * count;
    }
    for (LONG j = 0; j < m_channelCount; ++j) {
        const LONG size = m_descriptors[j].sampleSize;
        // For a column at 16000 with 4-byte samples, a piece whose first scan is 4177 goes to
        // 16000 + 4177 * 4 = 32708.
        if (int rc = out.MoveTo(m_columnOffsets[j] + static_cast<long long>(piece.first) * size))
            return rc;
        char* column = reinterpret_cast<char*>(piece.samples + m_pieceOffsets[j]);
        if (int rc = w.EditWriteKqFileFifoChannelData(count, size, column, out.error)) return rc;
        out.at += static_cast<long long>(count) * size;
    }
    return 0;
}
