// One converted channel: a window of its samples, decoded into values and
// status codes, and the texts that label it in the output.
#pragma once

#include "Filacio.h"

#include <cstddef>
#include <memory>
#include <vector>

class CConvChannel {
public:
    static constexpr int kBufferRecords = 5000;

    CConvChannel();
    virtual ~CConvChannel();
    CConvChannel(const CConvChannel&) = delete;
    CConvChannel& operator=(const CConvChannel&) = delete;

    // Copies the unit text into buffer (at least 9 bytes); its length + 1.
    virtual int GetUnitText(char* buffer) const;
    virtual LONG GetDecimals() const;
    virtual LONG IsExponent() const;

    // Binds the channel record (not owned) and sets the scale.
    void Attach(const KQFileChannelR0102* record);
    // Room for capacity records of samples; false when there is no memory.
    bool AllocateBuffer(int capacity);
    // The room the first read allocates, in records (kBufferRecords unless
    // set); reads of this channel take at most that many.
    void SetBufferRecords(int records) { m_bufferRecords = records; }
    // Reads count (at most the buffer records) samples from record index
    // start: 0, 7 when the buffer cannot be allocated, or the read's result.
    int Load(CFilacio& file, int count, int start);
    // For a read of several channels at once: where count samples go (null
    // with *result 7 without memory, or -1 when count exceeds the buffer),
    // then Loaded with the read's result.
    BYTE* LoadTarget(int count, int* result);
    void Loaded(int count, int start, int result);
    // The value and status code of record index r; status 3 and value 0
    // outside the loaded window.
    double GetValue(LONGLONG record, int* status) const;
    // GetValue of count records from first, every step-th, into values and
    // statuses: one pass with the type decided once.
    void GetValues(LONGLONG first, LONGLONG step, size_t count, double* values,
                   int* statuses) const;
    // kind 0 "CH%05d" of the channel number + 1, 1 the tag comment, 2 the tag
    // number; buffer of at least 33 bytes.
    void GetLabelText(int kind, char* buffer) const;
    static const char* GetStatusText(int status);

    const KQFileChannelR0102* GetRecord() const { return m_record; }
    int GetSampleSize() const { return m_sampleSize; }

protected:
    const KQFileChannelR0102* m_record;
    std::unique_ptr<BYTE[]> m_buffer;
    int m_capacity;
    int m_bufferRecords = kBufferRecords;
    int m_sampleSize;
    int m_loadedCount;
    LONGLONG m_loadedStart;
    double m_scale;
};

class CConvGroupChannel : public CConvChannel {
public:
    // slot: the display slot that chose the channel (not owned).
    explicit CConvGroupChannel(const KQFileDispChR0100* slot) : m_slot(slot) {}
    LONG IsExponent() const override { return m_slot ? m_slot->notation : 0; }

private:
    const KQFileDispChR0100* m_slot;
};

// The data file as the conversion reads it.
using CConvFile = CFilacio;

// Loads a chunk of records for a set of channels. The channels of one ring
// FIFO are read in one pass over the scan records, covering the fields from
// the first to the last channel asked for; any other channel (or a ring the
// one-pass read refuses) is read on its own.
class CConvChunkReader {
public:
    // Plans the reads of these channels (not owned) in this file.
    void Plan(CConvFile& file, const std::vector<CConvChannel*>& channels);
    // Loads count records from time-order index start into every channel:
    // 0, or the first failing result, as loading the channels one after
    // the other gives.
    int Load(CConvFile& file, int count, int start);

private:
    struct RingRead {
        int unit = 0, fifo = 0;
        int firstPosition = 0; // scan position of the first field read
        std::vector<KQDllChReadBuffer> fields;
        std::vector<std::pair<size_t, CConvChannel*>> targets; // field index, channel
    };
    std::vector<CConvChannel*> m_channels;
    std::vector<RingRead> m_ringReads;
    std::vector<CConvChannel*> m_single;
};
