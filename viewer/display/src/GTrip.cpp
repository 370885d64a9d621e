/*
 * Draws value markers in a narrow area beside a graph, lets the user drag them and draws their
 * lines across the plot. Drawing, hit testing and the trip lines share Anchor, which turns a
 * marker's value into a root y through its value axis; printing uses PrintAnchor in the same way.
 * HitTest stores the marker's rectangle, a press stores the pointer's y, and a drag adds the
 * movement to that rectangle before converting back to a value. CGTripManager registers itself
 * with the graph and addresses its markers in pairs by child index.
 */
#include "GTrip.h"

#include "GGraph.h"
#include "GGraphScreen.h"
#include "GYAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <algorithm>
#include <cstdio>

GADGET_IMPLEMENT_CLASS(CGTrip, CGPrimitive);
GADGET_IMPLEMENT_CLASS(CGRightTrip, CGTrip);
GADGET_IMPLEMENT_CLASS(CGTripManager, CGGroup);

namespace {
constexpr COLORREF kAreaBackground = 0x025E5E5E;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kBlack = 0x02000000;

// The pointer's y at the press of the marker being dragged.
int g_pressY = 0;

CSize TextSize(CDC* dc, CGFont* font, const char* text) {
    CFont* old = font ? dc->SelectObject(CGFont::GetFontHandle(font)) : nullptr;
    CSize size = dc->GetTextExtent(text);
    if (old) dc->SelectObject(old);
    return size;
}

bool IsVisible(CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}
} // namespace

// ---- CGTrip -----------------------------------------------------------------------------------

CGTrip::CGTrip(CGCore* parent, int id, DWORD state, CGYAxis* valueAxis, COLORREF colour,
               int fontHeight, double value)
    : CGPrimitive(parent, id, state, 0, 0, 0, 0), m_value(value), m_colour(colour),
      m_valueAxis(valueAxis) {
    SetFontHeight(fontHeight);
    SetPrecision(2);
    SetExponentFormat(0);
}

CGTripManager* CGTrip::Area() const {
    return dynamic_cast<CGTripManager*>(GetParent());
}

int CGTrip::SetFontHeight(int height) {
    m_fontHeight = height;
    m_font = GetFontBySize(height, 0, 0);
    return 1;
}

void CGTrip::SetPrecision(int digits) {
    m_precision = digits;
    if (m_exponent)
        MakeExpFormat(digits, m_format);
    else
        MakeFixedFormat(digits, m_format);
}

// Stores the flag first, then lets SetPrecision rebuild the format with the digits already set, so
// the two setters work in either order.
void CGTrip::SetExponentFormat(int flag) {
    m_exponent = flag;
    SetPrecision(m_precision);
}

void CGTrip::GetText(CString& text) {
    char buffer[512];
    // m_format is built by SetPrecision and must contain a single conversion for a double; longer
    // output is cut at 511 characters.
    std::snprintf(buffer, sizeof buffer, m_format.GetString(), m_value);
    text = buffer;
    if (m_exponent == 1) TidyExponentText(text);
}

bool CGTrip::TakesPart() const {
    return (GetState() & GS_VISIBLE) && IsVisible(m_valueAxis) && m_valueAxis->GetColumn() == 0;
}

// Leaves y unset when it returns false, so callers must test the result first. The axis bottom is
// exclusive: with a rectangle from 20 to 220, a value at 219 is shown and one at 220 is not. The
// range test uses the coordinates of the axis rectangle; the origin is added afterwards to get
// root coordinates.
bool CGTrip::Anchor(int& y) {
    if (!TakesPart()) return false;
    int status = 0;
    const int v = m_valueAxis->ValueToY(m_value, status);
    const CRect& a = m_valueAxis->GetRect();
    if (v < a.top || v >= a.bottom) return false;
    CPoint origin;
    m_valueAxis->GetOriginInRoot(origin);
    y = v + origin.y;
    return true;
}

bool CGTrip::PrintAnchor(int& y) {
    if (!TakesPart()) return false;
    int status = 0;
    const int v = m_valueAxis->ValueToPrintY(m_value, status);
    const CRect& a = m_valueAxis->GetPrintRect();
    if (v < a.top || v >= a.bottom) return false;
    CPoint origin;
    m_valueAxis->GetPrintOriginInRoot(origin);
    y = v + origin.y;
    return true;
}

CGFont* CGTrip::FittingFont(CDC* dc, const CString& text, int width) {
    const int room = width - 4;
    if (room >= TextSize(dc, m_font, text).cx) return m_font;
    // The font shrinks to about two pixels of height per pixel of width a
    // character may take, never below one pixel (a narrow area or an empty
    // text).
    const int chars = std::max(1, text.GetLength());
    // The division comes first and rounds down: width 50 and 8 characters give 46 / 8 = 5, so the
    // height is 10.
    const int height = std::max(1, room / chars * 2);
    return GetFontBySize(height, 0, 0);
}

// The tip points right, at y on the last column. With x = 0, w = 50, y = 100 and h = 12 the tip is
// (49, 100), the body runs from 0 to 47 and from 94 to 106, and the text ends at 46.
void CGTrip::MakeOutline(Outline& o, int x, int y, int w, int h) const {
    POINT* p = o.points;
    p[0] = {x + w - 3, y - h / 2};
    p[1] = {x + w - 3, y - 2};
    p[2] = {x + w - 1, y};
    p[3] = {x + w - 3, y + 2};
    p[4] = {x + w - 3, y + h / 2};
    p[5] = {x, y + h / 2};
    p[6] = {x, y - h / 2};
    o.textX = x + w - 4;
}

void CGRightTrip::MakeOutline(Outline& o, int x, int y, int w, int h) const {
    POINT* p = o.points;
    p[0] = {x + 3, y - h / 2};
    p[1] = {x + 3, y - 2};
    p[2] = {x, y};
    p[3] = {x + 3, y + 2};
    p[4] = {x + 3, y + h / 2};
    p[5] = {x + w - 1, y + h / 2};
    p[6] = {x + w - 1, y - h / 2};
    o.textX = x + w - 2;
}

void CGTrip::DrawNormal(CDC* dc) {
    DrawMarker(dc, m_colour);
}

void CGTrip::DrawHighlighted(CDC* dc) {
    DrawMarker(dc, kWhite);
}

void CGTrip::DrawMarker(CDC* dc, COLORREF lineColour) {
    CGTripManager* area = Area();
    int y;
    if (!dc || !area || !Anchor(y)) return;
    CString text;
    GetText(text);
    const int w = area->GetWidth();
    const int h = TextSize(dc, m_font, text).cy;
    // The height comes from the full-size font even when the text is drawn smaller, and HitTest
    // uses it again.
    SetSize(w, h);
    CGFont* font = FittingFont(dc, text, w);
    const int textHeight = font == m_font ? h : TextSize(dc, font, text).cy;
    CPoint origin;
    GetOriginInRoot(origin);
    Outline o;
    MakeOutline(o, origin.x, y, w, h);
    DrawFilledPolygon(dc, 7, o.points, GetBackgroundColour(), lineColour);
    TextOutAligned(dc, o.textX, y + h / 2 - (h - textHeight) / 2 + 1, TA_BOTTOM | TA_RIGHT,
                   lineColour, CGFont::GetFontHandle(font), text);
}

// Places the marker before testing, because its position follows the value and not the layout.
// Until the first drawing has set a height, the font height stands in. OnMouseDrag relies on the
// rectangle stored here.
BOOL CGTrip::HitTest(int x, int y, DWORD mask) {
    CGTripManager* area = Area();
    int anchor;
    if (!area || !Anchor(anchor)) return FALSE;
    CRect r;
    area->GetRectInRoot(r);
    const int h = GetHeight() > 0 ? GetHeight() : m_fontHeight;
    SetPositionAndSize(0, anchor - r.top - h / 2, area->GetWidth(), h);
    return CGPrimitive::HitTest(x, y, mask);
}

// Redraws the whole area in the back buffer and copies it once at the end. The highlighted marker
// is drawn again after the tree so that it lies above markers it overlaps. Without a window DC the
// back buffer is still brought up to date.
void CGTrip::RedrawArea(bool highlighted) {
    CGTripManager* area = Area();
    CDC* back = GetBackDC();
    CDC* window = GetWindowDC();
    if (!area || !back) return;
    area->ClipToVisible(back);
    area->EraseBackground(back);
    area->DrawTree(back);
    if (highlighted) {
        area->ClipToVisible(back);
        DrawHighlighted(back);
    }
    if (window) area->BlitToWindow(window, back);
}

void CGTrip::OnLButtonDown(UINT, int, int y) {
    g_pressY = y;
    RedrawArea(true);
}

void CGTrip::OnMouseDrag(UINT, int, int y) {
    CGTripManager* area = Area();
    if (!area || !m_valueAxis) return;
    // The movement counts from the press, not from the last drag event. With area top 10, marker
    // top 40, height 12 and the pointer moved from 50 to 57, the target is 10 + 40 + 6 + 7 = 63.
    const int target = area->GetRect().top + GetRect().top + GetHeight() / 2 + (y - g_pressY);
    double v = 0;
    m_valueAxis->YToValue(target, v);
    // The axis ends may come in either order, and std::clamp needs its lower bound first.
    const double low = std::min(m_valueAxis->GetLow(), m_valueAxis->GetHigh());
    const double high = std::max(m_valueAxis->GetLow(), m_valueAxis->GetHigh());
    v = std::clamp(v, low, high);
    // Also ends here while the pointer stays beyond an end that the value has already reached.
    if (v == m_value) return;
    m_value = v;
    RedrawArea(true);
    // The dotted trip line across the plot follows the marker while it moves.
    if (auto* graph = dynamic_cast<CGGraph*>(area->GetParent()))
        if (CGGraphScreen* screen = graph->GetScreen()) screen->Redraw();
}

void CGTrip::OnLButtonUp(UINT, int, int) {
    RedrawArea(false);
    // Reported once at release, even if the value did not change; the drag itself fires nothing.
    FireCallback(GEV_CHANGED);
}

void CGTrip::GetVisibleRect(CRect& rect) {
    if (CGPrimitive* p = PrimitiveParent(this))
        p->GetVisibleRect(rect);
    else
        rect.SetRectEmpty();
}

void CGTrip::GetPrintVisibleRect(CRect& rect) {
    if (CGPrimitive* p = PrimitiveParent(this))
        p->GetPrintVisibleRect(rect);
    else
        rect.SetRectEmpty();
}

void CGTrip::ArrangePrintChildren(int scale) {
    m_printFont = GetFontBySize(std::max(1, scale * (m_fontHeight - 2)), 0, 0);
    CGPrimitive::ArrangePrintChildren(scale);
}

COLORREF CGTrip::GetPrintForegroundColour() {
    return CGYAxis::IsColourPrinting() ? m_colour : kBlack;
}

void CGTrip::DrawPrint(CDC* dc, CPrintInfo*) {
    CGTripManager* area = Area();
    int y;
    if (!dc || !area || !PrintAnchor(y)) return;
    const int s = GetPrintScale();
    CGFont* font = m_printFont ? m_printFont : m_font;
    CString text;
    GetText(text);
    const int w = area->GetPrintWidth();
    const int h = TextSize(dc, font, text).cy;
    SetPrintSize(w, h);
    CPoint origin;
    GetPrintOriginInRoot(origin);
    const int x = origin.x;
    // Built here and not through MakeOutline: the tip is on the left and the small offsets grow
    // with the print scale, so at scale 4 the body starts at x + 8.
    const POINT p[7] = {{x + 2 * s, y - h / 2}, {x + 2 * s, y - 2 * s}, {x, y},
                        {x + 2 * s, y + 2 * s}, {x + 2 * s, y + h / 2}, {x + w - 1, y + h / 2},
                        {x + w - 1, y - h / 2}};
    const COLORREF colour = GetPrintForegroundColour();
    DrawFilledPolygon(dc, 7, p, kWhite, colour);
    TextOutAligned(dc, x + w - 2, y + h / 2 + 1, TA_BOTTOM | TA_RIGHT, colour,
                   CGFont::GetFontHandle(font), text);
}

// ---- CGTripManager ----------------------------------------------------------------------------

CGTripManager::CGTripManager(CGCore* graph, int id, DWORD state, int x, int y, int width,
                             int height, int lineWidth)
    : CGGroup(graph, id, state, x, y, width, height, 0, 0, kAreaBackground),
      m_lineWidth(lineWidth) {
    if (auto* g = dynamic_cast<CGGraph*>(graph)) g->SetTripArea(this, this);
}

CGTripManager::~CGTripManager() {
    // Unregisters only while this is still the graph's area, so a manager registered later is not
    // removed.
    if (auto* g = dynamic_cast<CGGraph*>(GetParent()); g && g->GetTripArea() == this)
        g->SetTripArea(nullptr, nullptr);
}

CGGraphScreen* CGTripManager::Screen() const {
    auto* g = dynamic_cast<CGGraph*>(GetParent());
    return g ? g->GetScreen() : nullptr;
}

CGTrip* CGTripManager::GetTrip(int n) const {
    return n < 0 ? nullptr : dynamic_cast<CGTrip*>(GetChild(n));
}

// An enabled marker gets exactly GS_ACTIVE, the state that the line methods compare with.
void CGTripManager::SetTrip(CGTrip* trip, int enabled, int exponent, int precision, double value) {
    if (!trip) return;
    trip->SetState(enabled ? static_cast<DWORD>(GS_ACTIVE) : 0);
    trip->SetPrecision(precision);
    trip->SetDoubleValue(value);
    trip->SetExponentFormat(exponent);
}

// Pair n occupies children 2n and 2n + 1, so pair 3 is children 6 and 7; markers must be added in
// that order.
void CGTripManager::SetTrip1(int n, int enabled, int exponent, int precision, double value) {
    if (n >= 0) SetTrip(GetTrip(2 * n), enabled, exponent, precision, value);
}

void CGTripManager::SetTrip2(int n, int enabled, int exponent, int precision, double value) {
    if (n >= 0) SetTrip(GetTrip(2 * n + 1), enabled, exponent, precision, value);
}

void CGTripManager::DrawTripLines(CDC* dc, int left, int right) {
    CGGraphScreen* screen = Screen();
    if (!dc || !screen) return;
    const int l = m_lineWidth;
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        CGTrip* trip = GetTrip(i);
        int y;
        if (!trip || trip->GetState() != GS_ACTIVE || !trip->Anchor(y)) continue;
        // The bottom is exclusive: line width 3 covers y - 1 to y + 1, centred on the anchor.
        DrawHalftoneRect(dc, left, y - l / 2, right, y + l / 2 + 1, trip->GetForegroundColour(),
                         screen->GetBackgroundColour(), screen->GetHalftonePhase());
    }
}

void CGTripManager::PrintTripLines(CDC* dc, int left, int right) {
    if (!dc) return;
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        CGTrip* trip = GetTrip(i);
        int y;
        if (!trip || trip->GetState() != GS_ACTIVE || !trip->PrintAnchor(y)) continue;
        DrawLine(dc, left, y, right, y, 1, trip->GetPrintForegroundColour());
    }
}

void CGTripManager::DrawTree(CDC* dc) {
    if (GetRect().left < 0 || GetRect().top < 0) return;
    CGGroup::DrawTree(dc);
}

void CGTripManager::EraseBackground(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, m_backgroundColour);
}
