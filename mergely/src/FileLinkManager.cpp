/*
 * Gathers the data files in the input's folder that share its measurement GUID and strings them
 * into m_chain in ascending file-number order. SetInput must run first, since it fixes the folder,
 * GUID and start number for the search. CollectLinkedFiles then sorts candidates into earlier and
 * later numbers, walks outward from the start number and joins the two halves. A file enters the
 * chain only after AddToEstimate has added it to a running size estimate without breaking a limit.
 * The queries and the checks against existing outputs rest on the state these walks leave behind.
 */
#include "FileLinkManager.h"

#include "BackupFiles.h"
#include "SPDocument.h"
#include "UnitModel.h"

#include "Errdeck.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
void SplitFolder(const char* path, std::string* folder, std::string* name) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, fname, ext);
    *folder = std::string(drive) + dir;
    *name = std::string(fname) + ext;
}

// Calls take(entry) for every directory entry matching the pattern.
template <typename Take> int ForEachEntry(const std::string& pattern, Take take) {
    WIN32_FIND_DATA data{};
    HANDLE find = FindFirstFile(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        ++count;
        if (!take(data)) break;
    } while (FindNextFile(find, &data));
    FindClose(find);
    return count;
}

// Hands the first match over to the caller and removes it from the list; further files with the
// same number stay behind. Null tells the chain walks that the number is absent.
std::unique_ptr<CGKQLinkFileInfo> TakeFirstNumbered(LinkFileList& list, LONGLONG number) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (ChainNumber((*it)->m_fileNumber) == number) {
            auto file = std::move(*it);
            list.erase(it);
            return file;
        }
    }
    return nullptr;
}
} // namespace

CGKQSPFileLinkManager::CGKQSPFileLinkManager(CGKQSPDocument* document) : m_document(document) {}
CGKQSPFileLinkManager::~CGKQSPFileLinkManager() = default;

// The folder and numbers are set even when the read fails. m_startNumber then stays put as the
// dividing point while ChainForward advances m_currentNumber.
int CGKQSPFileLinkManager::SetInput(const char* inputPath) {
    if (!m_input) m_input = std::make_unique<CGKQLinkFileInfo>();
    m_input->Reset();
    // An input that is no data file keeps a zero GUID: no file matches it.
    const int read = m_input->ReadHeaders(inputPath);
    SplitFolder(inputPath, &m_folder, &m_name);
    m_startNumber = m_currentNumber = ChainNumber(m_input->m_fileNumber);
    return read;
}

int CGKQSPFileLinkManager::CollectLinkedFiles(const char* inputPath) {
    const std::string pattern = m_folder + "*" + ".kqd";
    // This pass just counts entries so that the next can show a percentage: entry 50 of 200 gives
    // 25. The threshold of 128 also keeps the division away from zero.
    const int count = ForEachEntry(pattern, [](const WIN32_FIND_DATA&) { return true; });
    m_document->ShowStageProgress(0, 2);
    int k = 0;
    ForEachEntry(pattern, [&](const WIN32_FIND_DATA& entry) {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ClassifyFile(entry.cFileName);
        ++k;
        if (count > 128) m_document->ShowStageProgress(100 * k / count, 2);
        return true;
    });
    // A limit met going forward also rules out the backward walk. Files left in the two lists were
    // not reached by a walk or repeat a number, and are dropped.
    if (ChainForward()) ChainBackward();
    m_earlier.clear();
    m_later.clear();

    // m_backward holds the nearest number first, so inserting at the front restores ascending
    // order: with start 5, backward 4, 3 and forward 5, 6 become 3, 4, 5, 6.
    for (auto& file : m_backward)
        m_chain.insert(m_chain.begin(), std::move(file));
    for (auto& file : m_forward)
        m_chain.push_back(std::move(file));
    m_backward.clear();
    m_forward.clear();
    if (m_chain.empty()) return SYNC_INVALID_FILE;
    if (m_largestScans == 0) return SYNC_TOTAL_SIZE_ZERO;
    return IsLatest();
}

// The handle opened here belongs to the file object, so a rejected file is closed on return and a
// chained one stays open as long as its object lives.
void CGKQSPFileLinkManager::ClassifyFile(const std::string& name) {
    const std::string path = m_folder + name;
    auto file = std::make_unique<CGKQLinkFileInfo>();
    file->OpenHandle(path.c_str());
    if (file->ReadHeaders(path.c_str())) return;
    if (!SameGuid(file->m_guid, m_input->m_guid)) return;
    if (file->m_fileNumber < 0) {
        if (file->m_creator == 1 && m_backup) m_backup->AddBackupFile(std::move(file));
        return;
    }
    // After SetInput both numbers are equal: with start 5, file 4 goes to m_earlier and files 5
    // and 6 to m_later. The input itself also arrives this way.
    if (ChainNumber(file->m_fileNumber) < m_startNumber)
        m_earlier.push_back(std::move(file));
    else if (ChainNumber(file->m_fileNumber) >= m_currentNumber)
        m_later.push_back(std::move(file));
}

// Takes consecutive numbers from m_later until one is missing, a file has an end condition other
// than 2, or a limit refuses one. False is returned for the limit alone.
bool CGKQSPFileLinkManager::ChainForward() {
    for (;;) {
        auto file = TakeFirstNumbered(m_later, m_currentNumber);
        if (!file) return true;
        if (!AddToEstimate(*file)) return false;
        // These copies follow the last accepted file and supply the end point for GetClockRatio.
        m_kqEndCopy = m_kqEnd;
        m_pcEndCopy = m_pcEnd;
        const bool divided = file->m_endCondition == 2;
        m_currentNumber = ChainNumber(file->m_fileNumber) + 1;
        m_forward.push_back(std::move(file));
        if (!divided) return true;
    }
}

// Mirrors ChainForward downwards: start 5 looks for 4, then 3. It ends at a missing number, a
// start condition of 1, a limit, or number 0.
bool CGKQSPFileLinkManager::ChainBackward() {
    if (m_startNumber == 0) return true;
    LONGLONG number = m_startNumber - 1;
    for (;;) {
        auto file = TakeFirstNumbered(m_earlier, number);
        if (!file) return true;
        if (!AddToEstimate(*file)) return false;
        m_kqEndCopy = m_kqEnd;
        m_pcEndCopy = m_pcEnd;
        const bool start = file->m_startCondition == 1;
        m_backward.push_back(std::move(file));
        if (start || number == 0) return true;
        --number;
    }
}

// Adds one file to the estimate of the output's size; false (with the limit
// flag set and the message shown) when the file would break a limit.
bool CGKQSPFileLinkManager::AddToEstimate(CGKQLinkFileInfo& file) {
    const bool first = m_estimatedFiles == 0;
    // Marks add up over the accepted files, whereas comment, channels, constants, math, timers and
    // groups are counted from the current file alone.
    const long long marks = m_estimatedMarks + static_cast<long long>(file.m_marks.size());
    const long long header = 200 + static_cast<long long>(file.m_comment.size()) +
                             static_cast<long long>(file.m_channels.size()) * file.m_channelSize +
                             static_cast<long long>(file.m_constants.size()) * file.m_constantSize +
                             static_cast<long long>(file.m_math.size()) * file.m_mathSize +
                             static_cast<long long>(file.m_timers.size()) * file.m_timerSize +
                             static_cast<long long>(file.m_groupCount) * file.m_groupSize +
                             marks * file.m_markSize + 8LL * m_estimatedFiles;

    // Saved so that a file refused by a limit leaves the estimate as it was.
    const KQTime kqStart = m_kqStart, kqEnd = m_kqEnd;
    const LONGLONG pcStart = m_pcStart, pcEnd = m_pcEnd;

    // The first file fixes the output's FIFO layout. Channels share a slot when interval and
    // record factor agree, so (10, 1), (100, 1) and (10, 1) get slots 0, 1 and 0. A zero size
    // marks a free slot.
    if (first) {
        m_pcStart = file.m_pcStart;
        m_pcEnd = file.m_pcEnd;
        m_kqStart = file.m_kqStart;
        m_kqEnd = file.m_kqEnd;
        std::memset(m_estimateFifos, 0, sizeof m_estimateFifos);
        m_estimateChannelFifo.clear();
        m_estimateChannelBytes.clear();
        for (const KQFileChannelR0102& ch : file.m_channels) {
            const KQFileFifoHeaderR0102* src = file.Fifo(ch.unitIndex, ch.fifoIndex);
            // kMaxOutputFifos stands for no slot, when the source FIFO is absent or the table is
            // full. Such a channel adds no bytes below.
            LONG slot = kMaxOutputFifos;
            for (int k = 0; src && k < kMaxOutputFifos; ++k) {
                KQFileFifoHeaderR0102& e = m_estimateFifos[k];
                if (e.size == 0) {
                    e.size = 72;
                    e.flags |= 2;
                    e.word8 |= 1;
                    e.interval = src->interval;
                    e.recordFactor = src->recordFactor;
                    e.firstScan = src->firstScan;
                    e.lastScan = src->lastScan;
                    e.firstTime = src->firstTime;
                    e.lastTime = src->lastTime;
                }
                if (e.interval == src->interval && e.recordFactor == src->recordFactor) {
                    slot = k;
                    break;
                }
            }
            if (slot < kMaxOutputFifos) m_estimateFifos[slot].word52 += 1;
            m_estimateChannelFifo.push_back(slot);
            m_estimateChannelBytes.push_back((ch.type & 0xFF) + 2);
        }
    }
    // The time range must be widened before the scan counts below are derived from it.
    UpdateEstimate(file);

    LONG largest = 0;
    long long unitSize = 28;
    for (int k = 0; k < kMaxOutputFifos; ++k) {
        KQFileFifoHeaderR0102& e = m_estimateFifos[k];
        if (e.interval == 0 || e.recordFactor == 0) continue;
        e.firstTime = GridRoundUp(m_kqStart, e.interval);
        e.lastTime = GridRoundDown(m_kqEnd, e.interval);
        const LONG n = GridStepCount(e.firstTime, e.lastTime,
                                     static_cast<long long>(e.interval) * e.recordFactor);
        e.lastScan = SaturatedSum(e.firstScan, static_cast<long long>(n) - 1);
        long long scanBytes = 0;
        for (std::size_t c = 0; c < m_estimateChannelFifo.size(); ++c)
            if (m_estimateChannelFifo[c] == k) scanBytes += m_estimateChannelBytes[c];
        largest = std::max(largest, n);
        // Two channels of 6 and 4 bytes with 1000 scans add 76 + 10000 = 10076 bytes.
        unitSize += 76 + static_cast<long long>(n) * scanBytes;
    }
    const LONG previousLargest = m_largestScans;
    m_largestScans = std::max(m_largestScans, largest);
    m_estimatedSize = unitSize + header;
    int refused = 0;
    if (m_largestScans > kMaxOutputScans)
        refused = 21;
    else if (m_estimatedSize > kMaxOutputBytes)
        refused = 23;
    if (refused) {
        m_limitReached = true;
        m_largestScans = previousLargest;
        m_kqStart = kqStart;
        m_kqEnd = kqEnd;
        m_pcStart = pcStart;
        m_pcEnd = pcEnd;
        ShowLimitMessage(refused == 21 ? 3165 : 3167, refused);
        return false;
    }
    m_estimatedMarks = marks;
    ++m_estimatedFiles;
    return true;
}

// Widens the common time range to take in one file. PC time and unit time move as a pair, because
// they serve as matching points on two clocks.
void CGKQSPFileLinkManager::UpdateEstimate(CGKQLinkFileInfo& file) {
    const bool first = m_estimatedFiles == 0;
    if (file.m_pcStart < m_pcStart) {
        m_pcStart = file.m_pcStart;
        m_kqStart = file.m_kqStart;
    }
    LONGLONG pcEnd = file.m_pcEnd;
    KQTime kqEnd = file.m_kqEnd;
    if (file.m_pcEnd < file.m_pcStart) {
        // The end was not recorded: the last record's PC time, and the unit
        // time on the line through two known pairs.
        pcEnd = file.GetEndPCTime();
        if (first)
            kqEnd = CFilacio::MakeEndTime(file.m_kqEnd, file.m_pcEnd, m_kqStart, m_pcStart, pcEnd);
        else
            kqEnd =
                CFilacio::MakeEndTime(m_kqStart, m_pcStart, file.m_kqStart, file.m_pcStart, pcEnd);
    }
    // The first file replaces the seeded end even with a smaller value, since that seed may be the
    // unrecorded one.
    if (first || pcEnd > m_pcEnd) {
        m_pcEnd = pcEnd;
        m_kqEnd = kqEnd;
    }
}

void CGKQSPFileLinkManager::ShowLimitMessage(int id, int stringId) {
    m_document->ShowLimitMessage(id, stringId);
}

// The input is up to date when its references begin with the whole chain in order: 3, 4, 5 match a
// chain of 3, 4 but not one of 3, 4, 5, 6.
int CGKQSPFileLinkManager::IsLatest() const {
    if (!m_input || m_input->m_processed == 0) return 0;
    if (m_input->m_refFiles.size() < m_chain.size()) return 0;
    for (std::size_t i = 0; i < m_chain.size(); ++i)
        if (m_input->m_refFiles[i] != m_chain[i]->m_fileNumber) return 0;
    return SYNC_LATEST;
}

// PC seconds per unit second. 1001 against 1000 gives 1.001; 1030 against 1000 is off by more than
// 0.02 and yields 1.0, as does a span that is not positive.
double CGKQSPFileLinkManager::GetClockRatio() const {
    const double span = (TimeMillis(m_kqEndCopy) - TimeMillis(m_kqStart)) / 1000.0;
    if (span <= 0) return 1.0;
    const double r = PcDifference(m_pcEndCopy, m_pcStart) * 0.001 / span;
    return std::fabs(r - 1) > 0.02 ? 1.0 : r;
}

// A nonzero count from the unit model wins. Otherwise the chain's scans and the gaps between its
// files are added up, capped at the largest 32-bit value.
LONG CGKQSPFileLinkManager::GetScanCount(int unit, int fifo) const {
    if (m_units) {
        const LONG modelled = m_units->GetFifoScanCount(unit, fifo);
        if (modelled != 0) return modelled;
    }
    long long total = 0, previousLast = 0;
    bool any = false;
    for (const auto& file : m_chain) {
        if (!file->FifoHasScans(unit, fifo)) continue;
        const KQFileFifoHeaderR0102& h = *file->Fifo(unit, fifo);
        total += ClampedScanCount(h.firstScan, h.lastScan);
        if (any) total += std::min<long long>(ScansBetween(previousLast, h.firstScan), 0x7fffffff);
        if (!any || h.firstScan > previousLast) previousLast = h.lastScan;
        any = true;
        if (total > 0x7fffffff) break;
    }
    return static_cast<LONG>(std::clamp<long long>(total, 0, 0x7fffffff));
}

// The first file in the chain speaks for the others here and in the two queries below; a missing
// chain or FIFO gives zero values.
LONG CGKQSPFileLinkManager::GetChannelCount(int unit, int fifo) const {
    if (m_chain.empty()) return 0;
    const KQFileFifoHeaderR0102* h = m_chain.front()->Fifo(unit, fifo);
    return h ? h->word52 : 0;
}

void CGKQSPFileLinkManager::GetFifoParams(int unit, int fifo, LONG* interval, LONG* factor,
                                          LONG* flags) const {
    const KQFileFifoHeaderR0102* h = m_chain.empty() ? nullptr : m_chain.front()->Fifo(unit, fifo);
    if (interval) *interval = h ? h->interval : 0;
    if (factor) *factor = h ? h->recordFactor : 0;
    if (flags) *flags = h ? h->flags : 0;
}

KQTime CGKQSPFileLinkManager::GetFifoFirstTime(int unit, int fifo) const {
    const KQFileFifoHeaderR0102* h = m_chain.empty() ? nullptr : m_chain.front()->Fifo(unit, fifo);
    return h ? h->firstTime : KQTime{};
}

// Needs the input and chain in place. The first nonzero result ends the scan, and outputs found
// superseded before it stay listed.
int CGKQSPFileLinkManager::ScanExistingOutputs(const std::string& folder, const char* extension) {
    m_supersededOutputs.clear();
    int result = 0;
    ForEachEntry(folder + "*" + extension, [&](const WIN32_FIND_DATA& entry) {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return true;
        result = CheckExistingOutput((folder + entry.cFileName).c_str());
        return result == 0;
    });
    return result;
}

int CGKQSPFileLinkManager::CheckExistingOutput(const char* path) {
    CGKQLinkFileInfo existing;
    if (existing.ReadHeaders(path)) return 0;
    if (!SameGuid(existing.m_guid, m_input->m_guid) || existing.m_processed == 0 ||
        existing.m_creator != 5 || existing.m_refFiles.empty() || m_chain.empty())
        return 0;
    // The references are treated as a range from first to last: 2 to 6 covers a chain of 3 to 5.
    const LONGLONG r0 = existing.m_refFiles.front(), rk = existing.m_refFiles.back();
    const LONGLONG input = m_input->m_fileNumber;
    bool covered = true;
    for (const auto& file : m_chain) {
        const LONGLONG n = file->m_fileNumber;
        if (n >= r0 && n <= rk) continue;
        // When a limit cut the chain short, a file outside the range is tolerated as long as the
        // input's own number lies inside it.
        if (m_limitReached && input >= r0 && input <= rk) continue;
        covered = false;
        break;
    }
    if (covered) {
        m_document->m_outputPath = path;
        return SYNC_SYNC_FILE_EXISTS;
    }
    const LONGLONG first = m_chain.front()->m_fileNumber, last = m_chain.back()->m_fileNumber;
    // An output with all its references inside the chain's range, such as 3 to 4 against 3 to 6,
    // is superseded; here it is just listed.
    const bool older = std::all_of(existing.m_refFiles.begin(), existing.m_refFiles.end(),
                                   [&](LONGLONG n) { return n >= first && n <= last; });
    if (older) m_supersededOutputs.push_back(path);
    return 0;
}

// Returns 0 for a free name, 1 when it holds data of the same measurement and 2 for anything else,
// including unreadable headers.
int CGKQSPFileLinkManager::GetOutputNameState(const char* path) const {
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return 0;
    CGKQLinkFileInfo existing;
    if (existing.ReadHeaders(path) == 0 && m_input && SameGuid(existing.m_guid, m_input->m_guid))
        return 1;
    return 2;
}
