/*
 * Limits the page range fields of the common print dialog and keeps the range that is confirmed.
 * InstallPrintRangeHook puts the hook into a PRINTDLG. On WM_INITDIALOG the hook limits the two
 * fields or swaps them for plain edits, and on OK it reads both into the one static behind
 * HookedPrintRange. That static outlives the dialog, so the range can be read after it closes,
 * until the next OK overwrites it.
 */
#include "PrintRangeHook.h"

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/GdiObjects.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include <cstdlib>

namespace {
constexpr int kPageDigits = 7;
// The field text read on OK, terminator included.
constexpr int kFieldBytes = 16;

// A field made at run time goes with its window.
class CReplacedEdit : public CEdit {
protected:
    void PostNcDestroy() override { delete this; }
};

// Text that does not start with a number, an empty field included, gives 0.
int ReadPage(HWND dialog, int id) {
    char text[kFieldBytes] = {};
    ::GetDlgItemText(dialog, id, text, kFieldBytes);
    return std::atoi(text);
}
} // namespace

PrintRangePages& HookedPrintRange() {
    static PrintRangePages pages;
    return pages;
}

HWND ReplaceDlgItemWithEdit(HWND dialog, int id) {
    HWND old = ::GetDlgItem(dialog, id);
    if (!old) return 0;
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLong(old, GWL_EXSTYLE));
    const DWORD style = static_cast<DWORD>(::GetWindowLong(old, GWL_STYLE));
    RECT rect{};
    ::GetWindowRect(old, &rect);
    POINT topLeft{rect.left, rect.top};
    ::ScreenToClient(dialog, &topLeft);
    // Styles, place and font must all be fetched before the old control is destroyed, since its
    // handle is dead afterwards.
    const LRESULT font = ::SendMessage(old, WM_GETFONT, 0, 0);
    ::DestroyWindow(old);

    auto* edit = new CReplacedEdit;
    if (!edit->CreateEx(exStyle, "EDIT", "", style | WS_CHILD | ES_AUTOHSCROLL, topLeft.x,
                        topLeft.y, rect.right - rect.left, rect.bottom - rect.top, dialog,
                        static_cast<UINT_PTR>(id))) {
        delete edit;
        return 0;
    }
    HWND field = edit->GetSafeHwnd();
    ::SendMessage(field, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    ::PostMessage(field, EM_LIMITTEXT, kPageDigits, 0);
    return field;
}

UINT_PTR PrintRangeHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        if (kq::IsJapaneseBuild()) {
            for (int id : {edt1, edt2})
                ::SendMessage(::GetDlgItem(dialog, id), EM_LIMITTEXT, kPageDigits, 0);
        } else {
            ReplaceDlgItemWithEdit(dialog, edt1);
            ReplaceDlgItemWithEdit(dialog, edt2);
        }
        return 0;
    }
    if (message == WM_COMMAND && wParam == IDOK) {
        PrintRangePages& pages = HookedPrintRange();
        pages.from = ReadPage(dialog, edt1);
        pages.to = ReadPage(dialog, edt2);
        // Returning 1 keeps the dialog from handling OK, so it stays open when the page range
        // button is checked with a first page of 0 or less. The pages are stored by then all the
        // same.
        if (::IsDlgButtonChecked(dialog, rad3) == BST_CHECKED && pages.from <= 0) return 1;
    }
    return 0;
}

void InstallPrintRangeHook(PRINTDLG& pd) {
    pd.Flags |= PD_ENABLEPRINTHOOK;
    pd.lpfnPrintHook = PrintRangeHookProc;
}
