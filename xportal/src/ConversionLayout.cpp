// The sheet of a conversion: 22 header rows describing the file and the
// conversion, four heading rows, then one row per record (normal layout) or
// one row per channel (transposed layout).
#include "DataFileConversion.h"

#include "Xportal.h"
#include "XportalState.h"

#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr int kFirstBodyRow = 26;
constexpr int kFirstValueColumn = 4;
constexpr int kTextSheet = 3;

// Label ids of the creator word.
int CreatorLabel(LONG creator) {
    switch (creator) {
    case 1:
        return 44;
    case 2:
        return 46;
    case 3:
        return 47;
    case 4:
        return 48;
    case 5:
        return 45;
    case 6:
        return 51;
    case -1:
        return 49;
    default:
        return 50;
    }
}

int StartConditionLabel(LONG condition) {
    switch (condition) {
    case 0:
        return 11;
    case 1:
        return 12;
    case 2:
        return 13;
    default:
        return 0;
    }
}

int EndConditionLabel(LONG condition) {
    switch (condition) {
    case 0:
        return 15;
    case 1:
        return 16;
    case 2:
        return 17;
    case 4:
        return 18;
    case 8:
        return 19;
    default:
        return 0;
    }
}

// Local date and clock time of a unit time stamp; empty texts when the
// seconds cannot be converted.
void FormatDateTime(LONG seconds, char* date, char* clock) {
    struct tm local {};
    if (!CTime(static_cast<time_t>(seconds)).GetLocalTm(&local)) {
        date[0] = clock[0] = '\0';
        return;
    }
    std::snprintf(date, 32, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    std::snprintf(clock, 32, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

// Exponent form with four significant digits and at least three exponent
// digits ("1.234E+005"), the form text output has always had.
void FormatExponent(double value, char* buffer, size_t size) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3E", value);
    const char* e = std::strchr(text, 'E');
    std::string out = text;
    if (e && (e[1] == '+' || e[1] == '-')) {
        std::string digits = e + 2;
        out.assign(text, static_cast<size_t>(e + 2 - text)); // mantissa, E, sign
        if (digits.size() < 3) out.append(3 - digits.size(), '0');
        out += digits;
    }
    std::snprintf(buffer, size, "%s", out.c_str());
}
} // namespace

void CDataFileConversion::PostProgress(int row) {
    if (!m_request.progress) return;
    int percent =
        row + 1 == m_rows ? 100 : static_cast<int>((static_cast<LONGLONG>(row) + 1) * 100 / m_rows);
    if (percent == m_lastPercent) return;
    xportal::PostProgressMessage(xportal::GetProgressWindow(), UM_CONVERT_PROGRESS, 0, percent);
    m_lastPercent = percent;
}

int CDataFileConversion::PutString(int row, int column, const char* text) {
    PostProgress(row);
    return (xportal::SheetOutput().WriteString(m_handle, row, column, text) & 0xFFFF)
               ? XPORTAL_E_OUTPUT
               : XPORTAL_OK;
}

int CDataFileConversion::PutLabel(int row, int column, int id) {
    return PutString(row, column, xportal::LoadLabel(id));
}

int CDataFileConversion::PutNumber(int row, int column, double value, int decimals) {
    PostProgress(row);
    return (xportal::SheetOutput().WriteDouble(m_handle, row, column, value, decimals) & 0xFFFF)
               ? XPORTAL_E_OUTPUT
               : XPORTAL_OK;
}

int CDataFileConversion::PutExp(int row, int column, double value) {
    if (m_sheetType == kTextSheet) {
        char text[64];
        FormatExponent(value, text, sizeof text);
        return PutString(row, column, text);
    }
    PostProgress(row);
    return (xportal::SheetOutput().WriteExp(m_handle, row, column, value, 4) & 0xFFFF)
               ? XPORTAL_E_OUTPUT
               : XPORTAL_OK;
}

int CDataFileConversion::WriteAll() {
    int result = WriteHeaderBlock();
    if (result != 0) return result;
    if (m_request.transpose) {
        result = WriteTransposedHeaderRows();
        return result != 0 ? result : WriteTransposedRows();
    }
    result = WriteColumnHeaders();
    return result != 0 ? result : WriteDataRows();
}

int CDataFileConversion::WriteHeaderBlock() {
    using namespace xportal;
    char date[32], clock[32];
    // Each step writes the cells of one row; the first failure ends it.
    auto timeRow = [&](int row, int label, const KQTime& time) {
        FormatDateTime(time.seconds, date, clock);
        int r = PutLabel(row, 0, label);
        if (!r) r = PutString(row, 2, date);
        if (!r) r = PutString(row, 3, clock);
        if (!r) r = PutNumber(row, 4, time.milliseconds * 0.001, 3);
        return r;
    };
    auto conditionRow = [&](int row, int label, int valueLabel, LONG value) {
        int r = PutLabel(row, 0, label);
        if (r) return r;
        return valueLabel ? PutLabel(row, 2, valueLabel) : PutNumber(row, 2, value, 0);
    };
    // 64-bit file numbers show their low 32 bits as an unsigned number.
    auto low32 = [](LONGLONG n) { return static_cast<double>(static_cast<uint32_t>(n)); };
    char fileName[300];
    std::snprintf(fileName, sizeof fileName, "%s", m_fileName.c_str());
    LONGLONG interval = static_cast<LONGLONG>(m_fifoHeader.interval) * m_fifoHeader.recordFactor;

    int r = PutString(0, 0, SoftId(kPackageName));
    if (!r) r = PutString(0, 2, SoftId(kPackageVersion));
    if (!r) r = PutString(1, 0, SoftId(kSoftwareName));
    if (!r) r = PutString(1, 2, SoftId(kSoftwareVersion));
    if (!r) r = PutLabel(4, 0, 3);
    if (!r) r = PutString(4, 2, fileName);
    if (!r) r = PutLabel(5, 0, 4);
    if (!r) r = PutLabel(5, 2, (m_headerFlags & 2) ? 6 : 5);
    if (!r) r = PutLabel(6, 0, 7);
    if (!r) r = PutLabel(6, 2, CreatorLabel(m_creator));
    if (!r) r = PutLabel(7, 0, 10);
    if (!r) r = PutLabel(7, 2, m_syncProcessed == 1 ? 8 : 9);
    if (!r) r = conditionRow(8, 14, StartConditionLabel(m_startCondition), m_startCondition);
    if (!r) r = conditionRow(9, 20, EndConditionLabel(m_endCondition), m_endCondition);
    if (!r) r = timeRow(10, 21, m_roundedStart);
    if (!r) r = timeRow(11, 24, m_roundedEnd);
    if (!r) r = PutLabel(12, 0, 25);
    if (!r) r = PutString(12, 2, m_comment.c_str());
    if (!r) r = PutLabel(13, 0, 26);
    if (!r) r = PutNumber(13, 2, low32(m_fileNumber), 0);
    if (!r) r = PutLabel(14, 0, 27);
    if (!r) r = PutNumber(14, 2, m_channelCount, 0);
    if (!r) r = PutLabel(15, 0, 28);
    if (!r) r = PutNumber(15, 2, m_refFileCount, 0);
    if (!r) r = PutLabel(16, 0, 29);
    if (!r && !m_refFiles.empty()) {
        r = PutNumber(16, 2, low32(m_refFiles.front()), 0);
        if (!r) r = PutString(16, 3, "-");
        if (!r) r = PutNumber(16, 4, low32(m_refFiles.back()), 0);
    }
    if (!r) r = PutLabel(17, 0, 30);
    if (!r) r = PutNumber(17, 2, interval * 0.001, 3);
    if (!r) r = PutLabel(17, 3, 40);
    if (!r) r = PutLabel(18, 0, 31);
    if (!r) r = PutNumber(18, 2, m_request.step, 0);
    if (!r) r = PutLabel(19, 0, 32);
    if (!r) r = PutNumber(19, 2, static_cast<double>(m_channels.size()), 0);
    if (!r) r = PutLabel(20, 0, 33);
    if (!r) r = PutNumber(20, 2, static_cast<double>(m_recordCount), 0);
    if (!r) r = PutLabel(21, 0, 34);
    if (!r && m_request.firstGroup != -1 && m_request.lastGroup != -1) {
        r = PutNumber(21, 2, m_request.firstGroup, 0);
        if (!r) r = PutString(21, 3, "-");
        if (!r) r = PutNumber(21, 4, m_request.lastGroup, 0);
    }
    return r;
}

void CDataFileConversion::FormatRecordTime(LONGLONG record, char* dateOrDays, char* clock,
                                           double* seconds, const char* daysFormat) const {
    KQTime time = GetRecordTime(record);
    if (m_timeForm == kAbsolute) {
        FormatDateTime(time.seconds, dateOrDays, clock);
        *seconds = time.milliseconds * 0.001;
        return;
    }
    const KQTime& first = m_fifoHeader.firstTime;
    LONGLONG elapsed = (static_cast<LONGLONG>(time.seconds) - first.seconds) * 1000 +
                       (time.milliseconds - first.milliseconds);
    LONGLONG whole = elapsed / 1000;
    LONGLONG inDay = whole % 86400;
    std::snprintf(dateOrDays, 32, daysFormat, static_cast<int>(whole / 86400));
    std::snprintf(clock, 32, "%02d:%02d:%02d", static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    *seconds = (elapsed % 1000) * 0.001;
}

static const char* MarkText(int kind) {
    return kind == 2 ? xportal::LoadLabel(52) : kind == 1 ? xportal::LoadLabel(35) : "";
}

int CDataFileConversion::WriteColumnHeaders() {
    char text[64];
    int r = PutLabel(22, 3, 41);
    for (size_t i = 0; !r && i < m_channels.size(); ++i) {
        m_channels[i]->GetLabelText(0, text);
        r = PutString(22, kFirstValueColumn + static_cast<int>(i), text);
    }
    if (!r) r = PutLabel(23, 3, 42);
    for (size_t i = 0; !r && i < m_channels.size(); ++i) {
        m_channels[i]->GetLabelText(2, text);
        r = PutString(23, kFirstValueColumn + static_cast<int>(i), text);
    }
    if (!r) r = PutLabel(24, 3, 43);
    for (size_t i = 0; !r && i < m_channels.size(); ++i) {
        m_channels[i]->GetLabelText(1, text);
        r = PutString(24, kFirstValueColumn + static_cast<int>(i), text);
    }
    if (!r) r = PutLabel(25, 0, 36);
    if (!r) r = PutLabel(25, 1, m_timeForm == kAbsolute ? 37 : 38);
    if (!r) r = PutLabel(25, 2, 39);
    if (!r) r = PutLabel(25, 3, 40);
    for (size_t i = 0; !r && i < m_channels.size(); ++i) {
        m_channels[i]->GetUnitText(text);
        r = PutString(25, kFirstValueColumn + static_cast<int>(i), text);
    }
    return r;
}

int CDataFileConversion::LoadChunk(LONGLONG start, int count) {
    for (auto& channel : m_channels) {
        int result = channel->Load(m_file, count, static_cast<int>(start));
        if (result != 0) return result;
    }
    return XPORTAL_OK;
}

int CDataFileConversion::WriteDataRows() {
    const LONGLONG first = m_request.firstRecord, last = m_request.lastRecord;
    m_loadedEnd = first;
    char dateOrDays[32], clock[32];
    double seconds;
    for (LONGLONG k = 0; k < m_recordCount; ++k) {
        LONGLONG record = first + k * m_request.step;
        // Chunks follow each other from the first record, so every record of
        // the range is read once.
        while (record >= m_loadedEnd) {
            int count = static_cast<int>(
                std::min<LONGLONG>(CConvChannel::kBufferRecords, last - m_loadedEnd + 1));
            int result = LoadChunk(m_loadedEnd, count);
            if (result != 0) return result;
            m_loadedEnd += count;
        }
        int row = kFirstBodyRow + static_cast<int>(k);
        FormatRecordTime(record, dateOrDays, clock, &seconds, "%03d");
        int r = PutString(row, 0, MarkText(GetMarkKind(record)));
        if (!r) r = PutString(row, 1, dateOrDays);
        if (!r) r = PutString(row, 2, clock);
        if (!r) r = PutNumber(row, 3, seconds, 3);
        for (size_t i = 0; !r && i < m_channels.size(); ++i)
            r = WriteValueCell(row, kFirstValueColumn + static_cast<int>(i), *m_channels[i],
                               record);
        if (r) return r;
    }
    return XPORTAL_OK;
}

int CDataFileConversion::WriteTransposedHeaderRows() {
    const LONGLONG first = m_request.firstRecord;
    char dateOrDays[32], clock[32];
    double seconds;
    auto column = [](LONGLONG k) { return kFirstValueColumn + static_cast<int>(k); };
    int r = PutLabel(22, 3, 36);
    for (LONGLONG k = 0; !r && k < m_recordCount; ++k)
        r = PutString(22, column(k), MarkText(GetMarkKind(first + k * m_request.step)));
    if (!r) r = PutLabel(23, 3, m_timeForm == kAbsolute ? 37 : 38);
    for (LONGLONG k = 0; !r && k < m_recordCount; ++k) {
        FormatRecordTime(first + k * m_request.step, dateOrDays, clock, &seconds, "%05d");
        r = PutString(23, column(k), dateOrDays);
    }
    if (!r) r = PutLabel(24, 3, 39);
    for (LONGLONG k = 0; !r && k < m_recordCount; ++k) {
        FormatRecordTime(first + k * m_request.step, dateOrDays, clock, &seconds, "%05d");
        r = PutString(24, column(k), clock);
    }
    if (!r) r = PutLabel(25, 0, 41);
    if (!r) r = PutLabel(25, 1, 42);
    if (!r) r = PutLabel(25, 2, 43);
    if (!r) r = PutLabel(25, 3, 40);
    for (LONGLONG k = 0; !r && k < m_recordCount; ++k) {
        FormatRecordTime(first + k * m_request.step, dateOrDays, clock, &seconds, "%05d");
        r = PutNumber(25, column(k), seconds, 3);
    }
    return r;
}

int CDataFileConversion::WriteTransposedRows() {
    const LONGLONG first = m_request.firstRecord, last = m_request.lastRecord;
    char text[64];
    for (size_t i = 0; i < m_channels.size(); ++i) {
        CConvChannel& channel = *m_channels[i];
        int row = kFirstBodyRow + static_cast<int>(i);
        channel.GetLabelText(0, text);
        int r = PutString(row, 0, text);
        if (!r) channel.GetLabelText(2, text), r = PutString(row, 1, text);
        if (!r) channel.GetLabelText(1, text), r = PutString(row, 2, text);
        if (!r) channel.GetUnitText(text), r = PutString(row, 3, text);
        // Each channel reads its chunks again from the first record.
        LONGLONG loadedEnd = first;
        for (LONGLONG k = 0; !r && k < m_recordCount; ++k) {
            LONGLONG record = first + k * m_request.step;
            while (record >= loadedEnd) {
                int count = static_cast<int>(
                    std::min<LONGLONG>(CConvChannel::kBufferRecords, last - loadedEnd + 1));
                int result = channel.Load(m_file, count, static_cast<int>(loadedEnd));
                if (result != 0) return result;
                loadedEnd += count;
            }
            r = WriteValueCell(row, kFirstValueColumn + static_cast<int>(k), channel, record);
        }
        if (r) return r;
    }
    return XPORTAL_OK;
}

int CDataFileConversion::WriteValueCell(int row, int column, const CConvChannel& channel,
                                        LONGLONG record) {
    int status;
    double value = channel.GetValue(record, &status);
    if (status != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%10s", CConvChannel::GetStatusText(status));
        return PutString(row, column, text);
    }
    if (channel.IsExponent() == 1) return PutExp(row, column, value);
    return PutNumber(row, column, value, std::max<LONG>(channel.GetDecimals(), 0));
}
