// The sample buffer of one channel: count samples of the stored form (status
// word, then a 2- or 4-byte value) in scan order, and the value, status and
// range queries over it. A buffer is either owned (a cache slot's) or only
// referred to (a document channel's view of a slot's samples).
#pragma once

#include "GChannel.h"

#include "Filacio.h"

#include <memory>

class CGKQChannel;
namespace chsummary {
class Summaries;
}

class CGKQChannelData : public CGChannel {
    GADGET_DECLARE_CLASS()

public:
    CGKQChannelData(CGCore* parent, int id);
    ~CGKQChannelData() override;

    int GetSampleCount() override { return m_count; }
    LONGLONG GetSampleCount64() override { return m_count; }
    int GetDecimals() override;
    void GetStatusAt(LONGLONG index, int* alarms, int* status) override;
    double ScaleDouble(double x) const;
    double ScaleUnsigned(DWORD raw) const;
    double ScaleInt(LONG raw) const;

    // Raw reads: status 3 and 0 outside 0..count-1, else the sample's code.
    int Read16(LONGLONG index, int* status) const;
    float ReadFloat(LONGLONG index, int* status) const;
    int ReadInt32(LONGLONG index, int* status) const;
    DWORD ReadUInt32(LONGLONG index, int* status) const;

    // Minimum and maximum over first..last (clamped to the buffer). With the
    // buffer's block summaries built, whole blocks are taken from them and
    // only the samples at the ends are read; the answers are the same.
    void GetMinMaxUInt32(LONGLONG first, LONGLONG last, DWORD* min, DWORD* max, int* status) const;
    void GetMinMaxInt(LONGLONG first, LONGLONG last, LONG* min, LONG* max, int* status) const;
    // GetMinMaxInt for a caller that knows the channel's value type (the
    // owning channel itself), without looking the channel up per query.
    void GetMinMaxIntOfType(LONG valueType, LONGLONG first, LONGLONG last, LONG* min, LONG* max,
                            int* status) const;
    // GetMinMaxIntOfType of count ranges of length samples, range k
    // starting at first + k * step, into min[k], max[k] and status[k]: the
    // kind and the summaries are looked up once for all of them.
    void GetMinMaxIntColumns(LONG valueType, LONGLONG first, LONGLONG step, LONGLONG length,
                             int count, LONG* min, LONG* max, int* status) const;
    void GetMinMaxFloat(LONGLONG first, LONGLONG last, double* min, double* max, int* status) const;
    // True when a sample of first..last (clamped to the buffer) has one of
    // the alarm bits of mask on.
    bool AnyAlarmInRange(LONGLONG first, LONGLONG last, BYTE mask) const;
    bool HasAlarmInRange(LONGLONG first, LONGLONG last, int mask) override {
        return AnyAlarmInRange(first, last, static_cast<BYTE>(mask));
    }
    // The OR of the alarm bytes of first..last (clamped to the buffer).
    BYTE AlarmBitsInRange(LONGLONG first, LONGLONG last) const;
    int GetAlarmBitsInRange(LONGLONG first, LONGLONG last) override {
        return AlarmBitsInRange(first, last);
    }
    double GetMin(LONGLONG first, LONGLONG last, int* status) const;
    double GetMax(LONGLONG first, LONGLONG last, int* status) const;
    // The answers of GetMin and GetMax for the same range, read in one pass;
    // both have the same status.
    void GetMinMax(LONGLONG first, LONGLONG last, double* min, double* max, int* status) const;

    // The samples of first..last (clamped to the buffer) that have a value
    // (status 0), the ones GetMin, GetMax, GetMean and GetRms take, folded in
    // one pass. lo and hi are the raw values GetMin and GetMax pick (the
    // first value, then any smaller or larger one); with sums, n, sum and
    // squares are what GetMean and GetRms are made of (16-bit values summed
    // exactly, wider ones as doubles in index order).
    struct ValueFold {
        bool found = false;
        double lo = 0, hi = 0;
        LONGLONG n = 0;
        double sum = 0, squares = 0;
    };
    // False for a data type that has no values; nothing is read then.
    bool FoldValues(LONGLONG first, LONGLONG last, bool withSums, ValueFold& fold) const;
    double GetMean(LONGLONG first, LONGLONG last, int* status) const;
    double GetRms(LONGLONG first, LONGLONG last, int* status) const;

    // A new zero-filled owned buffer; false (nothing held) when it cannot be had.
    bool AllocateSamples(int count, int valueSize);
    // The same without the zero fill, for a read that writes every sample
    // (or fails and releases the buffer).
    bool AllocateForRead(int count, int valueSize);
    // Frees an owned buffer; a buffer only referred to is left alone.
    void ReleaseSamples();
    // Reads count samples of one channel into a new buffer: 1, or 0 (row 0
    // of the message table when memory runs out or the read says so).
    int Load(CFilacio& access, LONG type, int unit, int fifo, int scanPosition, int count);
    // Summarises the owned buffer's samples in blocks for the range queries;
    // done when a load has filled it. Without summaries (never built, the
    // buffer handed out for writing since, or no memory for them) the
    // queries read every sample.
    void BuildRangeSummaries();
    // The same for several buffers, one buffer per part on the process's
    // worker threads: a busy machine then holds the whole load up for at
    // most one thread that waits for a core, not once per buffer.
    static void BuildRangeSummaries(CGKQChannelData* const* list, int count);
    bool HasRangeSummaries() const { return m_summaries != nullptr; }
    // Off: every range query reads every sample (a baseline to measure the
    // summaries against). On by default.
    static void SetRangeSummariesEnabled(bool enabled);
    static bool RangeSummariesEnabled();

    // Makes this buffer refer to the samples another one owns (owner 0),
    // with its summaries.
    void ReferTo(const CGKQChannelData& owner);
    // Drops a reference: count 0, no buffer.
    void DropReference();

    const BYTE* GetBuffer() const { return m_buffer; }
    // For writing the samples: the summaries are dropped until rebuilt.
    BYTE* Buffer() {
        m_summaries.reset();
        return m_buffer;
    }
    int GetSampleSize() const { return m_sampleSize; }
    bool IsOwner() const { return m_owner; }

private:
    CGKQChannel* Channel() const;
    LONG ValueType() const;
    // The status word of sample i (inside the buffer).
    WORD StatusWord(LONGLONG i) const;
    template <typename Take> int ForEachValue(LONGLONG first, LONGLONG last, Take take) const;
    const chsummary::Summaries* ActiveSummaries() const;
    double MinOrMax(LONGLONG first, LONGLONG last, int* status, bool wantMax) const;
    double MeanOrRms(LONGLONG first, LONGLONG last, int* status, bool rms) const;

    int m_count = 0;
    int m_sampleSize = 0;
    BYTE* m_buffer = nullptr;
    bool m_owner = true;
    // The block summaries of the buffer, shared by every buffer referring
    // to it.
    std::shared_ptr<const chsummary::Summaries> m_summaries;
};

// "+OVER", "-OVER", "SKIP", "ILLEGAL", "LACK", "INVALID" for the codes 6 to
// 11; the empty text otherwise.
const char* GetStatusName(int code);
