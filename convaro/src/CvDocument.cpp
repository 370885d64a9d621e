/*
 * Runs one conversion job, from a request already read into m_request to converted files and a
 * list of them. PrepareJob reads the data file's facts, selects channels, and plans FIFOs for the
 * blocks those channels lie in; RunJob then converts the FIFOs in order through m_convert.
 * Selection fills m_selected and m_blockTable, which the planning reads, and the planned file
 * count then decides how outputs are named, so these steps cannot change places. Outputs and the
 * list are written to temporaries first and take their names when complete.
 */
#include "CvDocument.h"

#include "DisplaySettingFile.h"
#include "Xportal.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Must equal the length of m_blockTable in the class, since it bounds the indexes used on that
// array.
constexpr int kBlockTableSize = 21;
constexpr int kRequestGroups = 50;
constexpr int kFifosPerUnit = 4;

bool Exists(const std::string& path) {
    return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// -1 marks a block without selected channels; 0 could not, because it is a real unit number.
CGKQCVDocument::CGKQCVDocument() : m_convert(ConvertWithXportal) {
    std::fill(std::begin(m_blockTable), std::end(m_blockTable), -1);
}

// A stream still open here belongs to a list that was not committed, so it is closed and its
// temporary dropped. The input handle is null before PrepareJob and INVALID_HANDLE_VALUE after a
// failed open; neither may be closed.
CGKQCVDocument::~CGKQCVDocument() {
    if (m_result) std::fclose(m_result);
    kq::DiscardTemporary(m_resultTemp);
    if (m_input && m_input != INVALID_HANDLE_VALUE) CloseHandle(m_input);
}

int CGKQCVDocument::ReadParameterFile(const char* requestPath) {
    return ::ReadParameterFile(requestPath, m_request);
}

// The first conversion that fails ends the job, yet the list is still committed and the parent
// told. A failure of the list itself outranks the conversion's code and returns before the
// notification.
int CGKQCVDocument::RunJob() {
    int result = PrepareJob();
    if (result == kJobOk) {
        if (m_request.showProgress) DllSetHWND(m_statusWindow);
        DllSetConvertSoftID(m_request.packageName.c_str(), m_request.packageVersion.c_str(),
                            m_request.softwareName.c_str(), m_request.softwareVersion.c_str());
        // A list that cannot be started sets the flag that keeps the loop below from running, so
        // no output is made that could not be listed.
        if (!m_request.resultPath.empty() && !OpenResultFile()) m_resultFailed = true;
        for (size_t i = 0; !m_resultFailed && i < m_fifos.size(); ++i) {
            result = ConvertFifo(*m_fifos[i]);
            if (result != kJobOk) break;
        }
        // A result file that could not be written whole leaves the old one.
        if (m_result && (m_resultFailed || !CloseResultFile())) m_resultFailed = true;
        if (m_resultFailed) {
            DeleteDisplaySettingFile();
            return kJobOutputError;
        }
    }
    // Must come after the last ConvertFifo: it clears displaySettingPath, which each conversion
    // call copies.
    DeleteDisplaySettingFile();
    if (m_request.parentWindow != -1 && !m_request.resultPath.empty() && m_notify)
        m_notify(m_request.parentWindow, m_request.resultPath);
    return result;
}

int CGKQCVDocument::PrepareJob() {
    // The handle stays open until the document is destroyed; the reading goes through CFilacio.
    m_input = CreateFile(m_request.inputPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    auto file = std::make_unique<CFilacio>();
    int result = file->openReadFileInfo(m_request.inputPath.c_str());
    if (result != 0) return result;

    result = file->GetKqFileFacts(&m_facts);
    if (result != 0) return result;
    // Needs m_facts for the identity, and stands before the "no channel" return so that RunJob can
    // still delete a matching file when the job ends there.
    CheckDisplaySettingFile();

    if (m_request.byChannel)
        SelectChannelRange(*file);
    else
        SelectGroupChannels(*file);
    if (m_selected.empty()) return kJobNoChannel;

    for (int block = 0; block < std::min<int>(m_facts.unitCount, kBlockTableSize); ++block) {
        if (m_blockTable[block] == -1) continue;
        CGKQCVUnit unit(m_blockTable[block], block);
        // A block whose header cannot be read is skipped and the others go on.
        if (file->GetKqFileUnitDataHeader(block, &unit.m_header) != 0) continue;
        m_units.push_back(unit);
        // The reference into m_units holds just for this call, as the next push_back may move the
        // elements; BuildFifos copies the numbers it needs.
        BuildFifos(*file, m_units.back());
    }
    if (CountOutputFiles() == 0) return kJobNoOutput;
    return kJobOk;
}

// The thousands of a channel number give its unit: 2015 belongs to unit 2. A request value of -1
// sets no limit, and in processing state 1 the unit is not compared.
bool CGKQCVDocument::PassesUnitAndFifo(const KQFileChannelR0102& channel) const {
    const bool unitOk = m_request.unit == -1 || m_request.unit == channel.number / 1000 ||
                        m_facts.processingState == 1;
    return unitOk && (m_request.fifo == -1 || m_request.fifo == channel.fifoIndex);
}

// The first selected channel of a block names its unit and later ones leave it alone. A block
// index outside the table is ignored, so that block gets no FIFOs.
void CGKQCVDocument::SetBlockUnit(int block, int unit) {
    if (block >= 0 && block < kBlockTableSize && m_blockTable[block] == -1)
        m_blockTable[block] = unit;
}

// Stable, so channels with equal numbers keep file order and FindChannel returns the earlier one.
static void SortChannels(std::vector<KQFileChannelR0102>& channels) {
    std::stable_sort(channels.begin(), channels.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
}

// Both ends of the range are included. A channel record that cannot be read ends the scan but
// keeps the channels found so far.
void CGKQCVDocument::SelectChannelRange(CFilacio& file) {
    for (LONG i = 0; i < m_facts.channelCount; ++i) {
        KQFileChannelR0102 channel;
        if (file.GetKqFileChannelInfo(i, &channel) != 0) break;
        if (!PassesUnitAndFifo(channel) || channel.number < m_request.firstChannel ||
            channel.number > m_request.lastChannel)
            continue;
        m_selected.push_back(channel);
        SetBlockUnit(channel.unitIndex, m_facts.processingState == 1 ? 0 : channel.number / 1000);
    }
    SortChannels(m_selected);
}

void CGKQCVDocument::SelectGroupChannels(CFilacio& file) {
    // Room for every group of the file, and never fewer than the 50 groups a
    // display-setting file brings.
    const int fileGroups = std::max<LONG>(m_facts.groupCount, 0);
    m_groups.assign(std::max(fileGroups, kRequestGroups), KQFileGroupR0100{});
    m_groupCount = 0;
    // groupSize is the stride in the file and may exceed the struct: group g starts at g *
    // groupSize, and just the leading bytes that the struct knows are copied. A smaller stride
    // would read past a record, so such groups are not loaded.
    if (fileGroups > 0 && m_facts.groupSize >= static_cast<LONG>(sizeof(KQFileGroupR0100))) {
        std::vector<char> raw(static_cast<size_t>(fileGroups) * m_facts.groupSize);
        if (file.GetKqFileGroupInfo(raw.data()) == 0) {
            for (int g = 0; g < fileGroups; ++g)
                std::memcpy(&m_groups[g], raw.data() + static_cast<size_t>(g) * m_facts.groupSize,
                            sizeof(KQFileGroupR0100));
            m_groupCount = fileGroups;
        }
    }
    if (!m_request.displaySettingPath.empty()) {
        CDisplaySettingFile setting;
        setting.SetIdentity(m_facts.measurement, m_facts.processingState, m_facts.fileNumber,
                            m_request.unit);
        if (setting.OpenRead(m_request.displaySettingPath.c_str(), nullptr) &&
            setting.ReadBody(m_request.unit)) {
            // The setting's groups replace those of the file, and the count becomes 50 whether the
            // file had 3 groups or 60.
            m_groupCount = kRequestGroups;
            for (int g = 0; g < kRequestGroups; ++g)
                for (int s = 0; s < 32; ++s)
                    setting.GetSlot(g, s, m_groups[g].slots[s]);
        }
    }
    // Keeps g - 1 below inside m_groups. The lowered value stays in the request, so the file plan
    // and the text call use the same last group.
    if (m_request.lastGroup > m_groupCount) m_request.lastGroup = m_groupCount;

    for (LONG i = 0; i < m_facts.channelCount; ++i) {
        KQFileChannelR0102 channel;
        if (file.GetKqFileChannelInfo(i, &channel) != 0) break;
        if (!PassesUnitAndFifo(channel)) continue;
        bool shown = false;
        // Groups count from 1, so firstGroup must be at least 1. A channel shown in several groups
        // is still selected once.
        for (int g = m_request.firstGroup; !shown && g <= m_request.lastGroup; ++g)
            for (const auto& slot : m_groups[g - 1].slots)
                if (slot.channel == channel.number) shown = true;
        if (!shown) continue;
        m_selected.push_back(channel);
        SetBlockUnit(channel.unitIndex, m_facts.processingState == 1 ? 0 : channel.number / 1000);
    }
    SortChannels(m_selected);
}

// Counts slots, not distinct channels: a group showing channels 1, 2, 2 and 101 gives 3 for a FIFO
// that holds 1 and 2. A group number out of range gives 0.
int CGKQCVDocument::CountGroupChannels(const CGKQCVFifo& fifo, int group) const {
    if (group < 1 || group > m_groupCount) return 0;
    int n = 0;
    for (const auto& slot : m_groups[group - 1].slots)
        if (fifo.FindChannel(slot.channel)) ++n;
    return n;
}

// With no FIFO named, each FIFO that has selected channels is planned over its full record range,
// which the two -1 values ask SetRange for. The request's record limits apply just when one FIFO
// is named.
void CGKQCVDocument::BuildFifos(CFilacio& file, const CGKQCVUnit& unit) {
    auto channelsOf = [&](int fifo) {
        std::vector<KQFileChannelR0102> channels;
        for (const auto& channel : m_selected)
            if (channel.unitIndex == unit.m_block && channel.fifoIndex == fifo)
                channels.push_back(channel);
        return channels;
    };
    if (m_request.fifo == -1) {
        const int fifos = std::clamp<LONG>(unit.m_header.fifoCount, 0, kFifosPerUnit);
        for (int f = 0; f < fifos; ++f) {
            auto channels = channelsOf(f);
            if (channels.empty()) continue;
            auto fifo = std::make_unique<CGKQCVFifo>(unit.m_unit, unit.m_block, f, -1, -1);
            fifo->m_channels = std::move(channels);
            AddFifo(file, std::move(fifo));
        }
        return;
    }
    auto fifo = std::make_unique<CGKQCVFifo>(unit.m_unit, unit.m_block, m_request.fifo,
                                             m_request.firstRecord, m_request.lastRecord);
    fifo->m_channels = channelsOf(m_request.fifo);
    AddFifo(file, std::move(fifo));
}

// The channels must already be in the FIFO, because the plan splits them or counts them per group.
void CGKQCVDocument::AddFifo(CFilacio& file, std::unique_ptr<CGKQCVFifo> fifo) {
    // A FIFO the unit does not have is left out rather than planned from an
    // unread header.
    if (!fifo->SetRange(file, m_facts)) return;
    const CGKQCVFifo& planned = *fifo;
    fifo->PlanOutputFiles(m_request, [&](int group) { return CountGroupChannels(planned, group); });
    m_fifos.push_back(std::move(fifo));
}

// Also stores the total, which MakeOutputFileName and the head of the result file use; run it
// again if the plans change.
int CGKQCVDocument::CountOutputFiles() {
    int count = 0;
    for (const auto& fifo : m_fifos)
        count += fifo->GetFileCount(m_request);
    m_plannedFiles = count;
    return count;
}

std::string CGKQCVDocument::MakeOutputFileName() {
    const std::string& path = m_request.outputPath;
    // Six is the five characters of ".0000" plus the ending null, so a path that passes can take a
    // four-digit counter. The test holds even when the path is then used without one.
    if (path.size() + 6 > kqreq::kPathLimit) return {};
    char drive[_MAX_DRIVE], folder[_MAX_DIR], name[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(path.c_str(), drive, folder, name, extension);
    // A counter beyond four digits makes the name longer; a name that no
    // longer fits is no name (never one cut short to another file's name).
    auto numbered = [&] {
        char number[16];
        // The counter moves on with each name tried, taken or not: out.xls gives out.0000.xls,
        // then out.0001.xls.
        std::snprintf(number, sizeof number, ".%04d", m_nameCounter++);
        if (path.size() + std::strlen(number) >= kqreq::kPathLimit) return std::string();
        const std::string counted = std::string(name) + number;
        char result[_MAX_PATH];
        _makepath(result, drive, folder, counted.c_str(), extension);
        return std::string(result);
    };
    // With overwrite, several files are numbered without looking at the disk. Without it, numbers
    // in use are passed over, and a single file whose path is taken gets a number too.
    if (m_request.overwrite) return m_plannedFiles == 1 ? path : numbered();
    if (m_plannedFiles == 1 && !Exists(path)) return path;
    for (;;) {
        std::string candidate = numbered();
        if (!Exists(candidate)) return candidate;
    }
}

// The number of calls made here must match GetFileCount, on which the naming and the announced
// count rest. Text takes one call for the whole FIFO; other kinds take one per pair of chunks, so
// 2 record chunks and 3 channel chunks make 6 files.
int CGKQCVDocument::ConvertFifo(const CGKQCVFifo& fifo) {
    if (fifo.GetFileCount(m_request) == 0) return kJobOk;
    ConvertCall call;
    call.input = m_request.inputPath;
    call.kind = m_request.kind;
    call.byChannel = m_request.byChannel ? 1 : 0;
    call.unit = fifo.m_unit;
    call.fifo = fifo.m_fifo;
    call.step = m_request.step;
    call.transpose = m_request.transpose ? 1 : 0;
    call.progress = m_request.showProgress ? 1 : 0;
    call.displaySetting = m_request.displaySettingPath;

    if (m_request.kind == XPORTAL_TEXT) {
        if (m_request.byChannel) {
            call.firstChannel = m_request.firstChannel;
            call.lastChannel = m_request.lastChannel;
        } else {
            call.firstGroup = m_request.firstGroup;
            call.lastGroup = m_request.lastGroup;
        }
        call.firstRecord = fifo.m_firstRecord;
        call.lastRecord = fifo.m_lastRecord;
        return ConvertOne(call);
    }
    const ChunkList& across = m_request.byChannel ? fifo.m_channelChunks : fifo.m_groups;
    for (const Chunk& records : fifo.m_records) {
        for (const Chunk& part : across) {
            call.firstRecord = records.first;
            call.lastRecord = records.last;
            if (m_request.byChannel) {
                call.firstChannel = part.first;
                call.lastChannel = part.last;
            } else {
                call.firstGroup = part.first;
                call.lastGroup = part.last;
            }
            int result = ConvertOne(call);
            if (result != kJobOk) return result;
        }
    }
    return kJobOk;
}

int CGKQCVDocument::ConvertOne(ConvertCall call) {
    const std::string target = MakeOutputFileName();
    // An empty target means no name fits; a target that is the input would replace the data being
    // converted.
    if (target.empty() || SameFile(target, m_request.inputPath)) return kJobOutputError;
    // The temporary's making removes those a killed run left beside target.
    const std::string temp = kq::CreateTemporaryBeside(target);
    if (temp.empty()) return kJobOutputError;
    call.output = temp;
    int result = m_convert(call);
    if (result == kJobOk && !kq::CommitTemporary(temp, target, m_request.overwrite))
        result = kJobOutputError;
    if (result != kJobOk) {
        kq::DiscardTemporary(temp);
        return result;
    }
    // Listed after the commit, so the result file names finished outputs. The flag tells RunJob
    // that the list failed, not the conversion.
    if (m_result && !AppendResult(target)) {
        m_resultFailed = true;
        return kJobOutputError;
    }
    return kJobOk;
}

// The result file is written beside its name and takes it when the job
// ends, whether or not every conversion succeeded.
bool CGKQCVDocument::OpenResultFile() {
    int fd = -1;
    m_resultTemp = kq::CreateTemporaryBeside(m_request.resultPath, kq::kTemporaryInfix, &fd);
    if (m_resultTemp.empty()) return false;
    m_result = ::fdopen(fd, "w");
    // fdopen takes over the descriptor only on success, so it is closed by hand here; the
    // temporary is left to the destructor.
    if (!m_result) {
        ::close(fd);
        return false;
    }
    // The optional comment comes first, then the planned count, then one path per finished file.
    // After a failure there can be fewer paths than the count says.
    if (m_request.hasComment && !AppendResult(m_request.resultComment)) return false;
    return AppendResult(std::to_string(m_plannedFiles));
}

// fclose can report a late write error, so its result decides the commit. m_result is cleared even
// then, as the stream is gone and the destructor must not close it again; a failed commit keeps
// m_resultTemp for the destructor to discard.
bool CGKQCVDocument::CloseResultFile() {
    const bool written = std::fclose(m_result) == 0;
    m_result = nullptr;
    if (!written || !kq::CommitTemporary(m_resultTemp, m_request.resultPath, true)) return false;
    m_resultTemp.clear();
    return true;
}

// Each line is flushed at once, so the lines written stay when a later
// conversion fails.
bool CGKQCVDocument::AppendResult(const std::string& line) {
    return std::fprintf(m_result, "%s\n", line.c_str()) >= 0 && std::fflush(m_result) == 0;
}

void CGKQCVDocument::CheckDisplaySettingFile() {
    const std::string& path = m_request.displaySettingPath;
    if (path.empty()) return;
    CDisplaySettingFile setting;
    setting.SetIdentity(m_facts.measurement, m_facts.processingState, m_facts.fileNumber,
                        m_request.unit);
    struct stat st;
    if (!setting.OpenRead(path.c_str(), nullptr) ||
        ::stat(kq::NativePath(path.c_str()).c_str(), &st) != 0)
        return;
    // Device and inode identify the file itself, so a different file put under the same path later
    // is told apart.
    m_settingMatched = true;
    m_settingDevice = st.st_dev;
    m_settingInode = st.st_ino;
}

void CGKQCVDocument::DeleteDisplaySettingFile() {
    // The path is copied before it is cleared, and clearing it makes a second call do nothing.
    const std::string path = m_request.displaySettingPath;
    m_request.displaySettingPath.clear();
    if (path.empty() || !m_settingMatched) return;
    struct stat st;
    if (::stat(kq::NativePath(path.c_str()).c_str(), &st) != 0 || st.st_dev != m_settingDevice ||
        st.st_ino != m_settingInode)
        return;
    DeleteFile(path.c_str());
}
