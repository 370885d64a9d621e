/*
 * Draws an icon button in layers: the base class paints the face, the icon goes over it through
 * its mask, and the text is drawn twice, one pixel apart, to give it depth. DrawFaceAndIcon does
 * the shared part and returns the text rectangle to the raised and pressed methods. The font is
 * looked up once, at construction, so the root master has to exist by then.
 */
#include "install/GMyIconButton.h"

#include "install/GBitmapFile.h"
#include "install/GMyButton.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Cursor.h"

namespace {
// The text starts this far right of the icon.
constexpr int kTextGap = 5;
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kGrey = 0x00808080;
} // namespace

GADGET_IMPLEMENT_CLASS(CGMyIconButton, CGButton);

CGMyIconButton::CGMyIconButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                               int height, int fontHeight, const char* text, COLORREF textColour,
                               CGBitmapFile* icon, CGBitmapFile* mask, int iconWidth,
                               int iconHeight, const char* face)
    : CGButton(parent, id, state, x, y, width, height, 2),
      m_font(GetLauncherFont(face, fontHeight, 0)), m_text(text ? text : ""),
      m_textColour(textColour), m_icon(icon), m_mask(mask), m_iconWidth(iconWidth),
      m_iconHeight(iconHeight) {}

CRect CGMyIconButton::DrawFaceAndIcon(CDC* dc, bool pressed) {
    if (pressed)
        CGButton::DrawPressedFace(dc);
    else
        CGButton::DrawRaisedFace(dc);
    CRect r;
    GetRectInRoot(r);
    CBitmap* icon = CGBitmapFile::GetLoadedBitmap(m_icon);
    CBitmap* mask = CGBitmapFile::GetLoadedBitmap(m_mask);
    // The icon needs its mask: if either bitmap is absent, neither is drawn.
    if (icon && mask) {
        // Centres the icon vertically: a height of 48 and an icon height of 32 give an offset of
        // 8. An icon taller than the button starts above its top edge.
        int top = r.top + (r.Height() - m_iconHeight) / 2;
        BlitMaskedBitmap(dc, icon, mask, 0, 0, r.left, top, r.left + m_iconWidth,
                         top + m_iconHeight);
    }
    // The indent uses the configured icon width even when no icon was drawn, so texts of buttons
    // with equal widths stay aligned.
    r.left += m_iconWidth + kTextGap;
    return r;
}

void CGMyIconButton::DrawRaisedFace(CDC* dc) {
    CRect t = DrawFaceAndIcon(dc, false);
    CFont* font = CGFont::GetFontHandle(m_font);
    const bool enabled = HasEffectiveState(GS_ACTIVE);
    // The offset copy goes first and acts as a shadow, black when active. When inactive, white
    // under grey makes the text look engraved.
    DrawTextInRect(dc, t.left + 1, t.top + 1, t.right + 1, t.bottom + 1, GA_LEFT,
                   enabled ? kBlack : kWhite, font, m_text);
    DrawTextInRect(dc, t.left, t.top, t.right, t.bottom, GA_LEFT, enabled ? m_textColour : kGrey,
                   font, m_text);
}

void CGMyIconButton::DrawPressedFace(CDC* dc) {
    CRect t = DrawFaceAndIcon(dc, true);
    CFont* font = CGFont::GetFontHandle(m_font);
    // The order is reversed from the raised face: black stays at the normal place and the coloured
    // text moves one pixel right and down, so it seems to sink in.
    DrawTextInRect(dc, t.left, t.top, t.right, t.bottom, GA_LEFT, kBlack, font, m_text);
    DrawTextInRect(dc, t.left + 1, t.top + 1, t.right + 1, t.bottom + 1, GA_LEFT, m_textColour,
                   font, m_text);
}

void CGMyIconButton::OnMouseEnter(int x, int y) {
    CGButton::OnMouseEnter(x, y);
    SetCursorResource(kLauncherHandCursor);
}

void CGMyIconButton::OnMouseLeave(int x, int y) {
    CGButton::OnMouseLeave(x, y);
    SetCursor(IDC_ARROW);
}
