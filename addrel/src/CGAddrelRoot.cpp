/*
 * Builds and runs the address-setting window: a settings form on the left, a narrow pull button,
 * and the unit list on the right. Clicks on the list go through small callbacks that find the root
 * above the clicked gadget and pass the request to the document, its parent. The document answers
 * by calling back into FillList, SelectRow and the form. m_selectedRow and the sheet's current row
 * describe the same choice and are changed together, while Draw derives the message, hint and
 * error visibility from the selection on every paint.
 */
#include "addrel/CGAddrelRoot.h"

#include "AddrelRootLook.h"
#include "addrel/AddrelIds.h"
#include "addrel/CGAddrelDocument.h"
#include "addrel/UnitListGadgets.h"
#include "calgadget/GDialog.h"
#include "calgadget/GIcon.h"

#include "gadget/GButton.h"
#include "gadget/GGroup.h"
#include "gadget/GHelpers.h"
#include "gadget/GLabel.h"
#include "gadget/GPushButton.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSLabels.h"
#include "gadget/GScrollBar.h"
#include "gadget/GSheet.h"
#include "gadget/GSheetStrips.h"

#include "platform/Frame.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGAddrelRoot, CGDialogRoot);

using namespace addrel_look;

namespace {
constexpr COLORREF kCellColour = 0x02FFFFFF;
constexpr COLORREF kBusyColour = 0x02FFFFFF;
constexpr int kRowHeight = 18;
constexpr int kFormWidth = 286;
constexpr int kPullWidth = 12;
// Positions in m_columns, in the same order as the titles, the widths and the document's
// ColumnText.
constexpr int kModelColumn = 2;
constexpr int kOptionColumn = 4;
constexpr int kOptionMinimumWidth = 65;
constexpr int kOptionPadding = 14;
// Used when no device context can measure a text.
constexpr int kCharacterWidth = 7;
constexpr int kHeaderClicked = 8;

// Entry i of the titles, entry i of the widths and column i of ColumnText must describe the same
// column, so a change of order has to be made in all three.
constexpr UINT kColumnTitles[6] = {IDS_TITLE_HOST_NAME, IDS_TITLE_SERIAL, IDS_TITLE_MODEL,
                                   IDS_TITLE_VERSION,   IDS_TITLE_OPTION, IDS_TITLE_MAC};
constexpr int kColumnWidths[6] = {127, 80, 90, 65, 65, 125};

// Gives null when the gadget is missing or stands under no such root, and the callbacks then do
// nothing.
CGAddrelRoot* RootOf(CGPrimitive* gadget) {
    CGCore* node = gadget ? gadget->FindAncestorOfKind(GRECORD(CGAddrelRoot)) : nullptr;
    return static_cast<CGAddrelRoot*>(node);
}

void OnSearchClicked(CGPrimitive* gadget, int, void*) {
    if (CGAddrelRoot* root = RootOf(gadget))
        if (CGAddrelDocument* document = root->GetDocument()) document->SearchAndList();
}

// The row is selected before it is shown: Apply and Release later act on m_selectedRow, which must
// be the unit in the form. The refresh then lets Draw exchange the message for the hint.
void OnRowClicked(CGPrimitive* gadget, int, void*) {
    CGAddrelRoot* root = RootOf(gadget);
    if (!root || !root->m_sheet) return;
    int row = root->m_sheet->m_selectionAnchor;
    root->SelectRow(row);
    if (CGAddrelDocument* document = root->GetDocument()) document->ShowRow(row);
    root->Refresh();
}

// Serves both the check buttons and a click on their title. Either way the unit checked is the
// sheet's current row, and CheckUnit refuses it while nothing is selected.
void OnCheckClicked(CGPrimitive* gadget, int, void*) {
    CGAddrelRoot* root = RootOf(gadget);
    if (!root || !root->m_sheet) return;
    if (CGAddrelDocument* document = root->GetDocument())
        document->CheckUnit(root->m_sheet->m_currentRow);
}

// data holds the column number that BuildListPanel registered with the title.
void OnTitleClicked(CGPrimitive* gadget, int, void* data) {
    if (CGAddrelRoot* root = RootOf(gadget)) root->ToggleSort(*static_cast<int*>(data));
}
} // namespace

CGAddrelRoot::CGAddrelRoot(CGAddrelDocument* document, int id, CWnd* window)
    : CGDialogRoot(document, id, GS_ACTIVE, 1, kPanelColour, window, TRUE) {
    std::memset(&m_settings, 0, sizeof m_settings);
    // ToggleSort flips the direction before it sorts, so starting at 1 makes the first click on
    // any title sort ascending.
    std::fill(std::begin(m_sortDirection), std::end(m_sortDirection), 1);
    SetSize(kWidth, kHeight);
}

CGAddrelRoot::~CGAddrelRoot() = default;

// The parent is tested for its kind before the cast; under any other parent the callers get null
// and treat the list as empty.
CGAddrelDocument* CGAddrelRoot::GetDocument() const {
    CGCore* parent = GetParent();
    return parent && parent->IsKindOf(GRECORD(CGAddrelDocument))
               ? static_cast<CGAddrelDocument*>(parent)
               : nullptr;
}

// Creates the gadgets once; a second call returns at the existing row. The form has to come before
// the pull button, which is given m_form, and the order of creation is also form, button, list in
// the row.
void CGAddrelRoot::Build() {
    if (m_rowColumn) return;
    m_rowColumn = new CGRowColumn(this, 0, GS_ACTIVE, 0, 0, kWidth, kHeight, 0, 1, kPanelColour, 4,
                                  GPACK_STRETCH_LAST);
    BuildForm(m_rowColumn);
    m_pull = new CGPullLeftButton(m_rowColumn, 0, GS_ACTIVE, 0, 0, kPullWidth, 0, m_form);
    BuildListPanel(m_rowColumn);

    // Created with state 0, so it stays hidden until ShowBusyBox.
    m_busy = new CGMessageBox(this, IDG_BUSY_BOX, 0, 0, 0, 320, 80, 2, 1, kBusyColour);
    m_busy->CreateContents();
    // The box is drawn over the window and is hit first.
    m_busy->UnlinkSelf();
    m_busy->LinkFirst(this);

    SetButtonColours(0x02000000, 0x02E7E7EF, 0x029C9A9C, 0x02F7F7F7, 0x029C9A9C, 0x02D6D7DE,
                     0x020000FF, 0x02E7E7EF, 0x029C9A9C, 0x02D6D7DE, 0x029C9A9C, 0x02F7F7F7);
    SetSheetColours(0x02000000, 0x02FFFFFF, 0x02FF0000, 0x02CACACA, 0x02F7FBFF, 0x02C0C0C0);
    // A selected row number differs only by its sunken frame.
    const GSheetColours& c = GetSheetColours();
    SetSheetHeaderColours(0x02000000, c.headerFace, 0x02000000, c.headerFace, c.headerLight,
                          c.headerDark);
    ArrangeTree();
}

// Builds the bar with the search button and messages, and below it the sheet with row numbers,
// check buttons and six text columns.
void CGAddrelRoot::BuildListPanel(CGRowColumn* parent) {
    auto* panel = new CGRowColumn(parent, 0, GS_ACTIVE, 0, 0, kWidth - kFormWidth - kPullWidth,
                                  kHeight, 0, 1, kPanelColour, 5, GPACK_STRETCH_LAST);
    panel->SetSpacing(0, 7, 7, 7, 7);

    auto* bar = new CGGroup(panel, 0, GS_ACTIVE, 0, 0, 668, 30, 0, 1, kPanelColour);
    m_search = new CGPushButton(bar, IDG_SEARCH, GS_ACTIVE, 0, 0, 50, 20, kFontHeight,
                                LoadText(IDS_SEARCH));
    m_search->SetHelpTextFromResource(IDS_HELP_SEARCH);
    m_search->AddCallback(GEV_CLICKED, OnSearchClicked, 0, nullptr);
    m_message = new CGLabel(bar, IDG_MESSAGE, GS_ACTIVE, 75, 0, 550, 20, 0, kPanelColour, GA_LEFT,
                            kMessageColour, kFontHeight, 0, "");
    m_messageIcon = new CGIcon(bar, IDG_MESSAGE_ICON, GS_ACTIVE, 60, 4, 12, 13, 0, IDB_SEARCH_MARK,
                               IDB_SEARCH_MARK_MASK);
    // The hint shows while the form is open beside the list: it ends at the
    // list panel's right edge there, its mark pointing at the form.
    const int hintEnd = kWidth - kFormWidth - kPullWidth - 2 * 7;
    // The width is chosen from the right end: the label stops at hintEnd - 14, which leaves a gap
    // of 2 before the mark of width 12 that begins at hintEnd - 12. Both start hidden, and Draw
    // decides when they show.
    m_hint =
        new CGLabel(bar, IDG_HINT, 0, 75, 0, hintEnd - 12 - 2 - 75, 20, 0, kPanelColour, GA_RIGHT,
                    kMessageColour, kFontHeight, 0, static_cast<UINT>(IDS_SETS_IN_RIGHT));
    m_hintIcon = new CGIcon(bar, IDG_HINT_ICON, 0, hintEnd - 12, 4, 12, 13, 0, IDB_RIGHT_MARK,
                            IDB_RIGHT_MARK_MASK);

    m_sheet =
        new CGSheet(panel, IDG_LIST, GS_ACTIVE, 0, 30, 668, 380, 1, 16, kListRows, kRowHeight);
    m_sheet->SetBackgroundColour(kCellColour);
    m_numbers = new CGOneSelectSLine(m_sheet, IDG_NUMBERS, GS_ACTIVE, 0, 30, 1, kFontHeight, "", 2,
                                     1, "%d", 20, 10, 13, IDB_LINE_PICTURE_A, IDB_LINE_PICTURE_B);
    m_numbers->SetTextFromResource(IDS_TITLE_NUMBER);
    m_numbers->AddCallback(GEV_CHANGED, OnRowClicked, 0, nullptr);
    (new CGVScrollBar(m_sheet, 0, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    (new CGHScrollBar(m_sheet, 0, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    new CGSColumn(m_sheet, 0, GS_ACTIVE, 20);
    auto* screen = new CGSheetScreen(m_sheet, 0, GS_ACTIVE);
    screen->SetBackgroundColour(kCellColour);

    m_checks = new CGSPushIconButtons(screen, IDG_CHECKS, GS_ACTIVE, 1, 39, 1, 1, 1, kFontHeight,
                                      IDS_TITLE_CHECK, 20, 37, 18, IDB_CHECK_BUTTON, 0);
    m_checks->SetHelpTextFromResource(IDS_HELP_CHECK);
    m_checks->SetTitleButton(1);
    m_checks->AddCallback(GEV_CLICKED, OnCheckClicked, 0, nullptr);
    // The title of the check column is a button too and does the same as the buttons below it.
    m_checks->AddCallback(kHeaderClicked, OnCheckClicked, 0, nullptr);
    for (int i = 0; i < 6; ++i) {
        m_columns[i] = new CGSLabels(screen, IDG_FIRST_TEXT_COLUMN + i, GS_ACTIVE, 0,
                                     kColumnWidths[i], 1, kFontHeight, LoadText(kColumnTitles[i]));
        m_columns[i]->SetTitleButton(1);
        m_columns[i]->AddCallback(kHeaderClicked, OnTitleClicked, sizeof(int), &i);
    }
    // The sheet is made for kListRows rows but shows none until FillList sets the real count.
    m_sheet->SetRowCount(0);
}

// The form's group with the parts the list drives (the unit picture, the
// error line and mark, the Edit button); the fields follow.
void CGAddrelRoot::BuildForm(CGRowColumn* parent) {
    m_form = new CGGroup(parent, 0, GS_ACTIVE, 0, 0, kFormWidth, kHeight, 0, 1, kPanelColour);
    m_unitPicture =
        new CGIcon(m_form, IDG_UNIT_PICTURE, GS_ACTIVE, 7, 7, 34, 41, 0, IDB_UNIT, IDB_UNIT_MASK);
    m_errorLine = new CGLabel(m_form, IDG_ERROR_LINE, 0, 70, 30, 190, 20, 0, kPanelColour, GA_LEFT,
                              kMessageColour, kFontHeight, 0, "");
    m_errorMark = new CGIcon(m_form, IDG_ERROR_MARK, 0, 55, 35, 11, 11, 0, IDB_ERROR_MARK,
                             IDB_ERROR_MARK_MASK);
    m_edit = new CGPushButton(m_form, IDG_EDIT, GS_VISIBLE, 179, 7, 100, 20, kFontHeight,
                              LoadText(IDS_NETWORK_CONFIG));
    m_edit->SetHelpTextFromResource(IDS_HELP_EDIT);
    BuildFormFields();
}

// The row of form and list always fills the root, so a new size reaches both through it, and the
// busy box returns to the middle.
void CGAddrelRoot::ArrangeChildren() {
    if (m_rowColumn) m_rowColumn->SetPositionAndSize(0, 0, GetWidth(), GetHeight());
    if (m_busy) m_busy->CenterInParent();
}

// Besides painting the background, this picks the guidance for the current state. No rows ask for
// a search, rows without a selection ask for a choice, and a selected row replaces the message
// with the hint towards the form.
void CGAddrelRoot::Draw(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, kPanelColour);
    // Before Build there are no gadgets to set, so only the background is painted.
    if (!m_message) return;
    CGAddrelDocument* document = GetDocument();
    int count = document ? document->GetRowCount() : 0;
    // The count is checked as well as the sign. During a search the tables are already empty while
    // m_selectedRow may still hold the old row, and that must not count as a selection.
    bool selected = m_selectedRow >= 0 && m_selectedRow < count;
    if (!selected) {
        m_message->SetTextFromResource(count == 0 ? IDS_PLEASE_SEARCH : IDS_PLEASE_SELECT);
        if (count == 0)
            m_messageIcon->SetPictures(IDB_SEARCH_MARK, IDB_SEARCH_MARK_MASK);
        else
            m_messageIcon->SetPictures(IDB_SELECT_MARK, IDB_SELECT_MARK_MASK);
        m_messageIcon->SetState(GS_ACTIVE);
        m_hint->SetState(0);
        m_hintIcon->SetState(0);
        // An error belongs to the selected unit, so it disappears when the selection does.
        m_errorLine->SetState(0);
        m_errorMark->SetState(0);
        return;
    }
    m_message->SetText("");
    m_messageIcon->SetState(0);
    // While the unit is being edited the hint has done its work.
    DWORD hint = m_edit && m_edit->GetState() == GS_VISIBLE ? 0 : DWORD(GS_ACTIVE);
    // With a valid row selected, Edit is normally GS_ACTIVE; OnEdit sets it to GS_VISIBLE, so that
    // state is read here as an edit in progress.
    m_hint->SetState(hint);
    m_hintIcon->SetState(hint);
}

// While a dialog is open, mouse movement goes to the dialog alone, so the gadgets behind it do not
// react. Without a dialog, with a captured gadget or without input, the base class handles the
// movement.
void CGAddrelRoot::OnMouseDrag(UINT flags, int x, int y) {
    CGPrimitive* dialog = static_cast<CGPrimitive*>(m_openDialog);
    if (!dialog || GetCaptured() || !HasInput()) {
        CGDialogRoot::OnMouseDrag(flags, x, y);
        return;
    }
    AcquireDC();
    CPoint o;
    GetChildOffset(o);
    // The dialog is tested with the root's child offset added, and the enter, leave and hover
    // calls get the same shifted point.
    bool over = dialog->HitTest(x + o.x, y + o.y, GS_VISIBLE) != 0;
    // Enter is sent only when the pointer comes onto the dialog; further movement inside it sends
    // hover alone. Whatever was hovered before gets its leave first.
    if (over && m_hovered != dialog) {
        if (m_hovered) m_hovered->OnMouseLeave(x + o.x, y + o.y);
        dialog->OnMouseEnter(x + o.x, y + o.y);
        m_hovered = dialog;
    } else if (!over && m_hovered) {
        // The pointer has left the dialog, or was over another gadget when it opened. The old
        // hover ends and nothing new takes its place.
        m_hovered->OnMouseLeave(x + o.x, y + o.y);
        m_hovered = nullptr;
        ReleaseOwnCapture();
    }
    if (over) dialog->OnMouseHover(x + o.x, y + o.y);
    ReleaseDC();
}

// Corrects the frame's size before painting so that the client area is exactly kWidth by kHeight.
void CGAddrelRoot::OnPaint() {
    if (m_window) {
        CRect client;
        m_window->GetClientRect(&client);
        CSize size(client.Width(), client.Height());
        bool wrong = size.cx != kWidth || size.cy != kHeight;
        // Each wrong size is tried once. If the frame cannot take the wanted size, the next paint
        // finds the same client size in m_resizedFor and does not try again, which would otherwise
        // repeat on every paint.
        if (wrong && size != m_resizedFor) {
            m_resizedFor = size;
            CWnd* frame = m_window->GetTopLevelParent();
            if (!frame) frame = m_window;
            CRect outer;
            frame->GetWindowRect(&outer);
            // Adds the difference to the outer size, so borders and title need not be known: a
            // client area 10 pixels too narrow makes the frame 10 pixels wider.
            frame->SetWindowPos(nullptr, 0, 0, outer.Width() + kWidth - size.cx,
                                outer.Height() + kHeight - size.cy, SWP_NOMOVE | SWP_NOZORDER);
        }
    }
    CGDialogRoot::OnPaint();
}

// The text is kept in m_statusText even when there is no window or its top-level parent is not a
// frame; null counts as empty.
void CGAddrelRoot::SetStatusText(const char* text) {
    m_statusText = text ? text : "";
    // In the program the text goes to the frame's status bar.
    if (!m_window) return;
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_window->GetTopLevelParent()))
        frame->SetMessageText(m_statusText);
}

// Takes its count from the document, so rows must hold at least that many entries, already in
// display order. The selection is left alone, and callers set or clear it afterwards because a row
// number may now mean another unit.
void CGAddrelRoot::FillList(const UnitRow* rows) {
    CGAddrelDocument* document = GetDocument();
    int count = document ? document->GetRowCount() : 0;
    if (!m_sheet) return;
    // The rows must exist in the sheet before their texts are set.
    m_sheet->SetRowCount(count);
    for (int row = 0; row < count; ++row)
        for (int column = 0; column < 6; ++column)
            m_columns[column]->SetRowText(row, CGAddrelDocument::ColumnText(rows[row], column));
    if (count > 0) {
        m_message->SetTextFromResource(IDS_PLEASE_SELECT);
        m_messageIcon->SetPictures(IDB_SELECT_MARK, IDB_SELECT_MARK_MASK);
    }
    // Widths depend on the new texts, and the layout depends on the widths, hence this order.
    FitColumnWidths();
    ArrangeTree();
}

// The option column takes the width of its widest text; the model column
// keeps its width unless a name (a special version's suffix included) needs
// more, so that every model reads whole.
void CGAddrelRoot::FitColumnWidths() {
    CDC* dc = GetBackDC();
    const auto widest = [&](CGSLabels* column) {
        // An empty column measures 0, and the minimum width then decides.
        int most = 0;
        CFont* font = CGFont::GetFontHandle(column->m_font);
        // The column's own font is used for measuring, and the previous one is selected again
        // afterwards because the device context is shared with the drawing.
        CFont* previous = dc && font ? dc->SelectObject(font) : nullptr;
        for (int row = 0; row < column->GetRowCount(); ++row) {
            CString text;
            column->GetRowText(row, text);
            int width =
                dc && font ? dc->GetTextExtent(text).cx : kCharacterWidth * text.GetLength();
            most = std::max(most, width);
        }
        if (previous) dc->SelectObject(previous);
        return most;
    };
    // A widest text of 40 pixels gives 54 and is raised to the minimum of 65; one of 80 gives 94.
    // Without a device context ten characters count as 70, which gives 84.
    if (CGSLabels* column = m_columns[kOptionColumn])
        column->SetWidth(std::max(widest(column) + kOptionPadding, kOptionMinimumWidth));
    if (CGSLabels* column = m_columns[kModelColumn])
        column->SetWidth(std::max(widest(column) + kOptionPadding, kColumnWidths[kModelColumn]));
}

// Sets the three places that hold the selection together: Apply and Release read m_selectedRow,
// while Check and Cancel read the sheet's current row. It does not load the form, which takes a
// separate ShowRow.
void CGAddrelRoot::SelectRow(int row) {
    m_selectedRow = row;
    if (!m_sheet) return;
    m_sheet->SetSelection(row, row);
    m_sheet->m_currentRow = row;
}

// -1 means no row in all three places, and the document's methods refuse it. The form keeps its
// contents, so callers clear that separately.
void CGAddrelRoot::ClearSelection() {
    m_selectedRow = -1;
    if (!m_sheet) return;
    m_sheet->SetSelection(-1, -1);
    m_sheet->m_currentRow = -1;
}

// Each column remembers its own direction. The first click sorts ascending (1 becomes 0), the
// second descending, and sorting by another column in between does not reset this.
void CGAddrelRoot::ToggleSort(int column) {
    if (column < 0 || column >= 6) return;
    m_sortDirection[column] = !m_sortDirection[column];
    if (CGAddrelDocument* document = GetDocument())
        document->SortRowsBy(column, m_sortDirection[column]);
    Refresh();
}

// Shown by the document before it starts a search, whose wait handles no input; HideBusyBox has to
// follow once the list is filled.
void CGAddrelRoot::ShowBusyBox(UINT stringId) {
    if (!m_busy) return;
    m_busy->SetTextFromResource(stringId);
    m_busy->CenterInParent();
    m_busy->Show(TRUE);
}

void CGAddrelRoot::HideBusyBox() {
    if (m_busy) m_busy->Show(FALSE);
}
