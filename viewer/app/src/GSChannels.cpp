/*
 * A sheet column whose rows each hold an index into a shared list of channels, with -1 for none.
 * m_indices runs parallel to the rows of the base class, so each change of the row count also
 * adjusts it. A press draws the row sunken in the back buffer and copies it to the screen; a
 * release over the same row opens a dialog, and GEV_CHANGED is fired only if another channel was
 * chosen.
 */
#include "GSChannels.h"

#include "ChannelSelectDialog.h"
#include "KqCellLook.h"
#include "ViewerResource.h"

#include "gadget/GButton.h"
#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGSChannels, CGSheetArray);

namespace {
constexpr COLORREF kSelectedFace = 0x02E1E6E8;
constexpr COLORREF kFace = 0x02F4FAFC;
constexpr COLORREF kDarkEdge = 0x02999999;
} // namespace

// Without items the capacity becomes 0, so GetRowLabel finds no index in range and never touches
// m_items. If initial indexes are given, there must be one for each row.
CGSChannels::CGSChannels(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                         int frameWidth, int fontHeight, const char* title, int labelMode,
                         int capacity, const CChannelItem* items, const int* initialIndices)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title),
      m_labelMode(labelMode), m_itemCapacity(items ? std::max(capacity, 0) : 0), m_items(items) {
    m_indices.assign(static_cast<size_t>(std::max(m_rowCount, 0)), -1);
    if (initialIndices)
        std::copy(initialIndices, initialIndices + m_indices.size(), m_indices.begin());
}

void CGSChannels::SetRowInt(int row, int value) {
    if (HasRow(row) && row < static_cast<int>(m_indices.size())) m_indices[row] = value;
}

// Returns 0 on success and 3 for a row that does not exist; then value is untouched, and
// GetRowLabel relies on that with its -1.
int CGSChannels::GetRowInt(int row, int& value) {
    if (!HasRow(row) || row >= static_cast<int>(m_indices.size())) return 3;
    value = m_indices[row];
    return 0;
}

// The indexes follow the rows only when the base took the change; new rows
// have no channel.
int CGSChannels::InsertRows(int at, int n) {
    const int before = m_rowCount;
    // The insertion point is taken before the base call, which changes the row count. Two rows
    // inserted at point 1 turn {4, 7, 2} into {4, -1, -1, 7, 2}.
    const int point = InsertionPoint(at);
    const int after = CGSheetArray::InsertRows(at, n);
    if (after == before + n && n > 0)
        m_indices.insert(m_indices.begin() + std::min(point, static_cast<int>(m_indices.size())),
                         static_cast<size_t>(n), -1);
    m_indices.resize(static_cast<size_t>(std::max(m_rowCount, 0)), -1);
    return after;
}

int CGSChannels::DeleteRows(int at, int n) {
    // Asked first, because after the base call the answer would be about the reduced sheet.
    // Deleting 2 rows at 1 turns {4, 7, 2, 9} into {4, 9}.
    const bool valid = CanDeleteRows(at, n);
    const int after = CGSheetArray::DeleteRows(at, n);
    if (valid && at + n <= static_cast<int>(m_indices.size()))
        m_indices.erase(m_indices.begin() + at, m_indices.begin() + at + n);
    m_indices.resize(static_cast<size_t>(std::max(m_rowCount, 0)), -1);
    return after;
}

void CGSChannels::SetRowCount(int n) {
    CGSheetArray::SetRowCount(n);
    m_indices.resize(static_cast<size_t>(std::max(m_rowCount, 0)), -1);
}

void CGSChannels::GetRowLabel(int row, CString& text) {
    int index = -1;
    GetRowInt(row, index);
    if (index < 0 || index >= m_itemCapacity) {
        text.LoadString(IDS_NO_CHANNEL);
        return;
    }
    text.Empty();
    // An index in range whose item is not present gives an empty text, not the "no channel" text.
    if (m_items[index].IsPresent()) m_items[index].GetLabel(m_labelMode, text);
}

void CGSChannels::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRowPressed(dc, row, 0);
}

void CGSChannels::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawRowPressed(dc, row, 0);
}

void CGSChannels::DrawRowPressed(CDC* dc, int row, int pressed) {
    if (!HasRow(row)) return;
    CRect r;
    GetRowRect(row, r);
    const bool selected = IsRowSelected(row);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, selected ? kSelectedFace : kFace,
                      kSelectedFace, kDarkEdge);
    r.DeflateRect(1, 1);
    // Swapping the two edge colours of the inner frame makes the cell look pushed in.
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, pressed ? kSelectedFace : kDarkEdge,
                pressed ? kDarkEdge : kSelectedFace);
    if (!(GetEffectiveRowState(row) & GS_VISIBLE)) return;
    CString text;
    GetRowLabel(row, text);
    CGFont* font = kqcells::FitFontToWidth(dc, m_font, m_fontHeight, text, r.Width());
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE,
                   pressed || selected ? kqcells::kRed : kqcells::kBlack,
                   CGFont::GetFontHandle(font), text);
}

void CGSChannels::ShowRow(int row, bool pressed) {
    CDC* back = GetBackDC();
    if (!back || !HasRow(row)) return;
    ClipToVisible(back);
    DrawRowPressed(back, row, pressed ? 1 : 0);
    BlitRow(row);
}

void CGSChannels::OnLButtonDown(UINT, int x, int y) {
    const int row = RowAtPoint(x, y);
    SetCurrentRow(row);
    if (!IsRowStateSet(row, GS_ACTIVE)) {
        // The cleared flag makes OnLButtonUp skip the dialog for an inactive row.
        SetPressedPointerFlag(0);
        return;
    }
    SetPressedPointerFlag(1);
    ShowRow(row, true);
}

void CGSChannels::OnMouseDrag(UINT, int x, int y) {
    const int row = GetCurrentRow();
    if (!IsRowStateSet(row, GS_ACTIVE)) return;
    const int over = RowAtPoint(x, y) == row ? 1 : 0;
    // Redraws only when the pointer enters or leaves the pressed row, not at each move.
    if (over == (GetPressedPointerFlag() ? 1 : 0)) return;
    SetPressedPointerFlag(over);
    ShowRow(row, over != 0);
}

void CGSChannels::OnLButtonUp(UINT, int x, int y) {
    const int row = GetCurrentRow();
    // The dialog runs inside this condition, so the row is redrawn afterwards with its new
    // channel. The callback comes last, when the press has been fully reset.
    const bool chosen =
        GetPressedPointerFlag() && HasRow(row) && RowAtPoint(x, y) == row && ChooseChannel(row);
    ShowRow(row, false);
    SetPressedPointerFlag(0);
    SetCurrentRow(-1);
    if (chosen) FireCallback(GEV_CHANGED);
}

// Returns true only for a changed index. The caller must have checked the row, since it is used as
// an index at once.
bool CGSChannels::ChooseChannel(int row) {
    const int current = m_indices[row];
    CGRoot* root = GetRoot();
    CSelectChannelDialog dialog(root ? root->GetWindow() : nullptr);
    dialog.SetItems(m_labelMode, m_itemCapacity, m_items, m_itemCount);
    dialog.SetSelection(current);
    // The wheel must not scroll this sheet while the dialog runs.
    CGPrimitive* target = root ? root->ExchangeScrollTarget(nullptr) : nullptr;
    const INT_PTR answer = dialog.DoModal();
    // Put back before any return, so that a cancelled dialog does not leave the root without its
    // scroll target.
    if (root) root->ExchangeScrollTarget(target);
    if (answer != IDOK || dialog.GetResult() == current) return false;
    // The sheet may have lost rows while the dialog ran.
    if (!HasRow(row) || row >= static_cast<int>(m_indices.size())) return false;
    m_indices[row] = dialog.GetResult();
    return true;
}
