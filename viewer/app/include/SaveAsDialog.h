// The dialogs that name the file of an alarm or mark list export: the small
// Save As dialog that shows the chosen path, and the file dialog behind its
// "File ..." button, which keeps the name's extension in step with the
// chosen file type.
#pragma once

#include "OpenFileDialog.h"

#include "platform/Dialog.h"

class CSaveAsDialog : public CDialog {
public:
    explicit CSaveAsDialog(CWnd* parent = nullptr);

    // The full output path, the caption and the conversion kind (0 text,
    // 1 LOTUS, 2 EXCEL) of one export.
    void Setup(const char* path, const char* caption, int kind);
    // Takes a path chosen in the file dialog: when its extension stands for
    // another kind than the export's, the export's extension is appended.
    void TakeChosenPath(const char* chosen);
    // The path as the dialog shows it: directories folded into "..." until
    // it fits 41 characters (43 in the Japanese build).
    CString ShownPath() const;

    CString m_path;
    CString m_caption;
    int m_kind = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnFileButton();
};

class CExportPathDialog : public CPathDialog {
public:
    using CPathDialog::CPathDialog;

    // The name field's extension becomes the chosen type's: a name ending in
    // one of the kinds' extensions loses it first, any other extension
    // stays part of the name.
    void OnTypeChange() override;
};
