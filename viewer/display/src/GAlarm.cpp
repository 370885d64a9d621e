/*
 * Paints a channel's alarms as coloured bars along the time axis: a strip shows one alarm bit, a
 * group stacks strips, and a manager lays the groups over each other at the bottom of the graph
 * screen. Screen drawing passes from manager to group to strip. Before its strips draw, a group
 * tries to read the channel once into one byte per step, which the strips test with their own
 * masks; the bytes are dropped afterwards. Layout runs upwards: strip heights give group heights,
 * and the tallest visible group sets the manager's.
 */
#include "GAlarm.h"

#include "GChannel.h"
#include "GGraph.h"
#include "GGraphScreen.h"
#include "GTrendAxis.h"
#include "GYAxis.h"

#include "gadget/GHelpers.h"

#include <algorithm>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGAlarm, CGPrimitive);
GADGET_IMPLEMENT_CLASS(CGAlarmGroup, CGGroup);
GADGET_IMPLEMENT_CLASS(CGAlarmGroupManager, CGGroup);

namespace {
constexpr COLORREF kGroupBackground = 0x025E5E5E;
constexpr COLORREF kBlack = 0x02000000;

// Starts at the parent, so a node that is itself a screen is not its own answer. Null when no
// screen is found on the way up.
CGGraphScreen* ScreenAbove(CGCore* node) {
    for (CGCore* c = node ? node->GetParent() : nullptr; c; c = c->GetParent())
        if (auto* s = dynamic_cast<CGGraphScreen*>(c)) return s;
    return nullptr;
}

// The node's own rectangle plays no part: it counts as visible wherever its parent is. Without a
// parent the answer is empty, which the tree drawing takes as nothing to draw.
void ParentVisibleRect(CGCore* node, CRect& rect, bool print) {
    CGPrimitive* p = PrimitiveParent(node);
    if (!p) {
        rect.SetRectEmpty();
        return;
    }
    if (print)
        p->GetPrintVisibleRect(rect);
    else
        p->GetVisibleRect(rect);
}

// Fills the runs of on-samples of first..last: each run from x(start) to
// x(end) + 1, the index taken in steps of `step` (a step is on when any of
// its samples is).
template <typename On, typename Fill>
void FillRuns(long long first, long long last, long long step, On on, Fill fill) {
    // -1 marks that no run is open, so first must not be negative; step must be at least 1 or the
    // loop would not advance.
    long long runStart = -1, runEnd = -1;
    for (long long a = first; a <= last; a += step) {
        if (on(a, a + step - 1)) {
            if (runStart < 0) runStart = a;
            // The end is that of a whole step and can pass last: with 0..9 in steps of 4 and the
            // steps at 4 and 8 on, the run filled is 4..11.
            runEnd = a + step - 1;
        } else if (runStart >= 0) {
            fill(runStart, runEnd);
            runStart = -1;
        }
    }
    // A run still open at the end of the range has met no off step to close it.
    if (runStart >= 0) fill(runStart, runEnd);
}
} // namespace

// ---- CGAlarm ----------------------------------------------------------------------------------

CGAlarm::CGAlarm(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 COLORREF colour, CGXAxis* timeAxis, CGChannel* channel, int alarmLevel)
    : CGPrimitive(parent, id, state, x, y, width, height), m_colour(colour), m_timeAxis(timeAxis),
      m_channel(channel), m_levelMask(1 << (alarmLevel & 31)) {}

CGGraphScreen* CGAlarm::Screen() const {
    return ScreenAbove(const_cast<CGAlarm*>(this));
}

// The graph must be the screen's direct parent; otherwise the answer is null and the strip draws
// nothing.
CGGraph* CGAlarm::Graph() const {
    CGGraphScreen* s = Screen();
    return s ? dynamic_cast<CGGraph*>(s->GetParent()) : nullptr;
}

long long CGAlarm::SampleCount() {
    return m_channel ? m_channel->GetSampleCount64() : 0;
}

// Answers the strip's bit itself, not 1: level 3 has mask 0x08, so alarms 0x0A gives 8. Just the
// low eight alarm bits count, and the sample's status is not looked at.
int CGAlarm::IsAlarmOn(long long index) {
    if (!m_channel) return 0;
    int alarms = 0, status = 0;
    m_channel->GetStatusAt(index, &alarms, &status);
    return alarms & 0xFF & m_levelMask;
}

int CGAlarm::AnyAlarmInRange(long long first, long long last) {
    if (last < first || !m_channel) return 0;
    auto* group = dynamic_cast<CGAlarmGroup*>(GetParent());
    // The group's summary covers all levels, so it can rule a step out but not confirm this level;
    // the channel still has to be asked with the mask.
    if (group && !group->StepMayHaveAlarm(first, last)) return 0;
    return m_channel->HasAlarmInRange(first, last, m_levelMask & 0xFF) ? m_levelMask : 0;
}

// Callers may pass a range that runs outside the samples. The separator goes first, across the
// whole screen width, so a strip with no samples or no axis still shows its line.
void CGAlarm::DrawRange(CDC* dc, long long first, long long last) {
    CGGraphScreen* screen = Screen();
    CGGraph* graph = Graph();
    if (!dc || !screen || !graph) return;
    CRect r, s, g;
    GetRectInRoot(r);
    screen->GetRectInRoot(s);
    graph->GetRectInRoot(g);
    // The dotted separator keeps its dots in place while scrolling.
    DrawHalftoneRect(dc, s.left, r.top, s.right, r.top + 1, screen->GetForegroundColour(),
                     screen->GetBackgroundColour(), screen->GetHalftonePhase());
    const long long n = SampleCount();
    if (first < 0) first = 0;
    if (first >= n) return;
    // With 100 samples a range of 90..150 becomes 90..99. SummariseSteps cuts its range to the
    // same end, so the bytes reach as far as this loop.
    if (last >= n) last = n - 1;
    if (last < first || !m_timeAxis) return;
    auto* trend = dynamic_cast<CGTrendAxis*>(m_timeAxis);
    const long long z = trend ? trend->GetZoom() : 1;
    CBrush brush(m_colour);
    auto fill = [&](long long from, long long to) {
        int status = 0;
        const int x1 = m_timeAxis->IndexToX(from, status) + g.left;
        // The right edge of a rectangle is exclusive, so the added 1 keeps a run whose ends share
        // a pixel visible: x 50 in a graph at 10 fills 60..61.
        const int x2 = m_timeAxis->IndexToX(to, status) + g.left + 1;
        // Starts one pixel down so that the bar leaves the separator row alone.
        CRect run(x1, r.top + 1, x2, r.bottom);
        dc->FillRect(&run, &brush);
    };
    // Above zoom 1 a step takes in that many samples and is tested as a whole; otherwise samples
    // are tested one by one.
    const long long step = z > 1 ? z : 1;
    auto* group = dynamic_cast<CGAlarmGroup*>(GetParent());
    // The bytes fit when the group summarised from this same first index with the same step.
    // Without them the channel is asked directly, per step or per sample, by the same rule for
    // what is on.
    if (const uint8_t* bits = group ? group->StepBits(first, last, step) : nullptr) {
        const uint8_t mask = static_cast<uint8_t>(m_levelMask & 0xFF);
        FillRuns(
            first, last, step,
            [&](long long a, long long) { return (bits[(a - first) / step] & mask) != 0; }, fill);
    } else if (z > 1)
        FillRuns(
            first, last, z, [&](long long a, long long b) { return AnyAlarmInRange(a, b) != 0; },
            fill);
    else
        FillRuns(
            first, last, 1, [&](long long a, long long) { return IsAlarmOn(a) != 0; }, fill);
}

void CGAlarm::PrintRange(CDC* dc, CPrintInfo*, long long first, long long last) {
    CGGraph* graph = Graph();
    if (!dc || !graph) return;
    CRect p, g;
    GetPrintRectInRoot(p);
    graph->GetPrintRectInRoot(g);
    DrawLine(dc, p.left, p.top, p.right, p.top, 1, kBlack);
    const long long n = SampleCount();
    if (first < 0) first = 0;
    if (first >= n) return;
    if (last >= n) last = n - 1;
    if (last < first || !m_timeAxis) return;
    CBrush brush(GetPrintForegroundColour());
    // A true answer ends the strip here. Otherwise the runs are found sample by sample, whatever
    // the zoom, and filled with print coordinates relative to the graph's print rectangle.
    if (PrintColumns(dc, first, last, p, g, brush)) return;
    FillRuns(
        first, last, 1, [&](long long a, long long) { return IsAlarmOn(a) != 0; },
        [&](long long from, long long to) {
            int status = 0;
            const int x1 = m_timeAxis->IndexToPrintX(from, status) + g.left;
            const int x2 = m_timeAxis->IndexToPrintX(to, status) + g.left + 1;
            CRect run(x1, p.top + 1, x2, p.top + GetPrintHeight());
            dc->FillRect(&run, &brush);
        });
}

void CGAlarm::Draw(CDC* dc) {
    if (!m_timeAxis) return;
    long long first, last;
    m_timeAxis->GetVisibleIndexRange(first, last);
    // An axis that answers -1..-1 leaves an empty range after the cut to 0, so no bar is drawn.
    DrawRange(dc, first, last);
}

void CGAlarm::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (!m_timeAxis) return;
    long long first, last;
    m_timeAxis->GetPrintIndexRange(first, last);
    PrintRange(dc, info, first, last);
}

void CGAlarm::GetVisibleRect(CRect& rect) {
    ParentVisibleRect(this, rect, false);
}

void CGAlarm::GetPrintVisibleRect(CRect& rect) {
    ParentVisibleRect(this, rect, true);
}

COLORREF CGAlarm::GetPrintForegroundColour() {
    return CGYAxis::IsColourPrinting() ? m_colour : kBlack;
}

// ---- CGAlarmGroup -----------------------------------------------------------------------------

CGAlarmGroup::CGAlarmGroup(CGCore* parent, int id, DWORD state)
    : CGGroup(parent, id, state, 0, 0, 0, 0, 0, 1, kGroupBackground) {}

// Fills the group's whole rectangle, not just the part for first..last, then draws the visible
// strips over it. They get the same first as the summary, which StepBits insists on.
void CGAlarmGroup::DrawRange(CDC* dc, long long first, long long last) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, GetBackgroundColour());
    SummariseSteps(first, last);
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        auto* strip = dynamic_cast<CGAlarm*>(GetChild(i));
        if (strip && (strip->GetState() & GS_VISIBLE)) strip->DrawRange(dc, first, last);
    }
    ClearSteps();
}

void CGAlarmGroup::ClearSteps() {
    m_stepBits.clear();
    // A size of 0 is what marks the summary as absent: StepBits then matches no step, and
    // StepMayHaveAlarm answers true.
    m_stepSize = 0;
}

// Leaves no summary when the visible strips differ in channel or time axis, or when the range is
// empty or starts below 0. The strips then read the channel themselves, so the result is slower
// drawing, not missing bars.
void CGAlarmGroup::SummariseSteps(long long first, long long last) {
    ClearSteps();
    CGChannel* channel = nullptr;
    CGXAxis* time = nullptr;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        auto* strip = dynamic_cast<CGAlarm*>(GetChild(i));
        if (!strip || !(strip->GetState() & GS_VISIBLE)) continue;
        // One channel and one time axis for the whole group, as the window
        // builds it.
        if (channel && (strip->GetChannel() != channel || strip->GetTimeAxis() != time)) return;
        channel = strip->GetChannel();
        time = strip->GetTimeAxis();
    }
    if (!channel || !time || first < 0 || last < first) return;
    auto* trend = dynamic_cast<CGTrendAxis*>(time);
    const long long z = trend ? trend->GetZoom() : 1;
    const long long step = z > 1 ? z : 1;
    last = std::min<long long>(last, channel->GetSampleCount64() - 1);
    if (last < first) return;
    // One byte per started step: 10..25 in steps of 5 gives 15 / 5 + 1 = 4 bytes, for the steps at
    // 10, 15, 20 and 25.
    m_stepBits.resize(static_cast<size_t>((last - first) / step + 1));
    size_t k = 0;
    if (step == 1) {
        for (long long a = first; a <= last; ++a) {
            int alarms = 0, status = 0;
            channel->GetStatusAt(a, &alarms, &status);
            m_stepBits[k++] = static_cast<uint8_t>(alarms & 0xFF);
        }
    } else {
        // The last step is asked for at full length even past last, just as FillRuns passes it on,
        // so both ways of drawing test the same samples.
        for (long long a = first; a <= last; a += step)
            m_stepBits[k++] = static_cast<uint8_t>(channel->GetAlarmBitsInRange(a, a + step - 1));
    }
    m_stepFirst = first;
    m_stepSize = step;
}

// False is a firm no; true may just mean not known. With a summary from 100 in steps of 10,
// 120..129 is looked up as byte 2, while 125..134 straddles two steps and gets true.
bool CGAlarmGroup::StepMayHaveAlarm(long long from, long long to) const {
    if (m_stepSize <= 1 || to - from + 1 != m_stepSize || from < m_stepFirst ||
        (from - m_stepFirst) % m_stepSize != 0)
        return true;
    const long long k = (from - m_stepFirst) / m_stepSize;
    return k >= static_cast<long long>(m_stepBits.size()) || m_stepBits[k];
}

// The pointer goes into the group's own vector and holds until the next SummariseSteps or
// ClearSteps. A shorter last is fine, since byte k belongs to the step at first + k * step.
const uint8_t* CGAlarmGroup::StepBits(long long first, long long last, long long step) const {
    if (m_stepSize != step || first != m_stepFirst || last < first) return nullptr;
    if ((last - first) / step >= static_cast<long long>(m_stepBits.size())) return nullptr;
    return m_stepBits.data();
}

void CGAlarmGroup::DrawTree(CDC* dc) {
    CGXAxis* time = nullptr;
    if (auto* strip = dynamic_cast<CGAlarm*>(GetFirstChild())) time = strip->GetTimeAxis();
    // An empty range to begin with, so that a group whose first child gives no time axis gets no
    // summary.
    long long first = 0, last = -1;
    if (time) time->GetVisibleIndexRange(first, last);
    SummariseSteps(first, last);
    CGGroup::DrawTree(dc);
    // The samples may change before the next drawing, so the bytes must not outlive this one.
    ClearSteps();
}

void CGAlarmGroup::SetStripHeight(int height) {
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* strip = dynamic_cast<CGPrimitive*>(GetChild(i))) strip->SetHeight(height);
}

// Handing one channel to all the strips keeps the condition under which SummariseSteps can share
// its reading.
void CGAlarmGroup::SetChannel(CGChannel* channel) {
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* strip = dynamic_cast<CGAlarm*>(GetChild(i))) strip->SetChannel(channel);
}

void CGAlarmGroup::SetForegroundColour(COLORREF colour) {
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* strip = dynamic_cast<CGPrimitive*>(GetChild(i)))
            strip->SetForegroundColour(colour);
}

// Stacks the visible strips downwards and takes the sum of their heights as the group's own;
// hidden ones leave no gap. Strips span the full scrolled content, not just the part in view.
void CGAlarmGroup::ArrangeChildren() {
    CGGraphScreen* screen = ScreenAbove(this);
    const int width = screen ? screen->m_contentWidth : GetWidth();
    int y = 0;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        auto* strip = dynamic_cast<CGPrimitive*>(GetChild(i));
        if (!strip || !(strip->GetState() & GS_VISIBLE)) continue;
        strip->SetPositionAndSize(0, y, width, strip->GetHeight());
        y += strip->GetHeight();
    }
    SetPositionAndSize(0, 0, width, y);
}

void CGAlarmGroup::ArrangePrintChildren(int scale) {
    CGGraphScreen* screen = ScreenAbove(this);
    const int width = screen ? screen->GetPrintWidth() : GetPrintWidth();
    int y = 0;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        auto* strip = dynamic_cast<CGPrimitive*>(GetChild(i));
        if (!strip || !(strip->GetState() & GS_VISIBLE)) continue;
        // Multiplies before dividing, as 5 / 4 alone would be 1 in integers: height 10 at scale 3
        // gives 150 / 4 = 37.
        strip->SetPrintRect(0, y, width, scale * strip->GetHeight() * 5 / 4);
        y += strip->GetPrintHeight();
    }
    SetPrintRect(0, 0, width, y);
}

void CGAlarmGroup::GetVisibleRect(CRect& rect) {
    ParentVisibleRect(this, rect, false);
}

void CGAlarmGroup::GetPrintVisibleRect(CRect& rect) {
    ParentVisibleRect(this, rect, true);
}

// ---- CGAlarmGroupManager ----------------------------------------------------------------------

CGAlarmGroupManager::CGAlarmGroupManager(CGCore* screen, int id, DWORD state)
    : CGGroup(screen, id, state, 0, 0, 0, 0, 0, 1, kGroupBackground) {
    // The screen learns of its manager here, so the parent passed in must already be the screen.
    if (auto* s = dynamic_cast<CGGraphScreen*>(screen)) s->SetAlarmContainer(this);
}

CGAlarmGroupManager::~CGAlarmGroupManager() {
    // Clears the screen's pointer just when it still names this manager; another one registered
    // since then stays.
    if (auto* s = dynamic_cast<CGGraphScreen*>(GetParent()); s && s->GetAlarmContainer() == this)
        s->SetAlarmContainer(nullptr);
}

// The null answer lets the setters below ignore a number with no group behind it, and covers a
// negative m_selected.
CGAlarmGroup* CGAlarmGroupManager::GetGroup(int n) const {
    return n < 0 ? nullptr : dynamic_cast<CGAlarmGroup*>(GetChild(n));
}

void CGAlarmGroupManager::SetGroupChannel(int n, CGChannel* channel) {
    if (CGAlarmGroup* g = GetGroup(n)) g->SetChannel(channel);
}

void CGAlarmGroupManager::SetGroupColour(int n, COLORREF colour) {
    if (CGAlarmGroup* g = GetGroup(n)) g->SetForegroundColour(colour);
}

void CGAlarmGroupManager::SetGroupState(int n, DWORD state) {
    if (CGAlarmGroup* g = GetGroup(n)) g->SetState(state);
}

void CGAlarmGroupManager::SetStripHeight(int height) {
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (CGAlarmGroup* g = GetGroup(i)) g->SetStripHeight(height);
}

// Back to front: later visits paint over earlier ones, so the selected group ends on top. With
// four shown groups and 2 selected the order is 3, 1, 0, 2.
template <typename Visit> void CGAlarmGroupManager::ForEachGroupInOrder(Visit visit) {
    const int n = GetChildCount();
    auto shown = [](CGAlarmGroup* g) { return g && (g->GetState() & GS_VISIBLE); };
    for (int i = n - 1; i >= 0; --i)
        if (i != m_selected && shown(GetGroup(i))) visit(GetGroup(i));
    if (shown(GetGroup(m_selected))) visit(GetGroup(m_selected));
}

// Skips a group that one later group hides completely, saving its channel reads. The covering
// group must fill its background, or the one below would show through; cover pieced together from
// several groups is not detected.
template <typename Visit> void CGAlarmGroupManager::ForEachGroupSeen(Visit visit) {
    std::vector<CGAlarmGroup*> order;
    ForEachGroupInOrder([&](CGAlarmGroup* g) { order.push_back(g); });
    std::vector<CRect> rects(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->GetRectInRoot(rects[i]);
    for (size_t i = 0; i < order.size(); ++i) {
        bool covered = false;
        for (size_t j = i + 1; j < order.size() && !covered; ++j)
            covered = order[j]->GetBackgroundFlag() == 1 && rects[j].left <= rects[i].left &&
                      rects[j].top <= rects[i].top && rects[j].right >= rects[i].right &&
                      rects[j].bottom >= rects[i].bottom;
        if (!covered) visit(order[i]);
    }
}

void CGAlarmGroupManager::DrawRange(CDC* dc, long long first, long long last) {
    if (!dc || !(GetEffectiveState() & GS_VISIBLE)) return;
    ForEachGroupSeen([&](CGAlarmGroup* g) { g->DrawRange(dc, first, last); });
}

void CGAlarmGroupManager::DrawTree(CDC* dc) {
    if (!dc || !(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    ClipDCToRect(dc, visible);
    ForEachGroupSeen([&](CGAlarmGroup* g) { g->DrawTree(dc); });
}

void CGAlarmGroupManager::PrintTree(CDC* dc, CPrintInfo* info) {
    if (!dc || !(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetPrintVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    // Visits hidden-behind groups too: the cover test compares screen rectangles, which say
    // nothing about the printed layout.
    ForEachGroupInOrder([&](CGAlarmGroup* g) { g->PrintTree(dc, info); });
}

void CGAlarmGroupManager::ArrangeChildren() {
    int width = 0, height = 0;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        CGAlarmGroup* g = GetGroup(i);
        if (!g || !(g->GetState() & GS_VISIBLE)) continue;
        width = std::max(width, g->GetWidth());
        height = std::max(height, g->GetHeight());
    }
    CGPrimitive* parent = PrimitiveParent(this);
    const int parentHeight = parent ? parent->GetHeight() : height;
    // Groups place themselves at 0, 0 and so overlap; the manager needs just the largest width and
    // height. It sits on the parent's bottom edge: groups of 40 and 60 in a parent of 300 give y
    // 240 and height 60.
    SetPositionAndSize(0, parentHeight - height, width, height);
}

// Groups go first because ArrangeChildren reads the sizes they work out. A hidden manager is left
// as it was, so it needs arranging again once shown.
void CGAlarmGroupManager::ArrangeTree() {
    if (!(GetState() & GS_VISIBLE)) return;
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (CGAlarmGroup* g = GetGroup(i)) g->ArrangeTree();
    ArrangeChildren();
}

// The scale is not needed here, as the groups' print heights already contain it; they must have
// been arranged for print before this call.
void CGAlarmGroupManager::ArrangePrintChildren(int) {
    int width = 0, height = 0;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        CGAlarmGroup* g = GetGroup(i);
        if (!g || !(g->GetState() & GS_VISIBLE)) continue;
        width = std::max(width, g->GetPrintWidth());
        height = std::max(height, g->GetPrintHeight());
    }
    CGPrimitive* parent = PrimitiveParent(this);
    const int parentHeight = parent ? parent->GetPrintHeight() : height;
    SetPrintRect(0, parentHeight - height, width, height);
}

void CGAlarmGroupManager::ArrangePrintTree(int scale) {
    if (!(GetState() & GS_VISIBLE)) return;
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (CGAlarmGroup* g = GetGroup(i)) g->ArrangePrintTree(scale);
    ArrangePrintChildren(scale);
}
