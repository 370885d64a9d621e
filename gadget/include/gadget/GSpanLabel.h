// Time texts on a sunken dark plate: a span as hours, minutes, seconds and
// a fraction (CGSpanLabel), and a local date over a time of day
// (CGTimeLabel). Both build their text when it is set and leave the redraw
// to the caller; GS_PASSWORD hides the text.
#pragma once

#include "gadget/GLabel.h"

#include "platform/Time.h"

class CGSpanLabel : public CGLabel {
    GADGET_DECLARE_CLASS()

public:
    CGSpanLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                int fractionDigits);

    void Draw(CDC* dc) override;
    void SetPrecision(int digits) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    // Hours are not limited to 24; a negative span or fraction gives "-"
    // and the magnitudes.
    void SetSpan(const CTimeSpan& span, double fraction);
    const CString& GetFormat() const { return m_format; }

protected:
    int m_fractionDigits = 0;
    CString m_format;
};

class CGTimeLabel : public CGLabel {
    GADGET_DECLARE_CLASS()

public:
    CGTimeLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                int fractionDigits);

    void Draw(CDC* dc) override;
    void SetPrecision(int digits) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    // The time in local time; empty when it cannot be converted.
    void SetTime(const CTime& time, double fraction);
    const CString& GetFormat() const { return m_format; }

protected:
    // The date line and the time line of the text.
    void SplitLines(CString& date, CString& time) const;
    void DrawLines(CDC* dc, const CRect& r, COLORREF colour, CGFont* font);

    int m_fractionDigits = 0;
    CString m_format;
};
