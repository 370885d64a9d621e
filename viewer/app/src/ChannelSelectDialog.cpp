/*
 * Shows a modal grid of channel labels under a "no channel" button and keeps the index of the one
 * picked. The root builds the gadgets and maps an item index to a cell; a click travels from the
 * cell's callback to the root, through its back pointer to the dialog, which stores the result and
 * ends the modal loop. The root is borrowed from a stock and returned by the destructor, so the
 * constructor resets what an earlier use left behind. Items must be set before the selection,
 * which is checked against their count, and before DoModal, which sizes the window from the row
 * count.
 */
#include "ChannelSelectDialog.h"

#include "KqCellLook.h"
#include "ViewerResource.h"

#include "gadget/GGroup.h"
#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSheet.h"
#include "platform/Desktop.h"
#include "platform/Flavour.h"
#include "platform/Messages.h"
#include "platform/WindowDC.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGKqTogLabelButton, CGTogLabelButton);
GADGET_IMPLEMENT_CLASS(CGKQSTogLabelButtons, CGSTogLabelButtons);
GADGET_IMPLEMENT_CLASS(CGChSelectRoot, CGRoot);

namespace {
constexpr COLORREF kFace = 0x02F4FAFC;
constexpr COLORREF kCellFace = 0x02E1E6E8;
constexpr COLORREF kOutside = 0x025E5E5E;
constexpr COLORREF kGreyFrame = 0x02999999;
constexpr int kColumnWidth = 100;
// The width less the 16 of the scroll bar leaves 400, room for four columns of kColumnWidth.
constexpr int kSheetWidth = 416;
constexpr int kSheetMargin = 1;
constexpr int kBarWidth = 16;

int FontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

// A grid column's cell was switched: the column's index travels with the
// callback.
void OnColumnChanged(CGPrimitive* column, int, void* data) {
    // The callback receives only the gadget, so the root is searched for among its ancestors. A
    // root without a dialog drops the click.
    auto* root =
        static_cast<CGChSelectRoot*>(column->FindAncestorOfKind(&CGChSelectRoot::s_classRecord));
    if (!root || !root->m_dialog || !data) return;
    root->m_dialog->OnCellClicked(*static_cast<int*>(data),
                                  static_cast<CGSheetArray*>(column)->GetCurrentRow());
}

void OnNoneChanged(CGPrimitive* button, int, void*) {
    auto* root =
        static_cast<CGChSelectRoot*>(button->FindAncestorOfKind(&CGChSelectRoot::s_classRecord));
    if (root && root->m_dialog) root->m_dialog->OnNoneClicked();
}
} // namespace

// ---- Cells -------------------------------------------------------------------------------

void CGKqTogLabelButton::DrawRaisedFace(CDC* dc) {
    DrawFace(dc, false);
}

void CGKqTogLabelButton::DrawPressedFace(CDC* dc) {
    DrawFace(dc, true);
}

// Both states share one raised face; a checked button differs only in its red caption. Each
// one-pixel deflation steps inside the frame just drawn, so the caption never covers an edge.
void CGKqTogLabelButton::DrawFace(CDC* dc, bool checked) {
    CRect r;
    GetRectInRoot(r);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kGreyFrame, kGreyFrame);
    r.DeflateRect(1, 1);
    COLORREF light, dark;
    MakeEdgeColours(kCellFace, light, dark);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kCellFace, light, dark);
    r.DeflateRect(1, 1);
    CFont* font = CGFont::GetFontHandle(m_font);
    if (!HasEffectiveState(GS_ACTIVE))
        DrawEngravedText(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, kCellFace, font,
                         m_caption);
    else
        DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE,
                       checked ? kqcells::kRed : kqcells::kBlack, font, m_caption);
}

void CGKQSTogLabelButtons::DrawCell(CDC* dc, int row) {
    const GSheetColours& c = GetSheetColours();
    CRect cell;
    GetRowRect(row, cell);
    // The background is filled before the visibility test, so a hidden row still wipes what stood
    // there.
    dc->FillSolidRect(&cell, RowBackground(row));
    if (!(GetEffectiveRowState(row) & GS_VISIBLE)) return;
    const bool on = CheckOf(row) != 0;
    CRect inner = cell;
    inner.DeflateRect(1, 1);
    // Swapping the two edge colours makes a checked cell look pressed in.
    Draw3DFrame(dc, inner.left, inner.top, inner.right, inner.bottom, 1,
                on ? c.edgeTopLeft : c.edgeBottomRight, on ? c.edgeBottomRight : c.edgeTopLeft);
    const char* caption = m_captions && HasRow(row) ? m_captions[row].GetString() : "";
    CGFont* font = kqcells::FitFontToWidth(dc, m_font, m_fontHeight, caption, cell.Width());
    DrawTextInRect(dc, inner.left, inner.top, inner.right, inner.bottom, GA_CENTRE,
                   on ? c.selectedText : m_textColour, CGFont::GetFontHandle(font), caption);
}

// ---- Root --------------------------------------------------------------------------------

CGChSelectRoot::CGChSelectRoot(CGCore* parent)
    : CGRoot(parent, 0, GS_ACTIVE, 1, kFace, nullptr, FALSE) {
    m_box = new CGRowColumn(this, kBoxId, GS_ACTIVE, 0, 0, kSheetWidth, kMaxHeight, 0, 1, kOutside,
                            6, GPACK_STRETCH_LAST);
    m_box->SetForegroundColour(kqcells::kBlack);
    m_box->SetBackgroundColour(kFace);
    CString none;
    none.LoadString(IDS_NO_CHANNEL);
    m_none = new CGKqTogLabelButton(m_box, kNoneId, GS_ACTIVE, 0, 0, kSheetWidth, kRowHeight, 0,
                                    FontHeight(), none);
    m_none->AddCallback(GEV_CHANGED, OnNoneChanged, 0, nullptr);
    m_sheet = new CGSheet(m_box, kSheetId, GS_ACTIVE, 0, 0, kSheetWidth, kMaxHeight, kSheetMargin,
                          kBarWidth, kSheetRows, kRowHeight);
    auto* bar = new CGKqVScrollBar(m_sheet, 0, 0, 0, 0, 0, 0, kRowHeight);
    bar->CreateParts(1);
    bar->SetBackgroundColour(kCellFace);
    if (CGBar* thumb = bar->GetThumb()) thumb->SetForegroundColour(kGreyFrame);
    auto* screen = new CGSheetScreen(m_sheet, 0, GS_ACTIVE);
    screen->SetBackgroundColour(kCellFace);
    for (int c = 0; c < kColumns; ++c) {
        m_columns[c] =
            new CGKQSTogLabelButtons(screen, 0, GS_ACTIVE, 1, kColumnWidth, 1, FontHeight(),
                                     nullptr, 0, kqcells::kBlack, kCellFace, nullptr);
        // OnColumnChanged reads the index back through an int pointer, so the type of c and that
        // cast have to stay the same.
        m_columns[c]->AddCallback(GEV_CHANGED, OnColumnChanged, sizeof c, &c);
    }
    // The wheel handler only asks the root to scroll; this names the sheet as the one that
    // answers.
    ExchangeScrollTarget(m_sheet);
}

void CGChSelectRoot::Draw(CDC* dc) {
    CWnd* window = GetWindow();
    if (!window || !dc) return;
    CRect client;
    window->GetClientRect(&client);
    dc->FillSolidRect(&client, kOutside);
}

// Fills the grid row by row. A null list counts as empty, and a count outside 0..kMaxItems is
// clamped.
void CGChSelectRoot::SetItems(int labelMode, const CChannelItem* items, int count) {
    m_labelMode = labelMode;
    m_itemCount = items ? std::clamp(count, 0, kMaxItems) : 0;
    // Rounds up so that a partly filled last row is shown: with four columns, 10 items need (10 +
    // 3) / 4 = 3 rows.
    m_sheet->m_rowCount = (m_itemCount + kColumns - 1) / kColumns;
    // All rows are written, not just the used ones, because captions from a longer earlier list
    // would otherwise remain.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kItemRows; ++r) {
            const int index = r * kColumns + c;
            CString caption;
            // An absent channel keeps its cell, with an empty caption, so that the cells after it
            // still match their item indexes.
            if (index < m_itemCount && items[index].IsPresent())
                items[index].GetLabel(labelMode, caption);
            m_columns[c]->SetRowText(r, caption);
        }
}

// Checks the cell of an item, or the "no channel" button for a negative index. With four columns,
// index 9 is column 1, row 2. Nothing is unchecked here; that is Clear's work.
void CGChSelectRoot::Select(int index) {
    if (index < 0) {
        m_none->SetCheck(1);
        return;
    }
    if (index >= m_itemCount) return;
    m_columns[index % kColumns]->SetRowInt(index / kColumns, 1);
}

void CGChSelectRoot::Clear() {
    for (CGKQSTogLabelButtons* column : m_columns)
        for (int r = 0; r < column->m_rowCount; ++r)
            column->SetRowInt(r, 0);
    m_none->SetCheck(0);
}

void CGChSelectRoot::SetNoneCaption(const char* text) {
    m_none->SetText(text);
}

// Returns the client size the dialog needs: the sheet's rows, its two margins and one more row for
// the "no channel" button, up to kMaxHeight. It also resizes the box to that height, so it must
// follow SetItems.
void CGChSelectRoot::GetExtent(int& width, int& height) {
    width = m_sheet->GetWidth();
    height = std::min(m_sheet->m_rowCount * m_sheet->m_rowHeight + 2 * kSheetMargin + kRowHeight,
                      kMaxHeight);
    const CRect box = m_box->GetRect();
    m_box->SetRect(box.left, box.top, box.right, box.top + height);
}

// ---- Dialog ------------------------------------------------------------------------------

CSelectChannelDialog::CSelectChannelDialog(CWnd* parent)
    : CGadgetRootDialog(IDD_SELECT_CHANNEL, parent), m_root(TakeRoot<CGChSelectRoot>()) {
    m_root->m_dialog = this;
    // A stocked root may come back scrolled and without its scroll target.
    m_root->m_sheet->ScrollTo(0, 0);
    m_root->ExchangeScrollTarget(m_root->m_sheet);
    m_root->Clear();
}

CSelectChannelDialog::~CSelectChannelDialog() {
    if (!m_root) return;
    // The back pointer is cleared before the root goes back to the stock, so that its callbacks
    // cannot reach a destroyed dialog.
    m_root->m_dialog = nullptr;
    ReturnRoot(m_root);
}

void CSelectChannelDialog::SetItems(int labelMode, int capacity, const CChannelItem* items,
                                    int count) {
    if (m_root) m_root->SetItems(labelMode, items, std::min(count, std::max(capacity, 0)));
}

// The preset index is already the result before any click, so a caller must look at DoModal's
// return value to tell a choice from a cancel.
void CSelectChannelDialog::SetSelection(int index) {
    m_result = index;
    if (m_root) m_root->Select(index);
}

void CSelectChannelDialog::SetNoneCaption(const char* text) {
    if (m_root) m_root->SetNoneCaption(text);
}

BOOL CSelectChannelDialog::OnInitDialog() {
    // In the order of the label modes (0 channel, 1 tag comment, 2 tag number), which is not the
    // order of the string ids. An unknown mode gets the first caption.
    static const UINT captions[] = {IDS_LABEL_CHANNEL, IDS_LABEL_TAG_COMMENT, IDS_LABEL_TAG_NO};
    const int mode = m_root ? m_root->m_labelMode : 0;
    CString caption;
    caption.LoadString(captions[mode >= 0 && mode < 3 ? mode : 0]);
    SetWindowText(caption);
    int width = 0, height = 0;
    if (m_root) {
        m_root->GetExtent(width, height);
        m_root->OnSize(SIZE_RESTORED, width, height);
    }
    // Client area exactly width x height, then centred on the parent.
    FitClientAndAttachRoot(width, height);
    CDialog::OnInitDialog();
    return TRUE;
}

// A click on an item ends the dialog at once. With four columns, row 2 and column 1 give index 9.
void CSelectChannelDialog::OnCellClicked(int column, int row) {
    if (!m_root || column < 0 || column >= CGChSelectRoot::kColumns) return;
    const int index = row * CGChSelectRoot::kColumns + column;
    if (row >= 0 && index < m_root->m_itemCount) {
        m_result = index;
        EndDialog(IDOK);
        return;
    }
    CGKQSTogLabelButtons* cells = m_root->m_columns[column];
    // Cells after the last item can be clicked too. The cell has already switched itself on, so
    // the check is taken back and the dialog stays open.
    if (row >= 0) cells->SetRowInt(row, 0);
    cells->Refresh();
}

// Ends with IDOK and -1, so that "no channel" differs from closing the dialog without a choice.
void CSelectChannelDialog::OnNoneClicked() {
    m_result = -1;
    EndDialog(IDOK);
}

BOOL CSelectChannelDialog::PreTranslateMessage(MSG* msg) {
    // The wheel goes to the window under the pointer; the grid scrolls only
    // when the dialog itself gets it.
    if (msg && msg->message == WM_MOUSEWHEEL && msg->hwnd != m_hWnd) {
        // Sent directly to the window procedure, the message does not pass through here again;
        // TRUE keeps the child from handling it as well.
        SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL CSelectChannelDialog::OnMouseWheel(UINT flags, short delta, CPoint p) {
    if (m_root) m_root->RequestScroll(static_cast<int>(flags), delta, p.x, p.y);
    return TRUE;
}
