/*
 * Builds and fills the statistics table of a document's current group: for each listed channel the
 * two cursor positions and the minimum, maximum, peak-to-peak, mean and RMS of the samples between
 * them. A notification with code 2 starts Recompute, which fills the row labels and then the
 * values; both walk panes and positions in the same order with the same filter, so label and
 * values meet in the same row. The table can also be copied as tab-separated text or printed at
 * its full height. The root sizes itself around the table and handles the copy key.
 */
#include "GKQCalculate.h"

#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "StatusDisplay.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "KqFormat.h"

#include "gadget/GBar.h"
#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GSDigitals.h"
#include "gadget/GSLabelLine.h"
#include "gadget/GSheet.h"
#include "gadget/GSheetStrips.h"

#include "platform/Clipboard.h"
#include "platform/Flavour.h"
#include "platform/Input.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGKQCalculate, CGGroup);
GADGET_IMPLEMENT_CLASS(CGKQCalculateRoot, CGRoot);

namespace {

// These colours are in COLORREF byte order, blue, green, red from the high end, with a top byte of
// 02 for a palette-relative colour.
constexpr COLORREF kFace = 0x02F4FAFC;
constexpr COLORREF kBarFace = 0x02E1E6E8;
constexpr COLORREF kBarThumb = 0x02999999;
constexpr COLORREF kScreenFace = 0x02FFFFFF;
// Tied to the widths below: the row header, seven value columns and the scroll bar take 136 + 7 *
// 80 + 16 = 712. Changing one of them calls for changing this too.
constexpr int kSheetWidth = 713;
constexpr int kBarWidth = 16;
constexpr int kColumnHeaderHeight = 20;
constexpr int kRowHeaderWidth = 136;
constexpr int kValueWidth = 80;
constexpr int kLineStep = 10;
constexpr int kGroups = 50;
// Entry c is the title of m_columns[c], so the order must follow the column constants that
// ComputeStatistics writes through.
constexpr UINT kColumnTitles[CGKQCalculate::kColumns] = {
    IDS_STAT_START_DATA_NO, IDS_STAT_END_DATA_NO, IDS_MIN, IDS_MAX, IDS_STAT_PP,
    IDS_STAT_MEAN,          IDS_STAT_RMS};
// Displayed texts this long or longer are copied in exponent form.
constexpr int kLongCellText = 12;

// Leaves room for the column header and eight rows: 20 + 8 * 18 = 164 of 166, or 20 + 8 * 16 = 148
// of 150 in the Japanese build. Further rows are reached by scrolling.
int SheetHeight() {
    return kq::IsJapaneseBuild() ? 150 : 166;
}
int RowHeight() {
    return kq::IsJapaneseBuild() ? 16 : 18;
}
int FontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// The row-header title of a label mode; empty for another mode.
CString LabelModeTitle(int mode) {
    switch (mode) {
    case 0:
        return LoadText(IDS_LABEL_CHANNEL);
    case 1:
        return LoadText(IDS_LABEL_TAG_COMMENT);
    case 2:
        return LoadText(IDS_LABEL_TAG_NO);
    default:
        return CString();
    }
}

// The document's current group when its index names one of the 50 groups.
CGKQGroupData* CurrentGroupOf(CGKQDocument* document) {
    if (!document || document->m_currentGroup < 0 || document->m_currentGroup >= kGroups)
        return nullptr;
    return document->CurrentGroup();
}

// The slot of pane p's i-th position that the table lists (shown, with a
// channel); null otherwise.
CGKQChannelDispSetting* ListedSlot(CGKQGroupData& group, int p, int i) {
    const LONG slot = group.Pane(p)[pane::kSlots + i];
    if (slot < 0 || slot >= CGKQGroupData::kSlots) return nullptr;
    CGKQChannelDispSetting* setting = group.SlotAt(slot);
    return setting && setting->IsShownWithChannel() ? setting : nullptr;
}

// The stored count is limited to the number of slots, so a loop over the positions stays within
// the pane's slot list.
int PanePositions(CGKQGroupData& group, int p) {
    return std::clamp<LONG>(group.Pane(p)[pane::kCount], 0, CGKQGroupData::kSlots);
}

// Cursor A's and B's data indexes in a pane: 0 and count - 1 without them.
void PaneCursors(CGKQDocument& document, CGKQGroupData& group, int p, LONGLONG& a, LONGLONG& b) {
    LONG* w = group.Pane(p);
    const LONGLONG interval = static_cast<LONGLONG>(w[pane::kInterval]) * w[pane::kFactor];
    const LONGLONG count = w[pane::kDataCount];
    a = document.CursorAToIndex(w[pane::kStartSeconds], w[pane::kStartMs], interval, count);
    b = document.CursorBToIndex(w[pane::kStartSeconds], w[pane::kStartMs], interval, count);
    // An index below 0 becomes the data's edge only when the cursor is unset, which milliseconds
    // of -1 mark; for a cursor that is set it becomes 0. A pane without data and without cursor B
    // gives count - 1 = -1, raised to 0 below, so callers must test the data count themselves.
    if (a < 0 && document.m_cursorA.milliseconds == -1) a = 0;
    if (b < 0 && document.m_cursorB.milliseconds == -1) b = count - 1;
    a = std::max<LONGLONG>(a, 0);
    b = std::max<LONGLONG>(b, 0);
}

// The Status dialog of a long computation: shown only above the sample
// limit, its bar redrawn only when the percentage changes.
class Progress {
public:
    // The display is requested only with a positive step total, so Step, which returns early
    // without a display, cannot divide by zero.
    Progress(bool wanted, int totalSteps)
        : m_display(wanted && totalSteps > 0 ? ViewerFrameServices().GetStatusDisplay() : nullptr),
          m_total(totalSteps) {
        if (!m_display) return;
        m_display->Show(LoadText(IDS_CALCULATING));
        m_display->SetProgress(0);
    }
    ~Progress() {
        if (!m_display) return;
        // Rows may end before all the planned steps are taken, for instance at the table's row
        // limit; the bar is still brought to its end before closing.
        if (m_percent != 100) m_display->SetProgress(100);
        m_display->Close();
    }
    void Step(int n) {
        if (!m_display) return;
        m_steps += n;
        // With three rows of 4 steps the total is 12, and the rows bring the bar to 33, 66 and
        // 100.
        const int percent = static_cast<int>(static_cast<LONGLONG>(m_steps) * 100 / m_total);
        if (percent == m_percent) return;
        m_percent = percent;
        m_display->SetProgress(std::min(percent, 100));
    }

private:
    CStatusDisplay* m_display;
    int m_total;
    int m_steps = 0;
    int m_percent = 0;
};

} // namespace

// ---- One pass over a range ------------------------------------------------------------

void kqstat::ComputeRange(CGKQChannelData& data, LONGLONG first, LONGLONG last,
                          RangeStatistics& out) {
    out = RangeStatistics{};
    CGKQChannelData::ValueFold fold;
    const bool known = data.FoldValues(first, last, true, fold);
    const auto* channel = dynamic_cast<const CGKQChannel*>(data.GetParent());
    const bool isFloat =
        channel && kqformat::ValueType(channel->GetDataType()) == kqformat::kTypeFloat;
    auto scale = [&](double v) { return isFloat ? v : data.ScaleDouble(v); };
    // The extremes and the averages have separate states: minimum and maximum need a successful
    // fold that found a value, mean and RMS need at least one counted sample. An invalid state
    // marks the number as not for display.
    const int minMaxStatus = known && fold.found ? kqformat::kStateValue : kqformat::kStateInvalid;
    out.min = scale(fold.lo);
    out.max = scale(fold.hi);
    out.minStatus = out.maxStatus = minMaxStatus;
    if (fold.n > 0) {
        out.mean = scale(fold.sum / static_cast<double>(fold.n));
        out.rms = scale(std::sqrt(fold.squares / static_cast<double>(fold.n)));
        out.meanStatus = out.rmsStatus = kqformat::kStateValue;
    } else {
        out.mean = out.rms = 0;
        out.meanStatus = out.rmsStatus = kqformat::kStateInvalid;
    }
}

// ---- Calculate gadget -----------------------------------------------------------------

CGKQCalculate::CGKQCalculate(CGCore* root, int id, DWORD state)
    : CGGroup(root, id, state, 0, 0, 0, 0, 1, 1, kFace) {}

// Called once, from the root's constructor. The sheet's parts are made as children of the sheet,
// while the value columns belong to the screen, the part that scrolls. Columns start in the
// no-value state, so the table is blank until the first Recompute.
void CGKQCalculate::BuildTable() {
    m_sheet = new CGSheet(this, 0, GS_ACTIVE, 0, 1, kSheetWidth, SheetHeight(), 1, kBarWidth,
                          kSheetRows, RowHeight());
    m_sheet->SetBackgroundColour(kFace);
    auto* bar = new CGKqVScrollBar(m_sheet, 0, GS_ACTIVE, 0, 0, 0, 0, kLineStep);
    bar->CreateParts(1);
    bar->SetBackgroundColour(kBarFace);
    if (CGBar* thumb = bar->GetThumb()) thumb->SetForegroundColour(kBarThumb);
    auto* screen = new CGSheetScreen(m_sheet, 0, GS_ACTIVE);
    screen->SetBackgroundColour(kScreenFace);
    new CGSColumn(m_sheet, 0, GS_VISIBLE, kColumnHeaderHeight);
    m_rowHeader =
        new CGSChannelLine(m_sheet, 0, GS_ACTIVE, 0, kRowHeaderWidth, 1, FontHeight(), nullptr);
    for (int c = 0; c < kColumns; ++c) {
        m_columns[c] = new CGSDigitals(screen, 0, GS_ACTIVE, 0, kValueWidth, 1, FontHeight(),
                                       LoadText(kColumnTitles[c]));
        m_columns[c]->SetAllRowStatus(kqformat::kStateNoValue);
    }
}

void CGKQCalculate::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF light, shadow;
    const COLORREF face = GetBackgroundColour();
    Get3DColours(face, light, shadow);
    // The low 16 bits of m_frame are the frame depth; ArrangeChildren takes its margin from the
    // same bits.
    const int depth = static_cast<int>(m_frame & 0xFFFF);
    if (m_backgroundFlag == 1)
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, depth, face, light, shadow);
    else
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, depth, light, shadow);
}

void CGKQCalculate::ArrangeChildren() {
    if (m_sheet) {
        const int margin = static_cast<int>(m_frame & 0xFFFF);
        // The group takes its size from the sheet before the base class arranges the children, so
        // the root can read the width and height afterwards.
        SetSize(margin + m_sheet->GetWidth(),
                m_sheet->GetHeight() + m_sheet->GetRect().top + margin);
    }
    CGGroup::ArrangeChildren();
}

void CGKQCalculate::OnNotify(int code, void* data) {
    // For code 2, data must be a CGKQDocument pointer or null; null empties the table. The values
    // are renewed before the base class handles the notification.
    if (code == 2) Recompute(static_cast<CGKQDocument*>(data));
    CGGroup::OnNotify(code, data);
}

void CGKQCalculate::ArrangePrintChildren(int scale) {
    CGGroup::ArrangePrintChildren(scale);
    if (!m_sheet) return;
    // The printed table is as tall as all its rows, so nothing scrolls.
    int width = 0, height = 0;
    // The extent is in unscaled units, hence the factor. Five rows of 18 give 20 + 5 * 18 = 110,
    // which a scale of 4 prints 440 high.
    GetTableExtent(width, height);
    const CRect own = GetPrintRect();
    const CRect sheet = m_sheet->GetPrintRect();
    SetPrintRect(own.left, own.top, own.Width(), height * scale);
    m_sheet->SetPrintRect(sheet.left, sheet.top, sheet.Width(), height * scale);
}

void CGKQCalculate::ArrangePrintTree(int scale) {
    CGGroup::ArrangePrintTree(scale);
    // The sheet's print width is known once its strips and columns are
    // arranged for print.
    if (!m_sheet) return;
    const CRect own = GetPrintRect();
    SetPrintRect(own.left, own.top, m_sheet->GetPrintWidth(), own.Height());
}

void CGKQCalculate::GetTableExtent(int& width, int& height) {
    width = GetWidth();
    const int rows = std::max(m_rowCount, 0);
    height = kColumnHeaderHeight + (m_sheet ? m_sheet->m_rowHeight : RowHeight()) * rows;
}

void CGKQCalculate::Recompute(CGKQDocument* document) {
    // Without a document the mode is -1, for which the row-header title is empty.
    m_labelMode = document ? document->m_labelMode : -1;
    CGKQGroupData* group = CurrentGroupOf(document);
    // A first count of the shown slots, with or without a channel. FillRowLabels replaces it with
    // the number of rows really listed, provided the sheet and the row header exist.
    m_rowCount = 0;
    if (group)
        for (int s = 0; s < CGKQGroupData::kSlots; ++s)
            if (CGKQChannelDispSetting* slot = group->SlotAt(s); slot && slot->IsShown())
                ++m_rowCount;
    FillRowLabels(document);
    ComputeStatistics(document);
}

void CGKQCalculate::FillRowLabels(CGKQDocument* document) {
    if (!m_sheet || !m_rowHeader) return;
    m_rowHeader->SetText(LabelModeTitle(m_labelMode));
    CGKQGroupData* group = CurrentGroupOf(document);
    int listed = 0;
    if (group)
        for (int p = 0; p < CGKQGroupData::kPanes; ++p)
            for (int i = 0; i < PanePositions(*group, p); ++i) {
                CGKQChannelDispSetting* slot = ListedSlot(*group, p, i);
                // Positions beyond the table's rows are passed over; ComputeStatistics stops at
                // the same limit, so both list the same channels.
                if (!slot || listed >= kTableRows) continue;
                CString label, unit;
                slot->GetLabel(m_labelMode, label);
                slot->GetUnitText(unit);
                label += "[";
                label += unit;
                label += "]";
                m_rowHeader->SetRowText(listed, label);
                m_rowHeader->SetRowColour(listed, slot->GetColour());
                ++listed;
            }
    // Clears the labels left from a longer group.
    for (int r = listed; r < kTableRows; ++r)
        m_rowHeader->SetRowText(r, "");
    m_rowCount = listed;
    // The sheet needs the new count before it is arranged, as its layout depends on how many rows
    // there are.
    m_sheet->m_rowCount = listed;
    m_sheet->ArrangeChildren();
}

void CGKQCalculate::ComputeStatistics(CGKQDocument* document) {
    int row = 0;
    CGKQGroupData* group = CurrentGroupOf(document);
    if (group && m_columns[0]) {
        // The work first: the samples between the cursors over every
        // listed channel decide whether progress is shown.
        LONGLONG samples = 0;
        int slots = 0;
        for (int p = 0; p < CGKQGroupData::kPanes; ++p) {
            int channels = 0;
            for (int i = 0; i < PanePositions(*group, p); ++i)
                channels += ListedSlot(*group, p, i) ? 1 : 0;
            if (channels == 0) continue;
            LONGLONG a = 0, b = 0;
            PaneCursors(*document, *group, p, a, b);
            // Both ends belong to the range, and the cursors may stand in either order. Cursors at
            // 100 and 299 with three channels make (199 + 1) * 3 = 600 samples.
            samples += (std::llabs(b - a) + 1) * channels;
            slots += channels;
        }
        Progress progress(samples > kProgressSamples, 4 * slots);
        for (int p = 0; p < CGKQGroupData::kPanes && row < kTableRows; ++p) {
            LONGLONG a = 0, b = 0;
            PaneCursors(*document, *group, p, a, b);
            // The range is read from the lower to the higher index, while the start and end
            // columns keep the cursors' own order: with A at 500 and B at 200 they show 500 and
            // 200, and samples 200 to 500 are used.
            const LONGLONG lo = std::min(a, b), hi = std::max(a, b);
            const bool empty = group->Pane(p)[pane::kDataCount] <= 0;
            for (int i = 0; i < PanePositions(*group, p) && row < kTableRows; ++i) {
                CGKQChannelDispSetting* slot = ListedSlot(*group, p, i);
                if (!slot) continue;
                CGKQChannelData* data = slot->GetChannel()->GetChannelData();
                if (empty || !data || data->GetSampleCount64() <= 0) {
                    // A pane without samples has no range to read.
                    for (CGSDigitals* column : m_columns)
                        column->SetRowStatus(row, kqformat::kStateNoValue);
                    progress.Step(4);
                    ++row;
                    continue;
                }
                m_columns[kStart]->SetRowDouble(row, static_cast<double>(a));
                m_columns[kEnd]->SetRowDouble(row, static_cast<double>(b));
                // Data numbers are whole, so these two columns ignore the channel's decimals and
                // notation.
                for (int c : {kStart, kEnd}) {
                    m_columns[c]->SetRowStatus(row, kqformat::kStateValue);
                    m_columns[c]->SetRowPrecision(row, 0);
                    m_columns[c]->SetRowExponent(row, 0);
                }
                kqstat::RangeStatistics s;
                kqstat::ComputeRange(*data, lo, hi, s);
                // Peak-to-peak is the difference of the scaled extremes, and its state combines
                // both of theirs. The five values are then written alike, in the format of the
                // channel's display setting.
                const struct {
                    int column;
                    double value;
                    int status;
                } cells[] = {{kMin, s.min, s.minStatus},
                             {kMax, s.max, s.maxStatus},
                             {kPeakToPeak, s.max - s.min, s.minStatus | s.maxStatus},
                             {kMean, s.mean, s.meanStatus},
                             {kRms, s.rms, s.rmsStatus}};
                const int decimals = slot->GetDecimals();
                const int notation = slot->GetNotation();
                for (const auto& cell : cells) {
                    CGSDigitals* column = m_columns[cell.column];
                    column->SetRowDouble(row, cell.value);
                    column->SetRowStatus(row, cell.status);
                    column->SetRowPrecision(row, decimals);
                    column->SetRowExponent(row, notation);
                }
                progress.Step(4);
                ++row;
            }
        }
    }
    // Rows below the last listed one are blanked, otherwise values of a previously longer group
    // would remain. With no current group this blanks the whole table.
    for (int r = row; r < kTableRows; ++r)
        for (CGSDigitals* column : m_columns)
            if (column) column->SetRowStatus(r, kqformat::kStateNoValue);
}

// Gives a title line and one line per listed row, with tabs between cells and CR LF at the ends.
// The cells carry the displayed text, so they have the table's rounding, not the full precision.
CString CGKQCalculate::BuildClipboardText() {
    CString text = LabelModeTitle(m_labelMode);
    for (CGSDigitals* column : m_columns) {
        text += "\t";
        text += column ? column->GetTitle() : CString();
    }
    text += "\r\n";
    for (int r = 0; r < std::max(m_rowCount, 0); ++r) {
        CString label;
        if (m_rowHeader) m_rowHeader->GetRowText(r, label);
        text += label;
        for (CGSDigitals* column : m_columns) {
            CString cell;
            column->GetRowValueText(r, cell);
            if (cell.GetLength() >= kLongCellText && column->m_rows) {
                // The same value in exponent form fits a spreadsheet cell.
                const int exponent = column->m_rows[r].exponent;
                // The exponent setting is switched just for reading the text and put back at once,
                // so the table on screen keeps its notation. A 12-character text such as
                // "123456.78901" is read again this way.
                column->SetRowExponent(r, 1);
                column->GetRowValueText(r, cell);
                column->SetRowExponent(r, exponent);
            }
            text += "\t";
            text += cell;
        }
        text += "\r\n";
    }
    return text;
}

BOOL CGKQCalculate::CopyToClipboard(CWnd* owner) {
    if (!OpenClipboard(owner ? owner->GetSafeHwnd() : HWND{})) {
        ViewerFrameServices().ShowMessage(kMsgClipboardOpen, nullptr);
        return FALSE;
    }
    BOOL copied = FALSE;
    if (!EmptyClipboard()) {
        ViewerFrameServices().ShowMessage(kMsgClipboardEmpty, nullptr);
    } else {
        // The block is sized from the text, so every row goes whole.
        const CString text = BuildClipboardText();
        // One byte more than the length, for the terminating zero that CF_TEXT requires.
        const SIZE_T bytes = static_cast<SIZE_T>(text.GetLength()) + 1;
        // The clipboard takes memory allocated as movable, which is why the text is copied through
        // a lock.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        void* p = block ? GlobalLock(block) : nullptr;
        if (p) {
            std::memcpy(p, text.GetString(), bytes);
            GlobalUnlock(block);
        }
        // On success the system owns the block and it must not be freed here; on failure it is
        // still ours and is released below.
        if (p && SetClipboardData(CF_TEXT, block)) {
            copied = TRUE;
        } else {
            if (block) GlobalFree(block);
            ViewerFrameServices().ShowMessage(kMsgClipboardSet, nullptr);
        }
    }
    // Reached on success and failure alike once the clipboard was opened; left open, it would be
    // blocked for other programs.
    CloseClipboard();
    return copied;
}

// ---- Root -----------------------------------------------------------------------------

CGKQCalculateRoot::CGKQCalculateRoot(CGCore* master, CWnd* window)
    : CGRoot(master, 0, GS_ACTIVE, 1, kFace, window, FALSE) {
    m_calculate = new CGKQCalculate(this, 0, GS_ACTIVE);
    m_calculate->BuildTable();
}

void CGKQCalculateRoot::ArrangeChildren() {
    if (m_calculate) {
        // The table is arranged first because that sets the size read in the next lines. It then
        // sits 5 units in from the top left, and the added 10 leaves the same margin at the right
        // and bottom.
        m_calculate->ArrangeChildren();
        m_calculate->SetPositionAndSize(5, 5, m_calculate->GetWidth(), m_calculate->GetHeight());
        SetSize(m_calculate->GetWidth() + 10, m_calculate->GetHeight() + 10);
    }
    CGRoot::ArrangeChildren();
}

void CGKQCalculateRoot::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // The key still goes to the base class after a copy.
    if (m_calculate && BuildKeyText(key) == "Ctrl+C") m_calculate->CopyToClipboard(GetWindow());
    CGRoot::OnKeyDown(key, repeatCount, flags);
}

void CGKQCalculateRoot::OnNotify(int code, void* data) {
    CGRoot::OnNotify(code, data);
    // Refreshing comes after the base handling, so the redraw shows what the notification changed.
    Refresh();
}

// Gives the full table in print units, every row included whatever is scrolled into view; 0 by 0
// without a table.
void CGKQCalculateRoot::GetPrintExtent(int& width, int& height) {
    width = height = 0;
    if (!m_calculate) return;
    m_calculate->GetTableExtent(width, height);
    const int scale = GetPrintScale();
    width *= scale;
    height *= scale;
}
