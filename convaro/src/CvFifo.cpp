#include "CvFifo.h"

#include <algorithm>
#include <climits>

bool CGKQCVFifo::SetRange(CFilacio& file, const KQFileFacts& facts) {
    if (file.GetKqFileFifoHeader(m_block, m_fifo, &m_header) != 0) return false;
    // A FIFO whose first or last scan number is -1 holds no scans; counts
    // run on the low 32 bits of the scan numbers.
    long long n = 0;
    if (m_header.firstScan != -1 && m_header.lastScan != -1)
        n = static_cast<long long>(static_cast<int32_t>(m_header.lastScan)) -
            static_cast<int32_t>(m_header.firstScan) + 1;
    // Records are counted in int, as the request and the library count them.
    n = std::clamp<long long>(n, 0, INT_MAX);
    if (m_firstRecord < 0) m_firstRecord = 0;
    if (m_lastRecord < 0 || m_lastRecord >= n) m_lastRecord = static_cast<int>(n - 1);
    // A recording that stopped mid-scan may hold a last record stamped after
    // the file's end; only the unit's own files are affected.
    if (n > 0 && m_lastRecord == n - 1 && facts.processingState != 1 && facts.creator != 1 &&
        facts.creator != 6) {
        LONGLONG lastPC = 0;
        if (file.GetKqFileFifoScanDataEndPCTime(m_block, m_fifo, static_cast<int>(n), &lastPC) ==
                0 &&
            lastPC > facts.endPCTime)
            m_lastRecord = static_cast<int>(n - 2);
    }
    return true;
}

void CGKQCVFifo::PlanOutputFiles(const ConversionRequest& request,
                                 const std::function<int(int group)>& countGroupChannels) {
    const int rows = request.kind == XPORTAL_LOTUS ? kLotusRecordRows : kExcelRecordRows;
    const int recordsPerFile = request.transpose ? kSheetChannelColumns : rows;
    const int channelsPerFile = request.transpose ? rows : kSheetChannelColumns;
    m_records = RecordChunkList(m_firstRecord, m_lastRecord, request.step, recordsPerFile);
    m_channelChunks.clear();
    m_groups.clear();
    if (request.byChannel)
        m_channelChunks = ChannelChunkList(m_channels, channelsPerFile);
    else
        m_groups = GroupChunkList(request.firstGroup, request.lastGroup, channelsPerFile,
                                  countGroupChannels);
}

int CGKQCVFifo::GetFileCount(const ConversionRequest& request) const {
    const size_t across = request.byChannel ? m_channelChunks.size() : m_groups.size();
    const size_t files = across * m_records.size();
    if (request.kind == XPORTAL_TEXT) return files > 0 ? 1 : 0;
    return static_cast<int>(files);
}

const KQFileChannelR0102* CGKQCVFifo::FindChannel(int number) const {
    for (const auto& channel : m_channels)
        if (channel.number == number) return &channel;
    return nullptr;
}
