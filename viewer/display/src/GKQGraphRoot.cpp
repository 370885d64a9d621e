// The Graph window's root and its builder.
#include "GKQGraphRoot.h"

#include "GGraphCommands.h"
#include "GGraphCursor.h"
#include "GGraphData.h"
#include "GKQCalculate.h"
#include "GKQChannelDispSetting.h"
#include "GKQCursorControl.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQWindows.h"
#include "GLeftComboYAxis.h"
#include "GKQMarkManager.h"
#include "GKQPrintHeader.h"
#include "GTrendAxis.h"
#include "GTrip.h"
#include "GViewerToolbar.h"
#include "GWave.h"
#include "GWaveParts.h"
#include "ViewerFrameServices.h"
#include "ViewerResource.h"

#include "gadget/GBar.h"
#include "gadget/GCheckButton.h"
#include "gadget/GIconButton.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GLabel.h"
#include "gadget/GPageController.h"
#include "gadget/GPullButton.h"
#include "gadget/GRadioButton.h"
#include "gadget/GScale.h"
#include "gadget/GSeparator.h"
#include "gadget/GSmartTabPage.h"
#include "gadget/GSpreader.h"
#include "gadget/GTogIconButton.h"
#include "gadget/GToolbar.h"

#include "platform/Cursor.h"
#include "platform/Print.h"
#include "platform/Flavour.h"
#include "platform/View.h"

#include <algorithm>
#include <new>

namespace {

constexpr COLORREF kWindowColour = 0x02F4FAFC;
constexpr COLORREF kTabHighlight = 0x0239C6FF;
constexpr COLORREF kTabUnselected = 0x02E1E6E8;
constexpr COLORREF kLineGrey = 0x02999999;
constexpr COLORREF kBarBackground = 0x02E1E6E8;
constexpr COLORREF kStripGrey = 0x025E5E5E;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kNoChannelColour = 0x02C0C0C0;
// Tab g belongs to group g, so the loops that build and refresh the tabs both run to this count.
constexpr int kGroups = 50;
// One index j below this runs through a whole pane: record slot, axis button, check box, value
// axis, waveform and alarm group j all belong to the same channel.
constexpr int kPositions = 32;
constexpr int kMaxAlarmLevels = 8;

// Help strings of the tool bar and the control strip.
enum : UINT {
    // The zone, cursor and grid loops add k to the first string of their run, so 138 to 143, 419
    // to 422 and 424 to 426 have to follow the order of the buttons.
    IDS_HELP_USER_ZONE = 138,
    IDS_HELP_CLIP = 144,
    IDS_HELP_GRID_GREY = 145,
    IDS_HELP_BACKGROUND_GREY = 146,
    IDS_HELP_SHOW_ALARM = 147,
    IDS_HELP_ZOOM_IN = 148,
    IDS_HELP_ZOOM_OUT = 149,
    IDS_HELP_CURTAIN = 150,
    IDS_ABSOLUTE_TIME = 151,
    IDS_RELATIVE_TIME = 152,
    IDS_HELP_CURSOR_A_LEFT = 419,
    IDS_HELP_STANDARD_GRID = 424,
};

// The tool bar's bitmaps: the zone buttons in selector order, the grid
// buttons, and the cursor buttons (image, mask).
constexpr UINT kZoneImages[6][2] = {
    {IDB_USER_ZONE, IDB_USER_ZONE_MASK}, {IDB_EDIT_ZONE, IDB_EDIT_ZONE_MASK},
    {IDB_FULL_ZONE, IDB_FULL_ZONE_MASK}, {IDB_SLIDE_ZONE, IDB_SLIDE_ZONE_MASK},
    {IDB_AUTO_ZONE, IDB_AUTO_ZONE_MASK}, {IDB_MULTI_ZONE, IDB_MULTI_ZONE_MASK}};
constexpr UINT kGridImages[3] = {IDB_GRID_STANDARD, IDB_GRID_DENSE1, IDB_GRID_DENSE2};
constexpr UINT GN_CURSOR_ButtonImages[4][2] = {{IDB_LEFT_CURSOR_A, IDB_LEFT_CURSOR_A_MASK},
                                               {IDB_RIGHT_CURSOR_A, IDB_RIGHT_CURSOR_A_MASK},
                                               {IDB_LEFT_CURSOR_B, IDB_LEFT_CURSOR_B_MASK},
                                               {IDB_RIGHT_CURSOR_B, IDB_RIGHT_CURSOR_B_MASK}};

// The time mode of the display-format word: relative only for 0x20000.
int TimeModeOf(DWORD format) {
    // Both bits are compared together: 0x20000 gives 1, while 0x10000 and 0x30000 give 0.
    return (format & 0x30000) == 0x20000 ? 1 : 0;
}

void SetTwiceHelp(CGPrimitive* gadget, const char* text) {
    CString help;
    // The text goes in as an argument and not as the format, so a percent sign in a group name
    // stays literal.
    help.Format("%s\n%s", text, text);
    gadget->SetHelpText(help);
}

CGKQGroupData* GroupAt(CGKQDocument* document, int g) {
    // A null document ends here before the index is looked at, which is why callers can pass -1
    // along with it.
    CGKQGroupDataManager* groups = document ? document->GetGroupManager() : nullptr;
    return groups ? groups->Group(g) : nullptr;
}

// The channel at pane position j: the display setting of the group slot the
// record names there; a slot number outside 0..31 names none.
CGKQChannelDispSetting* ChannelAt(CGKQGroupData* group, const LONG* record, int j) {
    return group ? group->SlotAt(record[pane::kSlots + j]) : nullptr;
}

// ---- callbacks ------------------------------------------------------------------------

// A value axis arranged: it spans the vertical zone its axis button shows,
// on screen and on paper; its left and right stay.
void OnValueAxisArrange(CGPrimitive* axis, int, void* data) {
    // data points to a button pointer, not to the button itself, matching the sizeof button and
    // &button given at registration. A null button leaves the axis as it was.
    CGPrimitive* button = data ? *static_cast<CGPrimitive**>(data) : nullptr;
    if (!button) return;
    const CRect own = axis->GetRect();
    const CRect zone = button->GetRect();
    axis->SetRect(own.left, zone.top, own.right, zone.bottom);
    const CRect ownPrint = axis->GetPrintRect();
    const CRect zonePrint = button->GetPrintRect();
    // Unlike SetRect above, which takes the right and bottom edges, this call takes a width and a
    // height.
    axis->SetPrintRect(ownPrint.left, zonePrint.top, ownPrint.Width(), zonePrint.Height());
}

void Bind(CGPrimitive* gadget, int event, GCallbackFn function, CGKQDocument* document) {
    // What is registered is the document pointer, by address and size, not the contents of the
    // document.
    gadget->AddCallback(event, function, sizeof document, &document);
}

// ---- the builder ----------------------------------------------------------------------

class GraphBuilder {
public:
    GraphBuilder(CGKQDocument* document, CGKQGroupData* group)
        : m_document(document), m_group(group), m_font(GraphFontHeight()) {}

    void BuildPane(CGPrimitive* container, int i);

private:
    CGKqToolBarManager* BuildToolBar(CGKQWave* wave, const LONG* record);
    // The axis box comes back through the reference because BuildPane still has to connect it to
    // the graph, which is built later.
    CGKQWaveControl* BuildControlStrip(CGKQWave* wave, const LONG* record, CGKqAxisBox*& box);
    CGKQWaveform* BuildTrendGraph(CGKQWave* wave, const LONG* record);
    CGPrimitive* IconButton(CGPrimitive* parent, int id, UINT image, UINT mask, UINT help);
    CGPrimitive* ToggleButton(CGPrimitive* parent, int id, UINT image, UINT mask, UINT help);
    CGRadioBox* Selector(CGPrimitive* parent, int id, int width);
    void Separator(CGPrimitive* parent);

    CGKQDocument* m_document;
    CGKQGroupData* m_group;
    // One height for buttons, labels, trips and axes alike, so that captions fit the rows the
    // graph sizes with it.
    int m_font;
};

CGPrimitive* GraphBuilder::IconButton(CGPrimitive* parent, int id, UINT image, UINT mask,
                                      UINT help) {
    // The parent given to the constructor is the only link to the new gadget that stays after
    // building; when building fails, BuildGraphWindow deletes just the root.
    auto* button =
        new CGIconButton(parent, id, GS_ACTIVE, 0, 0, 18, 18, 0, 20, 16, 16, image, mask);
    button->SetHelpTextFromResource(help);
    return button;
}

CGPrimitive* GraphBuilder::ToggleButton(CGPrimitive* parent, int id, UINT image, UINT mask,
                                        UINT help) {
    auto* button = new CGTogIconButton(parent, id, GS_ACTIVE, 0, 0, 18, 18, 0, kWhite, m_font, "",
                                       18, 16, 16, image, mask);
    button->SetHelpTextFromResource(help);
    return button;
}

CGRadioBox* GraphBuilder::Selector(CGPrimitive* parent, int id, int width) {
    auto* box = new CGRadioBox(parent, id, GS_ACTIVE, 0, 0, width, 18, 0, 0, kStripGrey, 1, 1, 0);
    box->SetSpacing(1, 0, 0, 0, 0);
    return box;
}

void GraphBuilder::Separator(CGPrimitive* parent) {
    new CGSeparator(parent, 0, GS_ACTIVE, 0, 0, 2, 18, 1);
}

CGKqToolBarManager* GraphBuilder::BuildToolBar(CGKQWave* wave, const LONG* record) {
    // No action is bound here. BuildPane later finds the tool bar items by identifier, so an item
    // that needs a handler must have one of its own rather than 0.
    auto* area = new CGKqToolBarManager(wave, 0, GS_ACTIVE, 0, 0, 0, 20, 0, 1, kWindowColour);
    auto* intervalBox = new CGGroup(area, 0, GS_ACTIVE, 0, 0, 65, 0, 0, 0, kLineGrey);
    new CGLabel(intervalBox, CGKqToolBarManager::kIntervalLabelId, GS_ACTIVE, 5, 1, 60, 18, 0,
                0x02663300, GA_RIGHT, kStripGrey, m_font, 0, "");
    auto* toolbar = new CGKQVWToolbar(area, 0, GS_ACTIVE, 0, 0, 0, 20, 0, 16, 1);
    toolbar->SetBackgroundFlag(0);
    toolbar->SetBackgroundColour(kWindowColour);
    auto* screen = new CGToolbarScreen(toolbar, 0, GS_ACTIVE, 1);
    screen->SetSpacing(0, 1, 0, 0, 0);
    screen->SetBackgroundFlag(0);
    screen->SetBackgroundColour(kWindowColour);
    auto* bar = new CGKQVWToolbarHScrollBar(toolbar, 0, GS_ACTIVE, 0, 0, 0, 0, 16);
    bar->CreateArrowsAndThumb(1);
    bar->SetBackgroundColour(kBarBackground);
    area->SetToolbar(toolbar);
    area->SetIntervalBox(intervalBox);
    // The label was created empty. Interval and factor are the same two numbers whose product
    // BuildTrendGraph uses as the sample interval.
    area->SetIntervalText(record[pane::kInterval], record[pane::kFactor]);

    ToggleButton(screen, IDG_SHOW_ALARM, IDB_SHOW_ALARM, IDB_SHOW_ALARM_MASK, IDS_HELP_SHOW_ALARM);
    Separator(screen);
    IconButton(screen, IDG_ZOOM_IN, IDB_ZOOM_IN, IDB_ZOOM_MASK, IDS_HELP_ZOOM_IN);
    IconButton(screen, IDG_ZOOM_OUT, IDB_ZOOM_OUT, IDB_ZOOM_MASK, IDS_HELP_ZOOM_OUT);
    Separator(screen);
    CGRadioBox* zones = Selector(screen, IDG_ZONE_SELECTOR, 116);
    // Button k takes image pair k and help string 138 + k: the fifth button, k = 4, gets
    // IDB_AUTO_ZONE and string 142.
    for (int k = 0; k < 6; ++k) {
        auto* button = new CGRadioIconButton(zones, 0, GS_ACTIVE, 0, 0, 18, 18, kWhite, m_font, "",
                                             18, 16, 16, kZoneImages[k][0], kZoneImages[k][1]);
        button->SetHelpTextFromResource(IDS_HELP_USER_ZONE + k);
    }
    Separator(screen);
    CGRadioBox* grids = Selector(screen, IDG_GRID_SELECTOR, 59);
    // These images have no mask, hence the 0 in the last argument.
    for (int k = 0; k < 3; ++k) {
        auto* button = new CGRadioIconButton(grids, 0, GS_ACTIVE, 0, 0, 18, 18, kWhite, m_font, "",
                                             18, 16, 16, kGridImages[k], 0);
        button->SetHelpTextFromResource(IDS_HELP_STANDARD_GRID + k);
    }
    Separator(screen);
    ToggleButton(screen, IDG_CLIP, IDB_CLIP_WAVEFORM, IDB_CLIP_WAVEFORM_MASK, IDS_HELP_CLIP);
    Separator(screen);
    // The identifiers are computed here, while BuildPane binds the same four by name. They must be
    // consecutive in the order left A, right A, left B, right B, or images and help would sit on
    // the wrong buttons.
    for (int k = 0; k < 4; ++k)
        IconButton(screen, IDG_CURSOR_A_LEFT + k, GN_CURSOR_ButtonImages[k][0],
                   GN_CURSOR_ButtonImages[k][1], IDS_HELP_CURSOR_A_LEFT + k);
    return area;
}

CGKQWaveControl* GraphBuilder::BuildControlStrip(CGKQWave* wave, const LONG* record,
                                                 CGKqAxisBox*& box) {
    auto* strip = new CGKQWaveControl(wave, 0, GS_ACTIVE, 0, 0, 100, 0);
    // The width kept in the record replaces the 100 given to the constructor.
    strip->SetWidth(record[pane::kStripWidth]);
    auto* handle = new CGRightSpreader(strip, 0, GS_ACTIVE, 0, 0, 5, 0, 1, 0, 100);
    // The start value 128 is 0x80 and the 96 of the background scale is 0x60. These are the greys
    // BuildTrendGraph gives a new screen, so scales and picture agree from the start.
    auto* grid =
        new CGScale(strip, IDG_GRID_GREY, GS_ACTIVE, 0, 0, 10, 0, 1, 0.0, 255.0, 1.0, 128.0);
    grid->SetHelpTextFromResource(IDS_HELP_GRID_GREY);
    auto* background =
        new CGScale(strip, IDG_BACKGROUND_GREY, GS_ACTIVE, 0, 0, 10, 0, 1, 0.0, 255.0, 1.0, 96.0);
    background->SetHelpTextFromResource(IDS_HELP_BACKGROUND_GREY);
    auto* stocker = new CGAxisStocker(strip, 0, GS_ACTIVE, 0, 0, 0, 0, 0, 14);
    auto* view = new CGAxisScreen(stocker, 0, GS_ACTIVE);
    auto* bar = new CGKqHScrollBar(stocker, 0, GS_ACTIVE, 0, 0, 0, 0, 14);
    bar->CreateArrowsAndThumb(1);
    bar->SetBackgroundColour(kBarBackground);
    if (bar->GetThumb()) bar->GetThumb()->SetForegroundColour(kLineGrey);
    auto* checks = new CGChannelBox(view, IDG_CHANNEL_BOX, GS_ACTIVE, 0, 0, 0, 12);
    checks->SetSpacing(2, 4, 1, 4, 2);
    box = new CGKqAxisBox(view, IDG_AXIS_BOX, GS_ACTIVE, 0, 0, 10, 10, 2, 4, 4, 7, 7);
    strip->SetAxisStocker(stocker);
    strip->SetGridScale(grid);
    strip->SetBackgroundScale(background);
    strip->SetHandle(handle);

    // This setting is shared by the whole class; each pane repeats it with the same cursors, which
    // changes nothing.
    CGAxisButton::SetDragCursors(IDC_AXIS_HOVER, IDC_AXIS_DRAGGING, IDC_AXIS_DROPPING);
    // The buttons are made in position order with nothing else put into the box before them,
    // because BuildPane fetches button j as child j.
    for (int j = 0; j < kPositions; ++j) {
        auto* button = new CGAxisButton(box, 0, GS_ACTIVE, 0, 0, 7, 0, kWhite);
        CString help;
        PaneSlotHelpText(record[pane::kSlots + j], help);
        button->SetHelpText(help);
    }
    // The same rule holds for the check boxes, which are also fetched by child index.
    for (int j = 0; j < kPositions; ++j)
        new CGCheckButton(checks, 0, GS_ACTIVE, 0, 0, 7, 0, 1, 0x02FFFF00);
    return strip;
}

CGKQWaveform* GraphBuilder::BuildTrendGraph(CGKQWave* wave, const LONG* record) {
    // The count goes to both the graph and its screen; the screen works out its scrollable width
    // from it.
    const int count = static_cast<int>(record[pane::kDataCount]);
    auto* graph = new CGKQWaveform(wave, 0, GS_ACTIVE, 0, 0, 0, 0, 0, 14, m_font, count);
    auto* screen = new CGGraphScreen(graph, 0, GS_ACTIVE, 0x808080, 0x606060, count);
    auto* bar = new CGKqHScrollBar(graph, 0, GS_ACTIVE, 10, 200, 200, 14, 10);
    bar->CreateArrowsAndThumb(1);
    bar->SetBackgroundColour(kBarBackground);
    if (bar->GetThumb()) bar->GetThumb()->SetForegroundColour(kLineGrey);
    auto* marks = new CGKQMarkManager(graph, 0, GS_ACTIVE, 0, 0, 0, 0);
    marks->SetPositionAndSize(1, 1, 100, GraphMarkStripHeight());
    auto* trips = new CGTripManager(graph, 0, GS_ACTIVE, 0, 0, 0, 0, 1);
    trips->SetPositionAndSize(0, 1, 60, 20);
    auto* time = new CGTrendAxis(graph, 0, GS_ACTIVE, 0, 0, 0, 0, kWhite, IDS_ABSOLUTE_TIME,
                                 IDS_RELATIVE_TIME);
    // The graph lays out its axis rows and columns with its own font height;
    // the axes draw with the same one (their constructors' 14 would cut the
    // value captions where the graph's font is smaller).
    time->SetFontHeight(m_font);
    // Widened before multiplying, since the product of two LONG values can exceed 32 bits.
    // Interval 500 and factor 4 give 2000: the axis gets 2.0, while the cursor conversion gets the
    // unscaled 2000.
    const LONGLONG interval =
        static_cast<LONGLONG>(record[pane::kInterval]) * record[pane::kFactor];
    time->SetSampleInterval(static_cast<double>(interval) * 0.001);
    auto* cursor = new CGGraphCursor(screen, 0, GS_ACTIVE);
    const LONG s0 = record[pane::kStartSeconds], ms0 = record[pane::kStartMs];
    // Both cursors are converted to sample indexes with the start, interval and count of this
    // record, so the result fits the data of this pane.
    cursor->SetCursors(m_document->CursorAToIndex(s0, ms0, interval, record[pane::kDataCount]),
                       m_document->CursorBToIndex(s0, ms0, interval, record[pane::kDataCount]));
    cursor->SetSampleCount(record[pane::kDataCount]);

    CGYAxis::SetDragCursors(IDC_AXIS_HOVER, IDC_AXIS_DRAGGING, IDC_AXIS_DROPPING);
    // Kept in an array because the trips in this loop and the waveforms in the next one are built
    // on the axis of their own position.
    CGYAxis* axes[kPositions];
    for (int j = 0; j < kPositions; ++j) {
        CGKQChannelDispSetting* channel = ChannelAt(m_group, record, j);
        axes[j] = new CGLeftComboYAxis(graph, 0, 0, 50, 50 * j + 30, 5, 50,
                                       channel ? channel->GetColour() : kNoChannelColour);
        axes[j]->SetFontHeight(m_font);
        const int precision = channel ? channel->GetDecimals() : 0;
        // A position without a channel still gets two trips, set to 22 and -22 in state 0. Each
        // position thus adds exactly two children, and position 3 owns trips 6 and 7.
        auto* trip1 =
            new CGRightTrip(trips, 0, channel && channel->GetTrip1Enable() ? 3 : 0, axes[j],
                            0x020000FF, m_font, channel ? channel->GetTrip1Value() : 22.0);
        trip1->SetPrecision(precision);
        auto* trip2 =
            new CGRightTrip(trips, 0, channel && channel->GetTrip2Enable() ? 3 : 0, axes[j],
                            0x02FFFF00, m_font, channel ? channel->GetTrip2Value() : -22.0);
        trip2->SetPrecision(precision);
    }
    // The axes were all created with state 0; switching on the first gives a new pane one value
    // axis to start with.
    axes[0]->SetState(GS_ACTIVE);
    // A waveform is made even for a position without a channel, so that waveform j stays the j-th
    // of its kind on the screen.
    for (int j = 0; j < kPositions; ++j) {
        CGKQChannelDispSetting* channel = ChannelAt(m_group, record, j);
        new CGGraphData(screen, 0, channel && channel->IsShown() ? 3 : 0, 1, time, axes[j], channel,
                        channel ? channel->GetColour() : kNoChannelColour);
    }
    // Limits the document's figure to the range 0 to 8: 12 becomes 8, and -1 becomes 0, which
    // leaves the groups without alarms.
    const int levels = std::clamp<int>(m_document->m_facts.alarmsPerChannel, 0, kMaxAlarmLevels);
    auto* alarms = new CGAlarmGroupManager(screen, 0, GS_ACTIVE);
    // A group is made for each position even when levels is 0, because SetHighlightedWaveform
    // passes a waveform index on as the group index.
    for (int j = 0; j < kPositions; ++j) {
        CGKQChannelDispSetting* channel = ChannelAt(m_group, record, j);
        auto* group = new CGAlarmGroup(alarms, 0, GS_ACTIVE);
        for (int k = 0; k < levels; ++k)
            new CGKQVWAlarm(group, 0, GS_ACTIVE, 0, 0, 100, 4,
                            channel ? channel->GetColour() : kNoChannelColour, time, channel, k);
    }
    return graph;
}

void GraphBuilder::BuildPane(CGPrimitive* container, int i) {
    LONG* record = m_group->Pane(i);
    // A pane without channels is built as well, only in state 0. ShowCurrentGroup reuses these
    // panes for the other groups and merely switches their state.
    auto* wave = new CGKQWave(container, 0, i, record[pane::kCount] > 0 ? 3 : 0, 0, 0, 0, 0);
    CGKqToolBarManager* area = BuildToolBar(wave, record);
    CGKqAxisBox* box = nullptr;
    CGKQWaveControl* strip = BuildControlStrip(wave, record, box);
    // The button takes the strip in its constructor, so the strip has to exist first.
    auto* curtain = new CGPullRightButton(wave, 0, GS_ACTIVE, 0, 0, 12, 100, strip);
    curtain->SetHelpTextFromResource(IDS_HELP_CURTAIN);
    curtain->SetBackgroundColour(kLineGrey);
    curtain->SetForegroundColour(kLineGrey);
    CGKQWaveform* graph = BuildTrendGraph(wave, record);
    // The box was created before the graph and can be connected only now.
    box->SetGraph(graph);

    wave->SetToolBarArea(area);
    wave->SetCurtainButton(curtain);
    wave->SetTrendGraph(graph);
    wave->SetControlStrip(strip);
    // The parts are handed over before the settings are applied. ShowCurrentGroup sets the same
    // values when the group changes, so a setting added only here would keep the old group's
    // value.
    wave->SetClip(record[pane::kClip]);
    wave->SetZone(record[pane::kZone]);
    wave->SetShowAlarm(record[pane::kShowAlarm]);
    wave->SetSelectedChannel(record[pane::kSelected]);
    wave->SetGrid(record[pane::kGridPattern]);
    wave->SetTimeMode(TimeModeOf(m_document->m_displayFormat));

    // The user's actions, item by item.
    using namespace graphcmd;
    Bind(wave, GEV_CLICKED, OnPaneClicked, m_document);
    // The items are looked up by identifier, and one that is not found is skipped. Plain buttons
    // report clicks, toggles and selectors report changes, and the four cursor buttons share one
    // handler.
    const struct {
        int id, event;
        GCallbackFn function;
    } tools[] = {{IDG_SHOW_ALARM, GEV_CHANGED, OnShowAlarm},
                 {IDG_ZOOM_IN, GEV_CLICKED, OnZoomIn},
                 {IDG_ZOOM_OUT, GEV_CLICKED, OnZoomOut},
                 {IDG_ZONE_SELECTOR, GEV_CHANGED, OnZoneSelector},
                 {IDG_GRID_SELECTOR, GEV_CHANGED, OnGridSelector},
                 {IDG_CLIP, GEV_CHANGED, OnClip},
                 {IDG_CURSOR_A_LEFT, GEV_CLICKED, OnCursorButton},
                 {IDG_CURSOR_A_RIGHT, GEV_CLICKED, OnCursorButton},
                 {IDG_CURSOR_B_LEFT, GEV_CLICKED, OnCursorButton},
                 {IDG_CURSOR_B_RIGHT, GEV_CLICKED, OnCursorButton}};
    for (const auto& tool : tools)
        if (auto* item = static_cast<CGPrimitive*>(area->FindDescendantById(tool.id)))
            Bind(item, tool.event, tool.function, m_document);
    Bind(box, GEV_DROPPED, OnAxisDroppedOnBox, m_document);
    Bind(graph, GEV_DROPPED, OnButtonDroppedOnGraph, m_document);
    Bind(curtain, GEV_CHANGED, OnCurtain, m_document);
    // BuildTrendGraph does not return the cursor it creates, so it is found again by its kind
    // among the children of the screen.
    if (CGGraphScreen* screen = graph->GetScreen())
        if (auto* cursor =
                static_cast<CGPrimitive*>(screen->FindChildOfKind(GRECORD(CGGraphCursor))))
            Bind(cursor, GEV_CHANGED, OnGraphCursorMoved, m_document);
    Bind(box, GEV_CHANGED, OnAxisBoxChanged, m_document);
    Bind(strip->GetGridScale(), GEV_CHANGED, OnGridGrey, m_document);
    Bind(strip->GetBackgroundScale(), GEV_CHANGED, OnBackgroundGrey, m_document);
    Bind(strip->GetHandle(), GEV_CLICKED, OnStripHandleReleased, m_document);
    // Binds the children the trip area holds at this moment, so it has to run after
    // BuildTrendGraph has added the trips.
    if (CGPrimitive* trips = graph->GetTripArea())
        for (int k = 0; k < trips->GetChildCount(); ++k)
            Bind(static_cast<CGPrimitive*>(trips->GetChild(k)), GEV_CHANGED, OnTripMoved,
                 m_document);
    for (int j = 0; j < kPositions; ++j) {
        auto* button = static_cast<CGPrimitive*>(box->GetChild(j));
        // The button pointer is the callback data, so that OnValueAxisArrange can copy the
        // button's vertical zone whenever the axis is arranged. A null button is registered too
        // and is handled there.
        if (CGYAxis* axis = graph->GetYAxis(j))
            axis->AddCallback(GEV_ARRANGE, OnValueAxisArrange, sizeof button, &button);
        if (auto* check = static_cast<CGPrimitive*>(strip->GetChannelBox()->GetChild(j)))
            Bind(check, GEV_CHANGED, OnChannelCheck, m_document);
        if (button) Bind(button, GEV_ZONE_CHANGED, OnZoneBarChanged, m_document);
    }
}

} // namespace

// ---- CGKQGraphRoot --------------------------------------------------------------------

CGKQGraphRoot::CGKQGraphRoot(CGKQDocument* document, int id, DWORD state, CWnd* view, BOOL editors,
                             int lineUnit)
    : CGKQRoot(document, id, state, 1, kWindowColour, view, editors), m_lineUnit(lineUnit) {}

CGKQDocument* CGKQGraphRoot::Document() const {
    // The constructor passes the document to the base class; here it is read back as the parent,
    // and the cast gives null for a parent of another type.
    return dynamic_cast<CGKQDocument*>(GetParent());
}

CGPageController* CGKQGraphRoot::GetTabStrip() const {
    // Relies on the tab strip being the root's first child, which holds because BuildGraphWindow
    // creates it before the print header.
    return dynamic_cast<CGPageController*>(GetFirstChild());
}

void CGKQGraphRoot::ArrangeChildren() {
    // Only the first child is laid out, with 5 pixels free on each side: a window of 800 by 600
    // gives it 790 by 590. The print header gets no place on screen here.
    if (auto* strip = dynamic_cast<CGPrimitive*>(GetFirstChild()))
        strip->SetPositionAndSize(5, 5, GetWidth() - 10, GetHeight() - 10);
}

void CGKQGraphRoot::OnNotify(int code, void* data) {
    // The refresh and group cases expect the document in data. A group change goes through
    // ApplyCurrentGroup, which calls back here with GN_REFRESH, so it ends in a full refresh as
    // well.
    auto* document = static_cast<CGKQDocument*>(data);
    switch (code) {
    case GN_REFRESH:
        UpdateTitleAndTabs(document);
        Refresh();
        break;
    case GN_CURSOR_A:
    case GN_CURSOR_B:
    case GN_SELECTED_CHANNEL:
        // The panes draw their cursors through the one window context.
        AcquireDC();
        CGKQRoot::OnNotify(code, data);
        ReleaseDC();
        break;
    case GN_CURRENT_GROUP:
        ApplyCurrentGroup(document);
        break;
    default:
        CGKQRoot::OnNotify(code, data);
        break;
    }
}

void CGKQGraphRoot::OnSize(UINT type, int width, int height) {
    CGKQRoot::OnSize(type, width, height);
    // The new size must be set before the tree is arranged, because ArrangeChildren reads it.
    SetSize(width, height);
    ArrangeTree();
}

LRESULT CGKQGraphRoot::Copy() {
    return CopyToClipboard();
}

void CGKQGraphRoot::SetStatusText(const char* text) {
    ViewerFrameServices().ShowStatusText(text);
}

void CGKQGraphRoot::UpdateTitleAndTabs(CGKQDocument* document) {
    if (!document) return;
    CString title;
    document->GetGraphTitle(title);
    SetText(title);
    if (CGPageController* strip = GetTabStrip()) {
        for (int g = 0; g < kGroups; ++g) {
            CGKQGroupData* group = GroupAt(document, g);
            CGTabPage* page = strip->GetPage(g);
            // A tab whose group or page cannot be found is left as it is; a group without channels
            // has its tab switched off below.
            if (!group || !page) continue;
            page->SetState(group->HasChannels() ? DWORD(GS_ACTIVE) : 0u);
            page->SetText(group->GetName());
            SetTwiceHelp(page, group->GetName());
        }
    }
    // Calls the base version directly: this class's own OnNotify would lead back here on
    // GN_REFRESH without end. The layout follows last, because names and tab states have just
    // changed.
    CGKQRoot::OnNotify(GN_REFRESH, document);
    ArrangeTree();
}

void CGKQGraphRoot::ShowCurrentGroup(CGKQDocument* document) {
    // One pane container serves all the tabs: it moves to the page of the current group, and its
    // panes take their settings from that group's records. No samples are read here;
    // SelectPrintGroup loads them before it calls this.
    CGPageController* strip = GetTabStrip();
    CGKQGroupData* group = GroupAt(document, document ? document->m_currentGroup : -1);
    if (!strip || !group) return;
    strip->SetIntValue(document->m_currentGroup);
    CGTabPage* page = strip->GetPage(-1);
    auto* container = static_cast<CGPrimitive*>(FindDescendantById(IDG_PANE_CONTAINER));
    if (!page || !container) return;
    // This also undoes the state 0 that Print gives the container when the samples of a group
    // cannot be read.
    container->SetState(GS_ACTIVE);
    // Taken out of its old page before it is linked into the new one. A container already on the
    // right page is not touched.
    if (container->GetParent() != page) {
        container->Unlink();
        container->LinkLast(page);
    }
    for (int n = 0; n < container->GetChildCount(); ++n) {
        if (auto* wave = dynamic_cast<CGKQWave*>(container->GetChild(n))) {
            // The record is chosen by the pane's own index and not by n, so the order of the
            // children, or a child of another kind, does not matter.
            const LONG* record = group->Pane(wave->GetPaneIndex());
            wave->SetState(record[pane::kCount] > 0 ? DWORD(GS_ACTIVE) : 0u);
            wave->SetZone(record[pane::kZone]);
            wave->SetShowAlarm(record[pane::kShowAlarm]);
            wave->SetClip(record[pane::kClip]);
            wave->SetTimeMode(TimeModeOf(document->m_displayFormat));
            wave->SetSelectedChannel(record[pane::kSelected]);
            wave->SetGrid(record[pane::kGridPattern]);
        }
    }
}

void CGKQGraphRoot::ApplyCurrentGroup(CGKQDocument* document) {
    ShowCurrentGroup(document);
    if (CGKQGroupData* group = GroupAt(document, document ? document->m_currentGroup : -1)) {
        // The first pane with channels becomes the current one: with counts 0, 3, 2 that is pane
        // 1. If no pane has channels, the previous choice stays.
        for (int i = 0; i < CGKQGroupData::kPanes; ++i)
            if (group->Pane(i)[pane::kCount] > 0) {
                document->m_currentPane = i;
                break;
            }
    }
    // Comes after group and pane are settled, so that title, tabs and panes are refreshed from the
    // final values.
    OnNotify(GN_REFRESH, document);
}

// ---- Printing ------------------------------------------------------------------------

CGKQPrintHeader* CGKQGraphRoot::GetPrintHeader() const {
    return dynamic_cast<CGKQPrintHeader*>(FindChildOfKind(GRECORD(CGKQPrintHeader)));
}

namespace {
// The Control panel's print layout. Its panels take their widths from their
// sheets, which know their own only once arranged: the second pass gives
// every panel its width.
void ArrangeControlPrint(CGKQCursorRoot* control, int scale) {
    control->ArrangePrintTree(scale);
    control->ArrangePrintTree(scale);
}

// The Statistics table of the document's current group, laid out for print.
void RecomputeStatistics(CGKQCalculateRoot* statistics, CGKQDocument* document, int scale) {
    // The figures come first, so that the extent Print asks for afterwards is that of a table
    // already filled for the page's group.
    statistics->GetCalculate()->Recompute(document);
    statistics->ArrangeTree();
    statistics->ArrangePrintTree(scale);
}
} // namespace

int CGKQGraphRoot::ComputePrintScale(CDC* dc) {
    // This is an integer division: 600 dots per inch give 4, while 96 give 0, which the next line
    // raises to 1.
    const int scale = dc ? dc->GetDeviceCaps(LOGPIXELSY) / 150 : 1;
    return scale < 1 ? 1 : scale;
}

int CGKQGraphRoot::GetPageCount(CDC*) {
    CGKQDocument* document = Document();
    // More than a query: it settles m_printFlags, which Print walks to find the group of a page.
    // Mode 1 flags each group with channels, mode 2 keeps the flags already set but drops those of
    // empty groups. Mode 0 leaves the flags alone and prints one page, and an unknown mode prints
    // none.
    if (m_printGroupMode == 0) return 1;
    if (m_printGroupMode != 1 && m_printGroupMode != 2) return 0;
    int pages = 0;
    for (int g = 0; g < kPrintFlags; ++g) {
        CGKQGroupData* group = GroupAt(document, g);
        const bool shown = group && group->HasChannels();
        if (m_printGroupMode == 1)
            m_printFlags[g] = shown ? 1 : 0;
        else if (!shown)
            m_printFlags[g] = 0;
        if (m_printFlags[g]) ++pages;
    }
    return pages;
}

int CGKQGraphRoot::BeginPrinting(CDC* dc, CPrintInfo* info) {
    const int scale = ComputePrintScale(dc);
    // The scale is set before anything is measured for paper. The current group is remembered
    // next, because Print changes it from page to page and EndPrinting has to return to it.
    SetPrintScale(scale);
    if (CGKQDocument* document = Document()) m_savedGroup = document->m_currentGroup;
    if (info) info->m_nNumPreviewPages = 1;
    if (m_printControl) ArrangeControlPrint(m_printControl, scale);
    if (m_printStatistics) m_printStatistics->ArrangePrintTree(scale);
    // Needed for the flags as well as the count, so it must run before the first page is printed.
    const int pages = GetPageCount(dc);
    if (info) info->SetMaxPage(static_cast<UINT>(pages));
    return pages;
}

bool CGKQGraphRoot::SelectPrintGroup(int group) {
    CGKQDocument* document = Document();
    if (!document || !GroupAt(document, group)) return false;
    // The group is switched before loading, since LoadShownChannels is given no group number. When
    // loading fails the new number stays set, which lets Print put this group's header on a page
    // without graphs.
    document->m_currentGroup = group;
    if (!document->LoadShownChannels(0)) return false;
    ShowCurrentGroup(document);
    // Going to the base version leaves out the tab update, window layout and repaint that this
    // class's OnNotify would add for each printed page.
    CGKQRoot::OnNotify(GN_REFRESH, document);
    return true;
}

void CGKQGraphRoot::Print(CDC* dc, CPrintInfo* info) {
    if (!dc || !info || info->m_nCurPage == 0) return;
    CGKQDocument* document = Document();
    const int s = GetPrintScale();
    // The spacing grows with the printer: a line unit of 14 at scale 4 gives u = 56 and h = 28.
    const int u = m_lineUnit * s;
    const int h = u / 2;

    // The page's group: the page-th flagged group, in index order.
    // Without its samples a page carries only the header.
    bool loaded = true;
    if (m_printGroupMode == 1 || m_printGroupMode == 2) {
        int page = 0;
        for (int g = 0; g < kPrintFlags; ++g) {
            // Only flagged groups advance page, because the test stops before ++page for the
            // others. With groups 2, 5 and 9 flagged, page 2 reaches group 5.
            if (!m_printFlags[g] || ++page != static_cast<int>(info->m_nCurPage)) continue;
            // A group whose samples cannot be read prints its header without
            // graphs rather than the previous group's under its name.
            auto* container = static_cast<CGPrimitive*>(FindDescendantById(IDG_PANE_CONTAINER));
            if (!SelectPrintGroup(g)) {
                if (container) container->SetState(0);
                loaded = false;
                break;
            }
            if (m_printControl) {
                // The panel is refreshed for the new group before it is arranged, so that its
                // layout matches what it will print.
                m_printControl->OnNotify(GN_REFRESH, document);
                ArrangeControlPrint(m_printControl, s);
            }
            // The table shows the page's group, not the one shown on screen.
            if (m_printStatistics) RecomputeStatistics(m_printStatistics, document, s);
            break;
        }
    }

    const int width = dc->GetDeviceCaps(HORZRES);
    const int height = dc->GetDeviceCaps(VERTRES);
    SetPrintRect(0, 0, width, height);
    if (!info->m_bPreview) ClipDCToRect(dc, CRect(0, 0, width, height));

    CGPageController* strip = GetTabStrip();
    if (!strip) return;
    CRect tabs(0, 0, width, height);
    // The margin is an eighth of an inch, 75 pixels at 600 dots per inch. A landscape page gets
    // twice that at the top.
    if (width < height) {
        const int margin = dc->GetDeviceCaps(LOGPIXELSX) / 8;
        tabs.DeflateRect(margin, margin, margin, margin);
    } else {
        const int margin = dc->GetDeviceCaps(LOGPIXELSY) / 8;
        tabs.DeflateRect(margin, 2 * margin, margin, margin);
    }

    if (CGKQPrintHeader* header = GetPrintHeader()) {
        // The header starts with height 0, is arranged, and is then asked for the height it took;
        // the rest begins h below it. Without page printing it is switched off and only the gap h
        // remains.
        if (m_pagePrint) {
            header->SetState(GS_ACTIVE);
            header->SetPrintRect(tabs.left, tabs.top, tabs.Width(), 0);
            header->ArrangePrintTree(s);
            tabs.top += header->GetPrintHeight() + h;
        } else {
            header->SetState(0);
            header->SetPrintRect(tabs.left, tabs.top, 0, 0);
            tabs.top += h;
        }
    }

    // If the samples could not be read, both panels are left out of the layout, and m_pageTools
    // tells DrawPrint to skip them too.
    CGKQCursorRoot* control = loaded ? m_printControl : nullptr;
    CGKQCalculateRoot* statistics = loaded ? m_printStatistics : nullptr;
    m_pageTools = loaded;
    if (control || statistics) {
        int cw = 0, ch = 0, sw = 0, sh = 0;
        if (control) control->GetPanelExtent(cw, ch);
        if (statistics) statistics->GetPrintExtent(sw, sh);
        if (control) {
            control->SetPrintRect(tabs.left, tabs.top, cw, ch);
            control->OnNotify(GN_REFRESH, document);
        }
        const CRect panel = control ? control->GetPrintRect() : CRect();
        // The panels stand side by side if both widths and a gap fit the page, otherwise one below
        // the other. With ch = 600, sh = 900, u = 56 and h = 28 the graphs move down by 956 in the
        // first case and by 1584 in the second.
        if (sw + h + cw < GetPrintWidth()) {
            if (statistics) {
                if (control)
                    statistics->SetPrintRect(panel.right + u / 4, tabs.top + 5 * s, sw, sh);
                else
                    statistics->SetPrintRect(tabs.left, tabs.top, sw, sh);
            }
            tabs.top += std::max(ch, sh) + u;
        } else {
            if (statistics) {
                if (control)
                    statistics->SetPrintRect(tabs.left, panel.bottom + h, sw, sh);
                else
                    statistics->SetPrintRect(tabs.left, tabs.top, sw, sh);
            }
            tabs.top += h + sh + ch + u;
        }
    }
    // Tall panels can use up the page; the height then stops at 0 instead of turning negative.
    strip->SetPrintRect(tabs.left, tabs.top, tabs.Width(), std::max(0, tabs.Height()));

    ArrangePrintTree(s);
    PrintTree(dc, info);
}

void CGKQGraphRoot::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (!info || !m_pageTools) return;
    // The panels are printed as page 1 whatever page the job has reached. The real number is put
    // back afterwards, because info belongs to the whole print job.
    const UINT page = info->m_nCurPage;
    info->m_nCurPage = 1;
    if (m_printControl) m_printControl->PrintTree(dc, info);
    if (m_printStatistics) m_printStatistics->PrintTree(dc, info);
    info->m_nCurPage = page;
}

void CGKQGraphRoot::EndPrinting(CDC*, CPrintInfo*) {
    CGKQDocument* document = Document();
    // Goes back to the group remembered by BeginPrinting, samples included. The refresh through
    // OnNotify then adds the tabs, window layout and repaint that SelectPrintGroup leaves out.
    SelectPrintGroup(m_savedGroup);
    OnNotify(GN_REFRESH, document);
    if (m_printControl) {
        m_printControl->OnNotify(GN_REFRESH, document);
        m_printControl->ArrangeTree();
    }
    // In mode 0 Print does not recompute the table for another group, so there is nothing to
    // restore.
    if (m_printStatistics && m_printGroupMode != 0) {
        m_printStatistics->GetCalculate()->Recompute(document);
        m_printStatistics->ArrangeTree();
    }
    // Print leaves this false after a page whose samples could not be read.
    m_pageTools = true;
}

// ---- BuildGraphWindow ---------------------------------------------------------------

CGKQRoot* BuildGraphWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int flags) {
    // Without a document, a view or a current group nothing is built. A failed load or allocation
    // further down deletes the root and also returns null, so the caller gets either a complete
    // window or none.
    if (!document || !view) return nullptr;
    CGKQGroupData* group = GroupAt(document, document->m_currentGroup);
    if (!group) return nullptr;
    CGKQGraphRoot* root = nullptr;
    try {
        root = new CGKQGraphRoot(document, id, state, view, flags, GraphFontHeight());
        root->m_pagePrint = 1;
        auto* strip = new CGPageController(root, 0, GS_ACTIVE, 0, 0, 0, 0, 64, 1, kWindowColour, 0);
        strip->CreateTabScrollButtons(1);
        // A page is made even for an absent or empty group, so that page index and group index
        // stay equal; such a tab starts in state 0.
        for (int g = 0; g < kGroups; ++g) {
            CGKQGroupData* each = GroupAt(document, g);
            const char* name = each ? each->GetName() : "";
            auto* page =
                new CGSmartTabPage(strip, 0, each && each->HasChannels() ? DWORD(GS_ACTIVE) : 0u,
                                   24, GraphFontHeight(), name);
            SetTwiceHelp(page, name);
            page->SetTabColours(kTabHighlight, kWindowColour, kTabUnselected, kLineGrey);
        }
        strip->SetIntValue(document->m_currentGroup);
        CGTabPage* page = strip->GetPage(document->m_currentGroup);
        // The samples are loaded before any pane is built, so a failure at this point discards
        // only the root and its tabs.
        if (!page || !document->LoadShownChannels(0)) {
            delete root;
            return nullptr;
        }
        // Created on the page of the current group. ShowCurrentGroup and Print find it again by
        // this identifier.
        auto* container = new CGGFifoController(page, IDG_PANE_CONTAINER, GS_ACTIVE, 0, 0, 0, 0, 1,
                                                kWindowColour, 0);
        GraphBuilder builder(document, group);
        for (int i = 0; i < CGKQGroupData::kPanes; ++i)
            builder.BuildPane(container, i);
        Bind(strip, GEV_CHANGED, graphcmd::OnGroupTab, document);

        CRect client;
        view->GetClientRect(&client);
        // The root needs the client size before it is arranged, as no OnSize has reached it yet.
        // ApplyCurrentGroup then picks the current pane and refreshes the finished tree.
        root->SetSize(client.Width(), client.Height());
        root->ArrangeTree();
        root->ApplyCurrentGroup(document);
        // Print finds the header by its kind and switches it on or off according to m_pagePrint.
        auto* header = new CGKQPrintHeader(root, 0, GS_ACTIVE);
        header->SetDocument(document);
    } catch (const std::bad_alloc&) {
        // If the allocation of the root itself failed, root is still null, and deleting null does
        // nothing.
        delete root;
        return nullptr;
    }
    return root;
}
