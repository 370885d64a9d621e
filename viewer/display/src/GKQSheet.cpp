/*
 * Shows sampled data as tables, one sheet for each pane, with a time line down the side and 32
 * value columns across. BuildSheetTable creates the gadget tree and hooks up the callbacks. These
 * turn clicks into changes of the document or the pane's record and notify the other views, whose
 * OnNotify reads the same data again. Cursors are kept in the document as times, so each sheet
 * converts them to rows of its own sample grid and back. For printing, CGSFifoController finds the
 * sheet that owns the current page.
 */
#include "GKQSheet.h"

#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQMarkDataManager.h"
#include "GKQSheetMeters.h"
#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqSColumn.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"
#include "gadget/GTimeFormat.h"

#include "platform/Flavour.h"
#include "platform/Print.h"

#include <cmath>

GADGET_IMPLEMENT_CLASS(CGSFifoController, CGFifoController);
GADGET_IMPLEMENT_CLASS(CGKQVWSheet, CGSheet);
GADGET_IMPLEMENT_CLASS(CGKQVWSheetScreen, CGSheetScreen);
GADGET_IMPLEMENT_CLASS(CGKQSMarkDateLine, CGSMarkDateLine);
GADGET_IMPLEMENT_CLASS(CGKQSheetHeader, CGKqSColumn);
GADGET_IMPLEMENT_CLASS(CGKQSheetHBar, CGKqHScrollBar);

namespace {
constexpr COLORREF kSelectedPaneFace = 0x02EAE3DD;
constexpr COLORREF kHeaderFace = 0x02C0C0C0;
constexpr COLORREF kStripColour = 0x02E1E6E8;
constexpr COLORREF kTableBackground = 0x02F4FAFC;
constexpr COLORREF kScreenBackground = 0x02FFFFFF;
constexpr COLORREF kThumbColour = 0x02999999;
constexpr COLORREF kFrameGrey = 0x02999999;
constexpr COLORREF kCornerGrey = 0x02C0C0C0;
constexpr COLORREF kRowFace = 0x02C0C0C0;
constexpr COLORREF kLightEdge = 0x02FFFFFF;
constexpr COLORREF kDarkEdge = 0x025E5E5E;
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kRed = 0x020000FF;
constexpr COLORREF kNoSettingColour = 0x02C0C0C0;
constexpr int kMargin = 1, kBarWidth = 14, kHeaderHeight = 32, kSlotCount = 32;
constexpr int kShiftFlag = 4;
constexpr int kNotifyAlarmDisplay = 11, kNotifySelectedChannel = 14, kNotifySampleCount = 2,
              kNotifySelectedPane = 22;

// AddDocumentCallback registers the address and size of a document pointer, so data is one level
// deeper than a plain CGKQDocument pointer.
CGKQDocument* DocumentOf(void* data) {
    return data ? *static_cast<CGKQDocument**>(data) : nullptr;
}

// Compares the full mask, so the test also holds if GS_ACTIVE consists of several bits.
bool IsActive(const CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_ACTIVE) == GS_ACTIVE;
}

// The pane's sample interval in ms (scan interval x multiplier).
LONGLONG PaneInterval(const LONG* record) {
    return static_cast<LONGLONG>(record[pane::kInterval]) * record[pane::kFactor];
}

// A negative count in the record is treated as an empty table.
int RowCountOf(const LONG* record) {
    LONG count = record[pane::kDataCount];
    return count < 0 ? 0 : static_cast<int>(count);
}

// Converts cursor A to an index on this pane's grid. Panes with different starts or intervals get
// different indices for the same cursor time.
LONGLONG CursorA(CGKQDocument* document, const LONG* record) {
    return document->CursorAToIndex(record[pane::kStartSeconds], record[pane::kStartMs],
                                    PaneInterval(record), record[pane::kDataCount]);
}

LONGLONG CursorB(CGKQDocument* document, const LONG* record) {
    return document->CursorBToIndex(record[pane::kStartSeconds], record[pane::kStartMs],
                                    PaneInterval(record), record[pane::kDataCount]);
}

// Narrows an index to the int used for selections; -1 stands for no row, also when the index does
// not fit.
int RowIndex(LONGLONG index) {
    return index < 0 || index > INT_MAX ? -1 : static_cast<int>(index);
}

// The display setting of a group slot; none for slot 32 (or any number
// that is not a slot).
CGKQChannelDispSetting* SlotSetting(CGKQGroupData* group, LONG slot) {
    if (!group || slot < 0 || slot >= CGKQGroupData::kSlots) return nullptr;
    return group->SlotAt(static_cast<int>(slot));
}

// Null when there is no such child or it is not a value column, so loops over the children can
// skip it.
CGSMeters* ColumnAt(CGCore* screen, int i) {
    CGCore* child = screen ? screen->GetChild(i) : nullptr;
    return child && child->IsKindOf(GRECORD(CGSMeters)) ? static_cast<CGSMeters*>(child) : nullptr;
}

// Characters of the date and the time part of a display-format word.
int DateCharacters(int word) {
    switch (word & GDF_DATE) {
    case 0x70:
        return 10;
    case 0x30:
        return 5;
    case 0x10:
        return 3;
    default:
        return 0;
    }
}

int TimeCharacters(int word) {
    switch (word & GDF_TIME) {
    case 0x0F:
        return 12;
    case 0x0E:
        return 8;
    case 0x0C:
        return 5;
    default:
        return 0;
    }
}

// Division rounding toward minus infinity. For -1 and 1000 the result is -1, leaving a remainder
// of 999, so milliseconds split off this way stay between 0 and 999 for negative times too. b must
// not be zero.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

// Label modes 1 and 2 get wider columns. The scroll bar's step uses the same number, so one step
// moves by one column.
int SheetColumnWidth(int labelMode) {
    return labelMode == 1 || labelMode == 2 ? 130 : 96;
}

int SheetRowHeight() {
    return kq::IsJapaneseBuild() ? 16 : 18;
}

int SheetFontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

// ---- CGSFifoController ------------------------------------------------------------------

void CGSFifoController::ArrangePrintChildren(int scale) {
    // The callback runs before the children are sized, so a print size it sets is passed on to
    // them.
    FireCallback(GEV_ARRANGE);
    ScaleChildrenPrintSize(scale);
}

// Gives each visible child the full print area, because PrintTree puts a single table on a page.
void CGSFifoController::ScaleChildrenPrintSize(int scale) {
    int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        CGCore* child = GetChild(i);
        if (!child->IsKindOf(GRECORD(CGPrimitive))) continue;
        auto* table = static_cast<CGPrimitive*>(child);
        if (table->GetState() & GS_VISIBLE)
            table->SetPrintRect(0, 0, GetPrintWidth(), GetPrintHeight());
    }
}

// Adds up the pages of the visible tables. PrintTree walks the children in the same order and with
// the same visibility test; if the two differed, page numbers would point at the wrong table.
int CGSFifoController::GetPageCount(CDC* dc) {
    int pages = 0;
    int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        CGCore* child = GetChild(i);
        if (!child->IsKindOf(GRECORD(CGGroup))) continue;
        auto* table = static_cast<CGGroup*>(child);
        if (table->GetState() & GS_VISIBLE) pages += table->GetPageCount(dc);
    }
    return pages;
}

void CGSFifoController::PrintTree(CDC* dc, CPrintInfo* info) {
    if (!(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetPrintVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    DrawPrint(dc, info);
    // Without print information there is no page number, so nothing beyond the controller's own
    // drawing is done.
    if (!info) return;
    long long page = info->m_nCurPage;
    int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        CGCore* child = GetChild(i);
        if (!child->IsKindOf(GRECORD(CGKQVWSheet))) continue;
        auto* table = static_cast<CGKQVWSheet*>(child);
        if (!(table->GetState() & GS_VISIBLE)) continue;
        int pages = table->GetPageCount(dc);
        // Turns the overall page number into one within a table. With tables of 3 and 2 pages,
        // page 4 exceeds 3 and becomes 1, which is page index 0 of the second table. A table with
        // no pages is passed over.
        if (page > pages) {
            page -= pages;
            continue;
        }
        if (page >= 1) table->PrintPage(dc, info, static_cast<int>(page - 1));
        return;
    }
}

// ---- CGKQSheetHeader, CGKQSheetHBar -----------------------------------------------------

void CGKQSheetHeader::SetHeaderColour(COLORREF colour) {
    m_headerColour = colour;
}

void CGKQSheetHBar::SetLineStep(int step) {
    m_lineStep = step;
}

// ---- CGKQVWSheet ------------------------------------------------------------------------

CGKQVWSheet::CGKQVWSheet(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         int margin, int barWidth, int rowCount, int rowHeight, int paneIndex)
    : CGSheet(parent, id, state, x, y, width, height, margin, barWidth, rowCount, rowHeight),
      m_paneIndex(paneIndex) {}

// Points into the current group's data, so writing through it changes the document. It is looked
// up on each use because another group can become current. Null without a document or group, or
// for an invalid pane number.
LONG* CGKQVWSheet::PaneRecord(CGKQDocument* document) {
    CGKQGroupData* group = document ? document->CurrentGroup() : nullptr;
    if (!group || m_paneIndex < 0 || m_paneIndex >= CGKQGroupData::kPanes) return nullptr;
    return group->Pane(m_paneIndex);
}

// A pane without channels counts as absent; several handlers skip it.
bool CGKQVWSheet::IsPresent(CGKQDocument* document) {
    LONG* record = PaneRecord(document);
    return record && record[pane::kCount] != 0;
}

// Null when the header is missing or of another kind, so the header colour is set just where it is
// supported.
CGKQSheetHeader* CGKQVWSheet::HeaderStrip() {
    return m_columnHeader && m_columnHeader->IsKindOf(GRECORD(CGKQSheetHeader))
               ? static_cast<CGKQSheetHeader*>(m_columnHeader)
               : nullptr;
}

CGKQSMarkDateLine* CGKQVWSheet::DateLine() {
    return m_rowHeader && m_rowHeader->IsKindOf(GRECORD(CGKQSMarkDateLine))
               ? static_cast<CGKQSMarkDateLine*>(m_rowHeader)
               : nullptr;
}

void CGKQVWSheet::RefreshTable() {
    Refresh();
}

void CGKQVWSheet::RefreshHeader() {
    if (m_columnHeader) m_columnHeader->Refresh();
}

// Cases that return without calling the base class are handled completely here. The cast of data
// is meaningful just for the codes that carry a document; for other codes the untouched pointer
// goes to the base class.
void CGKQVWSheet::OnNotify(int code, void* data) {
    auto* document = static_cast<CGKQDocument*>(data);
    switch (code) {
    case kNotifySampleCount:
        OnSampleCountChanged(document);
        return;
    case KQN_LAYOUT_MODE:
        // The sheet takes over row count and selection before the base class handles the layout
        // change.
        AttachDocument(document);
        CGSheet::OnNotify(code, data);
        return;
    case KQN_LABEL_CHANNEL_NO:
    case KQN_LABEL_TAG_COMMENT:
    case KQN_LABEL_TAG_NO:
        OnLabelModeChanged(document);
        return;
    case KQN_CURSOR_A:
        OnCursorAMoved(document);
        return;
    case KQN_CURSOR_B:
        OnCursorBMoved(document);
        return;
    case kNotifySelectedChannel:
        OnSelectedChannelChanged(document);
        return;
    case KQN_DISPLAY_FORMAT:
        OnDisplayFormatChanged(document);
        return;
    case kNotifySelectedPane:
        OnSelectedPaneChanged(document);
        // OnSelectedPaneChanged sets the colour without repainting, so the header is refreshed
        // here, unless the pane is absent.
        if (IsPresent(document)) RefreshHeader();
        return;
    default:
        CGSheet::OnNotify(code, data);
        return;
    }
}

// Brings visibility, marked column, row count and selection in line with the record. The row count
// is set first so that the selection refers to the new rows.
void CGKQVWSheet::AttachDocument(CGKQDocument* document) {
    LONG* record = PaneRecord(document);
    if (!record) return;
    SetState(record[pane::kCount] != 0 ? DWORD{GS_ACTIVE} : DWORD{0});
    if (auto* screen = static_cast<CGKQVWSheetScreen*>(GetSheetScreen()))
        screen->SetIntValue(record[pane::kSelected]);
    SetRowCount(RowCountOf(record));
    SetSelection(RowIndex(CursorA(document, record)), RowIndex(CursorB(document, record)));
    OnSelectedPaneChanged(document);
}

// The sheet of the current pane becomes the scroll target and gets the highlighted header. The
// others just go back to the normal colour, so the target is never cleared here.
void CGKQVWSheet::OnSelectedPaneChanged(CGKQDocument* document) {
    CGKQSheetHeader* strip = HeaderStrip();
    if (document && document->m_currentPane == m_paneIndex) {
        SetScrollTarget(this);
        if (strip) strip->SetHeaderColour(kSelectedPaneFace);
    } else if (strip) {
        strip->SetHeaderColour(kHeaderFace);
    }
}

void CGKQVWSheet::OnCursorAMoved(CGKQDocument* document) {
    LONG* record = PaneRecord(document);
    if (!record || record[pane::kCount] == 0) return;
    int a = RowIndex(CursorA(document, record));
    // SetSelection takes both ends together, so cursor B is recomputed although it has not moved.
    SetSelection(a, RowIndex(CursorB(document, record)));
    ScrollToRow(a);
    RefreshTable();
}

void CGKQVWSheet::OnCursorBMoved(CGKQDocument* document) {
    LONG* record = PaneRecord(document);
    if (!record || record[pane::kCount] == 0) return;
    int b = RowIndex(CursorB(document, record));
    SetSelection(RowIndex(CursorA(document, record)), b);
    // When cursor B lies outside the pane, the table keeps its scroll position.
    if (b != -1) ScrollToRow(b);
    RefreshTable();
}

// Changes the width of each column, but renews label and unit just for those backed by a channel
// and a setting. Arranging comes last, when the widths and the scroll step are final.
void CGKQVWSheet::OnLabelModeChanged(CGKQDocument* document) {
    LONG* record = PaneRecord(document);
    CGSheetScreen* screen = GetSheetScreen();
    if (!record || !screen) return;
    int mode = document->m_labelMode;
    int width = SheetColumnWidth(mode);
    int channels = record[pane::kCount] < 0 ? 0 : static_cast<int>(record[pane::kCount]);
    CGKQGroupData* group = document->CurrentGroup();
    int count = screen->GetChildCount();
    for (int i = 0; i < count; ++i) {
        CGSMeters* column = ColumnAt(screen, i);
        if (!column) continue;
        column->SetWidth(width);
        // Keeps the index within the 32 slot entries even if the record holds a larger channel
        // count.
        if (i >= channels || i >= kSlotCount) continue;
        if (CGKQChannelDispSetting* setting = SlotSetting(group, record[pane::kSlots + i])) {
            CString text;
            setting->GetLabel(mode, text);
            column->SetText(text);
            setting->GetUnitText(column->m_unit);
        }
        column->SetWidth(width);
    }
    if (m_hBar && m_hBar->IsKindOf(GRECORD(CGKQSheetHBar)))
        static_cast<CGKQSheetHBar*>(m_hBar)->SetLineStep(width);
    ArrangeTree();
    RefreshTable();
}

void CGKQVWSheet::OnDisplayFormatChanged(CGKQDocument* document) {
    if (!IsPresent(document)) return;
    // OnNotify does not pass this code on to the base class, so the date line is told directly. It
    // picks a new width, which is why the sheet is arranged afterwards.
    if (CGKQSMarkDateLine* line = DateLine()) line->OnNotify(KQN_DISPLAY_FORMAT, document);
    ArrangeTree();
    RefreshTable();
}

// Updates the row count even for an absent pane, so the table is right if the pane gets channels
// later.
void CGKQVWSheet::OnSampleCountChanged(CGKQDocument* document) {
    LONG* record = PaneRecord(document);
    if (!record) return;
    SetRowCount(RowCountOf(record));
    ArrangeTree();
    RefreshTable();
}

// The position comes straight from the record. One that is out of range clears the marker, as no
// column matches it.
void CGKQVWSheet::OnSelectedChannelChanged(CGKQDocument* document) {
    LONG* record = PaneRecord(document);
    if (!record || record[pane::kCount] == 0) return;
    int position = static_cast<int>(record[pane::kSelected]);
    if (CGSheetScreen* screen = GetSheetScreen()) screen->SetIntValue(position);
    EnsureCellVisible(position, -1);
    RefreshHeader();
}

void CGKQVWSheet::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    // With both scroll bars active the rectangle is filled in the corner grey, and the halftone
    // background is skipped.
    if (IsActive(m_vBar) && IsActive(m_hBar)) {
        DrawRectangle(dc, r.left, r.top, r.right, r.bottom, 1, 1, kFrameGrey, kCornerGrey);
        return;
    }
    COLORREF background = GetBackgroundColour();
    DrawHalftoneRect(dc, r.left, r.top, r.right, r.bottom, background, LightenColour(background),
                     0);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, m_margin, kFrameGrey, kFrameGrey);
}

void CGKQVWSheet::OnLButtonDown(UINT flags, int x, int y) {
    CGSheet::OnLButtonDown(flags, x, y);
    // Leads to OnSheetClicked, which makes this pane the current one.
    FireCallback(GEV_CLICKED);
}

void CGKQVWSheet::SelectPrintPage(int page) {
    SetPrintPage(page);
}

// page counts from 0 within this table. It must be selected before the children print, so that
// they draw the rows of that page.
void CGKQVWSheet::PrintPage(CDC* dc, CPrintInfo* info, int page) {
    if (!(GetState() & GS_VISIBLE) || GetPrintRect().IsRectEmpty()) return;
    SelectPrintPage(page);
    // The first child is drawn last, as on the screen.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        CGCore* child = GetChild(i);
        if (child->IsKindOf(GRECORD(CGPrimitive)))
            static_cast<CGPrimitive*>(child)->PrintTree(dc, info);
    }
}

// ---- CGKQVWSheetScreen ------------------------------------------------------------------

void CGKQVWSheetScreen::SetIntValue(int n) {
    if (!ColumnAt(this, 0)) return;
    int count = GetChildCount();
    for (int i = 0; i < count; ++i)
        if (CGSMeters* column = ColumnAt(this, i)) column->m_marker = i == n ? 1 : 0;
}

void CGKQVWSheetScreen::OnNotify(int code, void* data) {
    // AttachDocument calls the base class itself, because new settings must be in place before
    // that call and the search for an active column must follow it.
    if (code == KQN_LAYOUT_MODE) {
        AttachDocument(static_cast<CGKQDocument*>(data));
        return;
    }
    CGSheetScreen::OnNotify(code, data);
    if (code == kNotifyAlarmDisplay) RefreshSelf();
}

// A selected position read from a settings file may lie outside the 32
// columns (negative included): the search then starts at column 0.
void CGKQVWSheetScreen::AttachDocument(CGKQDocument* document) {
    auto* sheet = static_cast<CGKQVWSheet*>(FindAncestorOfKind(GRECORD(CGKQVWSheet)));
    LONG* record = sheet ? sheet->PaneRecord(document) : nullptr;
    if (!record) {
        CGSheetScreen::OnNotify(KQN_LAYOUT_MODE, document);
        return;
    }
    CGKQGroupData* group = document->CurrentGroup();
    // The columns get their new settings first, so the layout notification below already finds
    // them. An empty slot passes null.
    for (int i = 0; i < kSlotCount; ++i) {
        CGCore* child = GetChild(i);
        if (child && child->IsKindOf(GRECORD(CGSAlarmMeters)))
            static_cast<CGSAlarmMeters*>(child)->SetSetting(
                SlotSetting(group, record[pane::kSlots + i]));
    }
    // Sent before the search below, since handling it can change which columns are active.
    CGSheetScreen::OnNotify(KQN_LAYOUT_MODE, document);
    LONG stored = record[pane::kSelected];
    int start = stored >= 0 && stored < kSlotCount ? static_cast<int>(stored) : 0;
    for (int step = 0; step < kSlotCount; ++step) {
        // Wraps around once: from position 30 it tries 30, 31, 0, 1 and so on. If columns 30 and
        // 31 are inactive and 0 is active, the selection moves to 0. When no column is active the
        // record stays as it was.
        int i = (start + step) % kSlotCount;
        CGCore* child = GetChild(i);
        if (!child || !child->IsKindOf(GRECORD(CGPrimitive)) ||
            !IsActive(static_cast<CGPrimitive*>(child)))
            continue;
        if (i != stored) {
            record[pane::kSelected] = i;
            SetIntValue(i);
        }
        return;
    }
}

void CGKQVWSheetScreen::RefreshSelf() {
    if (CGRoot* root = GetRoot()) root->RefreshGadget(this);
}

// ---- CGKQSMarkDateLine ------------------------------------------------------------------

CGKQSMarkDateLine::CGKQSMarkDateLine(CGCore* parent, int id, DWORD state, int fontHeight)
    : CGSMarkDateLine(parent, id, state, 0, 0, IDS_SHEET_ABSOLUTE_TIME, IDS_SHEET_RELATIVE_TIME,
                      IDS_SHEET_DATA_NUMBER) {
    if (fontHeight > 0 && fontHeight != m_fontHeight) SetFontHeight(fontHeight);
}

int CGKQSMarkDateLine::CharacterWidth() {
    return kq::IsJapaneseBuild() ? 6 : 7;
}

int CGKQSMarkDateLine::ExtraWidth() {
    return kq::IsJapaneseBuild() ? 41 : 47;
}

// A date of 10 and a time of 12 characters need one separator, 23 characters in all: 23 * 7 + 47 =
// 208, or 23 * 6 + 41 = 179 in the Japanese build. A data number adds 10 more characters.
int CGKQSMarkDateLine::WidthForFormat(int word) {
    int date = DateCharacters(word), time = TimeCharacters(word);
    int characters = date + time + (date && time ? 1 : 0) + (word & GDF_DATA_NUMBER ? 10 : 0);
    return CharacterWidth() * characters + ExtraWidth();
}

// Takes over display format, width, start time and interval. The builder calls it directly, later
// changes arrive through OnNotify. Without a pane record the old time values remain.
void CGKQSMarkDateLine::AttachDocument(CGKQDocument* document) {
    if (!document) return;
    m_document = document;
    int word = static_cast<int>(document->m_displayFormat);
    SetDisplayFormat(word);
    SetWidth(WidthForFormat(word));
    auto* sheet = static_cast<CGKQVWSheet*>(
        GetSheet() && GetSheet()->IsKindOf(GRECORD(CGKQVWSheet)) ? GetSheet() : nullptr);
    LONG* record = sheet ? sheet->PaneRecord(document) : nullptr;
    if (record) {
        m_startSeconds = static_cast<time_t>(record[pane::kStartSeconds]);
        m_startMs = record[pane::kStartMs];
        // Start milliseconds in steps of 125, rounded down: 300 gives 2.
        m_startFraction = static_cast<int>(FloorDiv(m_startMs, 125));
        // Kept in seconds; RowOffsetMs converts it back to milliseconds.
        m_interval = static_cast<double>(PaneInterval(record)) * 0.001;
        SetIntervalText(static_cast<int>(record[pane::kInterval]),
                        static_cast<int>(record[pane::kFactor]));
    }
    m_markSource = document->GetMarkManager();
}

void CGKQSMarkDateLine::RefreshSelf() {
    if (CGRoot* root = GetRoot()) root->RefreshGadget(this);
}

void CGKQSMarkDateLine::OnNotify(int code, void* data) {
    auto* document = static_cast<CGKQDocument*>(data);
    if (code == KQN_LAYOUT_MODE || code == KQN_DISPLAY_FORMAT)
        AttachDocument(document);
    else if (code == KQN_MARKS)
        OnMarksChanged();
    else
        CGSMarkDateLine::OnNotify(code, data);
}

long long CGKQSMarkDateLine::RowOffsetMs(int row) const {
    double step = std::trunc(m_interval * 1000.0);
    // A value outside this range cannot be converted to long long with a defined result. Written
    // this way round, the test also rejects NaN, for which both comparisons are false.
    if (!(step > -9.2e18 && step < 9.2e18)) return 0;
    return static_cast<long long>(step) * row;
}

// Row time computed in whole milliseconds. With a start of 10 s 250 ms and an interval of 500 ms,
// row 3 is 11750 ms in absolute mode, shown as 11 s 750 ms; in relative mode it is 1 s 500 ms. Any
// other time mode leaves the text empty.
void CGKQSMarkDateLine::RowText(CString& text, int row) {
    text.Empty();
    long long offset = RowOffsetMs(row);
    int mode = m_displayFormat & GDF_TIME_MODE;
    if (mode == GDF_ABSOLUTE) {
        long long total = static_cast<long long>(m_startSeconds) * 1000 + m_startMs + offset;
        long long seconds = FloorDiv(total, 1000);
        FormatDisplayTime(text, m_displayFormat, seconds, static_cast<int>(total - seconds * 1000),
                          row);
    } else if (mode == GDF_RELATIVE) {
        long long seconds = FloorDiv(offset, 1000);
        FormatDisplayTime(text, m_displayFormat, seconds, static_cast<int>(offset - seconds * 1000),
                          row);
    }
}

// Ignores the time arguments and takes the text from RowText, as PrintRowCell does, so screen and
// print show the same times.
void CGKQSMarkDateLine::DrawRowCell(CDC* dc, const CRect& cell, int selected, int, time_t, int,
                                    double, int row) {
    DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, 1, kRowFace, kLightEdge,
                      kDarkEdge);
    CString text;
    RowText(text, row);
    DrawDataTextInsetInRect(dc, cell, 5, GA_RIGHT, selected ? kRed : kBlack,
                            CGFont::GetFontHandle(m_font), text);
    DrawMarks(dc, cell, 1, row);
}

void CGKQSMarkDateLine::PrintRowCell(CDC* dc, const CRect& cell, int, time_t, int, double,
                                     int row) {
    int scale = GetPrintScale();
    // Draws three of the four edges; PrintTitle sets the remaining edge bit as well.
    DrawEdgeLines(dc, cell.left, cell.top, cell.right, cell.bottom, 2 | 4 | 8, kBlack);
    CString text;
    RowText(text, row);
    DrawDataTextInsetInRect(dc, cell, 5 * scale, GA_RIGHT, kBlack,
                            CGFont::GetFontHandle(m_printFont), text);
    DrawMarks(dc, cell, scale, row);
}

// Compares the document's current pane with that of the enclosing sheet; false before a document
// is attached.
bool CGKQSMarkDateLine::ShowsSelectedPane() {
    auto* sheet = static_cast<CGKQVWSheet*>(FindAncestorOfKind(GRECORD(CGKQVWSheet)));
    return sheet && m_document && m_document->m_currentPane == sheet->m_paneIndex;
}

// A pressed header swaps the light and dark edges, which makes it look sunken. The interval text
// sits in the top left corner, and the title begins at half height below it.
void CGKQSMarkDateLine::DrawHeaderCell(CDC* dc, int top, int bottom, int pressed) {
    CRect r;
    GetRectInRoot(r);
    COLORREF face = ShowsSelectedPane() ? kSelectedPaneFace : kHeaderFace;
    DrawFilled3DFrame(dc, r.left, top, r.right, bottom, 1, face, pressed ? kDarkEdge : kLightEdge,
                      pressed ? kLightEdge : kDarkEdge);
    COLORREF ink = pressed ? kRed : kBlack;
    CFont* font = CGFont::GetFontHandle(m_font);
    DrawTextAt(dc, r.left + 4, top + 4, TA_LEFT | TA_TOP, ink, font, m_intervalText);
    DrawTextAt(dc, (r.left + r.right) / 2, (top + bottom) / 2, TA_CENTER | TA_TOP, ink, font,
               m_title);
}

void CGKQSMarkDateLine::DrawTitle(CDC* dc, int top, int bottom) {
    DrawHeaderCell(dc, top, bottom, 0);
}

void CGKQSMarkDateLine::DrawTitlePressed(CDC* dc, int top, int bottom) {
    DrawHeaderCell(dc, top, bottom, 1);
}

void CGKQSMarkDateLine::PrintTitle(CDC* dc, int top, int bottom) {
    CRect r;
    GetPrintRectInRoot(r);
    int inset = 5 * GetPrintScale();
    DrawEdgeLines(dc, r.left, top, r.right, bottom, 1 | 2 | 4 | 8, kBlack);
    CFont* font = CGFont::GetFontHandle(m_printFont);
    DrawTextAt(dc, r.left + inset, top + inset, TA_LEFT | TA_TOP, kBlack, font, m_intervalText);
    DrawTextAt(dc, (r.left + r.right) / 2, (top + bottom) / 2, TA_CENTER | TA_TOP, kBlack, font,
               m_title);
}

// A plain click selects a single row as both ends of the selection, so both cursors end up on it
// once the changed callback has run. Shift clicks are left to the base class.
void CGKQSMarkDateLine::OnLButtonDown(UINT flags, int x, int y) {
    if (flags & kShiftFlag) {
        CGSMarkDateLine::OnLButtonDown(flags, x, y);
        return;
    }
    CGSheet* sheet = GetSheet();
    if (!sheet) return;
    int row = RowAtPoint(x, y);
    // A click beside the rows still selects one, through the clamped lookup.
    if (row < 0) row = RowAtPointClamped(x, y);
    sheet->SetSelection(row, row);
    ShowSelectionChange();
    FireCallback(GEV_CHANGED);
}

void CGKQSMarkDateLine::OnLButtonDblClk(UINT flags, int x, int y) {
    // The click is just remembered here; OnLButtonUp acts on it.
    if (RowAtPoint(x, y) >= 0) m_doubleClick = 1;
}

// A double click on a row with marks opens the first of them in the Mark
// dialog once the button is up.
void CGKQSMarkDateLine::OnLButtonUp(UINT flags, int x, int y) {
    CGSMarkDateLine::OnLButtonUp(flags, x, y);
    if (!m_doubleClick) return;
    // Cleared before the checks below, so a double click that opens nothing is not carried over to
    // a later click.
    m_doubleClick = 0;
    auto* sheet = static_cast<CGKQVWSheet*>(FindAncestorOfKind(GRECORD(CGKQVWSheet)));
    CGKQMarkDataManager* marks = m_document ? m_document->GetMarkManager() : nullptr;
    if (!sheet || !marks || sheet->m_selectionAnchor < 0) return;
    int group = m_document->m_currentGroup;
    long long row = sheet->m_selectionAnchor;
    // The offset of row 1 is the sample interval in milliseconds.
    int interval = static_cast<int>(RowOffsetMs(1));
    int pane = sheet->m_paneIndex;
    if (marks->CountMarksAt(group, row, interval, pane) != 0)
        m_document->EditMark(marks->FindMarkAt(group, row, interval, pane));
}

// ---- Builder ----------------------------------------------------------------------------

namespace {
void AddDocumentCallback(CGPrimitive* gadget, int event, GCallbackFn function,
                         CGKQDocument* document) {
    gadget->AddCallback(event, function, sizeof document, &document);
}

// The two bar kinds create their parts through different methods. This comes before the colouring,
// so that the thumb exists when GetThumb is asked for it.
CGScrollBar* MakeBar(CGScrollBar* bar, int frameStyle) {
    bar->SetBackgroundColour(kStripColour);
    if (bar->IsKindOf(GRECORD(CGKqHScrollBar)))
        static_cast<CGKqHScrollBar*>(bar)->CreateArrowsAndThumb(frameStyle);
    else if (bar->IsKindOf(GRECORD(CGKqVScrollBar)))
        static_cast<CGKqVScrollBar*>(bar)->CreateParts(frameStyle);
    if (bar->GetThumb()) bar->GetThumb()->SetForegroundColour(kThumbColour);
    return bar;
}
} // namespace

// Creates one pane's table under the given controller and returns it, or null without a controller
// or group or for an invalid pane. Each gadget receives its parent in the constructor, and later
// code reaches it through that parent's child list. The order matters: scroll bars, screen and
// header strip must exist before the steps that look them up.
CGKQVWSheet* BuildSheetTable(CGPrimitive* fifoController, CGKQDocument* document, int paneIndex) {
    CGKQGroupData* group = document ? document->CurrentGroup() : nullptr;
    if (!fifoController || !group || paneIndex < 0 || paneIndex >= CGKQGroupData::kPanes)
        return nullptr;
    LONG* record = group->Pane(paneIndex);
    const int rowHeight = SheetRowHeight();
    const int fontHeight = SheetFontHeight();
    const int width = SheetColumnWidth(document->m_labelMode);
    auto* sheet =
        new CGKQVWSheet(fifoController, 0, record[pane::kCount] != 0 ? DWORD{GS_ACTIVE} : DWORD{0},
                        0, 0, 20, 20, kMargin, kBarWidth, RowCountOf(record), rowHeight, paneIndex);
    sheet->SetBackgroundColour(kTableBackground);
    MakeBar(new CGKQSheetHBar(sheet, 0, GS_ACTIVE, 0, 0, 20, 20, width), 1);
    MakeBar(new CGKqVScrollBar(sheet, 0, GS_ACTIVE, 0, 0, 20, 20, rowHeight), 1);
    auto* screen = new CGKQVWSheetScreen(sheet, 0, GS_ACTIVE);
    screen->SetBackgroundColour(kScreenBackground);
    new CGKQSheetHeader(sheet, 0, GS_ACTIVE, kHeaderHeight, kStripColour);
    auto* line = new CGKQSMarkDateLine(sheet, 0, GS_ACTIVE, fontHeight);
    // Called directly so that the date line has its width and times without waiting for a layout
    // notification.
    line->AttachDocument(document);
    AddDocumentCallback(line, GEV_CHANGED, OnDateLineSelectionChanged, document);

    const int levels = static_cast<int>(document->m_facts.alarmsPerChannel);
    // All 32 columns are created, so a column's child index equals its slot position in the
    // record. Columns without a setting start inactive and can be given one later by the screen's
    // AttachDocument.
    for (int i = 0; i < kSlotCount; ++i) {
        CGKQChannelDispSetting* setting = SlotSetting(group, record[pane::kSlots + i]);
        CString title, unit;
        int precision = 0;
        COLORREF colour = kNoSettingColour;
        if (setting) {
            setting->GetLabel(document->m_labelMode, title);
            setting->GetUnitText(unit);
            precision = setting->GetDecimals();
            colour = setting->GetColour();
        }
        // A column is active when its slot has a setting and that setting reports itself as shown.
        DWORD state = setting && setting->IsShownWithChannel() ? DWORD{GS_ACTIVE} : DWORD{0};
        auto* column =
            new CGSAlarmMeters(screen, 0, state, 0, width, 1, fontHeight, title, unit, precision,
                               colour, setting, record[pane::kShowAlarm], levels);
        if (setting) column->SetExponentFormat(setting->GetNotation());
        column->SetTitleButton(1);
        AddDocumentCallback(column, GEV_HEADER_CLICKED, OnMeterHeaderClicked, document);
    }
    // Must follow the loop, as SetIntValue does nothing while there are no columns.
    screen->SetIntValue(static_cast<int>(record[pane::kSelected]));
    sheet->SetSelection(RowIndex(CursorA(document, record)), RowIndex(CursorB(document, record)));
    sheet->OnSelectedPaneChanged(document);
    AddDocumentCallback(sheet, GEV_CLICKED, OnSheetClicked, document);
    return sheet;
}

// ---- Callbacks --------------------------------------------------------------------------

void OnSheetClicked(CGPrimitive* gadget, int, void* data) {
    CGKQDocument* document = DocumentOf(data);
    if (!document || !gadget || !gadget->IsKindOf(GRECORD(CGKQVWSheet))) return;
    auto* sheet = static_cast<CGKQVWSheet*>(gadget);
    if (sheet->m_paneIndex == document->m_currentPane) return;
    document->m_currentPane = sheet->m_paneIndex;
    // This window is included, because its own sheets must change their header colours and scroll
    // target too.
    document->NotifyAllRoots(kNotifySelectedPane, document);
}

// Writes a changed selection back to the document's cursors and tells the other views.
void OnDateLineSelectionChanged(CGPrimitive* gadget, int, void* data) {
    CGKQDocument* document = DocumentOf(data);
    auto* sheet = gadget
                      ? static_cast<CGKQVWSheet*>(gadget->FindAncestorOfKind(GRECORD(CGKQVWSheet)))
                      : nullptr;
    LONG* record = sheet ? sheet->PaneRecord(document) : nullptr;
    if (!record) return;
    const LONG s0 = record[pane::kStartSeconds], ms0 = record[pane::kStartMs];
    const LONGLONG interval = PaneInterval(record);
    int code = 0;
    // The cursor is rewritten just when its row differs. Otherwise it keeps its exact time, which
    // may lie between two samples, instead of being moved onto the sample's time.
    if (CursorA(document, record) != sheet->m_selectionAnchor) {
        document->m_cursorA = IndexToTime(s0, ms0, sheet->m_selectionAnchor, interval);
        document->m_selectAll = 0;
        document->SetModifiedFlag(TRUE);
        code = KQN_CURSOR_A;
    }
    if (CursorB(document, record) != sheet->m_selectionEnd) {
        document->m_cursorB = IndexToTime(s0, ms0, sheet->m_selectionEnd, interval);
        document->m_selectAll = 0;
        document->SetModifiedFlag(TRUE);
        // When both ends moved, this code replaces the one for cursor A. One notification is
        // enough, as the handler for either cursor reads both again.
        code = KQN_CURSOR_B;
    }
    if (!code) return;
    // First the other tables in this window, then the other windows. The sheet that was clicked is
    // left out because its selection is already right.
    if (auto* parent = dynamic_cast<CGPrimitive*>(sheet->GetParent()))
        parent->NotifyChildrenExcept(sheet, code, document);
    CGRoot* root = sheet->GetRoot();
    document->NotifyRootsExceptWindow(root ? root->GetWindow() : nullptr, code, document);
}

void OnMeterHeaderClicked(CGPrimitive* gadget, int, void* data) {
    CGKQDocument* document = DocumentOf(data);
    auto* sheet = gadget
                      ? static_cast<CGKQVWSheet*>(gadget->FindAncestorOfKind(GRECORD(CGKQVWSheet)))
                      : nullptr;
    LONG* record = sheet ? sheet->PaneRecord(document) : nullptr;
    if (!record) return;
    // The column's child index is the position stored in the record, since BuildSheetTable creates
    // the columns in slot order.
    int i = gadget->GetIndex();
    // Clicking the selected column again does not mark the document as modified, though marker,
    // header and other windows are still brought up to date.
    if (record[pane::kSelected] != i) {
        record[pane::kSelected] = i;
        document->SetModifiedFlag(TRUE);
    }
    if (CGSheetScreen* screen = sheet->GetSheetScreen()) screen->SetIntValue(i);
    sheet->RefreshHeader();
    CGRoot* root = sheet->GetRoot();
    document->NotifyRootsExceptWindow(root ? root->GetWindow() : nullptr, kNotifySelectedChannel,
                                      document);
}
