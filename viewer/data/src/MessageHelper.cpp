/*
 * Turns a row index of a fixed table into a message box and returns the box's result. GetRow
 * checks the index, then Show picks an owner window and one of two routes by the row's number.
 * Numbers 3101 to 3200 show a string resource with the row's own kind and style, while other
 * numbers go to the message library.
 */
#include "MessageHelper.h"

#include "ViewerResource.h"

#include "Errdeck.h"

#include "platform/App.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

namespace {
// Kind -1: the message library's own message (its kind and text).
constexpr int kLibrary = -1;

// The index given to Show is a position in this table, so a row added or removed in the middle
// shifts those after it. The unused row 1 holds its place and keeps number 211 at index 2.
constexpr CMessageHelper::Row kRows[kMessageRowCount] = {
    {2, kLibrary, 0, MB_OK},
    {0, 0, 0, 0}, // not used
    {211, kLibrary, 0, MB_OK},
    {212, kLibrary, 0, MB_OK},
    {3105, 0, IDS_CLIPBOARD_OPEN, MB_OK},
    {3106, 0, IDS_CLIPBOARD_EMPTY, MB_OK},
    {3107, 0, IDS_CLIPBOARD_SET, MB_OK},
    {3108, 1, IDS_FILE_EXISTS_REPLACE, MB_OKCANCEL},
    {3109, 0, IDS_DIRECTORY_EXISTS, MB_OK},
    {3110, 2, IDS_NOT_SYNCHRONIZED, MB_YESNO},
    {3111, 0, IDS_CHANNEL_DATA_MISSING, MB_OK},
    {3112, 0, IDS_SYNC_CANNOT_EXECUTE, MB_OK},
    {3113, 0, IDS_SYNC_ERROR, MB_OK},
    {3114, 0, IDS_SAMPLES_OVER_5M, MB_OK},
    {3115, 1, IDS_EXCEL_LIMIT, MB_YESNO},
    {3116, 1, IDS_LOTUS_LIMIT, MB_YESNO},
    {3117, 0, IDS_NO_DATA, MB_OK},
    {3118, 0, IDS_NO_CHANNEL_INFO, MB_OK},
    {3119, 0, IDS_NO_UNIT_INFO, MB_OK},
    {3120, 0, IDS_NOT_DATA_FILE, MB_OK},
    {3121, 0, IDS_BAD_FILE_VERSION, MB_OK},
    {3122, 0, IDS_BAD_FILE_TYPE, MB_OK},
    {3123, 0, IDS_CANNOT_OVERWRITE, MB_OK},
    {3124, 2, IDS_COMBINE_RELATED, MB_YESNO},
    {3125, 0, IDS_PATH_TOO_LONG, MB_OK},
};

constexpr int kFirstViewerNumber = 3101;
constexpr int kLastViewerNumber = 3200;
} // namespace

const CMessageHelper::Row* CMessageHelper::GetRow(int row) {
    // Number 0 marks a placeholder, so index 1 gives null just like an index outside the table.
    if (row < 0 || row >= kMessageRowCount || kRows[row].number == 0) return nullptr;
    return &kRows[row];
}

int CMessageHelper::Show(int row, const char* extra) {
    const Row* r = GetRow(row);
    if (!r) return 0;
    CWnd* window = m_frame ? m_frame : AfxGetMainWnd();
    HWND owner = window ? window->GetSafeHwnd() : 0;
    // While a modal dialog has disabled the window, the box goes on top of
    // that dialog.
    if (owner && !::IsWindowEnabled(owner)) owner = ::GetLastActivePopup(owner);
    // Row 0, with number 2, goes this way. The extra text is used only here; a viewer number such
    // as 3110 ignores it.
    if (r->number < kFirstViewerNumber || r->number > kLastViewerNumber)
        return extra ? DisplayMessage2(owner, r->number, MB_OK, extra)
                     : DisplayMessage(owner, r->number, MB_OK);
    CString text;
    text.LoadString(r->stringId);
    return ShowMessageBox(owner, r->number, r->kind, text, r->style);
}
