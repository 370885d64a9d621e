// The common file and colour dialogs. CFileDialog shows a file dialog of
// our own look (not the desktop's); a child template (OFN_ENABLETEMPLATE)
// adds its controls below the dialog's own, and the CFileDialog object is
// the window of that area: its OnInitDialog, GetDlgItem and DDX work on the
// template's controls, and its parent is the file dialog, which answers the
// CDM_ messages. Paths are code-page bytes.
#pragma once

#include "platform/Dialog.h"

#include <string>
#include <utility>
#include <vector>

namespace kq {
// A filter string ("Text Files (*.txt)|*.txt||") as (description, patterns)
// pairs. Only a '|' that is a character of its own separates: in code page
// 932 the trail byte of a double-byte character ("ポ" is 0x83 0x7C) is none.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter);
} // namespace kq

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

// Messages the child template sends to the file dialog (its parent).
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

// Ids of the file dialog's own controls.
#define stc32 0x045f
#define edt1 0x0480
#define cmb1 0x0470
#define lst1 0x0460

#define MAX_PATH_OFN 260

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of NUL-terminated texts, ending in two NULs
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

class CFileDialog : public CDialog {
public:
    // filter: "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||".
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr,
                         LPCTSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR filter = nullptr, CWnd* parent = nullptr);
    ~CFileDialog() override;

    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    // Controls of the file dialog itself (edt1: the name field, IDOK and
    // IDCANCEL: the buttons).
    void SetControlText(int id, LPCSTR text);
    void HideControl(int id);
    void SetDefExt(LPCSTR ext);

    OPENFILENAME m_ofn{};
    BOOL m_bOpenFileDialog;

    // Called by the dialog. OnFileNameOK answers TRUE to refuse the name
    // (the dialog stays open).
    virtual BOOL OnFileNameOK();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    virtual void OnInitDone();

    // The current path (the selection while the dialog is open, the chosen
    // path after it).
    void SetCurrentPath(const std::string& path) { m_current = path; }

    // The text of one of the file dialog's own controls (edt1, IDOK,
    // IDCANCEL) as it is now; empty when the dialog is not open.
    CString GetControlText(int id) const;

    // Runs the checks of a chosen path as the dialog's OK button does: the
    // default extension, OFN_FILEMUSTEXIST, OFN_OVERWRITEPROMPT and
    // OnFileNameOK. TRUE when the path is taken (GetPathName answers it).
    // A path with a wildcard or a byte the code page does not define is
    // refused as an invalid name.
    BOOL AcceptPath(const std::string& path);
    // Tells the user that the chosen name is no valid name (a character the
    // code page cannot hold, a wildcard); the last error is
    // ERROR_INVALID_NAME.
    void RefuseInvalidName(const std::string& path);

protected:
    BOOL OnInitDialog() override;

private:
    void BuildHost(CWnd* owner);
    void DestroyHost();
    std::string DialogCaption() const;

    char m_szFileName[MAX_PATH_OFN]{};
    std::string m_filterPairs; // NUL-separated pairs for m_ofn.lpstrFilter
    std::string m_barFilter;   // as given
    std::string m_defExt;
    std::string m_current;
    CWnd* m_host = nullptr;
    friend class FileDialogHost;
};

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ANYCOLOR 0x00000100
#define CC_SOLIDCOLOR 0x00000080

class CColorDialog : public CDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF colour) { m_cc.rgbResult = colour; }

    CHOOSECOLOR m_cc{};

private:
    COLORREF m_custom[16]{};
};
