// The viewer's file dialogs: the File Open dialog, whose panel below the
// file list shows the main facts of the selected data, report or
// manual-sample file, and the save dialog that names conversion and export
// output and can refuse names that exist.
#pragma once

#include "Filacio.h"
#include "platform/CommonDialogs.h"

// Texts of the header facts, shared with the File Information dialog: the
// string ids of a start and an end condition, and a time in local calendar
// time with its milliseconds.
UINT StartConditionText(LONG condition);
UINT EndConditionText(LONG condition);
CString FormatPreviewTime(const KQTime& time);

class COpenFileDialog : public CFileDialog {
public:
    COpenFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags,
                    LPCTSTR filter, CWnd* parent);

    void OnFileNameChange() override;
    // Rows -1 (the group box title) to 10 without label and value.
    void ClearPreview();
    // The preview of the path last selected.
    void ShowPreview();
    // Row -1 sets the group box text to the value; rows 0 and up set the
    // label (0: none) and the value (0 or null: none).
    void SetPreviewRow(int row, UINT labelId, UINT valueId);
    void SetPreviewRowText(int row, UINT labelId, const char* value);

    const CString& PreviewedPath() const { return m_previewPath; }

protected:
    BOOL OnInitDialog() override;

private:
    void ShowDataFilePreview();
    void ShowReportPreview();

    CString m_previewPath;
    LONG m_previewSyncState = 0;
};

class CPathDialog : public CFileDialog {
public:
    CPathDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);

    // TRUE refuses the name (the dialog stays open): with the flag set, a
    // name that exists.
    BOOL OnFileNameOK() override;

    LONG m_refuseExisting = 0;

protected:
    BOOL OnInitDialog() override;
};
