// The interface every object of the data document that stands for one
// channel shares: the file's channel, its sample buffer, its display setting
// in a group and the sample cache. The windows ask any of them for a value,
// a status, a label, a colour or a range without knowing which it is. The
// base answers "no value" (status 3) and empty results.
#pragma once

#include "gadget/GCore.h"

#include "KqFormat.h"

#include "platform/CString.h"
#include "platform/GdiTypes.h"

class CGChannel : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGChannel(CGCore* parent, int id) : CGCore(parent, id) {}

    virtual int GetSampleCount() { return 0; }
    virtual LONGLONG GetSampleCount64() { return 0; }
    virtual int GetDecimals() { return 0; }
    // 1: exponent notation.
    virtual int GetNotation() { return 0; }
    virtual int GetNumber() { return -1; }
    virtual double GetRecordValue1() { return 0.0; }
    virtual double GetRecordValue2() { return 0.0; }
    virtual void GetValue(LONGLONG index, double* value, int* status) {
        *status = kqformat::kStateNoValue;
    }
    // The alarm byte (bit i: alarm level i + 1 on) and the status of one sample.
    virtual void GetStatusAt(LONGLONG index, int* alarms, int* status) {
        *status = kqformat::kStateNoValue;
    }
    virtual void GetMinMax(LONGLONG first, LONGLONG last, double* min, double* max, int* status) {
        *status = kqformat::kStateNoValue;
    }
    // GetMinMax of count ranges of length samples, range k starting at
    // first + k * step, answered into min[k], max[k] and status[k]. A graph
    // asks for all of its pixel columns at once; channels with range
    // summaries answer them in one pass.
    virtual void GetMinMaxColumns(LONGLONG first, LONGLONG step, LONGLONG length, int count,
                                  double* min, double* max, int* status) {
        for (int k = 0; k < count; ++k) {
            const LONGLONG from = first + k * step;
            GetMinMax(from, from + length - 1, &min[k], &max[k], &status[k]);
        }
    }
    // True when a sample of first..last (clamped to the samples) has one of
    // the alarm bits of mask on. This answer reads every sample; channels
    // with range summaries answer faster.
    virtual bool HasAlarmInRange(LONGLONG first, LONGLONG last, int mask) {
        if (first < 0) first = 0;
        const LONGLONG count = GetSampleCount64();
        if (last >= count) last = count - 1;
        for (LONGLONG i = first; i <= last; ++i) {
            int alarms = 0, status = 0;
            GetStatusAt(i, &alarms, &status);
            if (alarms & mask) return true;
        }
        return false;
    }
    // The alarm bytes of first..last (clamped to the samples) ORed: bit i
    // set when alarm level i + 1 is on at any of them. This answer reads
    // every sample; channels with range summaries answer faster.
    virtual int GetAlarmBitsInRange(LONGLONG first, LONGLONG last) {
        if (first < 0) first = 0;
        const LONGLONG count = GetSampleCount64();
        if (last >= count) last = count - 1;
        int bits = 0;
        for (LONGLONG i = first; i <= last; ++i) {
            int alarms = 0, status = 0;
            GetStatusAt(i, &alarms, &status);
            bits |= alarms & 0xFF;
        }
        return bits;
    }
    // kind 0 channel number, 1 tag comment, 2 tag number.
    virtual void GetLabel(int kind, CString& text) {}
    virtual void GetUnitText(CString& text) {}
    virtual void SetColour(COLORREF colour) {}
    virtual int IsShownWithChannel() { return 0; }
    virtual COLORREF GetColour() { return 0; }
};
