#include "ConvChannel.h"

#include "Xportal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
using kqformat::SampleStateOf;
using kqformat::ValueType;
constexpr LONG kInt16 = kqformat::kTypeInt16, kInt32 = kqformat::kTypeInt32,
               kUInt16 = kqformat::kTypeUInt16, kUInt32 = kqformat::kTypeUInt32,
               kFloat = kqformat::kTypeFloat;

template <typename Raw>
void DecodeValues(const BYTE* buffer, int sampleSize, LONGLONG first, LONGLONG step, size_t count,
                  double scale, bool scaled, double* values, int* statuses) {
    // Status words repeat from sample to sample; each new one is decoded once.
    WORD lastWord = 0;
    int lastCode = SampleStateOf(0);
    for (size_t k = 0; k < count; ++k) {
        const BYTE* sample = buffer + (first + static_cast<LONGLONG>(k) * step) * sampleSize;
        WORD word;
        Raw raw;
        std::memcpy(&word, sample, 2);
        std::memcpy(&raw, sample + 2, sizeof raw);
        if (word != lastWord) {
            lastWord = word;
            lastCode = SampleStateOf(word);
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
    m_sampleSize = kqformat::StoredSampleSize(record->type) == 4 ? 4 : 6;
    m_scale = std::pow(10.0, -static_cast<double>(record->decimals));
}

bool CConvChannel::AllocateBuffer(int capacity) {
    // Not zeroed: only the samples a read fills are ever looked at.
    m_buffer.reset(new (std::nothrow) BYTE[static_cast<size_t>(capacity) * m_sampleSize]);
    m_capacity = m_buffer ? capacity : 0;
    return m_buffer != nullptr;
}

int CConvChannel::Load(CFilacio& file, int count, int start) {
    if (!m_buffer && !AllocateBuffer(m_bufferRecords)) return XPORTAL_E_MEMORY;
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

BYTE* CConvChannel::LoadTarget(int count, int* result) {
    *result = 0;
    if (!m_buffer && !AllocateBuffer(m_bufferRecords)) {
        *result = XPORTAL_E_MEMORY;
        return nullptr;
    }
    if (count < 0 || count > m_capacity) {
        *result = FILE_ACCESS_RANGE;
        return nullptr;
    }
    return m_buffer.get();
}

void CConvChannel::Loaded(int count, int start, int result) {
    m_loadedCount = result == 0 ? count : 0;
    if (result == 0) m_loadedStart = start;
}

double CConvChannel::GetValue(LONGLONG record, int* status) const {
    LONGLONG i = record - m_loadedStart;
    if (i < 0 || i >= m_loadedCount) {
        *status = kqformat::kStateNoValue;
        return 0;
    }
    const kqformat::DecodedSample d =
        kqformat::DecodeSample(m_record->type, m_buffer.get() + i * m_sampleSize);
    if (!d.typeKnown) {
        // A type this library does not know has no value to show.
        *status = kqformat::kStateNoValue;
        return 0;
    }
    *status = d.state;
    return ValueType(m_record->type) == kFloat ? d.value : d.value * m_scale;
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
    return kqformat::SampleStateName(status);
}

namespace {
struct Field {
    int scanPosition;
    int size; // 4 or 6
};

// The channel fields of a ring FIFO's scan records in record order; false
// for a FIFO that is not a ring or whose fields are laid out in a way the
// one-pass read does not take (repeated positions, other sizes).
bool RingFields(CFilacio& file, int unit, int fifo, std::vector<Field>* fields) {
    fields->clear();
    KQFileFifoHeaderR0102 header{};
    if (file.GetKqFileFifoHeader(unit, fifo, &header) != 0 || !(header.flags & kqformat::kFifoRing))
        return false;
    KQFileChannelR0102 ch{};
    for (int i = 0; file.GetKqFileChannelInfo(i, &ch) == 0; ++i) {
        if (ch.unitIndex != unit || ch.fifoIndex != fifo) continue;
        const int size = kqformat::StoredSampleSize(ch.type);
        if (size != 4 && size != 6) return false;
        fields->push_back({static_cast<int>(ch.scanPosition), size});
    }
    std::sort(fields->begin(), fields->end(),
              [](const Field& a, const Field& b) { return a.scanPosition < b.scanPosition; });
    for (size_t i = 1; i < fields->size(); ++i)
        if ((*fields)[i].scanPosition == (*fields)[i - 1].scanPosition) return false;
    return true;
}
} // namespace

void CConvChunkReader::Plan(CConvFile& file, const std::vector<CConvChannel*>& channels) {
    m_channels = channels;
    m_ringReads.clear();
    m_single.clear();
    // The channels of each FIFO, in the order they were given.
    std::map<std::pair<int, int>, std::vector<CConvChannel*>> byFifo;
    for (CConvChannel* channel : channels) {
        const KQFileChannelR0102* r = channel->GetRecord();
        byFifo[{static_cast<int>(r->unitIndex), static_cast<int>(r->fifoIndex)}].push_back(channel);
    }
    std::vector<Field> fields;
    for (auto& [key, members] : byFifo) {
        if (!RingFields(file, key.first, key.second, &fields)) {
            m_single.insert(m_single.end(), members.begin(), members.end());
            continue;
        }
        RingRead read;
        read.unit = key.first;
        read.fifo = key.second;
        size_t lo = fields.size(), hi = 0;
        std::vector<char> taken(fields.size(), 0);
        for (CConvChannel* channel : members) {
            const LONG position = channel->GetRecord()->scanPosition;
            auto at = std::find_if(fields.begin(), fields.end(),
                                   [&](const Field& f) { return f.scanPosition == position; });
            const size_t index = static_cast<size_t>(at - fields.begin());
            // A channel asked for twice, or one whose samples are not the
            // field's size, reads on its own.
            if (at == fields.end() || taken[index] || at->size != channel->GetSampleSize()) {
                m_single.push_back(channel);
                continue;
            }
            taken[index] = 1;
            lo = std::min(lo, index);
            hi = std::max(hi, index);
            read.targets.emplace_back(index, channel);
        }
        if (read.targets.empty()) continue;
        read.firstPosition = fields[lo].scanPosition;
        for (size_t i = lo; i <= hi; ++i)
            read.fields.push_back(KQDllChReadBuffer{0, fields[i].size, nullptr, 0});
        for (auto& target : read.targets)
            target.first -= lo;
        m_ringReads.push_back(std::move(read));
    }
}

int CConvChunkReader::Load(CConvFile& file, int count, int start) {
    // Every channel's buffer first: a channel without one ends the load as
    // loading the channels one by one would.
    for (CConvChannel* channel : m_channels) {
        int result;
        if (!channel->LoadTarget(count, &result)) {
            for (CConvChannel* c : m_channels) {
                result = c->Load(file, count, start);
                if (result != 0) return result;
            }
            return 0;
        }
    }
    for (RingRead& read : m_ringReads) {
        int result;
        for (auto& [index, channel] : read.targets)
            read.fields[index].next = channel->LoadTarget(count, &result);
        result = file.GetKqFileFifoScans(read.unit, read.fifo, read.firstPosition, start, count,
                                         static_cast<LONG>(read.fields.size()), read.fields.data(),
                                         nullptr, nullptr);
        if (result == FILE_ACCESS_RANGE) {
            // Refused (a range, or a ring beyond what the one-pass read
            // reaches): each channel on its own says what applies.
            for (auto& target : read.targets) {
                result = target.second->Load(file, count, start);
                if (result != 0) return result;
            }
            continue;
        }
        for (auto& target : read.targets)
            target.second->Loaded(count, start, result);
        if (result != 0) return result;
    }
    for (CConvChannel* channel : m_single) {
        const int result = channel->Load(file, count, start);
        if (result != 0) return result;
    }
    return 0;
}
