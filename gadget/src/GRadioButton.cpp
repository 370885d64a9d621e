/*
 * Radio buttons whose selection lives in the enclosing box as a child index, while each button
 * keeps its own check mark to match. A click goes from the button to the box, which clears its
 * children, marks the chosen one and is redrawn as a whole. The icon variant changes only the
 * painting, taking its picture from a strip of cells and its background from the parent. Child
 * order matters, because the index is the position among all children of the box, buttons or not.
 */
#include "gadget/GRadioButton.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGRadioBox, CGRowColumn);
GADGET_IMPLEMENT_CLASS(CGRadioButton, CGToggleButton);
GADGET_IMPLEMENT_CLASS(CGRadioIconButton, CGRadioButton);

namespace {
CGRadioBox* BoxOf(const CGCore* node) {
    // Yields null for a button without a parent or inside some other container; callers must
    // handle that case.
    CGCore* parent = node->GetParent();
    return parent && parent->IsKindOf(GRECORD(CGRadioBox)) ? static_cast<CGRadioBox*>(parent)
                                                           : nullptr;
}
} // namespace

// ---- Box ---------------------------------------------------------------------------------------

CGRadioBox::CGRadioBox(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       DWORD frame, int backgroundFlag, COLORREF backgroundColour, int mode,
                       int packFlags, int selected)
    : CGRowColumn(parent, id, state, x, y, width, height, frame, backgroundFlag, backgroundColour,
                  mode, packFlags),
      m_selected(selected) {}

void CGRadioBox::SetIntValue(int index) {
    // The index is stored before it is checked. A value such as -1 therefore clears the marks,
    // leaves no child chosen and is still what GetIntValue reports.
    m_selected = index;
    int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        CGCore* child = GetChild(i);
        if (child->IsKindOf(GRECORD(CGPrimitive))) static_cast<CGPrimitive*>(child)->SetIntValue(0);
    }
    if (index < 0 || index >= count) return;
    CGCore* chosen = GetChild(index);
    if (chosen->IsKindOf(GRECORD(CGPrimitive))) static_cast<CGPrimitive*>(chosen)->SetIntValue(1);
}

int CGRadioBox::GetIntValue(int& index) {
    index = m_selected;
    return 0;
}

// ---- Button ------------------------------------------------------------------------------------

CGRadioButton::CGRadioButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height, int frameStyle)
    : CGToggleButton(parent, id, state, x, y, width, height, frameStyle, 0) {
    // The base constructor has already run, so the button can look up its parent and index. This
    // lets a selection given to the box before it had children take effect as the matching button
    // is created.
    if (CGRadioBox* box = BoxOf(this)) {
        int selected = -1;
        box->GetIntValue(selected);
        if (GetIndex() == selected) SetCheck(1);
    }
}

void CGRadioButton::OnClick() {
    CGRadioBox* box = BoxOf(this);
    if (!box) {
        // Outside a box there is no group to select in: the button only
        // shows its unchanged state again.
        Redraw();
        ShowOnScreen();
        return;
    }
    int old = -1;
    box->GetIntValue(old);
    int index = GetIndex();
    box->SetIntValue(index);
    // The whole box is redrawn because the previously selected button has to lose its mark as
    // well.
    box->Redraw();
    box->ShowOnScreen();
    // The box reports the change, not the button, and only after the screen shows it. Clicking the
    // button that is already selected fires nothing.
    if (index != old) box->FireCallback(GEV_CHANGED);
}

// ---- Icon faces --------------------------------------------------------------------------------

GIconFace::GIconFace(COLORREF textColour, int fontHeight, const char* caption, int style,
                     int cellWidth, int cellHeight, UINT imageId, UINT maskId)
    : textColour(textColour), font(GetFontBySize(fontHeight, 0, 0)),
      caption(caption ? caption : ""), style(style), cellWidth(cellWidth), cellHeight(cellHeight) {
    // An id of 0 means there is no such bitmap and nothing is loaded.
    if (imageId) image = GetBitmapResource(imageId);
    if (maskId) mask = GetBitmapResource(maskId);
}

// The low four bits of style hold the number of cells, and a k beyond the last cell uses the last
// one. Style 0x12 has 2 cells, so k of 3 gives cell 1; a count of 0 gives -1 and DrawCell paints
// nothing.
int GIconFace::CellFor(int k) const {
    int count = style & 0x0F;
    if (count <= 0) return -1;
    return std::min(k, count - 1);
}

void GIconFace::DrawCell(CDC* dc, const CRect& rect, int k) const {
    int cell = CellFor(k);
    CBitmap* picture = CGBitmap::GetBitmapHandle(image);
    if (cell < 0 || !picture) return;
    BlitBitmapCellCentered(dc, rect.left, rect.top, rect.right, rect.bottom, picture,
                           CGBitmap::GetBitmapHandle(mask), cellWidth, cellHeight, cell);
}

void GIconFace::DrawCaption(CDC* dc, int left, int top, int right, int bottom, BOOL active,
                            COLORREF background) const {
    if (caption.IsEmpty()) return;
    CFont* handle = CGFont::GetFontHandle(font);
    if (active)
        DrawTextInRect(dc, left, top, right, bottom, GA_LEFT, textColour, handle, caption);
    else
        DrawEngravedText(dc, left, top, right, bottom, GA_LEFT, background, handle, caption);
}

// ---- Icon radio button ------------------------------------------------------------------------

CGRadioIconButton::CGRadioIconButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                     int height, COLORREF textColour, int fontHeight,
                                     const char* caption, int style, int cellWidth, int cellHeight,
                                     UINT imageId, UINT maskId)
    : CGRadioButton(parent, id, state, x, y, width, height, 0),
      m_face(textColour, fontHeight, caption, style, cellWidth, cellHeight, imageId, maskId) {}

// Asks the parent directly and does not look at a colour set on the button itself, so the icon
// blends into its container.
COLORREF CGRadioIconButton::GetBackgroundColour() {
    if (CGPrimitive* parent = PrimitiveParent(this)) return parent->GetBackgroundColour();
    return 0x02000000;
}

void CGRadioIconButton::DrawCaption(CDC* dc, int left, int top, int right, int bottom) {
    m_face.DrawCaption(dc, left, top, right, bottom, HasEffectiveState(GS_ACTIVE),
                       GetBackgroundColour());
}

void CGRadioIconButton::DrawFace(CDC* dc, int k) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour();
    dc->FillSolidRect(&r, background);
    if (k == 1 && m_frameStyle > 0) {
        COLORREF light, shadow;
        Get3DColours(background, light, shadow);
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, m_frameStyle, shadow, light);
    }
    if (m_face.caption.IsEmpty()) {
        m_face.DrawCell(dc, r, k);
        return;
    }
    // The icon gets a square as wide as the button is high, and the caption starts 2 pixels after
    // it. A button of 100 by 20 at x 0 has its cell from 0 to 20 and its text from 22 to 100.
    int h = r.Height();
    m_face.DrawCell(dc, CRect(r.left, r.top, r.left + h, r.bottom), k);
    DrawCaption(dc, r.left + h + 2, r.top, r.right, r.bottom);
}
