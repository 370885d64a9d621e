// The print dialog: a page range dialog of our own (All / Selection /
// Pages with from and to, OK and Cancel) whose controls carry the ids of the
// common print dialog, so that a print hook written against those ids runs
// unchanged: 1056 All, 1057 Selection, 1058 Pages, 1152 from, 1153 to.
#pragma once
#include "platform/Dialog.h"
#include "platform/Print.h"

#define rad1 1056
#define rad2 1057
#define rad3 1058
#define edt1 0x0480 // 1152, spelt as the file dialog header spells it
#define edt2 1153

class CPrintDialog : public CDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly,
                          DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                        PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* parent = nullptr);
    ~CPrintDialog() override;

    // The page range dialog; with PD_ENABLEPRINTHOOK the hook sees every
    // message first (after the dialog's own WM_INITDIALOG), and a non-zero
    // answer keeps the dialog from handling it.
    INT_PTR DoModal() override;

    BOOL PrintAll() const { return (m_pd.Flags & (PD_SELECTION | PD_PAGENUMS)) == 0; }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    UINT GetFromPage() const { return m_pd.nFromPage; }
    UINT GetToPage() const { return m_pd.nToPage; }

    PRINTDLG m_pd;
    BOOL m_bPrintSetupOnly;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
