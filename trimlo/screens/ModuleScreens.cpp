/*
 * Shows one module's calibration points as a grid of ranges by channels and lets the user pick the
 * point to calibrate next. One base class builds every screen from a layout, and the classes at
 * the end supply nothing but that layout. ShowModule or ReturnFromStep copies the module's pending
 * values into the grid, FindNextPoint searches the grid, and SetPoint moves the choosers, the
 * selection and the texts to the result. Choosers and grid mirror each other through the three
 * event handlers. OnNext turns the choosers' state into a CalibPoint and hands it to the step
 * page, so the current point lives in the gadgets and not in a field.
 */
#include "ModuleScreens.h"
#include "TrimloIds.h"

#include "calgadget/GComboBox.h"
#include "calgadget/GSValIconButtons.h"
#include "calgadget/GSelector.h"

#include "gadget/GIntDigital.h"
#include "gadget/GLabel.h"
#include "gadget/GPushButton.h"
#include "gadget/GSLabels.h"
#include "gadget/GSheet.h"
#include "gadget/GSheetStrips.h"

#include "platform/Resources.h"

#include <cstdio>
#include <ctime>

GADGET_IMPLEMENT_CLASS(CGModuleScreen, CGGroup);
GADGET_IMPLEMENT_CLASS(CGKQ410R21Screen, CGModuleScreen);
GADGET_IMPLEMENT_CLASS(CGKQ410T37Screen, CGModuleScreen);
GADGET_IMPLEMENT_CLASS(CGKQ410T3KT52Screen, CGModuleScreen);
GADGET_IMPLEMENT_CLASS(CGKQ412T19Screen, CGModuleScreen);
GADGET_IMPLEMENT_CLASS(CGKQ420RZCScreen, CGModuleScreen);
GADGET_IMPLEMENT_CLASS(CGKQ410P85Screen, CGModuleScreen);

namespace {

const COLORREF kBackground = PALETTERGB(0xD8, 0xDC, 0xE4);
const COLORREF kText = PALETTERGB(0x20, 0x20, 0x30);
const COLORREF kWhite = PALETTERGB(0xFF, 0xFF, 0xFF);
const COLORREF kChooserColours[4] = {PALETTERGB(0xFF, 0xFF, 0xFF), PALETTERGB(0x40, 0x40, 0x40),
                                     PALETTERGB(0, 0, 0), PALETTERGB(0xD0, 0xD0, 0xD0)};

enum : UINT {
    IDS_NEXT = 206,
    IDS_RANGE = 211,
    IDS_MODULE = 212,
    IDS_CALIBRATE_TIME = 213,
    IDS_FIRST_CHANNEL = 280,
    IDS_HELP_NEXT = 434,
    IDB_GRID_ICONS = 152,
};

constexpr int kSlotId = 1225;
constexpr int kChannelChooserId = 1226;
constexpr int kRangeChooserId = 1227;
constexpr int kGridId = 1228;
// Channel c has column id 1229 + c and time label id 1245 + c. The ids between 1229 and the serial
// label's 1244 leave room for 15 columns before the two would collide.
constexpr int kFirstColumnId = 1229;
constexpr int kSerialId = 1244;
constexpr int kFirstTimeId = 1245;
constexpr int kIconColumnWidth = 30;

// Expands spans of string ids, both ends included, in the order given: {300, 307}, {316, 316}
// yields nine ids with 316 last. The position in the result becomes the grid row and the range
// number.
std::vector<UINT> Ids(std::initializer_list<std::pair<UINT, UINT>> spans) {
    std::vector<UINT> ids;
    for (const auto& [first, last] : spans)
        for (UINT id = first; id <= last; ++id)
            ids.push_back(id);
    return ids;
}

// The callback data is the address of a CGModuleScreen pointer, not of the screen itself, hence
// the extra dereference. Each AddCallback that uses this must therefore pass &self with sizeof
// self.
CGModuleScreen* ScreenOf(void* data) { return *static_cast<CGModuleScreen**>(data); }

// Yields -1 for a null gadget, so callers can pass a lookup result unchecked and test the number
// instead.
int IntOf(CGPrimitive* g) {
    int value = -1;
    if (g) g->GetIntValue(value);
    return value;
}

} // namespace

std::string FormatCalibrationTime(int32_t seconds) {
    // Only negative values count as no time. Zero is formatted as a real moment, the start of the
    // Unix epoch in local time.
    if (seconds < 0) return "----/--/-- --:--:--";
    const std::time_t t = seconds;
    std::tm local{};
    localtime_r(&t, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Builds the gadgets from the layout. A chooser position with x below 0 means the screen has no
// such chooser, and the other methods then get null when they look it up by id.
CGModuleScreen::CGModuleScreen(CGCore* parent, const ModuleScreenLayout& layout)
    : CGGroup(parent, 0, 0, 0, 0, kRootWidth, kRootHeight, 0, 1, kBackground), m_layout(layout),
      m_kind(layout.firstKind) {
    CGModuleScreen* self = this;
    const int rows = static_cast<int>(m_layout.rangeIds.size());
    new CGLabel(this, 1224, GS_ACTIVE, 0, 0, kRootWidth, 20, 0, 0, GA_CENTRE, kWhite, 14, GF_BOLD,
                m_layout.titleId);
    const std::pair<UINT, int> captions[] = {
        {IDS_MODULE, 30}, {IDS_SERIAL_CAPTION, 55}, {IDS_CALIBRATE_TIME, 80}};
    for (const auto& [id, y] : captions)
        new CGLabel(this, 0, GS_ACTIVE, 10, y, 95, 20, 0, 0, GA_LEFT, kText, 12, 0, id);
    new CGIntDigital(this, kSlotId, GS_ACTIVE, 110, 30, 40, 20, 0, GA_LEFT, kText, 12, 0);
    new CGLabel(this, kSerialId, GS_ACTIVE, 110, 55, 100, 20, 0, 0, GA_LEFT, kText, 12, 0, "-");
    // A single-channel module gets one time label with no channel name beside it. Several channels
    // get a label each, 25 pixels apart: with four channels they stand at y 80, 105, 130 and 155.
    // SetPoint repeats this count when it fills them, so the two must agree.
    const int timeLabels = m_layout.channels > 1 ? m_layout.channels : 1;
    for (int c = 0; c < timeLabels; ++c) {
        if (m_layout.channels > 1)
            new CGLabel(this, 0, GS_ACTIVE, 80, 80 + 25 * c, 30, 20, 0, 0, GA_LEFT, kText, 12, 0,
                        static_cast<UINT>(IDS_FIRST_CHANNEL + c));
        new CGLabel(this, kFirstTimeId + c, GS_ACTIVE, 110, 80 + 25 * c, 200, 20, 0, 0, GA_LEFT,
                    kText, 12, 0, FormatCalibrationTime(-1).c_str());
    }

    if (m_layout.channelChooser.x >= 0) {
        std::vector<UINT> names;
        for (int c = 0; c < m_layout.channels; ++c)
            names.push_back(IDS_FIRST_CHANNEL + c);
        auto* chooser = new CGComboBox(this, kChannelChooserId, GS_ACTIVE,
                                       m_layout.channelChooser.x, m_layout.channelChooser.y, 95,
                                       20, 20 * m_layout.channels + 4, kChooserColours, 1, 12,
                                       m_layout.channels, names.data(), nullptr);
        chooser->AddCallback(
            GEV_CHANGED, [](CGPrimitive*, int, void* d) { ScreenOf(d)->OnChannelChosen(); },
            sizeof self, &self);
        // The four-channel module's chooser has its caption at the left edge,
        // as the range chooser below it does.
        if (m_layout.firstKind == 0)
            new CGLabel(this, 0, GS_ACTIVE, 10, m_layout.channelChooser.y, 95, 20, 0, 0, GA_LEFT,
                        kText, 12, 0, static_cast<UINT>(IDS_CHANNEL_CAPTION));
    }
    if (m_layout.rangeChooser.x >= 0) {
        auto* chooser = new CGComboBoxEx(this, kRangeChooserId, GS_ACTIVE, m_layout.rangeChooser.x,
                                         m_layout.rangeChooser.y, 190, 20, 20 * rows + 4,
                                         kChooserColours, 1, 12, rows, m_layout.rangeIds.data(),
                                         nullptr, 0);
        for (int r = 0; r < rows; ++r)
            chooser->SetItemState(r, 3);
        chooser->AddCallback(
            GEV_CHANGED, [](CGPrimitive*, int, void* d) { ScreenOf(d)->OnRangeChosen(); },
            sizeof self, &self);
        new CGLabel(this, 0, GS_ACTIVE, 10, m_layout.rangeChooser.y, 95, 20, 0, 0, GA_LEFT, kText,
                    12, 0, static_cast<UINT>(IDS_RANGE));
    }

    // The grid.
    const CRect& g = m_layout.grid;
    auto* sheet =
        new CGSheet(this, kGridId, GS_ACTIVE, g.left, g.top, g.Width(), g.Height(), 1, 0, rows, 20);
    auto* screen = new CGSheetScreen(sheet, kGridId, GS_ACTIVE);
    new CGSColumn(sheet, 0, GS_ACTIVE, 20);
    // The label column takes what the icon columns leave, less 2 pixels. The four-channel grid is
    // 282 wide, so 282 - 2 - 4 * 30 = 160; a new layout must be wide enough to keep this positive.
    const int labelWidth = g.Width() - 2 - kIconColumnWidth * m_layout.channels;
    auto* labels = new CGSLabels(screen, 0, GS_ACTIVE, 0, labelWidth, 1, 12,
                                 kq::LoadStringText(IDS_RANGE).c_str());
    for (int c = 0; c < m_layout.channels; ++c) {
        auto* column = new CGSValIconButtons(
            screen, kFirstColumnId + c, GS_ACTIVE, 1, kIconColumnWidth, 1, 12,
            m_layout.channels > 1 ? static_cast<UINT>(IDS_FIRST_CHANNEL + c) : 0,
            kIconColumnWidth, 15, 15, IDB_GRID_ICONS, 0);
        column->AddCallback(
            GEV_CLICKED,
            [](CGPrimitive* g, int, void* d) {
                // The channel comes back out of the column's id: a click on 1231 is channel 2.
                ScreenOf(d)->OnColumnClicked(g->GetId() - kFirstColumnId);
            },
            sizeof self, &self);
    }
    // Gives the sheet one row per range before the row texts are set below. Row r, rangeIds[r] and
    // range chooser item r are the same range throughout.
    sheet->SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        labels->SetRowTextFromResource(r, m_layout.rangeIds[r]);

    auto* back = new CGPushButton(this, 0, GS_ACTIVE, 10, 390, 80, 20, 12,
                                  kq::LoadStringText(IDS_BACK).c_str());
    back->SetHelpTextFromResource(IDS_HELP_UNIT_INFORMATION);
    // Needs no screen pointer, because the root is reached from the button itself; page 0 is the
    // unit information screen.
    back->AddCallback(
        GEV_CLICKED,
        [](CGPrimitive* g, int, void*) {
            if (auto* root = dynamic_cast<CGCalibRoot*>(g->GetRoot())) root->ShowPage(0);
        },
        0, nullptr);
    auto* next = new CGPushButton(this, 0, GS_ACTIVE, 527, 390, 80, 20, 12,
                                  kq::LoadStringText(IDS_NEXT).c_str());
    next->SetHelpTextFromResource(IDS_HELP_NEXT);
    next->AddCallback(GEV_CLICKED, [](CGPrimitive*, int, void* d) { ScreenOf(d)->OnNext(); },
                      sizeof self, &self);
}

void CGModuleScreen::Draw(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, kBackground);
    // Ten strips of 2 pixels make a 20 pixel band behind the title label, which has the same
    // height. Green runs from 0x20 to 0x68 and blue from 0x30 to 0xC0.
    for (int i = 0; i < 10; ++i)
        dc->FillSolidRect(r.left, r.top + 2 * i, r.Width(), 2, PALETTERGB(0x10, 0x20 + i * 8, 0x30 + i * 0x10));
}

CGSValIconButtons* CGModuleScreen::Column(int channel) {
    return dynamic_cast<CGSValIconButtons*>(FindDescendantById(kFirstColumnId + channel));
}

// Null while the screen's root is not a CGCalibRoot, so callers check before use.
CGCalibDocument* CGModuleScreen::Document() {
    auto* root = dynamic_cast<CGCalibRoot*>(GetRoot());
    return root ? root->GetDocument() : nullptr;
}

// Shows a module from the start: the search begins at channel 0, range 0. The grid is filled from
// the entry passed in, but SetPoint takes the serial and times from the document's entry for the
// slot, so both should describe the same module.
void CGModuleScreen::ShowModule(int slot, const ModuleEntry& entry) {
    m_kind = entry.kind;
    // Must come before FindNextPoint, which reads the values back from the grid columns and would
    // otherwise search the previous module's.
    ShowPending(entry);
    const auto [channel, range] = FindNextPoint(0, 0);
    SetPoint(slot, entry.kind, channel, range);
}

// Gives the string id of a range by its row in this screen's table, or 0 when the row is outside
// it.
UINT CGModuleScreen::RangeNameId(int range) const {
    if (range < 0 || range >= static_cast<int>(m_layout.rangeIds.size())) return 0;
    return m_layout.rangeIds[static_cast<size_t>(range)];
}

// Re-reads the pending values from the document, then searches on from the point just left rather
// than from the beginning. Without a document, or with a slot out of range, the screen stays as it
// was.
void CGModuleScreen::ReturnFromStep(int slot, int kind, int channel, int range) {
    const CGCalibDocument* document = Document();
    if (!document || slot < 0 || slot >= kModuleSlots) return;
    ShowPending(document->GetUnitInfo().modules[slot]);
    const auto [nextChannel, nextRange] = FindNextPoint(channel, range);
    SetPoint(slot, kind, nextChannel, nextRange);
}

// Copies one value per channel and range into the grid. The entry's pending table must hold at
// least the layout's channels by its rows, up to 15 rows and 8 channels among the screens below.
void CGModuleScreen::ShowPending(const ModuleEntry& entry) {
    const int rows = static_cast<int>(m_layout.rangeIds.size());
    for (int c = 0; c < m_layout.channels; ++c)
        if (CGSValIconButtons* column = Column(c))
            for (int r = 0; r < rows; ++r)
                column->SetRowInt(r, entry.pending[c][r]);
}

// Finds the first free point at or after the given one and wraps round once. When nothing is free
// it returns {0, 0}, which the caller cannot tell from a free first point.
std::pair<int, int> CGModuleScreen::FindNextPoint(int channel, int range) {
    const int rows = static_cast<int>(m_layout.rangeIds.size());
    // A point is free when its row is enabled and its cell reads 0. The value starts at 1 so that
    // a read which fails without setting it does not pass for free.
    const auto free = [this](int c, int r) {
        CGSValIconButtons* column = Column(c);
        int value = 1;
        return column && (column->GetRowState(r) & GS_ENABLED) && column->GetRowInt(r, value) == 0 &&
               value == 0;
    };
    // With a single row the range is ignored and only channels are walked: from channel 5 of 8 the
    // order is 5, 6, 7, then 0 to 7.
    if (m_layout.channels > 1 && rows == 1) { // one point per channel
        for (int c = channel; c < m_layout.channels; ++c)
            if (free(c, 0)) return {c, 0};
        for (int c = 0; c < m_layout.channels; ++c)
            if (free(c, 0)) return {c, 0};
        return {0, 0};
    }
    // The rest of the current channel comes first, so a channel is finished before the next is
    // offered. With 15 rows, starting at channel 1, range 13 tries ranges 13 and 14 and then goes
    // to channel 2, range 0.
    for (int r = range; r < rows; ++r)
        if (free(channel, r)) return {channel, r};
    if (m_layout.channels > 1) {
        for (int c = channel + 1; c < m_layout.channels; ++c)
            for (int r = 0; r < rows; ++r)
                if (free(c, r)) return {c, r};
        // The wrap includes the starting channel again, because its rows before the starting range
        // have not been tried yet.
        for (int c = 0; c <= channel; ++c)
            for (int r = 0; r < rows; ++r)
                if (free(c, r)) return {c, r};
        return {0, 0};
    }
    for (int r = 0; r < rows; ++r)
        if (free(0, r)) return {0, r};
    return {0, 0};
}

// Keeps the selection to one cell in the whole grid by giving every other column row -1. It does
// not repaint; the callers refresh afterwards.
void CGModuleScreen::SelectOnly(int channel, int row) {
    for (int c = 0; c < m_layout.channels; ++c)
        if (CGSValIconButtons* column = Column(c)) column->SetSelectedRow(c == channel ? row : -1);
}

// Puts every gadget on the given point. GetPoint later reads slot, channel and range back from
// these gadgets, so this also sets what OnNext will pass on.
void CGModuleScreen::SetPoint(int slot, int kind, int channel, int range) {
    static_cast<CGPrimitive*>(FindDescendantById(kSlotId))->SetIntValue(slot);
    if (auto* chooser = static_cast<CGPrimitive*>(FindDescendantById(kChannelChooserId)))
        chooser->SetIntValue(channel);
    if (auto* chooser = static_cast<CGPrimitive*>(FindDescendantById(kRangeChooserId)))
        chooser->SetIntValue(range);
    SelectOnly(channel, range);
    // A kind this screen does not serve leaves m_kind and the title untouched.
    if (kind >= m_layout.firstKind && kind <= m_layout.lastKind) {
        m_kind = kind;
        // Only a screen shared by several kinds, such as the one for kinds 3 to 5, needs its title
        // changed; the others keep the title from their layout.
        if (m_layout.firstKind != m_layout.lastKind)
            static_cast<CGPrimitive*>(FindDescendantById(1224))
                ->SetText(ModuleModelText(kind).c_str());
    }
    // Without a document or with a slot out of range, the serial and times keep their former
    // texts.
    const CGCalibDocument* document = Document();
    if (document && slot >= 0 && slot < kModuleSlots) {
        const ModuleEntry& entry = document->GetUnitInfo().modules[slot];
        static_cast<CGPrimitive*>(FindDescendantById(kSerialId))
            ->SetText(FormatSerial(entry.serial).c_str());
        const int timeLabels = m_layout.channels > 1 ? m_layout.channels : 1;
        for (int c = 0; c < timeLabels; ++c)
            static_cast<CGPrimitive*>(FindDescendantById(kFirstTimeId + c))
                ->SetText(FormatCalibrationTime(entry.calibrationTimes[c]).c_str());
    }
    Refresh();
}

// Reads the point back from the gadgets. It is empty when a chooser has no current item or the
// slot is out of range. A chooser the screen lacks leaves that member at CalibPoint's own default.
std::optional<CalibPoint> CGModuleScreen::GetPoint() {
    CalibPoint point;
    point.kind = m_kind;
    point.slot = IntOf(static_cast<CGPrimitive*>(FindDescendantById(kSlotId)));
    if (auto* chooser = dynamic_cast<CGComboBox*>(FindDescendantById(kChannelChooserId))) {
        if (!chooser->HasCurrentItem()) return std::nullopt;
        point.channel = IntOf(chooser);
    }
    if (auto* chooser = dynamic_cast<CGComboBox*>(FindDescendantById(kRangeChooserId))) {
        if (!chooser->HasCurrentItem()) return std::nullopt;
        point.range = IntOf(chooser);
    }
    if (point.slot < 0 || point.slot >= kModuleSlots) return std::nullopt;
    // The variant is filled in for kinds 1 and 7 alone; for other kinds it keeps its default.
    if ((m_kind == 1 || m_kind == 7) && Document())
        point.variant = Document()->GetUnitInfo().modules[point.slot].variant;
    return point;
}

// Moves the selection within the current channel's column. A screen without a channel chooser has
// one column, so channel 0 stands.
void CGModuleScreen::OnRangeChosen() {
    int channel = 0;
    if (auto* chooser = static_cast<CGPrimitive*>(FindDescendantById(kChannelChooserId)))
        channel = IntOf(chooser);
    const int range = IntOf(static_cast<CGPrimitive*>(FindDescendantById(kRangeChooserId)));
    if (CGSValIconButtons* column = Column(channel)) {
        column->SetSelectedRow(range);
        column->Refresh();
    }
}

// Carries the current range over to the newly chosen channel. A screen without a range chooser has
// a single row, so row 0 is selected. The whole grid is repainted because two columns change.
void CGModuleScreen::OnChannelChosen() {
    const int channel = IntOf(static_cast<CGPrimitive*>(FindDescendantById(kChannelChooserId)));
    int range = 0;
    if (auto* chooser = static_cast<CGPrimitive*>(FindDescendantById(kRangeChooserId)))
        range = IntOf(chooser);
    SelectOnly(channel, range);
    if (CGPrimitive* grid = static_cast<CGPrimitive*>(FindDescendantById(kGridId))) grid->Refresh();
}

// The reverse path: takes the selected row from the clicked column and brings the choosers into
// line with it.
void CGModuleScreen::OnColumnClicked(int channel) {
    CGSValIconButtons* column = Column(channel);
    if (!column) return;
    const int row = column->m_selectedRow;
    if (auto* chooser = static_cast<CGPrimitive*>(FindDescendantById(kChannelChooserId))) {
        chooser->SetIntValue(channel);
        chooser->Refresh();
    }
    // Row -1 means no row is selected and leaves the range chooser alone. The chooser is used
    // without a null check because the constructor makes it under this same layout condition.
    if (m_layout.rangeChooser.x >= 0 && row >= 0) {
        auto* chooser = static_cast<CGPrimitive*>(FindDescendantById(kRangeChooserId));
        chooser->SetIntValue(row);
        chooser->Refresh();
    }
    // Each column holds its own selection, so the others must be cleared or two points would
    // appear selected.
    for (int c = 0; c < m_layout.channels; ++c)
        if (c != channel && Column(c)) {
            Column(c)->SetSelectedRow(-1);
            Column(c)->Refresh();
        }
}

void CGModuleScreen::OnNext() {
    // A chooser without a current item names no point: nothing to go on to.
    const std::optional<CalibPoint> point = GetPoint();
    if (!point) return;
    auto* root = dynamic_cast<CGCalibRoot*>(GetRoot());
    CGSelector* selector = root ? root->GetSelector() : nullptr;
    if (!selector) return;
    // The point was read before the page changes. The step page is then set up before the selector
    // is repainted, so it is first drawn with the new point.
    selector->Select(m_layout.nextPage);
    if (auto* step = dynamic_cast<CStepPage*>(selector->GetChild(m_layout.nextPage)))
        step->SetUpStep(*point);
    selector->Refresh();
}

// ---- The six screens --------------------------------------------------------------------------

CGKQ410R21Screen::CGKQ410R21Screen(CGCore* parent)
    : CGModuleScreen(parent, {0, 0, 1, 250, 4, Ids({{300, 313}, {315, 315}}),
                              CRect(310, 30, 310 + 282, 30 + 322), CPoint(110, 180),
                              CPoint(110, 205), 6}) {}

// Rows do not follow the string ids: row 8 is id 316, and rows 9 and 10 are 308 and 309. A range
// number is the row, so reordering the spans changes what each number means to the step page.
CGKQ410T37Screen::CGKQ410T37Screen(CGCore* parent)
    : CGModuleScreen(parent, {1, 1, 2, 251, 1, Ids({{300, 307}, {316, 316}, {308, 309}}),
                              CRect(385, 30, 385 + 222, 30 + 242), CPoint(-1, -1),
                              CPoint(110, 105), 8}) {}

// Fourteen ranges, with 320 inserted at row 8. This moves id 316 to row 9, while the screen above
// has it at row 8, so range numbers hold only together with the module kind.
CGKQ410T3KT52Screen::CGKQ410T3KT52Screen(CGCore* parent)
    : CGModuleScreen(parent,
                     {2, 2, 3, 252, 1,
                      Ids({{300, 307}, {320, 320}, {316, 316}, {308, 309}, {321, 322}}),
                      CRect(385, 30, 385 + 222, 30 + 300), CPoint(-1, -1), CPoint(110, 105), 9}) {}

// Serves kinds 3, 4 and 5 with one layout. The title id given here stands until SetPoint replaces
// it with the model text of the actual kind.
CGKQ412T19Screen::CGKQ412T19Screen(CGCore* parent)
    : CGModuleScreen(parent, {3, 5, 4, 253, 1, Ids({{317, 319}}),
                              CRect(386, 30, 386 + 207, 30 + 82), CPoint(-1, -1),
                              CPoint(110, 105), 10}) {}

// Eight channels with one range each, so it has a channel chooser and no range chooser, and
// FindNextPoint takes its one-row path. The chooser at y 280 lies below the last time label, at 80
// + 25 * 7 = 255.
CGKQ420RZCScreen::CGKQ420RZCScreen(CGCore* parent)
    : CGModuleScreen(parent, {6, 6, 5, 258, 8, Ids({{323, 323}}),
                              CRect(290, 30, 290 + 302, 30 + 42), CPoint(110, 280),
                              CPoint(-1, -1), 12}) {}

// Its eight ranges are ids 300 to 307 in rows 0 to 7. The grid height follows from them: 8 * 20
// for the rows, 20 for the heading and 2 more give 182.
CGKQ410P85Screen::CGKQ410P85Screen(CGCore* parent)
    : CGModuleScreen(parent, {7, 7, 14, 262, 1, Ids({{300, 307}}),
                              CRect(385, 30, 385 + 222, 30 + 182), CPoint(-1, -1),
                              CPoint(110, 105), 15}) {}
