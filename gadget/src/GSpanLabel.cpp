/*
 * Two labels that show a time span and a point in time, with a chosen number of fraction digits.
 * SetPrecision builds a printf format, SetSpan or SetTime fills it and stores the text, and the
 * drawing methods just paint that text. A new precision does not touch the stored text, so the
 * value has to be set again after it.
 */
#include "gadget/GSpanLabel.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"

#include <algorithm>
#include <ctime>

GADGET_IMPLEMENT_CLASS(CGSpanLabel, CGLabel);
GADGET_IMPLEMENT_CLASS(CGTimeLabel, CGLabel);

namespace {

constexpr COLORREF kText = 0x02FFFFFF;
constexpr COLORREF kPlate = 0x025E5E5E;
constexpr COLORREF kLight = 0x02000000;
constexpr COLORREF kShadow = 0x02CACACA;

int DefaultFontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

// Fraction digits the formats and the rounding can hold.
int ClampDigits(int digits) {
    // Nine digits give at most 999,999,999, which fits an int; ten would not.
    return std::clamp(digits, 0, 9);
}

void DrawPlate(CGPrimitive* gadget, CDC* dc, CRect& r) {
    gadget->GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kPlate, kLight, kShadow);
}

} // namespace

// ---- Span --------------------------------------------------------------------------------

CGSpanLabel::CGSpanLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         int fractionDigits)
    : CGLabel(parent, id, state, x, y, width, height, 0, kPlate, GA_RIGHT, kText,
              DefaultFontHeight(), 0, static_cast<const char*>(nullptr)) {
    // The format has to exist before the first SetSpan uses it.
    CGSpanLabel::SetPrecision(fractionDigits);
}

void CGSpanLabel::SetPrecision(int digits) {
    m_fractionDigits = ClampDigits(digits);
    // Each "%%" leaves one percent sign for the later call: 3 digits produce
    // "%02d:%02d:%02d.%03d".
    m_format.Format("%%02d:%%02d:%%02d.%%0%dd", m_fractionDigits);
}

void CGSpanLabel::SetSpan(const CTimeSpan& span, double fraction) {
    long long s = span.GetTotalSeconds();
    // Either part can make the whole span negative. Both are then made positive, so that the minus
    // appears once in front and not inside the fields.
    bool negative = s < 0 || fraction < 0;
    if (s < 0) s = -s;
    if (fraction < 0) fraction = -fraction;
    // A fraction that rounds up to a whole second shows as the next second.
    int carry = 0;
    // With 2 digits, 59 seconds and a fraction of 0.999 round to 0 units and a carry of 1, giving
    // 60 seconds and the text 00:01:00.00.
    int units = RoundFractionDigits(fraction, m_fractionDigits, carry);
    s += carry;
    // Hours are not wrapped into days: 90,000 seconds show as 25 hours.
    long long hours = s / 3600;
    CString text;
    text.Format(m_format, static_cast<int>(hours), static_cast<int>(s / 60 - hours * 60),
                static_cast<int>(s % 60), units);
    SetText(negative ? CString("-") + text : text);
}

void CGSpanLabel::Draw(CDC* dc) {
    CRect r;
    DrawPlate(this, dc, r);
    // The plate stays blank, so the value cannot be read on screen.
    if (HasState(GS_PASSWORD)) return;
    r.DeflateRect(4, 4);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_RIGHT, kText,
                   CGFont::GetFontHandle(m_font), m_text);
}

// On paper there is no filled plate, just a border and centred text.
void CGSpanLabel::DrawPrint(CDC* dc, CPrintInfo*) {
    CRect r;
    GetPrintRectInRoot(r);
    if (r.IsRectEmpty()) return;
    DrawEdges(dc, r.left, r.top, r.right, r.bottom, 15, 0x02000000);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, 0x02000000,
                   CGFont::GetFontHandle(m_printFont), m_text);
}

// ---- Time --------------------------------------------------------------------------------

CGTimeLabel::CGTimeLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         int fractionDigits)
    : CGLabel(parent, id, state, x, y, width, height, 0, kPlate, GA_CENTRE, kText,
              DefaultFontHeight(), 0, static_cast<const char*>(nullptr)) {
    CGTimeLabel::SetPrecision(fractionDigits);
}

void CGTimeLabel::SetPrecision(int digits) {
    m_fractionDigits = ClampDigits(digits);
    m_format.Format("%%d/%%02d/%%02d\n%%02d:%%02d:%%02d.%%0%dd", m_fractionDigits);
}

void CGTimeLabel::SetTime(const CTime& time, double fraction) {
    int carry = 0;
    int units = RoundFractionDigits(fraction, m_fractionDigits, carry);
    struct tm t {};
    // The carry is added before the time is split into fields, so rounding up at 23:59:59 also
    // moves the date on. A time that cannot be converted leaves the label empty.
    if (!CTime(time.GetTime() + carry).GetLocalTm(&t)) {
        SetText("");
        return;
    }
    CString text;
    // The tm structure counts years from 1900 and months from 0.
    text.Format(m_format, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                units);
    SetText(text);
}

// The first ten characters and the last digits + 9 characters.
void CGTimeLabel::SplitLines(CString& date, CString& time) const {
    date = m_text.Left(std::min(10, m_text.GetLength()));
    // The time takes 9 characters up to its point, plus the digits. With 3 digits the text has 23
    // characters: 10 for the date, 12 for the time, and the line break between them falls out.
    time = m_text.Right(std::min(m_fractionDigits + 9, m_text.GetLength()));
}

void CGTimeLabel::DrawLines(CDC* dc, const CRect& r, COLORREF colour, CGFont* font) {
    CString date, time;
    SplitLines(date, time);
    CPoint centre = r.CenterPoint();
    CFont* handle = CGFont::GetFontHandle(font);
    // The date stands on the centre line and the time hangs from it, so no line height is needed.
    DrawTextAt(dc, centre.x, centre.y, TA_BOTTOM | TA_CENTER, colour, handle, date);
    DrawTextAt(dc, centre.x, centre.y, TA_TOP | TA_CENTER, colour, handle, time);
}

void CGTimeLabel::Draw(CDC* dc) {
    CRect r;
    DrawPlate(this, dc, r);
    if (HasState(GS_PASSWORD)) return;
    DrawLines(dc, r, kText, m_font);
}

void CGTimeLabel::DrawPrint(CDC* dc, CPrintInfo*) {
    CRect r;
    GetPrintRectInRoot(r);
    if (r.IsRectEmpty()) return;
    DrawEdges(dc, r.left, r.top, r.right, r.bottom, 15, 0x02000000);
    DrawLines(dc, r, 0x02000000, m_printFont);
}
