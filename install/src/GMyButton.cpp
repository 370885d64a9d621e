/*
 * Draws the launcher's push button from the outside in: DrawFace paints frame and face and hands
 * its inner rectangle to DrawPicture, which returns what is left for the text. Both draw methods
 * run this chain and differ in the colours of the face and the text. The fonts come from the root
 * master, which GetLauncherFont looks up on each call.
 */
#include "install/GMyButton.h"

#include "install/GBitmapFile.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

namespace {
constexpr int kPictureSquare = 38;
// The text starts this far right of the face's left edge beside a picture.
constexpr int kTextShift = 32;
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kGrey = 0x00808080;
} // namespace

// An empty face counts as a null one. The result is null while there is no root master, so the
// master has to exist before the buttons that take their font here.
CGFont* GetLauncherFont(const char* face, int height, int flags) {
    CGRootMaster* master = GetRootMaster();
    if (!master) return nullptr;
    return face && *face ? master->GetFontByFace(face, height, flags, 0)
                         : master->GetFontBySize(height, flags, 0);
}

GADGET_IMPLEMENT_CLASS(CGmyButton, CGPushButton);

CGmyButton::CGmyButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int fontHeight, const char* text, CGBitmapFile* picture, const char* face)
    : CGPushButton(parent, id, state, x, y, width, height, fontHeight, text), m_picture(picture) {
    // Without a face, m_font stays as the base constructor left it.
    if (face && *face) m_font = GetLauncherFont(face, fontHeight, 0);
}

CRect CGmyButton::DrawFace(CDC* dc, bool pressed) {
    const GButtonScheme& s = GetButtonScheme();
    CRect r;
    GetRectInRoot(r);
    DrawRectangle(dc, r.left, r.top, r.right, r.bottom, 1, 0, kBlack, kBlack);
    r.DeflateRect(1, 1);
    if (pressed)
        DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, 2, s.pressedFace, s.pressedLight,
                        s.pressedShadow);
    else
        DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, 2, s.face, s.light, s.shadow);
    // The 1-pixel outline and the 2-pixel button frame take 3 pixels from each side: 10,10,110,60
    // becomes 13,13,107,57.
    r.DeflateRect(2, 2);
    return r;
}

CRect CGmyButton::DrawPicture(CDC* dc, const CRect& inner) {
    CBitmap* bitmap = CGBitmapFile::GetLoadedBitmap(m_picture);
    if (!bitmap) return inner;
    BlitBitmapCentered(dc, inner.left, inner.top, inner.left + kPictureSquare,
                       inner.top + kPictureSquare, bitmap);
    CRect text = inner;
    // With inner.left at 13 the picture square spans 13 to 51 and the text rectangle starts at 45.
    // The two overlap by 6 pixels, and the text, drawn later, lies on top.
    text.left += kTextShift;
    return text;
}

void CGmyButton::DrawRaisedFace(CDC* dc) {
    CRect text = DrawPicture(dc, DrawFace(dc, false));
    CFont* font = CGFont::GetFontHandle(m_font);
    if (HasEffectiveState(GS_ACTIVE)) {
        DrawTextInRect(dc, text.left, text.top, text.right, text.bottom, GA_CENTRE, kBlack, font,
                       m_caption);
        return;
    }
    // An inactive button gets engraved text: the white copy goes first, one pixel right and down,
    // so that the grey one covers all but its edge.
    DrawTextInRect(dc, text.left + 1, text.top + 1, text.right + 1, text.bottom + 1, GA_CENTRE,
                   kWhite, font, m_caption);
    DrawTextInRect(dc, text.left, text.top, text.right, text.bottom, GA_CENTRE, kGrey, font,
                   m_caption);
}

void CGmyButton::DrawPressedFace(CDC* dc) {
    CRect text = DrawPicture(dc, DrawFace(dc, true));
    DrawTextInRect(dc, text.left, text.top, text.right, text.bottom, GA_CENTRE, kBlack,
                   CGFont::GetFontHandle(m_font), m_caption);
}
