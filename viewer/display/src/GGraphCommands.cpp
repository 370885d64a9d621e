// The Graph window's callbacks.
#include "GGraphCommands.h"

#include "GAxisSelector.h"
#include "GGraphCursor.h"
#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GTrip.h"
#include "GViewerToolbar.h"
#include "GWave.h"
#include "GWaveParts.h"
#include "GYAxis.h"

#include "gadget/GPageController.h"
#include "gadget/GRoot.h"
#include "gadget/GScale.h"
#include "gadget/GSpreader.h"

#include "platform/Cursor.h"

#include <cmath>

namespace graphcmd {

namespace {

constexpr int kGroups = 50;
constexpr int kPositions = CGKQGroupData::kSlots;
// The zoom step at or below which StoreZoom sets the zoom-in button to state 1.
constexpr int kSmallestZoom = -20;

// The callback data is the address of a document pointer, not the document, so each callback sees
// the document that pointer holds at that moment. Either level may be null.
CGKQDocument* DocumentOf(void* data) {
    return data ? *static_cast<CGKQDocument**>(data) : nullptr;
}

// The pane a gadget belongs to, with the document and the pane's record of
// the current group; every pointer is checked by `ok`.
struct PaneContext {
    CGKQWave* wave = nullptr;
    CGKQDocument* document = nullptr;
    LONG* record = nullptr;
    // Not tested by ok() directly: record is set only when a group exists, so a non-null record
    // implies a group.
    CGKQGroupData* group = nullptr;

    PaneContext(CGPrimitive* gadget, void* data) {
        // The pane is looked for among the gadget's ancestors first; a callback fired by the pane
        // itself finds it in the second step.
        wave =
            gadget ? dynamic_cast<CGKQWave*>(gadget->FindAncestorOfKind(GRECORD(CGWave))) : nullptr;
        if (!wave && gadget) wave = dynamic_cast<CGKQWave*>(gadget);
        document = DocumentOf(data);
        group = document ? document->CurrentGroup() : nullptr;
        // A pane index outside the group's panes leaves record null, which makes ok() fail instead
        // of letting a callback write outside the record.
        if (wave && group && wave->GetPaneIndex() >= 0 &&
            wave->GetPaneIndex() < CGKQGroupData::kPanes)
            record = group->Pane(wave->GetPaneIndex());
    }
    bool ok() const { return wave && document && record; }

    // Stores a pane word; the document is modified only by a change.
    bool Store(int word, LONG value) const {
        // Needs ok() to hold. Storing an equal value leaves the modified flag alone, so choosing
        // the current setting again does not mark the document.
        if (record[word] == value) return false;
        record[word] = value;
        document->SetModifiedFlag(TRUE);
        return true;
    }
    // The display setting at pane position j; none for a position outside
    // 0..31 or a slot that names no channel.
    CGKQChannelDispSetting* Channel(int j) const {
        if (j < 0 || j >= kPositions) return nullptr;
        return group->SlotAt(record[pane::kSlots + j]);
    }
    LONGLONG Interval() const {
        // One factor is widened before multiplying, so the product is formed in 64 bits even when
        // it exceeds a LONG.
        return static_cast<LONGLONG>(record[pane::kInterval]) * record[pane::kFactor];
    }
    // The pane arranged, drawn again and shown on screen.
    void Redraw() const {
        wave->ArrangeTree();
        wave->Refresh();
    }
    CWnd* Window() const { return wave->GetWindow(); }
};

bool SameTime(const KQTime& a, const KQTime& b) {
    return a.seconds == b.seconds && a.milliseconds == b.milliseconds;
}

// Accepts a null pane, so callbacks may call it before they have tested ok().
CGAxisBox* AxisBoxOf(CGKQWave* wave) {
    CGKQWaveControl* strip = wave ? wave->GetControlStrip() : nullptr;
    return strip ? strip->GetAxisBox() : nullptr;
}

// The selected channel taken from the axis box's value.
void SelectChannel(const PaneContext& p, CGAxisBox* box) {
    // v starts at -1, the value used for no selection. The pane is arranged but not drawn, so each
    // caller refreshes what it needs afterwards. The pane's own window is left out of the
    // notification because its state has been updated directly.
    int v = -1;
    box->GetIntValue(v);
    p.Store(pane::kSelected, v);
    p.wave->SetSelectedChannel(v);
    p.wave->ArrangeTree();
    p.document->NotifyRootsExceptWindow(p.Window(), GN_SELECTED_CHANNEL, p.document);
}

void StoreZoom(const PaneContext& p, int step) {
    p.Store(pane::kZoom, step);
    p.wave->SetZoom(step);
    // The zoom is read back from the pane, so the buttons reflect the step in force there. Zooming
    // in goes towards smaller steps and stops at kSmallestZoom; zooming out stops at the limit the
    // pane reports.
    const int zoom = p.wave->GetZoom();
    const int limit = p.wave->GetMaxZoomStep(pane::kZoomSteps, pane::kZoomStepCount);
    CGKqToolBarManager* area = p.wave->GetToolBarArea();
    if (auto* in =
            area ? static_cast<CGPrimitive*>(area->FindDescendantById(IDG_ZOOM_IN)) : nullptr)
        in->SetState(zoom <= kSmallestZoom ? 1 : 3);
    if (auto* out =
            area ? static_cast<CGPrimitive*>(area->FindDescendantById(IDG_ZOOM_OUT)) : nullptr)
        out->SetState(zoom < limit ? 3 : 1);
    p.Redraw();
}

// A palette grey of a scale's level.
COLORREF GreyOf(CGPrimitive* scale) {
    double value = 0.0;
    scale->GetDoubleValue(value);
    // The value is cut to a whole level and copied into the three colour bytes: 128.7 becomes 128,
    // or 0x80, and the result is 0x02808080.
    const int g = static_cast<int>(value) & 0xFF;
    return static_cast<COLORREF>(g * 0x010101 + 0x02000000);
}

} // namespace

// Takes the first table entry below the step, which is the nearest one only while kZoomSteps runs
// from large to small. In a table 10, 5, 2 a step of 5 gives 2, and a step of 2 is returned
// unchanged.
int NextSmallerZoom(int step) {
    for (int k = 0; k < pane::kZoomStepCount; ++k)
        if (pane::kZoomSteps[k] < step) return pane::kZoomSteps[k];
    return step;
}

// The counterpart of NextSmallerZoom: it walks the same descending table from its small end, so
// the first entry above the step is the nearest. The largest step is returned unchanged.
int NextLargerZoom(int step) {
    for (int k = pane::kZoomStepCount - 1; k >= 0; --k)
        if (pane::kZoomSteps[k] > step) return pane::kZoomSteps[k];
    return step;
}

void OnPaneClicked(CGPrimitive* gadget, int, void* data) {
    PaneContext p(gadget, data);
    // Only the pane and the document are needed, not a record, so a pane can be made current even
    // when no group record is found for it.
    if (!p.wave || !p.document) return;
    if (p.wave->GetPaneIndex() != p.document->m_currentPane) {
        // Set before the notification, so that receivers reading the document find the new pane.
        // The choice of pane does not mark the document as modified.
        p.document->m_currentPane = p.wave->GetPaneIndex();
        p.document->NotifyAllRoots(GN_SELECTED_PANE, p.document);
    }
    p.wave->SetScrollTarget(p.wave->GetTrendGraph());
}

void OnShowAlarm(CGPrimitive* button, int, void* data) {
    PaneContext p(button, data);
    int v = 0;
    // A non-zero result from GetIntValue is treated as no value, and the callback leaves
    // everything as it was. The other callbacks use the same test.
    if (!p.ok() || button->GetIntValue(v) != 0) return;
    p.Store(pane::kShowAlarm, v);
    p.wave->SetShowAlarm(v);
    p.Redraw();
    p.document->NotifyRootsExceptWindow(p.Window(), GN_ALARM_DISPLAY, p.document);
}

void OnZoomIn(CGPrimitive* button, int, void* data) {
    PaneContext p(button, data);
    if (!p.ok()) return;
    StoreZoom(p, NextSmallerZoom(p.wave->GetZoom()));
}

void OnZoomOut(CGPrimitive* button, int, void* data) {
    PaneContext p(button, data);
    if (!p.ok()) return;
    int step = NextLargerZoom(p.wave->GetZoom());
    const int limit = p.wave->GetMaxZoomStep(pane::kZoomSteps, pane::kZoomStepCount);
    // The next table step may lie beyond what the pane allows: with a next step of 50 and a limit
    // of 30, the zoom becomes 30, which need not be a table entry.
    if (step > limit) step = limit;
    StoreZoom(p, step);
}

void OnZoneSelector(CGPrimitive* selector, int, void* data) {
    PaneContext p(selector, data);
    int index = -1;
    if (!p.ok() || selector->GetIntValue(index) != 0) return;
    const int code = CGWave::ButtonToZone(index);
    // Zero stands for a button without a zone; the pane and its record then keep the zone they
    // have.
    if (code == 0) return;
    p.wave->SetZone(code);
    p.Store(pane::kZone, code);
    p.Redraw();
}

void OnGridSelector(CGPrimitive* selector, int, void* data) {
    PaneContext p(selector, data);
    int v = 0;
    if (!p.ok() || selector->GetIntValue(v) != 0) return;
    p.wave->SetGrid(v);
    p.Store(pane::kGridPattern, v);
    // A new grid pattern moves nothing, so a refresh is enough, without the arranging that Redraw
    // does first.
    p.wave->Refresh();
}

void OnClip(CGPrimitive* button, int, void* data) {
    PaneContext p(button, data);
    int v = 0;
    if (!p.ok() || button->GetIntValue(v) != 0) return;
    p.wave->SetClip(v);
    p.Store(pane::kClip, v);
    p.Redraw();
}

void OnCursorButton(CGPrimitive* button, int, void* data) {
    PaneContext p(button, data);
    if (!p.ok()) return;
    CGKQDocument* d = p.document;
    // Milliseconds of -1 mark a cursor that is not placed. Both must be placed, even though only
    // one of them is moved.
    if (d->m_cursorA.milliseconds == -1 || d->m_cursorB.milliseconds == -1) return;
    const int id = button->GetId();
    const bool onA = id == IDG_CURSOR_A_LEFT || id == IDG_CURSOR_A_RIGHT;
    const int forward = id == IDG_CURSOR_A_RIGHT || id == IDG_CURSOR_B_RIGHT ? 1 : 0;
    // Rejects any other button before a cursor is chosen; without it, an unknown id would be
    // handled as cursor B moving backward.
    if (!onA && id != IDG_CURSOR_B_LEFT && id != IDG_CURSOR_B_RIGHT) return;
    const LONG s0 = p.record[pane::kStartSeconds], ms0 = p.record[pane::kStartMs];
    const LONGLONG g = p.Interval();
    const LONGLONG count = p.record[pane::kDataCount];
    const LONGLONG i =
        onA ? d->CursorAToIndex(s0, ms0, g, count) : d->CursorBToIndex(s0, ms0, g, count);
    // A negative index means the cursor has no sample in this pane's data, so there is no place to
    // start the search from.
    if (i < 0) return;
    const KQTime t = p.group->FindStatusChange(i, p.wave->GetPaneIndex(), forward);
    KQTime& cursor = onA ? d->m_cursorA : d->m_cursorB;
    // Two ways of not having moved: the search returned its starting sample, or the time the
    // cursor already has. They can differ when the cursor's time lies between two samples of this
    // pane.
    if (SameTime(t, IndexToTime(s0, ms0, i, g)) || SameTime(t, cursor)) return;
    cursor = t;
    d->m_selectAll = 0;
    d->SetModifiedFlag(TRUE);
    // The pane's own window is notified too, as its cursor has not been moved yet; only the
    // document has changed so far.
    d->NotifyAllRoots(onA ? GN_CURSOR_A : GN_CURSOR_B, d);
}

void OnAxisDroppedOnBox(CGPrimitive* box, int, void* data) {
    PaneContext p(box, data);
    auto* axis = dynamic_cast<CGYAxis*>(GetDroppedGadget());
    CGKQWaveform* graph = p.ok() ? p.wave->GetTrendGraph() : nullptr;
    // Accepts only an axis of this pane's own graph, since the axis number is used as a position
    // in this pane's record.
    if (!axis || !graph || axis->GetParent() != graph) return;
    CGKQChannelDispSetting* channel = p.Channel(axis->GetIndexOfKind(GRECORD(CGYAxis)));
    if (!channel) return;
    // Only the channel setting is changed; the GN_REFRESH sent afterwards makes the windows take
    // it up. OnButtonDroppedOnGraph sets the same flag to 1 for the opposite move.
    channel->SetYAxis(0);
    p.document->SetModifiedFlag(TRUE);
    p.document->NotifyAllRoots(GN_REFRESH, p.document);
}

void OnButtonDroppedOnGraph(CGPrimitive* graph, int, void* data) {
    PaneContext p(graph, data);
    auto* button = dynamic_cast<CGAxisButton*>(GetDroppedGadget());
    CGAxisBox* box = AxisBoxOf(p.wave);
    // The button must come from this pane's own axis box, because its number is looked up in this
    // pane's record.
    if (!p.ok() || !button || !box || button->GetParent() != box) return;
    CGKQChannelDispSetting* channel = p.Channel(button->GetIndexOfKind(GRECORD(CGAxisButton)));
    if (!channel) return;
    channel->SetYAxis(1);
    p.document->SetModifiedFlag(TRUE);
    p.document->NotifyAllRoots(GN_REFRESH, p.document);
}

void OnCurtain(CGPrimitive* button, int, void* data) {
    PaneContext p(button, data);
    int v = 0;
    if (!p.ok() || button->GetIntValue(v) != 0) return;
    p.record[pane::kCurtain] = v;
    p.document->SetModifiedFlag(TRUE);
}

void OnGraphCursorMoved(CGPrimitive* gadget, int, void* data) {
    PaneContext p(gadget, data);
    auto* cursor = dynamic_cast<CGGraphCursor*>(gadget);
    if (!p.ok() || !cursor) return;
    CGKQDocument* d = p.document;
    const LONG s0 = p.record[pane::kStartSeconds], ms0 = p.record[pane::kStartMs];
    const LONGLONG g = p.Interval();
    const LONGLONG count = p.record[pane::kDataCount];
    int code = 0;
    // The comparison is made on sample indexes, not times. A cursor that was not moved thus keeps
    // its exact time in the document, even one lying between two of this pane's samples, instead
    // of being rounded to a sample.
    if (cursor->GetCursorA() != d->CursorAToIndex(s0, ms0, g, count)) {
        d->m_cursorA = IndexToTime(s0, ms0, cursor->GetCursorA(), g);
        d->m_selectAll = 0;
        d->SetModifiedFlag(TRUE);
        code = GN_CURSOR_A;
    }
    if (cursor->GetCursorB() != d->CursorBToIndex(s0, ms0, g, count)) {
        d->m_cursorB = IndexToTime(s0, ms0, cursor->GetCursorB(), g);
        d->m_selectAll = 0;
        d->SetModifiedFlag(TRUE);
        code = GN_CURSOR_B;
    }
    // Neither cursor is on a new sample, so no pane has to draw again.
    if (code == 0) return;
    // The other panes draw their cursors through the window's one context.
    CGRoot* root = p.wave->GetRoot();
    if (root) root->AcquireDC();
    // The pane that moved the cursor already shows it and is skipped. Its siblings are told within
    // the window, and the other windows through the document.
    if (auto* container = dynamic_cast<CGPrimitive*>(p.wave->GetParent()))
        container->NotifyChildrenExcept(p.wave, code, d);
    if (root) root->ReleaseDC();
    d->NotifyRootsExceptWindow(p.Window(), code, d);
}

void OnAxisBoxChanged(CGPrimitive* box, int, void* data) {
    PaneContext p(box, data);
    auto* axisBox = dynamic_cast<CGAxisBox*>(box);
    if (!p.ok() || !axisBox) return;
    SelectChannel(p, axisBox);
    // SelectChannel has arranged the pane; only the graph is drawn again, as the axis box reported
    // the change itself.
    if (CGKQWaveform* graph = p.wave->GetTrendGraph()) graph->Refresh();
}

void OnGridGrey(CGPrimitive* scale, int, void* data) {
    PaneContext p(scale, data);
    CGKQWaveform* graph = p.ok() ? p.wave->GetTrendGraph() : nullptr;
    CGGraphScreen* screen = graph ? graph->GetScreen() : nullptr;
    if (!screen) return;
    const COLORREF colour = GreyOf(scale);
    screen->SetForegroundColour(colour);
    p.Store(pane::kColour1, static_cast<LONG>(colour));
    screen->Refresh();
}

void OnBackgroundGrey(CGPrimitive* scale, int, void* data) {
    PaneContext p(scale, data);
    CGKQWaveform* graph = p.ok() ? p.wave->GetTrendGraph() : nullptr;
    if (!graph) return;
    const COLORREF colour = GreyOf(scale);
    graph->SetBackgroundColour(colour);
    p.Store(pane::kColour2, static_cast<LONG>(colour));
    // The whole graph is refreshed, whereas the grid colour in OnGridGrey needs only the screen.
    graph->Refresh();
}

void OnStripHandleReleased(CGPrimitive* handle, int, void* data) {
    PaneContext p(handle, data);
    // The handle is a direct child of the strip it resizes, so the final width is read from its
    // parent.
    auto* strip = handle ? dynamic_cast<CGKQWaveControl*>(handle->GetParent()) : nullptr;
    if (!p.ok() || !strip) return;
    p.record[pane::kStripWidth] = strip->GetWidth();
    p.document->SetModifiedFlag(TRUE);
}

void OnTripMoved(CGPrimitive* trip, int, void* data) {
    PaneContext p(trip, data);
    if (!p.ok() || !trip->GetParent()) return;
    const int k = trip->GetIndex();
    // Each channel owns two trips in a row: number 7 belongs to channel position 3 and, being odd,
    // is its second trip; number 6 is the first trip of the same channel.
    CGKQChannelDispSetting* channel = p.Channel(k / 2);
    double v = 0.0;
    if (!channel || trip->GetDoubleValue(v) != 0) return;
    if (k % 2 == 1) {
        // A trip released where it started leaves the document unmodified.
        if (channel->GetTrip2Value() == v) return;
        channel->SetTrip2Value(v);
    } else {
        if (channel->GetTrip1Value() == v) return;
        channel->SetTrip1Value(v);
    }
    p.document->SetModifiedFlag(TRUE);
}

void OnChannelCheck(CGPrimitive* check, int, void* data) {
    PaneContext p(check, data);
    int v = 0;
    if (!p.ok() || check->GetIntValue(v) != 0) return;
    const int s = check->GetIndex();
    CGKQChannelDispSetting* channel = p.Channel(s);
    if (!channel) return;
    channel->SetShown(v);
    p.document->SetModifiedFlag(TRUE);
    CGAxisBox* box = AxisBoxOf(p.wave);
    if (box)
        if (auto* button = static_cast<CGPrimitive*>(box->GetChild(s))) button->SetState(v ? 3 : 1);
    if (CGKQWaveform* graph = p.wave->GetTrendGraph()) graph->SetAxisState(s, v ? 3 : 0);
    if (box) {
        int selected = -1;
        box->GetIntValue(selected);
        // Hiding the selected channel passes the selection to another active button. Showing a
        // channel while none is selected selects it; in other cases the selection stays.
        if (selected == s && v == 0) {
            box->SetIntValue(box->FindActiveButton(s));
            SelectChannel(p, box);
        } else if (selected < 0 && v == 1) {
            box->SetIntValue(s);
            SelectChannel(p, box);
        }
    }
    p.Redraw();
    p.document->NotifyAllRoots(GN_REFRESH, p.document);
}

void OnZoneBarChanged(CGPrimitive* gadget, int, void* data) {
    PaneContext p(gadget, data);
    auto* button = dynamic_cast<CGAxisButton*>(gadget);
    CGAxisBox* box = AxisBoxOf(p.wave);
    if (!p.ok() || !button || !box) return;
    // The zone as the user left it, before the pane is arranged again.
    const double top = button->GetTopFraction();
    const double height = button->GetHeightFraction();
    if (CGKQChannelDispSetting* channel = p.Channel(button->GetIndex())) {
        // The button measures from the top, the stored zone in percent from the bottom. A top of
        // 0.1 with a height of 0.3 gives a lower bound of 60 and an upper bound of 90. Adding 0.5
        // before floor rounds to the nearest percent, so a result such as 59.999 still counts as
        // 60.
        channel->SetZoneLower(static_cast<int>(std::floor((1.0 - top - height) * 100.0 + 0.5)));
        channel->SetZoneUpper(static_cast<int>(std::floor((1.0 - top) * 100.0 + 0.5)));
        p.document->SetModifiedFlag(TRUE);
    }
    SelectChannel(p, box);
    p.Redraw();
}

void OnGroupTab(CGPrimitive* strip, int, void* data) {
    CGKQDocument* document = DocumentOf(data);
    int value = 0;
    if (!document || strip->GetIntValue(value) != 0 || value < 0 || value >= kGroups) return;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int old = document->m_currentGroup;
    // The new group is made current before its channels are loaded; the old number is kept so that
    // a failed load can be undone.
    document->m_currentGroup = value;
    if (document->LoadShownChannels(0)) {
        document->NotifyAllRoots(GN_CURRENT_GROUP, document);
        document->NotifyRootsExceptWindow(strip->GetWindow(), GN_CURSOR_B, document);
        // Choosing the tab of the group already shown loads it again but does not mark the
        // document as modified.
        if (value != old) document->SetModifiedFlag(TRUE);
    } else {
        // The new group's samples could not be read: document and windows
        // stay on the group they showed, whose channels are loaded.
        document->m_currentGroup = old;
        // After a failed reload of the same group there is nothing to go back to, so the second
        // load and the tab's reset are done only when the group differed.
        if (value != old) {
            document->LoadShownChannels(0);
            strip->SetIntValue(old);
        }
    }
    // Reached after success and failure alike, so the wait cursor never outlasts the load.
    SetCursor(previous);
}

} // namespace graphcmd
