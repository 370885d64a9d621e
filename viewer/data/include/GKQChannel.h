// One channel of the opened data file: its channel record, the scale its
// decimal places give, and the value, status, range and label queries over
// its sample buffer (the CGKQChannelData child, when it has one).
#pragma once

#include "GChannel.h"

#include "Filacio.h"

class CGKQChannelData;

// The largest float, as a double: what a range reports for an over-range
// bound of an integer channel.
constexpr double kFloatLimit = 3.4028234663852886e38;

class CGKQChannel : public CGChannel {
    GADGET_DECLARE_CLASS()

public:
    CGKQChannel(CGCore* parent, int id);

    int GetDecimals() override { return m_record.decimals; }
    int GetNumber() override { return m_record.number; }
    double GetRecordValue1() override;
    double GetRecordValue2() override;
    void GetValue(LONGLONG index, double* value, int* status) override;
    void GetStatusAt(LONGLONG index, int* alarms, int* status) override;
    void GetMinMax(LONGLONG first, LONGLONG last, double* min, double* max, int* status) override;
    void GetMinMaxColumns(LONGLONG first, LONGLONG step, LONGLONG length, int count, double* min,
                          double* max, int* status) override;
    bool HasAlarmInRange(LONGLONG first, LONGLONG last, int mask) override;
    int GetAlarmBitsInRange(LONGLONG first, LONGLONG last) override;
    void GetLabel(int kind, CString& text) override;
    void GetUnitText(CString& text) override;

    // The type word as stored (flag bits included).
    LONG GetDataType() const { return m_record.type; }
    double ScaleDouble(double x) const { return x * m_scale; }
    double ScaleUnsigned(DWORD raw) const { return static_cast<double>(raw) * m_scale; }
    double ScaleInt(LONG raw) const { return static_cast<double>(raw) * m_scale; }
    // What a sample without value shows, by data type.
    double GetNoDataValue() const;

    void SetRecord(const KQFileChannelR0102& record, int index);
    void ComputeScale();

    const KQFileChannelR0102& GetRecord() const { return m_record; }
    KQFileChannelR0102& Record() { return m_record; }
    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    double GetScale() const { return m_scale; }
    // The sample buffer (the first child), or null.
    CGKQChannelData* GetChannelData() const;

    // Kept for the sample cache.
    LONG m_useCount = 0;
    int m_hit = 0;

protected:
    int m_index = -1;
    KQFileChannelR0102 m_record;
    double m_scale = 1.0;
};
