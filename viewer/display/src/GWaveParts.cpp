/*
 * Fills one pane of the trend display from the document: the graph with its axes, trips and marks,
 * and the strip beside it with scales, axis buttons and channel check boxes. Graph and strip reach
 * each other through the enclosing pane, found by walking up the parents and then searching down
 * by id or class. What they show comes from the pane's record of LONG words in the document's
 * current group, whose slot words lead on to the channel settings. Notifications bring a code and
 * the document, and OnNotify maps the code to a refresh, 4 being the full one. The strip's refresh
 * also writes the selected axis back to the record.
 */
#include "GWaveParts.h"

#include "GComboYAxis.h"
#include "GGraphCursor.h"
#include "GKQMarkManager.h"
#include "GKQRootRecords.h"
#include "GMarkManager.h"
#include "GTrendAxis.h"
#include "GYAxis.h"

#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"

#include "gadget/GCheckButton.h"
#include "gadget/GRoot.h"
#include "gadget/GScale.h"
#include "gadget/GSpreader.h"

#include "platform/Flavour.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

GADGET_IMPLEMENT_CLASS(CGWaveform, CGTrendGraph);
GADGET_IMPLEMENT_CLASS(CGKQWaveform, CGWaveform);
GADGET_IMPLEMENT_CLASS(CGWaveControl, CGGroup);
GADGET_IMPLEMENT_CLASS(CGKQWaveControl, CGWaveControl);
GADGET_IMPLEMENT_CLASS(CGKqAxisBox, CGAxisBox);
GADGET_IMPLEMENT_CLASS(CGChannelBox, CGRowColumn);
GADGET_IMPLEMENT_CLASS(CGKQVWAlarm, CGAlarm);

const GClassRecord g_waveRecord = {"CGWave", GRECORD(CGRowColumn)};

// The walk starts at the gadget itself, so a pane passed in is its own answer, and null falls
// straight through to the null result.
CGCore* FindPaneOf(CGCore* gadget) {
    for (CGCore* node = gadget; node; node = node->GetParent())
        if (node->IsKindOf(&g_waveRecord)) return node;
    return nullptr;
}

// Callers read and also write through this pointer: the strip's refresh stores the selected axis
// in it. Null comes back for a gadget outside a pane, a null document, no current group or an
// index outside 0 to kPanes - 1, so the result has to be tested before use.
LONG* FindPaneRecord(CGCore* gadget, CGKQDocument* document) {
    // A dynamic_cast of null yields null, so a gadget without a pane needs no test of its own
    // here.
    auto* source = dynamic_cast<CGPaneRecordSource*>(FindPaneOf(gadget));
    if (!source || !document) return nullptr;
    int index = source->GetPaneIndex();
    CGKQGroupData* group = document->CurrentGroup();
    if (!group || index < 0 || index >= CGKQGroupData::kPanes) return nullptr;
    return group->Pane(index);
}

// The document is the parent of the root gadget. This is the way in for methods that are handed no
// document; a gadget that is not under a root gets null.
CGKQDocument* DocumentOf(CGPrimitive* gadget) {
    CGRoot* root = gadget ? gadget->GetRoot() : nullptr;
    return root ? dynamic_cast<CGKQDocument*>(root->GetParent()) : nullptr;
}

// Looks up in two steps: position i of the pane names a slot, and the slot names the setting in
// the current group. If the word at position 2 holds 7, the result is the group's slot 7. A word
// outside 0 to kSlots - 1 means the position is empty and gives null.
CGKQChannelDispSetting* PaneChannel(CGKQDocument* document, const LONG* record, int i) {
    if (!document || !record || i < 0 || i >= CGKQGroupData::kSlots) return nullptr;
    LONG slot = record[pane::kSlots + i];
    if (slot < 0 || slot >= CGKQGroupData::kSlots) return nullptr;
    CGKQGroupData* group = document->CurrentGroup();
    return group ? group->SlotAt(slot) : nullptr;
}

int GraphFontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

int GraphMarkStripHeight() {
    return kq::IsJapaneseBuild() ? 35 : 40;
}

// Slots count from 0 in the record and from 1 on screen: slot 4 gives W05 on both sides of the
// line break.
void PaneSlotHelpText(LONG slot, CString& out) {
    char text[32];
    std::snprintf(text, sizeof text, "W%02ld\nW%02ld", static_cast<long>(slot) + 1,
                  static_cast<long>(slot) + 1);
    out = text;
}

namespace {

// The boxes are looked up by these ids, so whoever creates them has to use the same numbers, or
// the strip and SetZone find no box.
constexpr int kAxisBoxId = 1230;
constexpr int kChannelBoxId = 1231;
// Gadget states as words.
constexpr DWORD kHidden = 0, kShown = GS_VISIBLE, kActive = GS_ACTIVE;

bool IsShown(CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}

// Tests the whole GS_ACTIVE mask, where IsShown is content with one matching bit: a state that
// holds just part of the mask does not count as active.
bool IsActive(CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_ACTIVE) == GS_ACTIVE;
}

// The axis box of the pane the gadget sits in.
CGAxisBox* PaneAxisBox(CGCore* gadget) {
    CGCore* pane = FindPaneOf(gadget);
    return pane ? dynamic_cast<CGAxisBox*>(pane->FindDescendantById(kAxisBoxId)) : nullptr;
}

// The zone word of a channel's axis button: top and height as fractions
// of the zone area, from the upper and lower percentages.
void ZoneFractions(CGKQChannelDispSetting* channel, double& top, double& height) {
    // Percentages count up from the bottom while the top fraction counts down from the upper edge.
    // Upper 80 and lower 30 give top 0.2 and height 0.5.
    top = (100 - channel->GetZoneUpper()) * 0.01;
    height = (channel->GetZoneUpper() - channel->GetZoneLower()) * 0.01;
}

// The time value of 2038-01-01 00:00:00 local time: day lines of a time
// axis must stay before it.
time_t Year2038Limit() {
    return CTime(2038, 1, 1, 0, 0, 0, -1).GetTime();
}

// Both pointers are used untested. Callers get here after PaneChannel has returned a channel,
// which it does only for a non-null document.
void ChannelLabel(CGKQDocument* document, CGKQChannelDispSetting* channel, CString& text) {
    text.Empty();
    channel->GetLabel(document->m_labelMode, text);
}

} // namespace

// ---- Trend graph -------------------------------------------------------------------------------

CGWaveform::CGWaveform(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int margin, int barWidth, int fontHeight, int sampleCount)
    : CGTrendGraph(parent, id, state, x, y, width, height, margin, barWidth, fontHeight,
                   sampleCount) {}

// Takes axis buttons from the same pane. The test of pane itself keeps two gadgets that are both
// outside a pane from matching as null equals null.
BOOL CGWaveform::CanAcceptDrop(CGPrimitive* source) {
    if (!source || !source->IsKindOf(GRECORD(CGAxisButton))) return FALSE;
    CGCore* pane = FindPaneOf(this);
    return pane && pane == FindPaneOf(source);
}

void CGWaveform::OnNotify(int, void*) {}

// Axis i belongs to child i of the axis box, so both must keep the same order. PZ_MULTI activates
// axes whose button is active and whose on-graph flag is set; PZ_AUTO makes axes with an active
// button visible but not active; the other codes in the range show the selected axis alone.
void CGWaveform::SetZone(int code) {
    SetZoneMode(code);
    // The mode has been stored by now; a code outside the range leaves the axis states as they
    // are.
    if (code < PZ_USER || code > PZ_AUTO) return;
    CGAxisBox* box = PaneAxisBox(this);
    for (int i = 0, n = GetYAxisCount(); i < n; ++i) {
        CGYAxis* axis = GetYAxis(i);
        // Without a box the button stays null and counts as inactive, which hides the axes in the
        // multi and auto modes.
        auto* button = box ? dynamic_cast<CGPrimitive*>(box->GetChild(i)) : nullptr;
        DWORD state = 0;
        if (code == PZ_MULTI)
            state = IsActive(button) && axis->GetOnGraph() ? kActive : kHidden;
        else if (code == PZ_AUTO)
            state = IsActive(button) ? kShown : kHidden;
        else
            state = i == m_selectedAxis ? kShown : kHidden;
        axis->SetState(state);
    }
}

// Tries the table from its last entry backwards on the live axis and returns the last zoom whose
// day lines all stay within the limit. With {1, 2, 5, 10}, if 10 and 5 fit and 2 runs past 2038,
// the answer is table[2] = 5. Entries of 1 or less are skipped, and 1 is the answer if the last
// entry already fails.
int CGWaveform::GetMaxZoomStep(const int* table, int count) {
    auto* axis = dynamic_cast<CGTrendAxis*>(GetTimeAxis());
    if (!axis || !table || count <= 0) return 1;
    const time_t limit = Year2038Limit();
    // Trying a zoom changes the real axis, so the current one is kept here and put back at the
    // end.
    const int z0 = axis->GetZoom();
    int answer = 1;
    bool limited = false;
    for (int i = count - 1; i >= 0 && !limited; --i) {
        const int z = table[i];
        if (z <= 1) continue;
        answer = z;
        axis->SetZoom(z);
        axis->UpdateRange();
        const double tick = axis->GetTickInterval();
        const double span = (axis->GetRightValue() - axis->GetLeftValue()) / tick;
        // Converting a non-finite double to an integer is undefined, so such an axis is passed
        // over before the cast. Its zoom still stands as the answer, having been stored above.
        if (!(tick > 0) || !std::isfinite(span) || !std::isfinite(axis->GetLeftValue())) continue;
        const long long n = static_cast<long long>(std::ceil(span)) + 1;
        // Rounds down to a whole tick at or before the left edge. That can start up to one tick
        // early, which the extra tick in n makes up for at the right edge.
        const double first = std::floor(axis->GetLeftValue() / tick) * tick;
        // A tick's day: the first day line past the limit ends the search
        // (the days only grow with k).
        for (long long k = 0; k <= n; ++k) {
            // 86400 seconds make a day, so an offset of 90000 lies in day 1 and its day line is
            // 86400 seconds after the base time.
            const double day = std::floor((first + k * tick) / 86400.0);
            if (static_cast<double>(axis->GetBaseTime()) + day * 86400.0 >
                static_cast<double>(limit)) {
                // This zoom is too wide, so the answer steps back to the entry tried before it.
                answer = i + 1 < count ? table[i + 1] : 1;
                limited = true;
                break;
            }
        }
    }
    axis->SetZoom(z0);
    // Setting the zoom alone is not enough: the range still belongs to the last zoom tried until
    // it is updated.
    axis->UpdateRange();
    return answer;
}

CGKQWaveform::CGKQWaveform(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int margin, int barWidth, int fontHeight, int sampleCount)
    : CGWaveform(parent, id, state, x, y, width, height, margin, barWidth, fontHeight,
                 sampleCount) {
    SetLineWidth(1);
}

// The count lives in three places, the graph, its screen and its cursor gadget, and is set here in
// all of them so that they agree.
void CGKQWaveform::UpdateSampleCount(CGKQDocument* document) {
    LONG* record = FindPaneRecord(this, document);
    if (!record) return;
    // A negative count in the record is taken as no samples.
    const LONG count = std::max<LONG>(record[pane::kDataCount], 0);
    m_sampleCount = count;
    if (CGGraphScreen* screen = GetScreen()) {
        screen->SetSampleCount(count);
        if (auto* cursor = dynamic_cast<CGGraphCursor*>(screen->GetCursorGadget()))
            cursor->SetSampleCount(count);
    }
}

// Positions without a channel are reset explicitly in the loops below, so that nothing stays
// behind from a group shown earlier.
void CGKQWaveform::RefreshFromDocument(CGKQDocument* document) {
    LONG* record = FindPaneRecord(this, document);
    if (!record) return;
    UpdateSampleCount(document);
    CGGraphScreen* screen = GetScreen();

    // The time axis: the pane's first sample, or the file's start for a
    // pane that has neither a start nor samples.
    LONG startSeconds = record[pane::kStartSeconds], startMs = record[pane::kStartMs];
    if (startSeconds == 0 && record[pane::kDataCount] == 0) {
        startSeconds = document->m_facts.startTime.seconds;
        startMs = document->m_facts.startTime.milliseconds;
    }
    // Widened to 64 bits before the multiplication, so the product cannot overflow a LONG. An
    // interval of 500 with factor 10 gives 5000, which the axis receives as 5.0.
    const LONGLONG interval =
        static_cast<LONGLONG>(record[pane::kInterval]) * record[pane::kFactor];
    if (auto* axis = dynamic_cast<CGTrendAxis*>(GetTimeAxis())) {
        axis->SetStartTime(startSeconds, startMs * 0.001);
        axis->SetSampleInterval(static_cast<double>(interval) * 0.001);
    }
    // The document converts its two cursors to sample indexes of this pane. It gets the record's
    // own start words here, not the file start that may stand in for them on the axis.
    if (screen)
        if (auto* cursor = dynamic_cast<CGGraphCursor*>(screen->GetCursorGadget()))
            cursor->SetCursors(
                document->CursorAToIndex(record[pane::kStartSeconds], record[pane::kStartMs],
                                         interval, record[pane::kDataCount]),
                document->CursorBToIndex(record[pane::kStartSeconds], record[pane::kStartMs],
                                         interval, record[pane::kDataCount]));

    // Waveforms and alarm strips.
    for (int i = 0; i < CGKQGroupData::kSlots; ++i) {
        CGKQChannelDispSetting* channel = PaneChannel(document, record, i);
        if (!channel) {
            SetAxisChannel(i, nullptr);
            SetAxisState(i, 0);
            continue;
        }
        SetAxisChannel(i, channel);
        SetAxisColour(i, channel->GetColour());
        SetAxisState(i, channel->IsShown() ? kActive : kHidden);
    }
    SetZoom(record[paneword::kZoom]);

    // Value axes.
    for (int i = 0, n = std::min(GetYAxisCount(), CGKQGroupData::kSlots); i < n; ++i) {
        CGYAxis* axis = GetYAxis(i);
        CGKQChannelDispSetting* channel = PaneChannel(document, record, i);
        // An empty position keeps its axis gadget but takes it off the graph and hides it.
        if (!channel) {
            axis->SetOnGraph(0);
            axis->SetState(0);
            continue;
        }
        CString unit, label, help;
        channel->GetUnitText(unit);
        // The brackets are added here because the axis prints the unit as given. An empty unit
        // stays empty, so that the caption does not end in a bare pair of brackets.
        axis->SetUnit(unit.IsEmpty() ? "" : static_cast<const char*>("[" + unit + "]"));
        ChannelLabel(document, channel, label);
        axis->SetText(label);
        axis->SetOnGraph(channel->GetYAxis());
        if (auto* combo = dynamic_cast<CGComboYAxis*>(axis))
            combo->SetScaleKind(channel->GetScaleForm());
        axis->SetDoubleRange(channel->GetScaleLower(), channel->GetScaleUpper());
        axis->SetForegroundColour(channel->GetColour());
        axis->SetState(channel->IsShown() ? kActive : kHidden);
        // Has to come after SetDoubleRange: this call works out the label format from the range
        // and the major step set there.
        axis->SetExponentFormat(channel->GetNotation() == 1);
        PaneSlotHelpText(record[pane::kSlots + i], help);
        axis->SetHelpText(help);
    }

    SetAxisClip(record[paneword::kClip]);
    // The grid grey is the low byte of its colour word, the same byte the strip's grid scale is
    // set from.
    SetGridGrey(record[pane::kColour1] & 0xFF);
    SetBackgroundColour(static_cast<COLORREF>(record[pane::kColour2]));
    if (screen) screen->ShowAlarms(record[paneword::kShowAlarm]);
    SelectAxis(record[pane::kSelected]);

    // Trip lines; a position without a channel keeps its trips off at the
    // default levels.
    for (int i = 0; i < CGKQGroupData::kSlots; ++i) {
        CGKQChannelDispSetting* channel = PaneChannel(document, record, i);
        if (!channel) {
            SetTrip1(i, 0, 0, 0, 22.0);
            SetTrip2(i, 0, 0, 0, -22.0);
            continue;
        }
        const int exponent = channel->GetNotation() == 1;
        SetTrip1(i, channel->GetTrip1Enable(), exponent, channel->GetDecimals(),
                 channel->GetTrip1Value());
        SetTrip2(i, channel->GetTrip2Enable(), exponent, channel->GetDecimals(),
                 channel->GetTrip2Value());
    }

    if (auto* marks = dynamic_cast<CGMarkManager*>(GetMarkStrip())) {
        marks->SetGroupFilter(document->m_currentGroup);
        // Marks are cleared before the rebuild so that flags of the earlier contents do not
        // remain. A strip that is a plain CGMarkManager is left empty.
        marks->ClearMarks();
        if (auto* flags = dynamic_cast<CGKQMarkManager*>(marks))
            flags->RebuildFromDocument(document, record);
    }
}

// Changes the label texts and nothing else, which spares ranges, trips and marks the work of a
// full refresh.
void CGKQWaveform::UpdateAxisLabels(CGKQDocument* document) {
    LONG* record = FindPaneRecord(this, document);
    if (!record) return;
    // The clamp keeps a bad count word from running the loop past the pane's positions.
    const int count = std::clamp<LONG>(record[pane::kCount], 0, CGKQGroupData::kSlots);
    for (int i = count - 1; i >= 0; --i) {
        CGKQChannelDispSetting* channel = PaneChannel(document, record, i);
        CGYAxis* axis = GetYAxis(i);
        if (!channel || !axis) continue;
        CString label;
        ChannelLabel(document, channel, label);
        axis->SetText(label);
    }
    if (CGRoot* root = GetRoot()) root->RefreshGadget(this);
}

void CGKQWaveform::UpdateAlarmDisplay(CGKQDocument* document) {
    LONG* record = FindPaneRecord(this, document);
    CGGraphScreen* screen = GetScreen();
    if (record && screen) screen->ShowAlarms(record[paneword::kShowAlarm]);
}

void CGKQWaveform::RefreshMarks(CGKQDocument* document) {
    LONG* record = FindPaneRecord(this, document);
    if (!record) return;
    if (auto* marks = dynamic_cast<CGMarkManager*>(GetMarkStrip())) {
        marks->ClearMarks();
        if (auto* flags = dynamic_cast<CGKQMarkManager*>(marks))
            flags->RebuildFromDocument(document, record);
    }
    auto* pane = dynamic_cast<CGPrimitive*>(FindPaneOf(this));
    if (!pane) return;
    // The strip's height follows its flags, and the plot follows the strip.
    pane->ArrangeTree();
    // After a single pass the plot could still be laid out against the strip's former height.
    pane->ArrangeTree();
    if (CGRoot* root = GetRoot()) root->RefreshGadget(pane);
}

void CGKQWaveform::UpdateTimeMode(CGKQDocument* document) {
    if (!document) return;
    // The mask picks out bits 16 and 17, and the axis is relative only when that field holds 2:
    // 0x20000 qualifies, 0x10000 and 0x30000 do not.
    if (auto* axis = dynamic_cast<CGTrendAxis*>(GetTimeAxis()))
        axis->SetRelative((document->m_displayFormat & 0x30000) == 0x20000 ? 1 : 0);
    if (auto* flags = dynamic_cast<CGKQMarkManager*>(GetMarkStrip())) flags->UpdateMarkTexts();
    if (CGRoot* root = GetRoot()) root->RefreshGadget(this);
}

// Calls CGGraph by name, so an arrangement defined by a class between it and this one is not run.
// The next two methods do the same.
void CGKQWaveform::ArrangeChildren() {
    CGGraph::ArrangeChildren();
}
void CGKQWaveform::ArrangeTree() {
    CGGraph::ArrangeTree();
}
void CGKQWaveform::ArrangeYAxes() {
    CGGraph::ArrangeYAxes();
}

// The cast is unchecked: for the codes handled here the sender must pass the document as data. A
// null document is tolerated, since the helpers return early on it.
void CGKQWaveform::OnNotify(int code, void* data) {
    auto* document = static_cast<CGKQDocument*>(data);
    switch (code) {
    case 2:
        UpdateSampleCount(document);
        return;
    case 4:
        RefreshFromDocument(document);
        return;
    case 5:
    case 6:
    case 7:
        UpdateAxisLabels(document);
        return;
    case 11:
        UpdateAlarmDisplay(document);
        return;
    case 15:
        RefreshMarks(document);
        return;
    case 16:
        UpdateTimeMode(document);
        return;
    default:
        // Named directly to get past CGWaveform, whose empty handler would swallow the code.
        CGPrimitive::OnNotify(code, data);
    }
}

// ---- Control strip -----------------------------------------------------------------------------

CGWaveControl::CGWaveControl(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height)
    : CGGroup(parent, id, state, x, y, width, height, 0, 1, 0x025E5E5E) {}

// Lays the strip out from left to right: the two scales stacked in one column, then the axis
// stocker, then the handle. Here x is the left edge still free and w the width left over. At width
// 300 with scales 20 wide and a handle of 6, the stocker is given 274 starting at 20.
void CGWaveControl::PlaceParts() {
    int x = 0, w = GetWidth();
    const int h = GetHeight();
    if (IsShown(m_gridScale)) {
        m_gridScale->MoveTo(0, 0);
        m_gridScale->SetHeight(h / 2);
        x = m_gridScale->GetWidth();
    }
    if (IsShown(m_backgroundScale)) {
        const int top = m_gridScale ? m_gridScale->GetHeight() : 0;
        m_backgroundScale->MoveTo(0, top);
        // The lower scale takes whatever remains, so an odd height loses no pixel: 101 splits into
        // 50 and 51.
        m_backgroundScale->SetHeight(h - top);
        w -= m_backgroundScale->GetWidth();
    }
    if (m_axisStocker) {
        m_axisStocker->SetPositionAndSize(x, 0, w - (m_handle ? m_handle->GetWidth() : 0), h);
        m_axisStocker->ArrangeTree();
        // The width is read back after arranging, so the handle sits against the width the stocker
        // really has.
        x += m_axisStocker->GetWidth();
    }
    if (IsShown(m_handle)) {
        m_handle->MoveTo(x, 0);
        m_handle->SetHeight(h);
    }
}

void CGWaveControl::ArrangeTree() {
    // Goes first because ArrangeChildren adds up part widths, and the stocker's contents get
    // theirs during placement.
    PlaceParts();
    const int before = GetWidth();
    ArrangeChildren();
    // A width the limits changed lays the parts out again at the new one.
    if (GetWidth() != before) PlaceParts();
}

// Moves no part; it sets the limits of the strip's width and brings the width within them. The
// background scale is left out of the natural width because it shares the grid scale's column.
void CGWaveControl::ArrangeChildren() {
    CGAxisBox* box = GetAxisBox();
    const int natural = (box ? box->GetWidth() : 0) + (m_gridScale ? m_gridScale->GetWidth() : 0) +
                        (m_handle ? m_handle->GetWidth() : 0);
    int lower, upper;
    // A narrow strip is fixed at its natural width, with the handle visible but not active. A
    // wider one can be resized between the minimum and its natural width, capped at kMaximumWidth.
    if (natural < kFixedBelow) {
        lower = upper = natural;
        if (m_handle) m_handle->SetState(GS_VISIBLE);
    } else {
        lower = kMinimumWidth;
        upper = std::min(natural, kMaximumWidth);
        if (m_handle) m_handle->SetState(GS_ACTIVE);
    }
    if (m_handle) m_handle->SetIntRange(lower, upper);
    // The lower limit is applied last, so it wins should the upper one be smaller.
    SetWidth(std::max(std::min(GetWidth(), upper), lower));
}

void CGWaveControl::ArrangePrintTree(int scale) {
    if (m_axisStocker) m_axisStocker->SetPrintRect(0, 0, GetPrintWidth(), GetPrintHeight());
    ArrangePrintChildren(scale);
}

void CGWaveControl::ArrangePrintChildren(int scale) {
    // Only the axis selector is printed: the scales and the handle get no
    // room on paper.
    for (CGPrimitive* part :
         {static_cast<CGPrimitive*>(m_gridScale), static_cast<CGPrimitive*>(m_backgroundScale),
          static_cast<CGPrimitive*>(m_handle)})
        if (part) part->SetPrintRect(0, 0, 0, 0);
    if (m_axisStocker) m_axisStocker->ArrangePrintTree(scale);
}

CGAxisBox* CGWaveControl::GetAxisBox() {
    return dynamic_cast<CGAxisBox*>(FindDescendantById(kAxisBoxId));
}

CGChannelBox* CGWaveControl::GetChannelBox() {
    return dynamic_cast<CGChannelBox*>(FindDescendantById(kChannelBoxId));
}

void CGWaveControl::SetScaleValues(int gridLevel, int backgroundLevel) {
    if (m_gridScale) m_gridScale->SetIntValue(gridLevel);
    if (m_backgroundScale) m_backgroundScale->SetIntValue(backgroundLevel);
}

void CGWaveControl::ShowHandle(int show) {
    if (m_handle) m_handle->SetState(show ? kActive : kHidden);
}

CGKQWaveControl::CGKQWaveControl(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                 int height)
    : CGWaveControl(parent, id, state, x, y, width, height) {}

// The order matters: button states are set first, because the search for an active button further
// down depends on them.
void CGKQWaveControl::RefreshFromDocument(CGKQDocument* document) {
    LONG* record = FindPaneRecord(this, document);
    if (!record) return;
    // The low byte of a COLORREF is red, which for a grey background is also its grey level.
    SetScaleValues(record[pane::kColour1] & 0xFF, record[pane::kColour2] & 0xFF);
    ShowHandle(1);

    CGAxisBox* box = GetAxisBox();
    if (box)
        for (int c = 0; c < CGKQGroupData::kSlots; ++c) {
            auto* button = dynamic_cast<CGAxisButton*>(box->GetChild(c));
            // Children beyond the last axis button end the loop, so a box may hold fewer buttons
            // than there are slots.
            if (!button) break;
            CGKQChannelDispSetting* channel = PaneChannel(document, record, c);
            if (!channel) {
                button->SetState(0);
                button->SetPlacedObject(nullptr);
                continue;
            }
            double top, height;
            ZoneFractions(channel, top, height);
            button->SetZone(top, height);
            const bool bound = channel->GetChannel() != nullptr;
            // A slot can have settings but no channel, and its button is then hidden. A channel
            // that is switched off keeps a visible, inactive button.
            button->SetState(!bound ? kHidden : channel->IsShown() ? kActive : kShown);
            button->SetBackgroundColour(channel->GetColour());
            // The on-graph word marks the button as placed, so it cannot be
            // dragged onto the graph again.
            button->SetPlacedObject(
                reinterpret_cast<void*>(static_cast<intptr_t>(channel->GetYAxis())));
            CString help;
            PaneSlotHelpText(record[pane::kSlots + c], help);
            button->SetHelpText(help);
        }

    if (box) {
        const int n = box->FindActiveButton(record[pane::kSelected]);
        // Stored in the record because the graph's full refresh selects its axis from this same
        // word; otherwise the two could disagree.
        record[pane::kSelected] = n;
        box->SetIntValue(n);
        // The pane's channel selection: the button found is active, so the
        // trend graph selects its axis as it is.
        if (CGCore* pane = FindPaneOf(this))
            if (auto* graph =
                    dynamic_cast<CGGraphEx*>(pane->FindDescendantOfKind(GRECORD(CGKQWaveform))))
                graph->SelectAxis(n);
    }

    if (CGChannelBox* checks = GetChannelBox())
        for (int s = 0; s < CGKQGroupData::kSlots; ++s) {
            auto* check = dynamic_cast<CGCheckButton*>(checks->GetChild(s));
            if (!check) break;
            CGKQChannelDispSetting* channel = PaneChannel(document, record, s);
            // The box depends on there being a channel and its tick on the channel being shown, so
            // a channel that is switched off can still be ticked again.
            check->SetState(channel && channel->GetChannel() ? kActive : kHidden);
            check->SetCheck(channel ? channel->IsShown() : 0);
        }

    SetState(IsCurtainOpen() ? kActive : kHidden);
    // The stored width goes in unlimited; ArrangeChildren brings it within the limits at the next
    // layout.
    SetWidth(GetStoredWidth());
}

// Without a record the curtain counts as closed, which hides the strip.
int CGKQWaveControl::IsCurtainOpen() {
    LONG* record = FindPaneRecord(this, DocumentOf(this));
    return record ? record[paneword::kCurtain] : 0;
}

// Without a record the present width is returned, so setting it changes nothing.
int CGKQWaveControl::GetStoredWidth() {
    LONG* record = FindPaneRecord(this, DocumentOf(this));
    // A negative width from a settings file counts as none; the limits
    // then give the strip its width.
    return record ? std::max<LONG>(record[paneword::kStripWidth], 0) : GetWidth();
}

void CGKQWaveControl::OnNotify(int code, void* data) {
    if (code == 4) {
        RefreshFromDocument(static_cast<CGKQDocument*>(data));
        return;
    }
    CGWaveControl::OnNotify(code, data);
}

// ---- Axis box, channel box, alarm strip --------------------------------------------------------

BOOL CGKqAxisBox::CanAcceptDrop(CGPrimitive* source) {
    // The counterpart of the graph's test: an axis may be dropped back on the box of its own pane.
    if (!source || !source->IsKindOf(GRECORD(CGYAxis))) return FALSE;
    CGCore* pane = FindPaneOf(this);
    return pane && pane == FindPaneOf(source);
}

CGChannelBox::CGChannelBox(CGCore* parent, int id, DWORD state, int x, int y, int width, int height)
    : CGRowColumn(parent, id, state, x, y, width, height, 0, 1, 0x025E5E5E, 1, 1) {}

// Shrinks the box to its visible children after the base class has placed them. Three children 20
// wide, spacing 2 and margins of 1 give 2 + 60 + 4 = 66.
void CGChannelBox::ArrangeChildren() {
    CGRowColumn::ArrangeChildren();
    int width = m_leftMargin + m_rightMargin, visible = 0;
    for (int i = 0, n = GetChildCount(); i < n; ++i) {
        auto* child = dynamic_cast<CGPrimitive*>(GetChild(i));
        if (!IsShown(child)) continue;
        width += child->GetWidth();
        ++visible;
    }
    // Gaps lie between children, so one child or none adds no spacing.
    if (visible > 1) width += m_spacing * (visible - 1);
    SetWidth(width);
}

CGKQVWAlarm::CGKQVWAlarm(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         COLORREF colour, CGXAxis* timeAxis, CGChannel* channel, int alarmLevel)
    : CGAlarm(parent, id, state, x, y, width, height, colour, timeAxis, channel, alarmLevel) {}

// Returns the matching alarm bits, not 0 or 1, so test the result for nonzero. Only the low byte
// counts: alarms of 0x105 with a level mask of 0x04 give 0x04.
int CGKQVWAlarm::IsAlarmOn(long long index) {
    if (!m_channel) return 0;
    int alarms = 0, status = 0;
    m_channel->GetStatusAt(index, &alarms, &status);
    return alarms & 0xFF & m_levelMask;
}
