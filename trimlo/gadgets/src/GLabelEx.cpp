#include "calgadget/GLabelEx.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Text.h"

#include <string>

GADGET_IMPLEMENT_CLASS(CGLabelEx, CGLabel);

CGLabelEx::CGLabelEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int backgroundFlag, COLORREF backgroundColour, int alignment,
                     COLORREF textColour, int fontHeight, int fontFlags, const char* text,
                     int frameWidth, COLORREF frameColour, int lineHeight)
    : CGLabel(parent, id, state, x, y, width, height, backgroundFlag, backgroundColour, alignment,
              textColour, fontHeight, fontFlags, text),
      m_lineHeight(lineHeight), m_frameWidth(frameWidth), m_frameColour(frameColour) {}

CGLabelEx::CGLabelEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int backgroundFlag, COLORREF backgroundColour, int alignment,
                     COLORREF textColour, int fontHeight, int fontFlags, UINT textId,
                     int frameWidth, COLORREF frameColour, int lineHeight)
    : CGLabel(parent, id, state, x, y, width, height, backgroundFlag, backgroundColour, alignment,
              textColour, fontHeight, fontFlags, textId),
      m_lineHeight(lineHeight), m_frameWidth(frameWidth), m_frameColour(frameColour) {}

std::vector<CString> CGLabelEx::BreakLines(CDC* dc, int width, const CString& text) {
    std::vector<CString> lines;
    std::string rest = text.str();
    while (!rest.empty()) {
        size_t feed = rest.find('\n');
        CString line(rest.substr(0, feed));
        FitTextToWidth(dc, width, line);
        size_t taken = static_cast<size_t>(line.GetLength());
        // A box narrower than one character still shows one per line, so
        // the text always shrinks.
        if (taken == 0 && feed != 0) {
            taken = IsDBCSLeadByte(static_cast<BYTE>(rest[0])) && rest.size() > 1 ? 2 : 1;
            line = CString(rest.substr(0, taken));
        }
        lines.push_back(line);
        rest.erase(0, taken);
        if (!rest.empty() && rest[0] == '\n') rest.erase(0, 1);
    }
    return lines;
}

void CGLabelEx::Draw(CDC* dc) {
    if (!dc || !HasEffectiveState(GS_VISIBLE)) return;
    CRect r;
    GetRectInRoot(r);
    if (m_backgroundFlag) dc->FillSolidRect(&r, m_backgroundColour);
    if (m_frameWidth > 0)
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, m_frameWidth, m_frameColour,
                    m_frameColour);
    if (!m_font) return;
    r.DeflateRect(m_frameWidth, m_frameWidth);
    CFont* font = CGFont::GetFontHandle(m_font);
    CFont* previous = dc->SelectObject(font);
    std::vector<CString> lines = BreakLines(dc, r.Width(), m_text);
    if (previous) dc->SelectObject(previous);
    int top = r.top;
    for (const CString& line : lines) {
        DrawTextInRect(dc, r.left, top, r.right, top + m_lineHeight, m_alignment, m_textColour,
                       font, line);
        top += m_lineHeight;
    }
}
