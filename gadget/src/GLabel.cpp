/*
 * Draws text on screen and on paper, with a font either set by height or fitted to the text and
 * rectangle. TakeFont is where setting, flags and fit come together, and the height and flag
 * setters go through it. The screen style setters return 1 when something changed and 0 when not,
 * and leave repainting to the caller. Printing keeps a separate font and picks a smaller one at
 * drawing time if the text is too wide.
 */
#include "gadget/GLabel.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"

#include <algorithm>
#include <cstdlib>

GADGET_IMPLEMENT_CLASS(CGLabel, CGPrimitive);

// Twice the width per byte, limited by the height and then held between 4 and 96. Seven bytes in
// 100 by 20 give 2 * 14 = 28, cut to 20; text with more bytes than the width has pixels gives 4.
int FittedFontHeight(int textBytes, int width, int height) {
    if (textBytes <= 0) return kq::IsJapaneseBuild() ? 12 : 14;
    int fitted = std::min(2 * (width / textBytes), height);
    return std::clamp(fitted, 4, 96);
}

CGLabel::CGLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int backgroundFlag, COLORREF backgroundColour, int alignment, COLORREF textColour,
                 int fontHeight, int fontFlags, const char* text)
    : CGPrimitive(parent, id, state, x, y, width, height), m_textColour(textColour),
      m_backgroundColour(backgroundColour), m_backgroundFlag(backgroundFlag),
      m_alignment(alignment), m_fontFlags(fontFlags), m_text(text ? text : "") {
    // A negative height fits once here and never again.
    m_fontHeightSetting = fontHeight;
    TakeFont();
}

CGLabel::CGLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int backgroundFlag, COLORREF backgroundColour, int alignment, COLORREF textColour,
                 int fontHeight, int fontFlags, UINT textId)
    : CGLabel(parent, id, state, x, y, width, height, backgroundFlag, backgroundColour, alignment,
              textColour, fontHeight, fontFlags, static_cast<const char*>(nullptr)) {
    // The delegated constructor fitted an empty text, so a setting of 0 or below must be fitted
    // again once the string is loaded.
    m_text.LoadString(textId);
    if (m_fontHeightSetting <= 0) FitFont();
}

// A setting of 0 or below fits afresh on each call, so changing a flag also measures the current
// text again.
void CGLabel::TakeFont() {
    if (m_fontHeightSetting <= 0)
        FitFont();
    else
        m_font = GetFontBySize(m_fontHeightSetting, m_fontFlags, 0);
}

void CGLabel::FitFont() {
    m_font = GetFontBySize(FittedFontHeight(m_text.GetLength(), GetWidth(), GetHeight()),
                           m_fontFlags, 0);
}

int CGLabel::SetFontHeight(int height) {
    if (height == m_fontHeightSetting) return 0;
    m_fontHeightSetting = height;
    TakeFont();
    return 1;
}

int CGLabel::SetFontFlag(int flag, int on) {
    int flags = on ? (m_fontFlags | flag) : (m_fontFlags & ~flag);
    if (flags == m_fontFlags) return 0;
    m_fontFlags = flags;
    TakeFont();
    return 1;
}

int CGLabel::SetBold(int on) {
    return SetFontFlag(GF_BOLD, on);
}

int CGLabel::SetItalic(int on) {
    return SetFontFlag(GF_ITALIC, on);
}

int CGLabel::SetUnderline(int on) {
    return SetFontFlag(GF_UNDERLINE, on);
}

int CGLabel::SetAlignment(int alignment) {
    if (alignment == m_alignment) return 0;
    m_alignment = alignment;
    return 1;
}

int CGLabel::SetBackgroundFlag(int flag) {
    if (flag == m_backgroundFlag) return 0;
    m_backgroundFlag = flag;
    return 1;
}

int CGLabel::SetLabelBackgroundColour(COLORREF colour) {
    if (colour == m_backgroundColour) return 0;
    m_backgroundColour = colour;
    return 1;
}

int CGLabel::SetTextColour(COLORREF colour) {
    if (colour == m_textColour) return 0;
    m_textColour = colour;
    return 1;
}

// The font stays as it was; with a setting of 0 the next ArrangeChildren fits it to the new text.
void CGLabel::SetText(const char* text) {
    m_text = text ? text : "";
}

COLORREF CGLabel::GetBackgroundColour() {
    if (m_backgroundFlag) return m_backgroundColour;
    return CGPrimitive::GetBackgroundColour();
}

// Only a setting of exactly 0 follows the rectangle; no arrange event.
void CGLabel::ArrangeChildren() {
    if (m_fontHeightSetting == 0) FitFont();
}

void CGLabel::Draw(CDC* dc) {
    if (!m_font) return;
    CRect r;
    GetRectInRoot(r);
    r.DeflateRect(m_inset, m_inset);
    CFont* font = CGFont::GetFontHandle(m_font);
    // Inactive labels are engraved and get no text colour.
    if (HasEffectiveState(GS_ACTIVE))
        DrawTextFilled(dc, r.left, r.top, r.right, r.bottom, m_backgroundFlag, m_backgroundColour,
                       m_alignment, m_textColour, font, m_text);
    else
        DrawEngravedTextFilled(dc, r.left, r.top, r.right, r.bottom, m_backgroundFlag,
                               GetBackgroundColour(), m_alignment, font, m_text);
}

// ---- Printing -------------------------------------------------------------------------------

namespace {
int FontHeight(const CGFont* font) {
    return font ? std::abs(static_cast<int>(font->m_description.lfHeight)) : 0;
}
} // namespace

void CGLabel::ArrangePrintChildren(int scale) {
    int h = FontHeight(m_font);
    // Flags are passed as 0, so bold, italic and underline do not reach paper. A height of 14 at
    // scale 4 gives 48, or 56 in a Japanese build.
    m_printFont = GetFontBySize(kq::IsJapaneseBuild() ? scale * h : scale * (h - 2), 0, 0);
}

int CGLabel::SetPrintFontHeight(int height) {
    m_printFont = GetFontBySize(height, 0, 0);
    return 1;
}

// Returns the print font, or the first smaller height down to 4 at which the text fits between the
// insets. m_printFont itself is untouched, so each call starts from the full size.
CGFont* CGLabel::ChoosePrintFont(CDC* dc) {
    if (!m_printFont || !dc) return m_printFont;
    int room = GetPrintWidth() - 2 * m_printInset;
    CFont* previous = dc->SelectObject(CGFont::GetFontHandle(m_printFont));
    CGFont* chosen = m_printFont;
    if (dc->GetTextExtent(m_text, m_text.GetLength()).cx > room) {
        chosen = nullptr;
        for (int h = FontHeight(m_printFont) - 1; h >= 4 && !chosen; --h) {
            CGFont* smaller = GetFontBySize(h, 0, 0);
            if (!smaller) continue;
            dc->SelectObject(CGFont::GetFontHandle(smaller));
            if (dc->GetTextExtent(m_text, m_text.GetLength()).cx <= room) chosen = smaller;
        }
        // At height 4 the text is accepted even if it is still too wide.
        if (!chosen) chosen = GetFontBySize(4, 0, 0);
    }
    // The caller's font goes back into the context before the chosen one is returned.
    if (previous) dc->SelectObject(previous);
    return chosen;
}

int CGLabel::FitPrintFont(CDC* dc) {
    return ChoosePrintFont(dc) ? 1 : 0;
}

void CGLabel::DrawPrint(CDC* dc, CPrintInfo*) {
    CGFont* font = ChoosePrintFont(dc);
    if (!font) return;
    CRect r;
    GetPrintRectInRoot(r);
    r.DeflateRect(m_printInset, m_printInset);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, m_alignment, 0x02000000,
                   CGFont::GetFontHandle(font), m_text);
}
