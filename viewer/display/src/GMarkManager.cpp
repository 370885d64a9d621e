/*
 * Draws labelled flags on a strip, and vertical lines over a span the caller gives, at the
 * positions of data samples. A mark stores a sample index instead of a pixel and asks the graph's
 * time axis for its x whenever it is drawn, printed or hit-tested, so scrolling and zooming need
 * no update here. The strip keeps the marks as child gadgets and picks those to show by group
 * state and by the axis's index range. Drawing has to come before hit-testing, because the hit box
 * uses the size that the last draw measured.
 */
#include "GMarkManager.h"

#include "GGraph.h"
#include "GXAxis.h"
#include "GYAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <new>

GADGET_IMPLEMENT_CLASS(CGMarkManager, CGGroup);
GADGET_IMPLEMENT_CLASS(CGMark, CGPrimitive);

namespace {
constexpr COLORREF kStripBackground = 0x025E5E5E;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr int kFlagFontHeight = 14;

// Shared by all marks: a double-click on any of them sets it, and it stays set until
// SetMarkDoubleClicked(false) is called.
bool g_markDoubleClicked = false;

// The extent depends on the font selected in the device context, so the font is selected for the
// measurement and the previous one put back. With no font, the context's current one is measured.
CSize TextSize(CDC* dc, CGFont* font, const CString& text) {
    CFont* old = font ? dc->SelectObject(CGFont::GetFontHandle(font)) : nullptr;
    CSize size = dc->GetTextExtent(text);
    if (old) dc->SelectObject(old);
    return size;
}

// The label box over the anchor with its notch; d the notch offset (2 on
// screen, 2 x scale on paper).
void FlagOutline(POINT (&p)[7], int x, int y, int w, int h, int d) {
    // For x 100, y 50, w 40, h 18 and d 2 the box runs from (80, 33) to (120, 48), and the notch
    // goes (98, 48), (100, 50), (102, 48), with its tip on the anchor.
    p[0] = {x - w / 2, y - h + 1};
    p[1] = {x - w / 2, y - d};
    p[2] = {x - d, y - d};
    p[3] = {x, y};
    p[4] = {x + d, y - d};
    p[5] = {x + w / 2, y - d};
    p[6] = {x + w / 2, y - h + 1};
}
} // namespace

// ---- CGMarkManager ----------------------------------------------------------------------------

CGMarkManager::CGMarkManager(CGCore* graph, int id, DWORD state, int x, int y, int width,
                             int height)
    : CGGroup(graph, id, state, x, y, width, height, 0, 0, kStripBackground) {
    // A parent that is not a graph is accepted, but the strip then stays unregistered and has no
    // time axis to place marks with.
    if (auto* g = dynamic_cast<CGGraph*>(graph)) g->SetMarkStrip(this, this);
}

CGMarkManager::~CGMarkManager() {
    // Unregisters only while the graph still points at this strip, so destroying an old strip
    // cannot detach its successor.
    if (CGGraph* g = Graph(); g && g->GetMarkStrip() == this) g->SetMarkStrip(nullptr, nullptr);
}

CGGraph* CGMarkManager::Graph() const {
    return dynamic_cast<CGGraph*>(GetParent());
}

CGXAxis* CGMarkManager::TimeAxis() const {
    CGGraph* g = Graph();
    return g ? g->GetTimeAxis() : nullptr;
}

CGMark* CGMarkManager::GetMark(int n) const {
    return dynamic_cast<CGMark*>(GetChild(n));
}

CGMark* CGMarkManager::AddMark(int group, LONGLONG dataIndex, const char* text, COLORREF colour) {
    // A negative group passes every filter, and a negative filter passes every group. With filter
    // 2, marks of groups 2 and -1 start active, while group 3 gets state 0 and ForEachShown skips
    // it.
    const DWORD state = group < 0 || group == m_groupFilter || m_groupFilter < 0
                            ? static_cast<DWORD>(GS_ACTIVE)
                            : 0;
    CGMark* mark = nullptr;
    if (CGRootMaster* master = GetRootMaster())
        mark = static_cast<CGMark*>(master->TakeFromStock(GRECORD(CGMark), this));
    if (mark) {
        // A stocked mark is detached from its present place before LinkFirst puts it into this
        // strip.
        mark->UnlinkSelf();
    } else {
        mark = CheckAlloc(new (std::nothrow) CGMark(nullptr, 0, state, group, dataIndex,
                                                    kFlagFontHeight, text, colour),
                          "AddMark");
        if (!mark) return nullptr;
    }
    // The newest mark goes first, and ForEachShown visits the first child last, so newer flags are
    // painted over older ones.
    mark->LinkFirst(this);
    // A recycled mark may still carry earlier values, so everything is set again, whichever way
    // the mark was obtained.
    mark->SetState(state);
    mark->m_group = group;
    mark->m_dataIndex = dataIndex;
    mark->SetFontHeight(kFlagFontHeight);
    mark->SetText(text);
    mark->m_colour = colour;
    ++m_count;
    return mark;
}

CGMark* CGMarkManager::AddMarkRecord(CGMarkData* record) {
    if (!record) return nullptr;
    return AddMark(record->m_group, record->m_dataIndex, record->GetText(),
                   static_cast<COLORREF>(record->m_colour));
}

void CGMarkManager::AddMarkRecords(CGMarkDataManager* records) {
    if (!records) return;
    for (int i = 0, n = records->GetCount(); i < n; ++i)
        AddMarkRecord(records->GetMark(i));
}

void CGMarkManager::ClearMarks() {
    ReleaseChildren();
}

void CGMarkManager::ReleaseChildren() {
    CGGroup::ReleaseChildren();
    // AddMark only counts up, so the count has to be reset together with the children.
    m_count = 0;
}

// Marks that fail the filter stay linked with state 0, so a later filter can bring them back.
void CGMarkManager::SetGroupFilter(int group) {
    m_groupFilter = group;
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (CGMark* mark = GetMark(i))
            mark->SetState(MarkPassesGroup(mark->m_group, group) ? static_cast<DWORD>(GS_ACTIVE)
                                                                 : 0);
}

// Both ends of the index range are inclusive. The child count is read once and the next link is
// followed after the visit, so a visitor must not add or remove marks.
template <typename Visit> void CGMarkManager::ForEachShown(bool print, Visit visit) {
    CGXAxis* time = TimeAxis();
    CGCore* first = GetFirstChild();
    if (!time || !first) return;
    long long from, to;
    if (print)
        time->GetPrintIndexRange(from, to);
    else
        time->GetVisibleIndexRange(from, to);
    // The ring from the second child round to the first.
    CGCore* c = first->GetNext();
    for (int i = 0, n = GetChildCount(); i < n; ++i, c = c->GetNext()) {
        auto* mark = dynamic_cast<CGMark*>(c);
        if (mark && (mark->GetState() & GS_VISIBLE) && mark->m_dataIndex >= from &&
            mark->m_dataIndex <= to)
            visit(mark);
    }
}

void CGMarkManager::DrawMarkLines(CDC* dc, int top, int bottom) {
    if (!dc) return;
    ForEachShown(false, [&](CGMark* mark) {
        CPoint a;
        // The axis's index range can reach slightly past its edge, so Anchor may still refuse a
        // mark here. Only the anchor's x is used.
        if (mark->Anchor(a)) DrawLine(dc, a.x, top, a.x, bottom, 1, mark->m_colour);
    });
}

void CGMarkManager::PrintMarkLines(CDC* dc, int top, int bottom) {
    if (!dc) return;
    ForEachShown(true, [&](CGMark* mark) {
        CPoint a;
        if (mark->PrintAnchor(a))
            DrawLine(dc, a.x, top, a.x, bottom, 1, mark->GetPrintForegroundColour());
    });
}

void CGMarkManager::DrawTree(CDC* dc) {
    if (!dc || !(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    // The clip is set before anything is painted, so a flag centred near the edge cannot spill out
    // of the strip's visible area.
    ClipDCToRect(dc, visible);
    Draw(dc);
    ForEachShown(false, [&](CGMark* mark) { mark->DrawTree(dc); });
}

void CGMarkManager::EraseBackground(CDC* dc) {
    if (!dc) return;
    ClipToVisible(dc);
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, m_backgroundColour);
}

void CGMarkManager::PrintTree(CDC* dc, CPrintInfo* info) {
    if (!dc || !(GetEffectiveState() & GS_VISIBLE)) return;
    DrawPrint(dc, info);
    ForEachShown(true, [&](CGMark* mark) { mark->PrintTree(dc, info); });
}

// ---- CGMark -----------------------------------------------------------------------------------

CGMark::CGMark(CGCore* parent, int id, DWORD state, int group, LONGLONG dataIndex, int fontHeight,
               const char* text, COLORREF colour)
    : CGPrimitive(parent, id, state, 0, 0, 0, 0), m_group(group), m_dataIndex(dataIndex),
      m_text(text ? text : ""), m_colour(colour) {
    SetFontHeight(fontHeight);
}

CGMarkManager* CGMark::Strip() const {
    return dynamic_cast<CGMarkManager*>(GetParent());
}

bool CGMark::MarkDoubleClicked() {
    return g_markDoubleClicked;
}

void CGMark::SetMarkDoubleClicked(bool on) {
    g_markDoubleClicked = on;
}

int CGMark::SetFontHeight(int height) {
    m_fontHeight = height;
    m_font = GetFontBySize(height, 0, 0);
    return 1;
}

bool CGMark::Anchor(CPoint& anchor) {
    CGMarkManager* strip = Strip();
    CGXAxis* time = strip ? strip->TimeAxis() : nullptr;
    if (!time) return false;
    int status = 0;
    const int x = time->IndexToX(m_dataIndex, status);
    const CRect& t = time->GetRect();
    // The right edge is exclusive. This test uses the axis's own coordinates, before the strip's
    // origin is added to reach root coordinates.
    if (status == 3 || x < t.left || x >= t.right) return false;
    CPoint origin;
    strip->GetOriginInRoot(origin);
    CRect r;
    strip->GetRectInRoot(r);
    // A rectangle's bottom is exclusive, so the flag's tip lands on the strip's last pixel row.
    anchor = CPoint(x + origin.x, r.bottom - 1);
    return true;
}

bool CGMark::PrintAnchor(CPoint& anchor) {
    CGMarkManager* strip = Strip();
    CGXAxis* time = strip ? strip->TimeAxis() : nullptr;
    if (!time) return false;
    int status = 0;
    const int x = time->IndexToPrintX(m_dataIndex, status);
    const CRect& t = time->GetPrintRect();
    if (status == 3 || x < t.left || x >= t.right) return false;
    CPoint origin;
    strip->GetPrintOriginInRoot(origin);
    CRect r;
    strip->GetPrintRectInRoot(r);
    anchor = CPoint(x + origin.x, r.bottom - 1);
    return true;
}

void CGMark::Draw(CDC* dc) {
    CPoint a;
    if (!dc || !Anchor(a)) return;
    const CSize text = TextSize(dc, m_font, m_text);
    const int w = text.cx + 4, h = text.cy + 4;
    // HitTest reads this size back. The position is not set here, since the outline is drawn
    // straight from the anchor.
    SetSize(w, h);
    POINT p[7];
    FlagOutline(p, a.x, a.y, w, h, 2);
    DrawFilledPolygon(dc, 7, p, GetBackgroundColour(), m_colour);
    TextOutAligned(dc, a.x, a.y - 1, TA_BOTTOM | TA_CENTER, m_colour, CGFont::GetFontHandle(m_font),
                   m_text);
}

BOOL CGMark::HitTest(int x, int y, DWORD mask) {
    CPoint a;
    CGMarkManager* strip = Strip();
    if (!strip || !Anchor(a)) return FALSE;
    // The flag's rectangle centred on the anchor with its bottom on it, in
    // the strip's coordinates.
    CRect r;
    strip->GetRectInRoot(r);
    const int w = GetWidth(), h = GetHeight();
    // With the strip at left 10, top 20, bottom 40, an anchor of (110, 39) and a 40 by 18 flag,
    // the mark moves to (80, 2), so its exclusive bottom is 20, the strip's height. A mark not yet
    // drawn still has no size to hit.
    MoveTo(a.x - r.left - w / 2, a.y - r.top - h + 1);
    return CGPrimitive::HitTest(x, y, mask);
}

void CGMark::OnLButtonDblClk(UINT, int, int) {
    g_markDoubleClicked = true;
}

// The parent's area is used because the mark's own rectangle is only moved into place by HitTest
// and can be out of date while drawing.
void CGMark::GetVisibleRect(CRect& rect) {
    if (CGPrimitive* p = PrimitiveParent(this))
        p->GetVisibleRect(rect);
    else
        rect.SetRectEmpty();
}

void CGMark::GetPrintVisibleRect(CRect& rect) {
    if (CGPrimitive* p = PrimitiveParent(this))
        p->GetPrintVisibleRect(rect);
    else
        rect.SetRectEmpty();
}

void CGMark::ArrangePrintChildren(int scale) {
    // With the strip's font height of 14 and a scale of 4 this asks for size 4 * (14 - 2) = 48.
    m_printFont = GetFontBySize(scale * (m_fontHeight - 2), 0, 0);
    CGPrimitive::ArrangePrintChildren(scale);
}

COLORREF CGMark::GetPrintForegroundColour() {
    return CGYAxis::IsColourPrinting() ? ScaleColour(m_colour, 0.5) : 0x02000000;
}

void CGMark::DrawPrint(CDC* dc, CPrintInfo*) {
    CPoint a;
    if (!dc || !PrintAnchor(a)) return;
    const int s = GetPrintScale();
    CGFont* font = m_printFont ? m_printFont : m_font;
    const CSize text = TextSize(dc, font, m_text);
    // Padding and notch grow with the print scale to keep the flag's proportions: at scale 4 the
    // box is 16 units larger than the text each way, and the notch offset is 8.
    const int w = text.cx + 4 * s, h = text.cy + 4 * s;
    SetPrintSize(w, h);
    const COLORREF colour = GetPrintForegroundColour();
    POINT p[7];
    FlagOutline(p, a.x, a.y, w, h, 2 * s);
    DrawFilledPolygon(dc, 7, p, kWhite, colour);
    TextOutAligned(dc, a.x, a.y - 2 * s, TA_BOTTOM | TA_CENTER, colour, CGFont::GetFontHandle(font),
                   m_text);
}
