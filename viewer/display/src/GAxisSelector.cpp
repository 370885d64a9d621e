/*
 * Lays out and draws a column of axis buttons beside a graph, where a button's height and position
 * show the share of the plot its axis occupies. A zone is stored as two fractions of the plot
 * height; the box turns the plot's position into a zone top and height in pixels, and the buttons
 * turn their fractions into rectangles from those, once for the screen and once for paper. The
 * box's zone mode decides whether the fractions come from a computed layout or from the user's
 * saved zones, and whether a press on a button selects it, drags it to a drop target or edits its
 * zone. Edits end in new fractions, a fresh arrangement and a callback.
 */
#include "GAxisSelector.h"

#include "GGraph.h"
#include "GGraphScreen.h"
#include "GYAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GScrollBar.h"

#include "platform/Cursor.h"

#include <algorithm>
#include <cmath>

GADGET_IMPLEMENT_CLASS(CGAxisStocker, CGScrollManager);
GADGET_IMPLEMENT_CLASS(CGAxisScreen, CGScroll);
GADGET_IMPLEMENT_CLASS(CGAxisBox, CGRadioBox);
GADGET_IMPLEMENT_CLASS(CGAxisButton, CGRadioButton);

namespace {
constexpr COLORREF kWellBackground = 0x025E5E5E;
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kFrameLight = 0x02CACACA;
constexpr COLORREF kMarkerFill = 0x0200DCFF;
constexpr COLORREF kMarkerEdge = 0x020000C8;
// A zone edge is grabbed within this many pixels of it.
constexpr int kEdgeGrip = 4;
// The glide back of a drag image dropped nowhere.
constexpr int kGlideSteps = 16;
// Sixteen steps of 15 ms keep the glide to about a quarter of a second, during which the button-up
// handler does not return.
constexpr DWORD kGlideStepMs = 15;

// The cursor ids are shared by all buttons; 0 means the plain arrow is shown instead.
UINT g_hoverCursor = 0;
UINT g_draggingCursor = 0;
UINT g_droppingCursor = 0;
// The zone edit under way: the pointer's y at the press and the part held
// (1 top edge, 2 bottom edge, 3 the body, 0 none).
int g_grabY = 0;
// File-wide rather than per button, since the pointer can hold only one zone at a time.
int g_grabPart = 0;
// The part under the hovering pointer.
int g_hoverPart = 0;

void ShowCursorResource(CGPrimitive* gadget, UINT id) {
    if (id)
        gadget->SetCursorResource(id);
    else
        gadget->SetCursor(IDC_ARROW);
}

// The state must equal GS_ACTIVE, which is stricter than the GS_VISIBLE bit test used for layout.
// Null counts as inactive, so the result of a failed cast can be passed straight in.
bool IsActive(CGPrimitive* gadget) {
    return gadget && gadget->GetState() == GS_ACTIVE;
}

// The cascade step and the gap of divided zones for a active buttons.
double CascadeStep(int a) {
    // Up to twelve buttons the step is fixed; from thirteen on, the steps together take 0.3 of the
    // height, so at least 0.7 is left for the zones however many there are. Both rules meet at 13
    // (0.3 / 12 = 0.025), and 31 buttons get 0.01.
    return a < 13 ? 0.025 : 0.3 / (a - 1);
}
} // namespace

// ---- CGAxisStocker ----------------------------------------------------------------------------

CGAxisStocker::CGAxisStocker(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height, int margin, int barWidth)
    : CGScrollManager(parent, id, state, x, y, width, height, margin, barWidth, 1,
                      kWellBackground) {}

void CGAxisStocker::ArrangeChildren() {
    const int w = GetWidth(), h = GetHeight(), bar = m_barWidth;
    const bool shown = m_hBar && m_hBar->GetState() == GS_ACTIVE;
    // The bar is positioned even while it is hidden, but the screen gives up height for it only
    // when it is active.
    if (m_screen) m_screen->SetPositionAndSize(0, 0, w, shown ? h - bar : h);
    if (m_hBar) m_hBar->SetPositionAndSize(0, h - bar, w, bar);
}

void CGAxisStocker::ArrangePrintTree(int scale) {
    if (m_screen && (m_screen->GetState() & GS_VISIBLE)) {
        // Height is handed down and width comes back up: the screen's print width is known only
        // after its own tree has been arranged.
        m_screen->SetPrintRect(0, 0, 0, GetPrintHeight());
        m_screen->ArrangePrintTree(scale);
        SetPrintWidth(m_screen->GetPrintWidth());
    } else {
        SetPrintWidth(0);
    }
}

// ---- CGAxisScreen -----------------------------------------------------------------------------

CGAxisScreen::CGAxisScreen(CGCore* stocker, int id, DWORD state) : CGScroll(stocker, id, state) {}

void CGAxisScreen::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    const COLORREF background = GetBackgroundColour();
    dc->FillSolidRect(&r, background);
    COLORREF light, shadow;
    Get3DColours(background, light, shadow);
    // Shadow along the top and light along the bottom make the well look sunken.
    DrawEdgeLines(dc, r.left, r.top, r.right, r.top, 1, shadow);
    DrawEdgeLines(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, 1, light);
}

// Stacks the visible children from the bottom up, the first one lowest. With a height of 300 and
// children of 40 and 100, the first lands at 260 and the second at 160; the second is then
// stretched to run from 0 to 260.
void CGAxisScreen::ArrangeChildren() {
    int y = GetHeight(), widest = 0;
    CGPrimitive* last = nullptr;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        auto* child = dynamic_cast<CGPrimitive*>(GetChild(i));
        if (!child || !(child->GetState() & GS_VISIBLE)) continue;
        const int h = child->GetHeight();
        child->MoveTo(0, y - h);
        y -= h;
        widest = std::max(widest, child->GetWidth());
        last = child;
    }
    // The last one reaches up to the top.
    if (last) {
        const CRect& r = last->GetRect();
        last->SetPositionAndSize(r.left, 0, r.Width(), r.bottom);
    }
    // A second pass, because the widest child is known only once all of them have been seen.
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        auto* child = dynamic_cast<CGPrimitive*>(GetChild(i));
        if (child && (child->GetState() & GS_VISIBLE)) child->SetWidth(widest);
    }
    SetContentSize(widest, GetHeight());
    SetScrollPos(m_scrollX, m_scrollY);
}

void CGAxisScreen::ArrangeTree() {
    if (!(GetState() & GS_VISIBLE)) return;
    auto children = [&] {
        for (int i = 0, n = GetChildCount(); i < n; ++i)
            if (auto* child = dynamic_cast<CGPrimitive*>(GetChild(i))) child->ArrangeTree();
    };
    // The box's width comes from its buttons and its height from this
    // layout, so the children are arranged on both sides of it.
    children();
    ArrangeChildren();
    children();
}

void CGAxisScreen::ArrangePrintTree(int scale) {
    // Only the axis box takes part in printing. Its height has to be set before it is arranged,
    // since without a plot it uses that height for its zones.
    if (auto* box = dynamic_cast<CGAxisBox*>(FindChildOfKind(GRECORD(CGAxisBox)))) {
        box->SetPrintHeight(GetPrintHeight());
        box->ArrangePrintTree(scale);
        SetPrintWidth(box->GetPrintWidth());
    }
}

// ---- CGAxisBox --------------------------------------------------------------------------------

CGAxisBox::CGAxisBox(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int spacing, int leftMargin, int rightMargin, int topMargin, int bottomMargin)
    : CGRadioBox(parent, id, state, x, y, width, height, 0, 1, kWellBackground, 0, 0, 0),
      m_topMargin(topMargin), m_bottomMargin(bottomMargin), m_leftMargin(leftMargin),
      m_rightMargin(rightMargin), m_spacing(spacing) {}

// Returns a child index, not a position among the active buttons. A negative start searches from
// the first child, and -1 means no active button was found.
int CGAxisBox::FindActiveButton(int n) const {
    for (int i = std::max(n, 0), count = GetChildCount(); i < count; ++i)
        if (IsActive(dynamic_cast<CGPrimitive*>(GetChild(i)))) return i;
    return -1;
}

// Sets the buttons' fractions and press behaviour for a layout. The full, cascaded and divided
// layouts compute fractions, while the user modes go back to the zones kept by SetZone. Pixel
// positions do not change here; they follow at the next arrangement.
void CGAxisBox::SetZoneMode(int mode) {
    m_zoneMode = mode;
    std::vector<CGAxisButton*> buttons;
    int a = 0;
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* b = dynamic_cast<CGAxisButton*>(GetChild(i))) {
            buttons.push_back(b);
            if (IsActive(b)) ++a;
        }
    switch (mode) {
    case GZM_USER:
    case GZM_MULTI:
    case GZM_EDIT: {
        const int buttonMode = mode == GZM_MULTI  ? GABM_DRAG
                               : mode == GZM_EDIT ? GABM_ZONE
                                                  : GABM_RADIO;
        for (CGAxisButton* b : buttons) {
            b->RestoreSavedZone();
            b->SetMode(buttonMode);
        }
        break;
    }
    case GZM_FULL:
        for (CGAxisButton* b : buttons) {
            b->SetFractions(0.0, 1.0);
            b->SetMode(GABM_RADIO);
        }
        break;
    case GZM_SLIDE: {
        // Equal heights, each zone shifted down by one step. With three active buttons the step is
        // 0.025 and the height 0.95, so the tops are 0, 0.025 and 0.05 and the last zone ends at
        // 1. The counter advances for active buttons only, so inactive ones leave no hole in the
        // cascade.
        const double d = CascadeStep(a);
        int k = 0;
        for (CGAxisButton* b : buttons) {
            if (IsActive(b))
                b->SetFractions(k++ * d, 1.0 - (a - 1) * d);
            else
                b->SetFractions(0.0, 1.0);
            b->SetMode(GABM_RADIO);
        }
        break;
    }
    case GZM_DIVIDED: {
        // With no active button there is nothing to divide the height
        // among: the zones stay as they are.
        if (a == 0) break;
        const double c = CascadeStep(a);
        // What the gaps leave over is split evenly. Three active buttons have two gaps of 0.025,
        // so each zone is 0.95 / 3, about 0.317 high, and the tops are about 0, 0.342 and 0.683.
        const double h = (1.0 - (a - 1) * c) / a;
        int k = 0;
        for (CGAxisButton* b : buttons) {
            if (IsActive(b))
                b->SetFractions((c + h) * k++, h);
            else
                b->SetFractions(0.0, 1.0);
            b->SetMode(GABM_RADIO);
        }
        break;
    }
    default:
        break;
    }
}

void CGAxisBox::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    CRect fill(r.left, r.top + 1, r.right, r.bottom);
    dc->FillSolidRect(&fill, GetBackgroundColour());
    auto* selected = dynamic_cast<CGPrimitive*>(GetChild(m_selected));
    // An inactive selection gets no marker.
    if (!IsActive(selected)) return;
    CRect b;
    selected->GetRectInRoot(b);
    // A triangle pointing down, with its tip one pixel above the middle of the selected button.
    const POINT p[3] = {
        {b.left, b.top - 10}, {(b.left + b.right) / 2, b.top - 1}, {b.right - 1, b.top - 10}};
    DrawFilledPolygon(dc, 3, p, kMarkerFill, kMarkerEdge);
}

void CGAxisBox::ArrangeChildren() {
    int x = m_leftMargin;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        auto* b = dynamic_cast<CGPrimitive*>(GetChild(i));
        if (!b || !(b->GetState() & GS_VISIBLE)) continue;
        // Only x is decided here; the button works out its own top and height from the zone
        // values.
        b->MoveTo(x, b->GetRect().top);
        x += b->GetWidth() + m_spacing;
    }
    // The loop leaves one spacing too many after the last button. With margins of 4, spacing 2 and
    // two buttons of 10, x ends at 28 and the width is 4 + 28 - 2 = 30.
    SetWidth(m_rightMargin + x - m_spacing);
    CGGraphScreen* plot = m_graph ? m_graph->GetScreen() : nullptr;
    if (!plot) {
        m_zoneHeight = GetHeight();
        return;
    }
    // The plot's top in this box's coordinates, so the zones line up with
    // the plot whatever lies between the two.
    CRect p, own;
    plot->GetRectInRoot(p);
    GetRectInRoot(own);
    const int alarms = plot->GetAlarmAreaHeight();
    m_zoneTop = p.top - own.top + m_topMargin;
    // When the alarm area plus three pixels is larger than the top margin, that amount is kept
    // free at the bottom instead of the bottom margin. A plot 300 high with a top margin of 10 and
    // 40 pixels of alarms leaves 247 for the zones.
    if (m_topMargin < alarms + 3)
        m_zoneHeight = p.Height() - m_topMargin - alarms - 3;
    else
        m_zoneHeight = p.Height() - m_bottomMargin - m_topMargin;
    // A plot smaller than its margins gives zero rather than a negative height, and
    // FractionsFromRect relies on that to leave the zones alone.
    m_zoneHeight = std::max(0, m_zoneHeight);
}

void CGAxisBox::ArrangePrintChildren(int scale) {
    CGRadioBox::ArrangePrintChildren(scale);
    const int s = scale;
    int x = s * m_leftMargin;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        auto* b = dynamic_cast<CGPrimitive*>(GetChild(i));
        if (!b) continue;
        const CRect& pr = b->GetPrintRect();
        b->SetPrintRect(x, pr.top, pr.Width(), pr.Height());
        // An inactive button is given a position but takes up no width, so the next one lands in
        // the same place.
        if (b->GetState() != GS_ACTIVE) continue;
        b->SetPrintWidth(s * b->GetWidth());
        if (m_zoneMode != GZM_DIVIDED) x += s * m_spacing + b->GetPrintWidth();
    }
    // Divided zones do not overlap: one column holds them all.
    if (m_zoneMode == GZM_DIVIDED) {
        // If no button is active the search gives -1, and child 0 supplies the column width
        // instead.
        auto* first = dynamic_cast<CGPrimitive*>(GetChild(std::max(0, FindActiveButton(0))));
        x += s * m_spacing + (first ? s * first->GetWidth() : 0);
    }
    SetPrintWidth(x);
    CGGraphScreen* plot = m_graph ? m_graph->GetScreen() : nullptr;
    if (!plot) {
        m_printZoneTop = 0;
        m_printZoneHeight = GetPrintHeight();
        return;
    }
    const int alarms = plot->GetPrintAlarmAreaHeight();
    const int t = s * m_topMargin;
    CRect p;
    plot->GetPrintRectInRoot(p);
    CRect own;
    GetPrintRectInRoot(own);
    m_printZoneTop = t + p.top - own.top;
    // The free space at the bottom is the scaled margin or the alarm area, whichever is larger.
    // With a height of 1000 and a margin of 40, alarms of 60 leave 900 and alarms of 30 leave 920.
    m_printZoneHeight = t < alarms ? p.Height() - alarms - t : p.Height() - 2 * t;
    m_printZoneHeight = std::max(0, m_printZoneHeight);
}

// Takes axes only, including classes derived from CGYAxis; a null source is refused.
BOOL CGAxisBox::CanAcceptDrop(CGPrimitive* source) {
    return source && source->IsKindOf(GRECORD(CGYAxis));
}

void CGAxisBox::AcceptDrop(CGPrimitive* source) {
    // The source is recorded before the callback fires, so that the handler can ask which axis was
    // dropped.
    SetDroppedGadget(source);
    FireCallback(GEV_DROPPED);
}

// ---- CGAxisButton -----------------------------------------------------------------------------

CGAxisButton::CGAxisButton(CGCore* box, int id, DWORD state, int x, int y, int width, int height,
                           COLORREF colour)
    : CGRadioButton(box, id, state, x, y, width, height, 0), m_colour(colour) {}

// A call on one button changes the cursors for all of them.
void CGAxisButton::SetDragCursors(UINT hover, UINT dragging, UINT dropping) {
    g_hoverCursor = hover;
    g_draggingCursor = dragging;
    g_droppingCursor = dropping;
}

// Null when the parent is not an axis box. The zone calculations then use a top of 0 and the
// button's own height.
CGAxisBox* CGAxisButton::Box() const {
    return dynamic_cast<CGAxisBox*>(GetParent());
}

// Writes the current and the saved zone together, so this zone is the one that comes back after a
// computed layout has replaced the fractions.
void CGAxisButton::SetZone(double top, double height) {
    m_topFraction = m_savedTop = top;
    m_heightFraction = m_savedHeight = height;
}

// A placed button cannot be picked up again, and a non-zero lock on the box stops dragging for all
// its buttons. Without a box there is no lock to ask.
bool CGAxisButton::CanDrag() const {
    CGAxisBox* box = Box();
    return m_mode == GABM_DRAG && !m_placed && (!box || box->GetDragLock() == 0);
}

void CGAxisButton::DrawFace(CDC* dc, bool pressed) {
    CRect r;
    GetRectInRoot(r);
    if (!HasEffectiveState(GS_ACTIVE)) {
        DrawHalftoneRect(dc, r.left + 1, r.top, r.right - 1, r.bottom, m_colour, kWellBackground,
                         0);
        return;
    }
    // In drag mode a placed button is half-toned, which sets it apart from those that can still be
    // dragged.
    if (m_mode == GABM_DRAG && m_placed)
        DrawHalftoneRect(dc, r.left, r.top, r.right, r.bottom, m_colour, kBlack, 0);
    else
        dc->FillSolidRect(&r, m_colour);
    // Swapping the light and dark edges makes the face look pushed in.
    const COLORREF above = pressed ? kBlack : kFrameLight;
    const COLORREF below = pressed ? kFrameLight : kBlack;
    DrawEdgeLines(dc, r.left, r.top, r.right, r.top, 1, above);
    DrawEdgeLines(dc, r.left, r.top, r.left, r.bottom, 4, above);
    DrawEdgeLines(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, 2, below);
    DrawEdgeLines(dc, r.right - 1, r.top, r.right - 1, r.bottom, 8, below);
}

void CGAxisButton::DrawZoneFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    if (!HasEffectiveState(GS_ACTIVE)) {
        DrawHalftoneRect(dc, r.left, r.top, r.right, r.bottom, m_colour, kWellBackground, 0);
        return;
    }
    dc->FillSolidRect(&r, m_colour);
    COLORREF light, shadow;
    Get3DColours(m_colour, light, shadow);
    // Raised grip bands two pixels high along both edges.
    for (int top : {static_cast<int>(r.top), static_cast<int>(r.bottom) - 2}) {
        DrawEdgeLines(dc, r.left, top, r.right, top, 1, light);
        DrawEdgeLines(dc, r.left, top + 1, r.right, top + 1, 1, shadow);
    }
}

// DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it. The
// rectangle is therefore kept in the drag state, where the next move or the release finds exactly
// what was drawn. It is normalized first because a dragged edge can cross the opposite one.
void CGAxisButton::DrawFocusFrame(CDC* dc, const CRect& rect) {
    CRect r = rect;
    r.NormalizeRect();
    if (dc && GetState() == GS_ACTIVE) dc->DrawFocusRect(&r);
    GetDragState().imageRect = r;
}

void CGAxisButton::Draw(CDC* dc) {
    if (m_mode == GABM_ZONE)
        DrawZoneFace(dc);
    else
        CGRadioButton::Draw(dc);
}

// The flag is ignored: the image looks the same over a drop target, and only the cursor tells the
// difference.
void CGAxisButton::DrawDragImage(CDC* dc, BOOL) {
    if (!dc) return;
    const CRect& r = GetDragState().imageRect;
    dc->FillSolidRect(&r, m_colour);
    DrawEdgeLines(dc, r.left, r.top, r.right, r.top, 1, kFrameLight);
    DrawEdgeLines(dc, r.left, r.top, r.left, r.bottom, 4, kFrameLight);
    DrawEdgeLines(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, 2, kBlack);
    DrawEdgeLines(dc, r.right - 1, r.top, r.right - 1, r.bottom, 8, kBlack);
}

// Works because the drag image is drawn to the window alone, so the back buffer still holds what
// lies beneath it. Call it before imageRect moves, or the old image stays on screen.
void CGAxisButton::EraseDragImage(CDC* dc) {
    CDC* back = GetBackDC();
    if (!dc || !back) return;
    const CRect& r = GetDragState().imageRect;
    dc->BitBlt(r.left, r.top, r.Width(), r.Height(), back, r.left, r.top, SRCCOPY);
}

// Expects coordinates in the same system as GetRect. The top edge is tested first, so in a zone
// six pixels high the upper four rows hold the top edge, the lower two the bottom edge, and no
// body is left to grab.
int CGAxisButton::HitPart(int x, int y) const {
    const CRect& r = GetRect();
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return 0;
    if (y < r.top + kEdgeGrip) return 1;
    if (y >= r.bottom - kEdgeGrip) return 2;
    return 3;
}

// Computes the zone for a pointer at y from the stored fractions and the distance since the press,
// not from the previous frame, so rounding and clamping do not build up during a drag. With zone
// top 10, zone height 200 and fractions 0.25 and 0.5, the zone runs from 60 to 160; moving the
// body by 80 gives 140 to 240, which is pushed back to 110 to 210.
CRect CGAxisButton::ZoneDragRect(int y) const {
    CGAxisBox* box = Box();
    const int zt = box ? box->GetZoneTop() : 0;
    const int zh = box ? box->GetZoneHeight() : GetHeight();
    const int zb = zt + zh;
    CRect r = GetRect();
    r.top = zt + static_cast<int>(std::floor(zh * m_topFraction + 0.5));
    r.bottom = r.top + static_cast<int>(std::floor(zh * m_heightFraction + 0.5));
    const int dy = y - g_grabY;
    switch (g_grabPart) {
    case 1:
        // An edge is limited to the zone area but not by the opposite edge, so the result can be
        // upside down until the caller normalizes it.
        r.top = std::clamp(static_cast<int>(r.top) + dy, zt, zb);
        break;
    case 2:
        r.bottom = std::clamp(static_cast<int>(r.bottom) + dy, zt, zb);
        break;
    case 3:
        r.OffsetRect(0, dy);
        if (r.bottom > zb) r.OffsetRect(0, zb - r.bottom);
        // The top is corrected last, so a zone that does not fit ends up aligned with the top of
        // the area.
        if (r.top < zt) r.OffsetRect(0, zt - r.top);
        break;
    default:
        break;
    }
    return r;
}

void CGAxisButton::FractionsFromRect(const CRect& rect) {
    CGAxisBox* box = Box();
    const int zt = box ? box->GetZoneTop() : 0;
    const int zh = box ? box->GetZoneHeight() : GetHeight();
    // An area of no height gives no fractions: the zone stays.
    if (zh <= 0) return;
    CRect r = rect;
    r.NormalizeRect();
    double top = static_cast<double>(r.top - zt) / zh;
    double height = static_cast<double>(std::max(static_cast<int>(r.Height()), 1)) / zh;
    // Stopping the top at 0.99 leaves room for the smallest height, 0.01. In an area 200 high, a
    // one-pixel zone 199 pixels down would be 0.995 and 0.005; it is stored as 0.99 and 0.01.
    top = std::clamp(top, 0.0, 0.99);
    height = std::clamp(height, 0.01, 1.0);
    if (top + height > 1.0) height = 1.0 - top;
    // Saved as well as applied, so an edited zone outlasts a switch to a computed layout and back.
    SetZone(top, height);
}

void CGAxisButton::OnMouseEnter(int x, int y) {
    // The value may be left over from another button; without the reset, OnMouseHover could find
    // the part unchanged and not set the cursor.
    g_hoverPart = 0;
    if (CanDrag() && GetState() == GS_ACTIVE) ShowCursorResource(this, g_hoverCursor);
    CGRadioButton::OnMouseEnter(x, y);
}

void CGAxisButton::OnMouseLeave(int x, int y) {
    CGRadioButton::OnMouseLeave(x, y);
    if (m_mode != GABM_RADIO) SetCursor(IDC_ARROW);
}

void CGAxisButton::OnMouseHover(int x, int y) {
    if (m_mode != GABM_ZONE) {
        CGRadioButton::OnMouseHover(x, y);
        return;
    }
    const int part = HitPart(x, y);
    // The cursor is touched only when the pointer crosses into another part.
    if (part == g_hoverPart) return;
    g_hoverPart = part;
    if (part == 1 || part == 2)
        SetCursor(IDC_SIZENS);
    else if (part == 3)
        SetCursor(IDC_ARROW);
}

void CGAxisButton::OnLButtonDown(UINT flags, int x, int y) {
    if (m_mode == GABM_ZONE) {
        // ZoneDragRect measures the movement from this y, so it must hold the press position until
        // the release.
        g_grabY = y;
        g_grabPart = HitPart(x, y);
        CRect r;
        GetRectInRoot(r);
        DrawFocusFrame(GetWindowDC(), r);
        return;
    }
    if (m_mode == GABM_DRAG) {
        if (!CanDrag()) return;
        GDragState& drag = GetDragState();
        ShowCursorResource(this, g_draggingCursor);
        CPoint origin;
        GetOriginInRoot(origin);
        // Pointer coordinates arrive relative to the gadget's origin, while the drag image lives
        // in root coordinates.
        drag.lastPoint = CPoint(x + origin.x, y + origin.y);
        GetRectInRoot(drag.imageRect);
        drag.source = this;
        // The button left behind shows pressed and half-toned.
        if (CDC* back = GetBackDC()) {
            ClipToVisible(back);
            DrawHalftoneRect(back, drag.imageRect.left, drag.imageRect.top, drag.imageRect.right,
                             drag.imageRect.bottom, m_colour, kBlack, 0);
            DrawEdgeLines(back, drag.imageRect.left, drag.imageRect.top, drag.imageRect.right,
                          drag.imageRect.top, 1, kBlack);
            DrawEdgeLines(back, drag.imageRect.left, drag.imageRect.top, drag.imageRect.left,
                          drag.imageRect.bottom, 4, kBlack);
            if (CDC* window = GetWindowDC()) BlitToWindow(window, back);
        }
        // Drawn after the back buffer has been copied to the window, which would otherwise cover
        // it.
        DrawDragImage(GetWindowDC(), FALSE);
        return;
    }
    CGRadioButton::OnLButtonDown(flags, x, y);
}

// Windows sends a double click in place of the second press, so treating it as a press lets a
// quick second grab start a drag or an edit too.
void CGAxisButton::OnLButtonDblClk(UINT flags, int x, int y) {
    OnLButtonDown(flags, x, y);
}

void CGAxisButton::OnMouseDrag(UINT flags, int x, int y) {
    if (m_mode == GABM_ZONE) {
        if (g_grabPart == 0) return;
        CDC* window = GetWindowDC();
        const CRect old = GetDragState().imageRect;
        // Drawing the old frame again removes it.
        if (window) window->DrawFocusRect(&old);
        CRect r = ZoneDragRect(y);
        CRect own;
        GetRectInRoot(own);
        // ZoneDragRect answers in the box's coordinates; the button's own rectangle, known in both
        // systems, gives the shift to root coordinates.
        r.OffsetRect(own.left - GetRect().left, own.top - GetRect().top);
        DrawFocusFrame(window, r);
        return;
    }
    if (m_mode == GABM_DRAG) {
        GDragState& drag = GetDragState();
        // A press that CanDrag turned down leaves no source, so later moves are ignored.
        if (drag.source != this) return;
        CGPrimitive* target = FindDropTargetAt(x, y);
        ShowCursorResource(this, target ? g_droppingCursor : g_draggingCursor);
        CPoint origin;
        GetOriginInRoot(origin);
        const CPoint at(x + origin.x, y + origin.y);
        CDC* window = GetWindowDC();
        // The order matters: erase at the old place, shift the rectangle, then draw at the new
        // one.
        EraseDragImage(window);
        drag.imageRect.OffsetRect(at.x - drag.lastPoint.x, at.y - drag.lastPoint.y);
        DrawDragImage(window, target != nullptr);
        drag.lastPoint = at;
        return;
    }
    CGRadioButton::OnMouseDrag(flags, x, y);
}

void CGAxisButton::OnLButtonUp(UINT flags, int x, int y) {
    if (m_mode == GABM_ZONE) {
        CDC* window = GetWindowDC();
        const CRect old = GetDragState().imageRect;
        if (window && GetState() == GS_ACTIVE) window->DrawFocusRect(&old);
        const int part = g_grabPart;
        // Has to come before g_grabPart is cleared, since the calculation depends on the part
        // held.
        const CRect edited = ZoneDragRect(y);
        g_grabPart = 0;
        if (part < 1 || part > 3) return;
        if (CGAxisBox* box = Box()) box->SetIntValue(GetIndex());
        FractionsFromRect(edited);
        if (CGAxisBox* box = Box()) {
            // The new fractions become pixel positions here, so the layout is already up to date
            // when the zone callback fires.
            box->ArrangeTree();
            box->Redraw();
            box->ShowOnScreen();
        }
        FireCallback(GEV_ZONE_CHANGED);
        return;
    }
    if (m_mode == GABM_DRAG) {
        GDragState& drag = GetDragState();
        if (drag.source != this) return;
        CDC* window = GetWindowDC();
        if (CGPrimitive* target = FindDropTargetAt(x, y)) {
            // The image is removed before the target reacts, so that the old background is not
            // copied over whatever the target draws.
            EraseDragImage(window);
            target->AcceptDrop(this);
            target->DropFinished();
        } else {
            CRect home;
            GetRectInRoot(home);
            for (int n = kGlideSteps; n >= 1; --n) {
                CRect& r = drag.imageRect;
                const int dx = home.left - r.left, dy = home.top - r.top;
                if (dx == 0 && dy == 0) break;
                EraseDragImage(window);
                // Each step covers the remaining distance divided by the remaining steps. From 40
                // pixels away the first step moves 40 / 16 = 2, and the last, with n at 1, takes
                // the whole rest, so integer division cannot leave the image short of home.
                r.OffsetRect(dx / n, dy / n);
                DrawDragImage(window, FALSE);
                ::Sleep(kGlideStepMs);
            }
            EraseDragImage(window);
        }
        drag.source = nullptr;
        // A drag also counts as a click when it ends, whether or not it found a target.
        OnClick();
        if (CDC* back = GetBackDC()) {
            if (CGAxisBox* box = Box()) {
                // Redrawing the box into the back buffer replaces the half-toned button painted
                // there at the press.
                box->DrawTree(back);
                box->ShowOnScreen();
            }
        }
        SetCursor(IDC_ARROW);
        return;
    }
    CGRadioButton::OnLButtonUp(flags, x, y);
}

void CGAxisButton::ArrangeChildren() {
    CGRadioButton::ArrangeChildren();
    CGAxisBox* box = Box();
    if (!box) return;
    const int zh = box->GetZoneHeight();
    // Rounded in the same way as in ZoneDragRect, so a frame that has not been moved lies exactly
    // on the button.
    const int top = box->GetZoneTop() + static_cast<int>(std::floor(zh * m_topFraction + 0.5));
    const int height = static_cast<int>(std::floor(zh * m_heightFraction + 0.5));
    SetPositionAndSize(GetRect().left, top, GetWidth(), height);
}

void CGAxisButton::ArrangePrintChildren(int scale) {
    CGRadioButton::ArrangePrintChildren(scale);
    CGAxisBox* box = Box();
    if (!box) return;
    const int zh = box->GetPrintZoneHeight();
    const CRect& p = GetPrintRect();
    // Print positions are cut to whole units rather than rounded: half of a zone height of 905
    // gives 452.
    SetPrintRect(p.left, box->GetPrintZoneTop() + static_cast<int>(zh * m_topFraction), p.Width(),
                 static_cast<int>(zh * m_heightFraction));
}

void CGAxisButton::DrawPrint(CDC* dc, CPrintInfo*) {
    // Inactive buttons do not appear on paper at all.
    if (!dc || GetState() != GS_ACTIVE) return;
    CRect r;
    GetPrintRectInRoot(r);
    dc->FillSolidRect(&r, m_colour);
    DrawEdgeLines(dc, r.left, r.top, r.right - 1, r.bottom - 1, 1 | 2 | 4 | 8, kBlack);
}
