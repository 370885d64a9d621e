#include "ConvChannel.h"

#include "ViewerHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
// Channel value types (type word with bits 10 and 11 cleared).
constexpr LONG kInt16 = 0x0002, kInt32 = 0x0004, kUInt16 = 0x0202, kUInt32 = 0x0204,
               kFloat = 0x0104;

LONG ValueType(LONG type) {
    return type & ~0xC00;
}

template <typename Raw>
void DecodeValues(const BYTE* buffer, int sampleSize, LONGLONG first, LONGLONG step, size_t count,
                  double scale, bool scaled, double* values, int* statuses) {
    // Status words repeat from sample to sample; each new one is decoded once.
    WORD lastWord = 0;
    int lastCode = StatusWordToCode(0);
    for (size_t k = 0; k < count; ++k) {
        const BYTE* sample = buffer + (first + static_cast<LONGLONG>(k) * step) * sampleSize;
        WORD word;
        Raw raw;
        std::memcpy(&word, sample, 2);
        std::memcpy(&raw, sample + 2, sizeof raw);
        if (word != lastWord) {
            lastWord = word;
            lastCode = StatusWordToCode(word);
        }
        statuses[k] = lastCode;
        values[k] = scaled ? raw * scale : static_cast<double>(raw);
    }
}

// A fixed-size text field that may fill its whole width.
void CopyField(char* out, const char* field, size_t width) {
    size_t n = strnlen(field, width);
    std::memcpy(out, field, n);
    out[n] = '\0';
}
} // namespace

CConvChannel::CConvChannel()
    : m_record(nullptr), m_capacity(0), m_sampleSize(6), m_loadedCount(0), m_loadedStart(0),
      m_scale(0) {}

CConvChannel::~CConvChannel() = default;

void CConvChannel::Attach(const KQFileChannelR0102* record) {
    m_record = record;
    // A 16-bit status word followed by a 2- or 4-byte value; the reader
    // stores anything but 2-byte values in 6 bytes.
    m_sampleSize = (record->type & 0xFF) == 2 ? 4 : 6;
    m_scale = std::pow(10.0, -static_cast<double>(record->decimals));
}

bool CConvChannel::AllocateBuffer(int capacity) {
    m_buffer.reset(new (std::nothrow) BYTE[static_cast<size_t>(capacity) * m_sampleSize]());
    m_capacity = m_buffer ? capacity : 0;
    return m_buffer != nullptr;
}

int CConvChannel::Load(CFilacio& file, int count, int start) {
    if (!m_buffer && !AllocateBuffer(kBufferRecords)) return 7;
    if (count < 0 || count > m_capacity) return FILE_ACCESS_RANGE;
    m_loadedCount = count;
    int result = file.GetKqFileFifoDataByIndex(m_record->unitIndex, m_record->fifoIndex,
                                               m_record->scanPosition, nullptr, nullptr,
                                               m_buffer.get(), count, m_sampleSize, start);
    if (result == 0)
        m_loadedStart = start;
    else
        m_loadedCount = 0; // nothing of a failed read is shown
    return result;
}

double CConvChannel::GetValue(LONGLONG record, int* status) const {
    LONGLONG i = record - m_loadedStart;
    if (i < 0 || i >= m_loadedCount) {
        *status = SAMPLE_NO_VALUE;
        return 0;
    }
    const BYTE* sample = m_buffer.get() + i * m_sampleSize;
    WORD word;
    std::memcpy(&word, sample, 2);
    *status = StatusWordToCode(word);
    switch (ValueType(m_record->type)) {
    case kInt16: {
        int16_t raw;
        std::memcpy(&raw, sample + 2, 2);
        return raw * m_scale;
    }
    case kUInt16: {
        uint16_t raw;
        std::memcpy(&raw, sample + 2, 2);
        return raw * m_scale;
    }
    case kInt32: {
        int32_t raw;
        std::memcpy(&raw, sample + 2, 4);
        return raw * m_scale;
    }
    case kUInt32: {
        uint32_t raw;
        std::memcpy(&raw, sample + 2, 4);
        return raw * m_scale;
    }
    case kFloat: {
        float raw;
        std::memcpy(&raw, sample + 2, 4);
        return raw;
    }
    default:
        // A type this library does not know has no value to show.
        *status = SAMPLE_NO_VALUE;
        return 0;
    }
}

void CConvChannel::GetValues(LONGLONG first, LONGLONG step, size_t count, double* values,
                             int* statuses) const {
    // Records outside the loaded window go through GetValue, which knows
    // what they show; the ones inside, indices [k, end), are decoded in one
    // loop. The records rise with the index, so the inside ones are a run.
    auto inside = [&](size_t i) {
        LONGLONG at = first + static_cast<LONGLONG>(i) * step - m_loadedStart;
        return at >= 0 && at < m_loadedCount;
    };
    size_t k = 0;
    if (first < m_loadedStart)
        k = static_cast<size_t>(std::min<LONGLONG>((m_loadedStart - first + step - 1) / step,
                                                   static_cast<LONGLONG>(count)));
    size_t end = k;
    if (k < count && inside(k)) {
        const LONGLONG lastInside = (m_loadedStart + m_loadedCount - 1 - first) / step;
        end = static_cast<size_t>(std::min<LONGLONG>(lastInside + 1, static_cast<LONGLONG>(count)));
    } else {
        k = end = count; // nothing of the run is loaded
    }
    for (size_t i = 0; i < k; ++i)
        values[i] = GetValue(first + static_cast<LONGLONG>(i) * step, &statuses[i]);
    const LONGLONG start = first + static_cast<LONGLONG>(k) * step - m_loadedStart;
    const BYTE* buffer = m_buffer.get();
    switch (ValueType(m_record->type)) {
    case kInt16:
        DecodeValues<int16_t>(buffer, m_sampleSize, start, step, end - k, m_scale, true, values + k,
                              statuses + k);
        break;
    case kUInt16:
        DecodeValues<uint16_t>(buffer, m_sampleSize, start, step, end - k, m_scale, true,
                               values + k, statuses + k);
        break;
    case kInt32:
        DecodeValues<int32_t>(buffer, m_sampleSize, start, step, end - k, m_scale, true, values + k,
                              statuses + k);
        break;
    case kUInt32:
        DecodeValues<uint32_t>(buffer, m_sampleSize, start, step, end - k, m_scale, true,
                               values + k, statuses + k);
        break;
    case kFloat:
        DecodeValues<float>(buffer, m_sampleSize, start, step, end - k, m_scale, false, values + k,
                            statuses + k);
        break;
    default:
        end = k;
        break;
    }
    for (k = end; k < count; ++k)
        values[k] = GetValue(first + static_cast<LONGLONG>(k) * step, &statuses[k]);
}

int CConvChannel::GetUnitText(char* buffer) const {
    CopyField(buffer, m_record->unitText, sizeof m_record->unitText);
    return static_cast<int>(std::strlen(buffer)) + 1;
}

LONG CConvChannel::GetDecimals() const {
    return m_record->decimals;
}

LONG CConvChannel::IsExponent() const {
    return 0;
}

void CConvChannel::GetLabelText(int kind, char* buffer) const {
    switch (kind) {
    case 0:
        std::snprintf(buffer, 33, "CH%05d", m_record->number + 1);
        break;
    case 1:
        CopyField(buffer, m_record->comment, sizeof m_record->comment);
        break;
    default:
        CopyField(buffer, m_record->tag, sizeof m_record->tag);
        break;
    }
}

const char* CConvChannel::GetStatusText(int status) {
    switch (status) {
    case SAMPLE_PLUS_OVER:
        return "+OVER";
    case SAMPLE_MINUS_OVER:
        return "-OVER";
    case SAMPLE_SKIP:
        return "SKIP";
    case SAMPLE_ILLEGAL:
        return "ILLEGAL";
    case SAMPLE_LACK:
        return "LACK";
    case SAMPLE_INVALID:
        return "INVALID";
    default:
        return "";
    }
}
