/*
 * Shows a whole number inside a sunken frame on screen and, scaled, on paper. Text and 64-bit
 * values are reduced to an int before they reach SetIntValue, and both drawing methods format the
 * stored m_value anew. With GS_PASSWORD set they stop after the frame, so the number is not drawn.
 */
#include "gadget/GIntDigital.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"

#include <climits>

GADGET_IMPLEMENT_CLASS(CGIntDigital, CGPrimitive);

// Skips leading white space, takes one optional sign and stops at the first non-digit, so "-12abc"
// gives -12, and null or "abc" gives 0. Values too large saturate: "3000000000" gives INT_MAX.
int ParseIntText(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long magnitude = 0;
    // INT_MIN is widened before negation because 2147483648 does not fit an int. Stopping at the
    // limit also keeps the next multiplication inside long long.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// The delegated constructor takes the font height before the value, the reverse of the order here.
CGIntDigital::CGIntDigital(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int value, int fontHeight)
    : CGIntDigital(parent, id, state, x, y, width, height, 1, GA_RIGHT, 0x02FFFFFF, fontHeight,
                   value) {}

CGIntDigital::CGIntDigital(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int frameDepth, int alignment, COLORREF textColour, int fontHeight,
                           int value)
    : CGPrimitive(parent, id, state, x, y, width, height), m_textColour(textColour),
      m_alignment(alignment), m_frameDepth(frameDepth), m_value(value), m_fontHeight(fontHeight),
      m_font(GetFontBySize(fontHeight, 0, 0)) {
    // The parent's colour at construction, and its edges once.
    m_backgroundColour = CGPrimitive::GetBackgroundColour();
    Get3DColours(m_backgroundColour, m_light, m_shadow);
}

// Keeps the low 32 bits rather than saturating: 4294967297 becomes 1.
void CGIntDigital::SetInt64Value(long long value) {
    SetIntValue(static_cast<int>(static_cast<unsigned long long>(value) & 0xFFFFFFFFu));
}

int CGIntDigital::GetInt64Value(long long& value) {
    value = m_value;
    return 0;
}

int CGIntDigital::GetIntValue(int& value) {
    value = m_value;
    return 0;
}

void CGIntDigital::SetValueText(const char* text) {
    SetIntValue(ParseIntText(text));
}

void CGIntDigital::GetValueText(CString& text) {
    text.Format("%d", m_value);
}

void CGIntDigital::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, m_frameDepth, m_backgroundColour,
                      m_shadow, m_light);
    if (HasState(GS_PASSWORD)) return;
    CString text;
    text.Format("%ld", static_cast<long>(m_value));
    r.DeflateRect(4, 4);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, m_alignment, m_textColour,
                   CGFont::GetFontHandle(m_font), text);
}

void CGIntDigital::DrawPrint(CDC* dc, CPrintInfo*) {
    CRect r;
    GetPrintRectInRoot(r);
    DrawEdges(dc, r.left, r.top, r.right, r.bottom, 15, 0x02000000);
    if (HasState(GS_PASSWORD)) return;
    // Font height and insets grow with the print scale; height 14 at scale 4 gives 48, or 56 in a
    // Japanese build.
    int s = GetPrintScale();
    m_printFont =
        GetFontBySize(kq::IsJapaneseBuild() ? s * m_fontHeight : s * (m_fontHeight - 2), 0, 0);
    CString text;
    text.Format("%ld", static_cast<long>(m_value));
    r.DeflateRect(2 * s, 2 * s);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_RIGHT, 0x02000000,
                   CGFont::GetFontHandle(m_printFont), text);
}
