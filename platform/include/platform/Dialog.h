// Dialogs built from resource templates. The template's sizes are dialog
// units: a horizontal unit is a quarter of the average character width of
// the template's font, a vertical unit an eighth of its height. The controls
// of the template become child windows in template order, which is also the
// tab order.
//
// In a dialog Enter presses the default button (the focused push button, or
// the BS_DEFPUSHBUTTON control, or IDOK when there is none) and Esc presses
// IDCANCEL, also in a dialog without controls; Tab and Shift+Tab move the
// focus along the WS_TABSTOP controls. IDOK calls OnOK (which exchanges the
// data and ends the dialog) and IDCANCEL OnCancel. A modal dialog runs its
// own message loop until EndDialog; a modeless dialog that is ended only
// hides, so that it can be shown again.
#pragma once

#include "platform/DialogControls.h"
#include "platform/GdiObjects.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <memory>
#include <string>
#include <vector>

// Dialog template styles.
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

class CDataExchange;

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal: builds the dialog, runs it until EndDialog and answers the
    // result; -1 when the template is missing or the window cannot be made.
    virtual INT_PTR DoModal();
    // Modeless: builds the dialog (shown when its template says WS_VISIBLE).
    virtual BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    using CWnd::Create;
    void EndDialog(int result);
    BOOL DestroyWindow() override;

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Exchanges data between the controls and the members: TRUE moves the
    // controls' state into the members (with validation), FALSE the other
    // way. FALSE when a value was refused (the user has been told).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Controls by id.
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, LPTSTR buffer, int maxCount) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks idCheck and clears the other radio buttons with ids first..last.
    void CheckRadioButton(int firstId, int lastId, int idCheck);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Focus and the default button.
    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl();
    void PrevDlgCtrl();
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    // The next (or previous) WS_TABSTOP control after the given one, in tab
    // order; null when the dialog has none.
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    // The dialog's child windows in tab order: the template's controls, then
    // any other child windows in the order they were made.
    std::vector<CWnd*> ControlsInOrder() const;

    // Dialog units of the template font into pixels.
    void MapDialogRect(LPRECT rect) const;
    // The base units: average character width and character height in pixels.
    CSize GetBaseUnits() const { return m_baseUnits; }

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Replaces the control made from the template with the given object (a
    // CButton, CEdit, ... member of the dialog): the new window has the same
    // id, place, style, text and position in the tab order. FALSE when the
    // dialog has no control with that id.
    BOOL SubclassDlgItem(UINT id, CWnd* control);

    // The template the dialog is made from (null before it is found).
    const kq::DialogTemplate* GetTemplate() const { return m_template; }
    // The name a test script knows the template by: its string name, or
    // "#<id>".
    std::string TemplateName() const;
    BOOL IsModal() const { return m_modal; }
    BOOL IsEnded() const { return m_ended; }

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    // WM_NOTIFY from a child control; TRUE with *result set when handled.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

    // Builds the window from the template as a child of parentWnd (child
    // true) or as a top-level dialog owned by it; no OnInitDialog yet.
    BOOL CreateFromTemplate(CWnd* parentWnd, bool child);
    // Sends WM_INITDIALOG and sets the first focus.
    void InitDialog();
    // Makes the control objects and windows of the template's controls.
    // Controls below placeholder (0: none) are moved up to take its place.
    void CreateControls(int placeholderId = 0);
    // Sets the template font and the base units.
    void SetupFont();
    // Runs the nested loop until EndDialog.
    void RunModalLoop();

    bool m_modal = false;
    bool m_ended = false;

private:
    struct ControlSlot {
        int id;
        const kq::DialogControlTemplate* tmpl;
        CWnd* wnd;                   // the live control
        std::unique_ptr<CWnd> owned; // made by the dialog (null when subclassed)
        int yShift;                  // pixels the control moved up
    };
    BOOL MakeControl(ControlSlot& slot, CWnd* object);
    CWnd* DefaultButton() const;
    void PressButton(int id);
    std::vector<ControlSlot> m_controls;
    const kq::DialogTemplate* m_template = nullptr;
    CFont m_font;
    CSize m_baseUnits{6, 13};
    void* m_loop = nullptr; // the QEventLoop of the modal loop
    int m_defId = 0;

    friend class CFileDialog;
};

// The same on window tokens.
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int idCheck);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL MapDialogRect(HWND dialog, LPRECT rect);

namespace kq {
// The base units of a dialog font (points and face as in a template; a null
// face gives the default dialog font): average character width of the
// letters A-Z and a-z, and character height.
CSize DialogBaseUnits(int pointSize, const char* face, int weight = 400, bool italic = false);
} // namespace kq
