/*
 * Lets the user pick one unit from a grid of buttons. CGUnitSelectRoot builds the grid out of
 * column gadgets; a click in a column goes through OnColumnChanged to the dialog's OnCellClicked,
 * which stores the position and closes the dialog. SetUnits must run before the dialog opens,
 * because OnInitDialog takes the window's height from the number of rows in use. The root is taken
 * when the dialog is constructed and returned when it is destroyed.
 */
#include "SelectUnitDialog.h"

#include "ViewerResource.h"

#include "gadget/GGroup.h"
#include "gadget/GLabel.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSToggleButtons.h"
#include "gadget/GSheet.h"
#include "platform/Desktop.h"
#include "platform/Flavour.h"
#include "platform/WindowDC.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGUnitSelectRoot, CGRoot);

namespace {
constexpr COLORREF kFace = 0x02F4FAFC;
constexpr COLORREF kCellFace = 0x02E1E6E8;
constexpr COLORREF kOutside = 0x025E5E5E;
constexpr COLORREF kBlack = 0x02000000;
constexpr int kColumnWidth = 100;
constexpr int kSheetWidth = 400;
constexpr int kSheetMargin = 1;
constexpr int kMaxHeight = 350;

int FontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

// A column's cell was clicked: the column's index travels with the callback.
void OnColumnChanged(CGPrimitive* column, int, void* data) {
    auto* root = static_cast<CGUnitSelectRoot*>(
        column->FindAncestorOfKind(&CGUnitSelectRoot::s_classRecord));
    // A root that no dialog is using has a null m_dialog, and the click is then ignored.
    if (!root || !root->m_dialog || !data) return;
    const int index = *static_cast<int*>(data);
    root->m_dialog->OnCellClicked(index, static_cast<CGSheetArray*>(column)->GetCurrentRow());
}
} // namespace

CGUnitSelectRoot::CGUnitSelectRoot(CGCore* parent)
    : CGRoot(parent, 0, GS_ACTIVE, 1, kFace, nullptr, FALSE) {
    // The gadgets are created from the outside in, since each takes its parent in the constructor:
    // the box, then the label and the sheet, then the screen inside the sheet and the columns on
    // it.
    m_box = new CGRowColumn(this, kBoxId, GS_ACTIVE, 0, 0, 420, 340, 0, 1, kFace, 5, 1);
    m_box->SetSpacing(10, 10, 10, 10, 10);
    m_box->SetForegroundColour(kBlack);
    new CGLabel(m_box, 0, GS_ACTIVE, 10, 10, 420, 18, 0, 0, GA_LEFT, kBlack, FontHeight(), 0,
                static_cast<UINT>(IDS_SELECT_UNIT_PROMPT));
    m_sheet = new CGSheet(m_box, kSheetId, GS_ACTIVE, 0, 0, kSheetWidth, 340, kSheetMargin, 0,
                          kRows, kRowHeight);
    auto* screen = new CGSheetScreen(m_sheet, 0, GS_ACTIVE);
    screen->SetBackgroundColour(kCellFace);
    for (int c = 0; c < kColumns; ++c) {
        m_columns[c] = new CGSTogLabelButtons(screen, 0, GS_ACTIVE, 1, kColumnWidth, 1,
                                              FontHeight(), nullptr, 0, kBlack, kCellFace, nullptr);
        m_columns[c]->AddCallback(GEV_CHANGED, OnColumnChanged, sizeof c, &c);
    }
}

void CGUnitSelectRoot::Draw(CDC* dc) {
    CWnd* window = GetWindow();
    if (!window || !dc) return;
    CRect client;
    window->GetClientRect(&client);
    dc->FillSolidRect(&client, kOutside);
}

void CGUnitSelectRoot::SetUnits(int count, const char* const* texts) {
    // A count beyond the grid is cut to kCells and a negative one becomes 0. The row count below
    // is rounded up: if kColumns were 4, 5 units would need 2 rows.
    m_unitCount = std::clamp(count, 0, kCells);
    // The row count decides the window's height; the columns keep their six
    // rows.
    m_sheet->m_rowCount = (m_unitCount + kColumns - 1) / kColumns;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            // Units run from left to right and then down, although the gadgets are columns.
            // OnCellClicked computes the position in the same way, so the two must be changed
            // together. Cells past the count, or with a null text, are shown empty.
            const int position = r * kColumns + c;
            m_columns[c]->SetRowText(
                r, position < m_unitCount && texts && texts[position] ? texts[position] : "");
            m_columns[c]->SetRowInt(r, 0);
        }
}

CSelectUnitDialog::CSelectUnitDialog(CWnd* parent)
    : CGadgetRootDialog(IDD_SELECT_UNIT, parent), m_root(TakeRoot<CGUnitSelectRoot>()) {
    m_root->m_dialog = this;
}

CSelectUnitDialog::~CSelectUnitDialog() {
    if (!m_root) return;
    // The link back is cut before the root is returned, so the root does not keep a pointer to a
    // destroyed dialog.
    m_root->m_dialog = nullptr;
    ReturnRoot(m_root);
}

void CSelectUnitDialog::SetUnits(int count, const char* const* texts) {
    if (m_root) m_root->SetUnits(count, texts);
}

int CSelectUnitDialog::ClientHeight() const {
    const int rows = m_root ? m_root->m_sheet->m_rowCount : 0;
    // The margin counts twice, for top and bottom, and 48 is added for the rest of the window.
    // Without rows this gives 0 + 2 + 48 = 50; large grids stop at 350.
    return std::min(rows * CGUnitSelectRoot::kRowHeight + 2 * kSheetMargin + 48, kMaxHeight);
}

int CSelectUnitDialog::ClientWidth() const {
    return kSheetWidth + 20;
}

BOOL CSelectUnitDialog::OnInitDialog() {
    const int width = ClientWidth();
    const int height = ClientHeight();
    if (m_root) {
        CRect box = m_root->m_box->GetRect();
        // The box and the root get their new size before the root is attached to the window, so
        // they already agree with the client area.
        m_root->m_box->SetRect(box.left, box.top, box.right, box.top + height);
        m_root->OnSize(SIZE_RESTORED, width, height);
    }
    // Client area exactly width x height, then centred on the parent.
    FitClientAndAttachRoot(width, height);
    CDialog::OnInitDialog();
    return TRUE;
}

void CSelectUnitDialog::OnCellClicked(int column, int row) {
    const int position = row * CGUnitSelectRoot::kColumns + column;
    // Only a cell that holds a unit closes the dialog. The selection is stored before EndDialog,
    // so it is in place when the caller gets IDOK.
    if (row >= 0 && m_root && position < m_root->m_unitCount) {
        m_selection = position;
        EndDialog(IDOK);
        return;
    }
    if (!m_root || column < 0 || column >= CGUnitSelectRoot::kColumns) return;
    CGSTogLabelButtons* cells = m_root->m_columns[column];
    // The click hit an empty cell: its state is set back to 0 and the column is drawn again, so
    // the cell does not stay marked. With a negative row there is no cell to reset and the column
    // is only refreshed.
    if (row >= 0) cells->SetRowInt(row, 0);
    cells->Refresh();
}
