/*
 * Presents one recorded channel: turns the raw samples held by its first child into physical
 * numbers, and gives label, unit and alarm answers from the stored record and that child.
 * SetRecord must come first and ComputeScale after it, since the scale is derived from the
 * record's decimals and is not refreshed on its own. Value queries then find the data child, pick
 * the reader for the record's value type and scale integer results; float samples pass through
 * unscaled. Without a data child they answer "no value" with the marker of GetNoDataValue.
 */
#include "GKQChannel.h"

#include "GKQChannelData.h"

#include "KqFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace kqformat;

GADGET_IMPLEMENT_CLASS(CGKQChannel, CGChannel);

namespace {
// The record keeps doubles as 64-bit integers, so the bits are copied, not converted: a cast would
// turn 0x3FF0000000000000 into about 4.6e18 instead of 1.0.
double RecordDouble(const LONGLONG& bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A fixed-width record text, which may fill its field without terminator.
CString FieldText(const char* field, size_t width) {
    return CString(std::string(field, strnlen(field, width)));
}
} // namespace

CGKQChannel::CGKQChannel(CGCore* parent, int id) : CGChannel(parent, id), m_record{} {}

double CGKQChannel::GetRecordValue1() {
    return RecordDouble(m_record.values[0]);
}

double CGKQChannel::GetRecordValue2() {
    return RecordDouble(m_record.values[1]);
}

// The first child alone is looked at. The result is null when there is none or it is of another
// class, so callers must test it.
CGKQChannelData* CGKQChannel::GetChannelData() const {
    return static_cast<CGKQChannelData*>(
        GetFirstChild() && GetFirstChild()->IsKindOf(GRECORD(CGKQChannelData)) ? GetFirstChild()
                                                                               : nullptr);
}

void CGKQChannel::GetValue(LONGLONG index, double* value, int* status) {
    CGKQChannelData* data = GetChannelData();
    if (!data) {
        *value = GetNoDataValue();
        *status = kqformat::kStateNoValue;
        return;
    }
    switch (ValueType(m_record.type)) {
    case kTypeInt16:
    case kTypeUInt16:
        *value = ScaleInt(data->Read16(index, status));
        break;
    case kTypeInt32:
        *value = ScaleInt(data->ReadInt32(index, status));
        break;
    case kTypeUInt32:
        *value = ScaleUnsigned(data->ReadUInt32(index, status));
        break;
    case kTypeFloat:
        *value = data->ReadFloat(index, status);
        break;
    default:
        *status = kqformat::kStateNoValue; // other types are not read
        break;
    }
    // A missing sample gets the marker in place of the 0 the readers return. Samples in other
    // states keep their number, so callers must judge by status.
    if (*status == kqformat::kStateNoValue) *value = GetNoDataValue();
}

void CGKQChannel::GetStatusAt(LONGLONG index, int* alarms, int* status) {
    if (CGKQChannelData* data = GetChannelData()) return data->GetStatusAt(index, alarms, status);
    *alarms = 0;
    *status = kqformat::kStateNoValue;
}

bool CGKQChannel::HasAlarmInRange(LONGLONG first, LONGLONG last, int mask) {
    CGKQChannelData* data = GetChannelData();
    return data && data->HasAlarmInRange(first, last, mask);
}

int CGKQChannel::GetAlarmBitsInRange(LONGLONG first, LONGLONG last) {
    CGKQChannelData* data = GetChannelData();
    return data ? data->AlarmBitsInRange(first, last) : 0;
}

void CGKQChannel::GetMinMax(LONGLONG first, LONGLONG last, double* min, double* max, int* status) {
    CGKQChannelData* data = GetChannelData();
    if (!data) {
        *min = *max = GetNoDataValue();
        *status = kqformat::kStateNoValue;
        return;
    }
    switch (ValueType(m_record.type)) {
    case kTypeUInt32: {
        DWORD lo, hi;
        data->GetMinMaxUInt32(first, last, &lo, &hi, status);
        auto scale = [this](DWORD raw) {
            if (raw == 0) return -kFloatLimit;
            if (raw == 0xFFFFFFFFu) return kFloatLimit;
            return ScaleUnsigned(raw);
        };
        *min = scale(lo);
        *max = scale(hi);
        break;
    }
    case kTypeInt16:
    case kTypeUInt16:
    case kTypeInt32: {
        LONG lo, hi;
        data->GetMinMaxIntOfType(ValueType(m_record.type), first, last, &lo, &hi, status);
        // INT32_MIN and INT32_MAX are what the fold puts for samples under and over range. They
        // become the float limits, as scaling would make them look like measured values. Raw 5, 9
        // and a plus-over sample at two decimals give 0.05 and kFloatLimit.
        auto scale = [this](LONG raw) {
            if (raw == INT32_MIN) return -kFloatLimit;
            if (raw == INT32_MAX) return kFloatLimit;
            return ScaleInt(raw);
        };
        *min = scale(lo);
        *max = scale(hi);
        break;
    }
    case kTypeFloat:
        data->GetMinMaxFloat(first, last, min, max, status);
        break;
    default:
        *status = kqformat::kStateNoValue;
        break;
    }
    if (*status == kqformat::kStateNoValue) *min = *max = GetNoDataValue();
}

void CGKQChannel::GetMinMaxColumns(LONGLONG first, LONGLONG step, LONGLONG length, int count,
                                   double* min, double* max, int* status) {
    CGKQChannelData* data = GetChannelData();
    const LONG type = ValueType(m_record.type);
    // The piecewise way below serves the kinds that fit a signed 32-bit fold; unsigned 32-bit and
    // float channels, and a channel without data, go to the base class.
    if (!data || (type != kTypeInt16 && type != kTypeUInt16 && type != kTypeInt32)) {
        CGChannel::GetMinMaxColumns(first, step, length, count, min, max, status);
        return;
    }
    // The integer kinds in one pass of the buffer's queries, a piece of
    // columns at a time; each answer as GetMinMax gives it.
    constexpr int kPiece = 256;
    LONG lo[kPiece], hi[kPiece];
    for (int done = 0; done < count; done += kPiece) {
        const int n = std::min(kPiece, count - done);
        // Column k covers length samples from first + k * step. With count 600 the pieces hold
        // 256, 256 and 88 columns, and the third starts at first + 512 * step.
        data->GetMinMaxIntColumns(type, first + done * step, step, length, n, lo, hi,
                                  status + done);
        for (int k = 0; k < n; ++k) {
            double& a = min[done + k];
            double& b = max[done + k];
            if (status[done + k] == kqformat::kStateNoValue) {
                a = b = GetNoDataValue();
                continue;
            }
            a = lo[k] == INT32_MIN   ? -kFloatLimit
                : lo[k] == INT32_MAX ? kFloatLimit
                                     : ScaleInt(lo[k]);
            b = hi[k] == INT32_MIN   ? -kFloatLimit
                : hi[k] == INT32_MAX ? kFloatLimit
                                     : ScaleInt(hi[k]);
        }
    }
}

void CGKQChannel::GetLabel(int kind, CString& text) {
    switch (kind) {
    case 0:
        // The stored number counts from 0: record 0 is shown as CH00001.
        text.Format("CH%05d", m_record.number + 1);
        break;
    case 1:
        text = FieldText(m_record.comment, sizeof m_record.comment);
        break;
    case 2:
        text = FieldText(m_record.tag, sizeof m_record.tag);
        break;
    default:
        text = "";
        break;
    }
}

void CGKQChannel::GetUnitText(CString& text) {
    text = FieldText(m_record.unitText, sizeof m_record.unitText);
}

// The marker is in scaled units: with two decimals a 16-bit channel gives 327.72. Float channels
// scale it too, although their samples are not scaled. Type 0x108 has a marker though GetValue
// reads no samples of it; unknown types give 0.
double CGKQChannel::GetNoDataValue() const {
    switch (ValueType(m_record.type)) {
    case kTypeInt16:
    case kTypeUInt16:
        return 32772 * m_scale;
    case kTypeInt32:
    case kTypeFloat:
    case 0x108:
    case kTypeUInt32:
        return -2147188732.0 * m_scale;
    default:
        return 0;
    }
}

void CGKQChannel::SetRecord(const KQFileChannelR0102& record, int index) {
    m_record = record;
    m_index = index;
}

// Three decimals give 0.001, so raw 1234 stands for 1.234. The cast comes before the minus so that
// the negation is done in floating point, whatever integer type the field has.
void CGKQChannel::ComputeScale() {
    m_scale = std::pow(10.0, -static_cast<double>(m_record.decimals));
}
