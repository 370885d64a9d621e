// The Print dialog's page-range hook for printouts longer than the dialog's
// own page fields allow: the from-page and to-page fields are replaced by
// plain edit fields of our own that take page numbers of up to 7 digits,
// and on OK the hook reads the two numbers itself. The Japanese build keeps
// the dialog's fields and only limits them to 7 characters.
#pragma once

#include "platform/PrintDialog.h"
#include "platform/WinTypes.h"

// The pages the user typed when the hooked dialog was confirmed (0 until
// then; text that is not a number reads as 0).
struct PrintRangePages {
    int from = 0;
    int to = 0;
};
PrintRangePages& HookedPrintRange();

// The hook: replaces the page fields on WM_INITDIALOG; on OK (WM_COMMAND
// with wParam 1) stores the two numbers and keeps the dialog open (answer
// 1) while the page-range button is checked and the from-page is 0 or less.
UINT_PTR PrintRangeHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Replaces the dialog's control `id` by an empty edit field of the same
// place, size, styles (plus WS_CHILD and ES_AUTOHSCROLL), font and id,
// limited to 7 characters. The new field's window, or 0 when the dialog has
// no such control.
HWND ReplaceDlgItemWithEdit(HWND dialog, int id);

// Installs the hook on a print dialog's record.
void InstallPrintRangeHook(PRINTDLG& pd);
