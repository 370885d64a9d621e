/*
 * A toggle button that works on one or two ints belonging to its creator, which must outlive it. A
 * press or drag only previews a face; the ints change on a release inside the button, and then
 * GEV_CHANGED is fired. SetIntValue writes the same ints but neither redraws nor fires the
 * callback.
 */
#include "GCopyFlagButton.h"

#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

GADGET_IMPLEMENT_CLASS(CGCopyFlagButton, CGButton);

namespace {
constexpr COLORREF kBase = 0x02ABA88F;
constexpr COLORREF kLight = 0x02FDF9D9;
constexpr COLORREF kLeftEdge = 0x02FEFCF0;
constexpr COLORREF kEdge = 0x02F8EA88;
constexpr int kCorner = 4;
constexpr int kMarkWidth = 8;
constexpr int kMarkHeight = 9;

void Blit(CDC* dc, CGBitmap* bitmap, int left, int top, int width, int height) {
    if (bitmap)
        BlitBitmap(dc, CGBitmap::GetBitmapHandle(bitmap), 0, 0, left, top, left + width,
                   top + height);
}
} // namespace

CGCopyFlagButton::CGCopyFlagButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                   int height, int* first, int* second)
    : CGButton(parent, id, state, x, y, width, height, 1), m_first(first), m_second(second),
      m_mark(GetBitmapResource(IDB_COPY_MARK)),
      m_leftCorner(GetBitmapResource(IDB_COPY_CORNER_LEFT)),
      m_rightCorner(GetBitmapResource(IDB_COPY_CORNER_RIGHT)) {}

void CGCopyFlagButton::SetIntValue(int value) {
    if (m_first) *m_first = value;
    if (m_second) *m_second = value;
}

int CGCopyFlagButton::GetIntValue(int& value) {
    // The first int speaks for the pair; without one the value reads as 0.
    value = m_first ? *m_first : 0;
    return 0;
}

void CGCopyFlagButton::Draw(CDC* dc) {
    if (HasEffectiveState(GS_ACTIVE)) {
        if (IsOn())
            DrawPressedFace(dc);
        else
            DrawRaisedFace(dc);
    } else if (IsOn()) {
        DrawDisabledPressedFace(dc);
    } else {
        DrawDisabledRaisedFace(dc);
    }
}

void CGCopyFlagButton::DrawLightArea(CDC* dc, const CRect& area) {
    dc->FillSolidRect(&area, kLight);
    // The fill leaves out the right and bottom border of the rectangle, so the lines use right - 1
    // and bottom - 1: an area from 0 to 48 has its last column at 47. The corner bitmaps come last
    // to cover the line ends.
    DrawEdgeLines(dc, area.left, area.top, area.right - 1, area.bottom - 1, 4, kLeftEdge);
    DrawEdgeLines(dc, area.left, area.top, area.right - 1, area.bottom - 1, 2 | 8, kEdge);
    Blit(dc, m_leftCorner, area.left, area.bottom - kCorner, kCorner, kCorner);
    Blit(dc, m_rightCorner, area.right - kCorner, area.bottom - kCorner, kCorner, kCorner);
}

void CGCopyFlagButton::DrawRaisedFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, kBase);
    // The raised face has a light strip only 3 pixels high; the pressed face stretches the same
    // light area down to one pixel above the bottom.
    DrawLightArea(dc, CRect(r.left, r.top, r.right - 2, r.top + 3));
}

void CGCopyFlagButton::DrawPressedFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, kBase);
    const CRect light(r.left, r.top, r.right - 2, r.bottom - 1);
    DrawLightArea(dc, light);
    if (m_mark)
        BlitBitmapCentered(dc, light.left, light.top, light.right, light.bottom,
                           CGBitmap::GetBitmapHandle(m_mark));
}

void CGCopyFlagButton::OnLButtonDown(UINT, int, int) {
    if (!HasState(GS_ACTIVE)) return;
    // Records that the pointer is inside, so OnMouseDrag draws again only when the pointer crosses
    // the border.
    SetPressedPointerFlag(1);
    DrawFaceOnWindow(!IsOn());
}

// Inside the button the face of the other state shows, outside the true one.
void CGCopyFlagButton::OnMouseDrag(UINT, int x, int y) {
    if (!HasState(GS_ACTIVE)) return;
    const int inside = HitTest(x, y, GS_VISIBLE) ? 1 : 0;
    if (inside == GetPressedPointerFlag()) return;
    SetPressedPointerFlag(inside);
    DrawFaceOnWindow(inside ? !IsOn() : IsOn());
}

void CGCopyFlagButton::OnLButtonUp(UINT, int x, int y) {
    if (!HasState(GS_ACTIVE)) return;
    SetPressedPointerFlag(0);
    if (HitTest(x, y, GS_VISIBLE))
        OnClick();
    else
        ShowFace(IsOn());
}

void CGCopyFlagButton::OnClick() {
    // Worked out once and written to both ints, so a pair that differed is equal after one click.
    const int value = IsOn() ? 0 : 1;
    if (m_first) *m_first = value;
    if (m_second) *m_second = value;
    ShowFace(IsOn());
    FireCallback(GEV_CHANGED);
}
