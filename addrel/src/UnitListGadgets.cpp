/*
 * Draws and runs three controls: a strip of row numbers, a column of pictures that work as push
 * buttons, and a tab button that slides a panel out and in. The strip and the column paint the
 * rows that GetVisibleRows reports, in the sheet's colours. In the column, press, drag and release
 * share one file-wide flag, and only a release on the pressed row fires the callback. The tab
 * button animates its panel by copying a back picture to the window step by step.
 */
#include "addrel/UnitListGadgets.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Time.h"
#include "platform/Window.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGOneSelectSLine, CGSLine);
GADGET_IMPLEMENT_CLASS(CGSPushIconButtons, CGSLabels);
GADGET_IMPLEMENT_CLASS(CGPullLeftButton, CGPullTabButton);

// ---- Row-number strip ---------------------------------------------------------------------------

CGOneSelectSLine::CGOneSelectSLine(CGCore* parent, int id, DWORD state, int perRowStates,
                                   int width, int frameWidth, int fontHeight, const char* title,
                                   int alignment, int firstNumber, const char* format, int valueA,
                                   int valueB, int valueC, UINT, UINT)
    : CGSLine(parent, id, state, perRowStates, width, frameWidth, fontHeight, title, alignment,
              firstNumber, format),
      m_values{valueA, valueB, valueC} {}

CGOneSelectSLine::~CGOneSelectSLine() = default;

void CGOneSelectSLine::Draw(CDC* dc) {
    // These start values form an empty range, so nothing is drawn if GetVisibleRows leaves them
    // unchanged.
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRow(dc, row);
}

// A selected number looks pressed in: the edges swap.
void CGOneSelectSLine::DrawRow(CDC* dc, int row) {
    if (!dc) return;
    const GSheetColours& c = GetSheetColours();
    CRect r;
    GetRowRect(row, r);
    bool selected = IsRowSelected(row);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1,
                      selected ? c.pressedHeaderFace : c.headerFace,
                      selected ? c.headerDark : c.headerLight,
                      selected ? c.headerLight : c.headerDark);
    CString text;
    FormatRowNumber(row, text);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE,
                   selected ? c.pressedHeaderText : c.headerText, CGFont::GetFontHandle(m_font),
                   text);
}

// The call names CGSheetArray, so an override in CGSLine would be passed over; the same holds for
// OnMouseDrag below.
void CGOneSelectSLine::OnLButtonUp(UINT flags, int x, int y) {
    CGSheetArray::OnLButtonUp(flags, x, y);
}

void CGOneSelectSLine::OnMouseDrag(UINT flags, int x, int y) {
    CGSheetArray::OnMouseDrag(flags, x, y);
}

// ---- Check column -------------------------------------------------------------------------------

namespace {
// One flag serves all columns of this class, so IsPressed on one also answers for a press in
// another.
BOOL g_checkPressed = FALSE;

CString TitleText(UINT titleId) {
    CString title;
    if (titleId) title.LoadString(titleId);
    return title;
}
} // namespace

CGSPushIconButtons::CGSPushIconButtons(CGCore* parent, int id, DWORD state, int perRowStates,
                                       int width, int frameWidth, int valueA, int styleValue,
                                       int fontHeight, UINT titleId, int valueB, int pictureWidth,
                                       int pictureHeight, UINT pictureId, UINT secondPictureId)
    : CGSLabels(parent, id, state, perRowStates, width, frameWidth, fontHeight,
                TitleText(titleId)),
      m_valueA(valueA), m_styleValue(styleValue), m_valueB(valueB), m_pictureWidth(pictureWidth),
      m_pictureHeight(pictureHeight) {
    // An id of 0 leaves a null picture, and DrawPicture then draws nothing.
    m_picture = pictureId ? GetBitmapResource(pictureId) : nullptr;
    m_secondPicture = secondPictureId ? GetBitmapResource(secondPictureId) : nullptr;
}

CGSPushIconButtons::~CGSPushIconButtons() = default;

BOOL CGSPushIconButtons::IsPressed() {
    return g_checkPressed;
}

void CGSPushIconButtons::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRowNormal(dc, row);
}

// Unlike Draw, which takes its rows from GetVisibleRows, this can be given any row, so it checks
// the row and the visibility itself and clips before painting.
void CGSPushIconButtons::DrawRow(CDC* dc, int row) {
    if (!dc || !HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawRowNormal(dc, row);
}

void CGSPushIconButtons::DrawRowNormal(CDC* dc, int row) {
    if (!dc) return;
    const GSheetColours& colours = GetSheetColours();
    CRect cell;
    GetRowRect(row, cell);
    COLORREF fill = IsRowSelected(row) ? colours.selectedBackground : colours.cellBackground;
    // Without a frame the fill stops one pixel short of each cell edge and leaves the pixels there
    // as they were.
    if (m_frameWidth < 1) {
        CRect inner = cell;
        inner.DeflateRect(1, 1);
        dc->FillSolidRect(&inner, fill);
    } else {
        DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, m_frameWidth, fill,
                          colours.edgeTopLeft, colours.edgeBottomRight);
    }
    DrawPicture(dc, row, 0);
}

// Paints only the picture, one pixel right and down, over the face already there; DrawRowNormal
// fills the cell again and so takes it back.
void CGSPushIconButtons::DrawRowPressed(CDC* dc, int row) {
    if (dc) DrawPicture(dc, row, 1);
}

void CGSPushIconButtons::DrawPicture(CDC* dc, int row, int offset) {
    if (!m_picture) return;
    CRect cell;
    GetRowRect(row, cell);
    // Never read beyond the picture when it is smaller than its cell.
    int w = std::min(m_pictureWidth, m_picture->m_width);
    int h = std::min(m_pictureHeight, m_picture->m_height);
    // Centred by the nominal size, not the clipped one: in a cell 20 wide, a nominal width of 16
    // starts the picture at 2 even if the bitmap is only 12 wide.
    int x = cell.left + (cell.Width() - m_pictureWidth) / 2 + offset;
    int y = cell.top + (cell.Height() - m_pictureHeight) / 2 + offset;
    BlitBitmap(dc, CGBitmap::GetBitmapHandle(m_picture), 0, 0, x, y, x + w, y + h);
}

void CGSPushIconButtons::ShowRowFace(int row, bool pressed) {
    if (CDC* back = GetBackDC()) {
        ClipToVisible(back);
        if (pressed)
            DrawRowPressed(back, row);
        else
            DrawRowNormal(back, row);
    }
    BlitRow(row);
}

// The row under the pointer becomes current even when it is not active; drag and release are both
// measured against it. The press counts only if all bits of GS_ACTIVE are set.
void CGSPushIconButtons::OnLButtonDown(UINT, int x, int y) {
    int row = RowAtPoint(x, y);
    SetCurrentRow(row);
    g_checkPressed = row >= 0 && (GetEffectiveRowState(row) & GS_ACTIVE) == GS_ACTIVE;
    if (g_checkPressed) ShowRowFace(row, true);
}

void CGSPushIconButtons::OnMouseDrag(UINT, int x, int y) {
    int row = GetCurrentRow();
    if (row < 0 || (GetEffectiveRowState(row) & GS_ACTIVE) != GS_ACTIVE) return;
    BOOL over = RowAtPoint(x, y) == row;
    // Redraws only when the pointer leaves the row or comes back to it, not at every mouse move.
    if (over == g_checkPressed) return;
    g_checkPressed = over;
    ShowRowFace(row, over != FALSE);
}

void CGSPushIconButtons::OnLButtonUp(UINT, int x, int y) {
    int row = GetCurrentRow();
    bool shownPressed = g_checkPressed && row >= 0;
    bool click = shownPressed && RowAtPoint(x, y) == row;
    // Cleared before the redraw and the callback, so code run from OnClick finds IsPressed false.
    g_checkPressed = FALSE;
    if (!click) {
        // Released elsewhere before a drag told us: the pressed face must
        // not stay behind.
        if (shownPressed) ShowRowFace(row, false);
        return;
    }
    ShowRowFace(row, false);
    Refresh();
    OnClick();
}

void CGSPushIconButtons::OnClick() {
    FireCallback(GEV_CLICKED);
}

// ---- Pull-left button ---------------------------------------------------------------------------

namespace {
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kWhite = 0x02FFFFFF;
} // namespace

CGPullLeftButton::CGPullLeftButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                   int height, CGPrimitive* panel)
    : CGPullTabButton(parent, id, state, x, y, width, height, panel) {}

CGPullLeftButton::~CGPullLeftButton() = default;

void CGPullLeftButton::DrawTab(CDC* dc, COLORREF tab, COLORREF arrow) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    int w = r.Width();
    COLORREF background = GetBackgroundColour();
    // With a background of -1 nothing is filled, and the corners beside the tab keep what was
    // there.
    if (background != static_cast<COLORREF>(-1)) dc->FillSolidRect(&r, background);
    int left = r.left + 1, top = r.top + 1, right = r.right - 2, bottom = r.bottom - 2;
    int half = w / 2;
    // The left side is shorter than the right by half the width at each end. A button from 100 to
    // 110 across and 50 to 90 down gives (101,56), (101,83), (108,88), (108,51).
    POINT outline[5] = {{left, top + half}, {left, bottom - half}, {right, bottom}, {right, top}};
    DrawFilledPolygon(dc, 4, outline, tab, kBlack);
    // The white edges lie over the black outline, so they must follow the polygon.
    DrawLine(dc, left, bottom - half, left, top + half, 1, kWhite);
    DrawLine(dc, left, top + half, right, top, 1, kWhite);

    // The arrow points right while the panel is shown (it slides out), left
    // while it is hidden.
    DrawArrow(dc, left, top, w, r.Height(), false, arrow);
}

// The picture from the button's left edge moves right a step at a time; the
// strip it uncovers takes the button's background.
void CGPullLeftButton::ShutFrames(CDC* window, CDC* back, const CRect& parent,
                                  const CRect& button, int step, COLORREF fill) {
    int y = button.top, h = button.Height();
    int source = button.left;
    int width = parent.right - button.left;
    int span = m_panel->GetWidth();
    // The step must be above 0, or the loop would not end. Each frame copies from the same back
    // picture, so the shifts do not add up. A span of 25 with a step of 10 gives frames at 10 and
    // 20; the second test stops before the copy has no width left.
    for (int d = step; d <= span && width - d > 0; d += step) {
        window->FillSolidRect(source + d - step, y, step, h, fill);
        window->BitBlt(source + d, y, width - d, h, back, source, y, SRCCOPY);
        ShowFrame();
    }
}

// The new layout comes in from the right: the picture from the button's new
// left edge is copied ever further left.
void CGPullLeftButton::OpenFrames(CDC* window, CDC* back, const CRect& parent,
                                  const CRect& button, int step) {
    int y = button.top, h = button.Height();
    int source = button.left;
    int span = m_panel->GetWidth();
    // Nothing needs filling here, as each frame covers the one before. With a span of 30 and a
    // step of 10 the picture starts 20, 10 and then 0 pixels right of its final place; here too
    // the step must be above 0.
    for (int d = step; d <= span; d += step) {
        int left = source + span - d;
        window->BitBlt(left, y, parent.right - left, h, back, source, y, SRCCOPY);
        ShowFrame();
    }
}
