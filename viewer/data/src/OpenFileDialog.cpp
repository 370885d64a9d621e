/*
 * Shows facts about the selected file inside a file dialog, and adds a second dialog that can
 * refuse existing paths. A changed selection stores its path in m_previewPath, and ShowPreview
 * then chooses a reader by the file's extension. Both readers write their results through
 * SetPreviewRowText into numbered pairs of label and value controls. A data file that cannot be
 * read, or a file of another kind, leaves the preview empty.
 */
#include "OpenFileDialog.h"
#include "GRMCManualDocument.h"

#include "GKQDocument.h"
#include "OpenFileRules.h"
#include "ViewerAppResource.h"

#include "Filacio.h"
#include "platform/Files.h"
#include "platform/Resources.h"

#include <cstdio>
#include <ctime>

namespace {
constexpr int kPreviewRows = 10;
constexpr SHORT kFlagRecovered = 0x2;

CString LoadText(UINT id) {
    CString text;
    if (id) text.LoadString(id);
    return text;
}
} // namespace

// The condition is compared as a whole value and not bit by bit, so 3 gives the unknown text and
// not a mix of 1 and 2.
UINT StartConditionText(LONG condition) {
    switch (condition) {
    case 1:
        return IDS_PREVIEW_START_POINT;
    case 2:
        return IDS_PREVIEW_START_DIVIDED;
    default:
        return IDS_PREVIEW_UNKNOWN;
    }
}

UINT EndConditionText(LONG condition) {
    switch (condition) {
    case 1:
        return IDS_PREVIEW_END_POINT;
    case 2:
        return IDS_PREVIEW_END_DIVIDED;
    case 4:
        return IDS_PREVIEW_INCOMPLETE;
    case 8:
        return IDS_PREVIEW_ERROR_OCCURRED;
    default:
        return IDS_PREVIEW_UNKNOWN;
    }
}

// The time in local calendar time with its milliseconds.
CString FormatPreviewTime(const KQTime& time) {
    // The text is formatted twice: strftime fills in the calendar fields, then Format puts the
    // milliseconds into what is left. A placeholder for the milliseconds must therefore be written
    // in the resource with a doubled percent sign to survive the first pass.
    const CString format = LoadText(IDS_PREVIEW_TIME_FORMAT);
    const time_t seconds = time.seconds;
    std::tm local{};
    char stamp[64] = {};
    // strftime returns 0 when the result does not fit the 64 bytes or is empty; the caller then
    // gets an empty string.
    if (!localtime_r(&seconds, &local) || !std::strftime(stamp, sizeof stamp, format, &local))
        return CString();
    CString text;
    text.Format(stamp, static_cast<int>(time.milliseconds));
    return text;
}

COpenFileDialog::COpenFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName,
                                 DWORD flags, LPCTSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExt, fileName, flags, filter, parent) {
    // The flag is added after the base constructor has filled m_ofn from its own arguments, and
    // before the dialog is shown, when Windows reads the structure. The template holds the preview
    // controls.
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_OPEN_PREVIEW);
}

BOOL COpenFileDialog::OnInitDialog() {
    CFileDialog::OnInitDialog();
    ClearPreview();
    return TRUE;
}

void COpenFileDialog::OnFileNameChange() {
    const CString path = GetPathName();
    // The same selection can be reported more than once; the file is then not opened and read
    // again.
    if (path == m_previewPath) return;
    if (DataFileExists(path)) {
        m_previewPath = path;
    } else {
        // A folder or nothing: no preview, and no name left to open.
        m_previewPath = CString();
        if (CWnd* parent = GetParent())
            parent->SendMessage(CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(""));
    }
    // After the branch above m_previewPath may be empty. An empty path has no extension, so
    // ShowPreview ends in ClearPreview.
    ShowPreview();
}

void COpenFileDialog::SetPreviewRow(int row, UINT labelId, UINT valueId) {
    // The temporary string lives until the call has returned, so the pointer taken from it stays
    // valid. A valueId of 0 gives a null value, which is shown as empty text.
    SetPreviewRowText(row, labelId, valueId ? LoadText(valueId).GetString() : nullptr);
}

void COpenFileDialog::SetPreviewRowText(int row, UINT labelId, const char* value) {
    // Row -1 stands for the caption of the group box, which has no label of its own; labelId is
    // not used for it.
    if (row < 0) {
        SetDlgItemText(IDC_PREVIEW_GROUP, value ? value : "");
        return;
    }
    if (row >= kPreviewRows) return;
    // The control ids are computed from the row, so the resource must number the ten labels
    // consecutively, and the ten values likewise. Row 3 is IDC_PREVIEW_LABEL0 + 3 and
    // IDC_PREVIEW_VALUE0 + 3.
    SetDlgItemText(IDC_PREVIEW_LABEL0 + row, LoadText(labelId));
    SetDlgItemText(IDC_PREVIEW_VALUE0 + row, value ? value : "");
}

void COpenFileDialog::ClearPreview() {
    for (int row = -1; row <= kPreviewRows; ++row)
        SetPreviewRowText(row, 0, nullptr);
}

void COpenFileDialog::ShowPreview() {
    switch (ClassifyDataFile(m_previewPath)) {
    case kFileData:
        ShowDataFilePreview();
        break;
    case kFileReport:
    case kFileManual:
        ShowReportPreview();
        break;
    default:
        ClearPreview();
        break;
    }
}

void COpenFileDialog::ShowReportPreview() {
    CGRMCManualDocument reader(nullptr, 0, nullptr);
    CString model, type, version, status;
    int channels = 0;
    if (!reader.GetFileInfo(m_previewPath, model, type, version, status, channels)) {
        for (int row = 0; row <= 8; ++row)
            SetPreviewRowText(row, 0, " ");
        return;
    }
    CString count;
    count.Format(" %d", channels);
    SetPreviewRow(-1, 0, IDS_PREVIEW_FILE_INFORMATION);
    SetPreviewRowText(0, IDS_PREVIEW_MODE, model);
    SetPreviewRowText(1, IDS_PREVIEW_FILE_TYPE, type);
    SetPreviewRowText(2, IDS_PREVIEW_FILE_VERSION, version);
    SetPreviewRowText(3, IDS_PREVIEW_STATUS, status);
    SetPreviewRowText(4, IDS_PREVIEW_CHANNEL_NUM, count);
    // These rows may still show conditions, times or a channel count from a data file selected
    // before, so they are blanked.
    for (int row = 5; row <= 8; ++row)
        SetPreviewRowText(row, 0, " ");
}

void COpenFileDialog::ShowDataFilePreview() {
    CFilacio access;
    KQFileFacts facts{};
    // The facts are asked for only once the file has opened; a nonzero result from either call
    // means failure.
    if (access.openReadFileInfo(m_previewPath) != 0 || access.GetKqFileFacts(&facts) != 0) {
        ClearPreview();
        return;
    }
    m_previewSyncState = facts.processingState;
    KQTime start = facts.startTime;
    KQTime end = facts.endTime;
    // An end never written: the last record's time stands for it.
    if (facts.startPCTime > facts.endPCTime) {
        // The last record's time is used only if it is not before the start. Otherwise the end
        // time from the file's facts stays as it is.
        const LONGLONG last = access.GetLastDataPCTime();
        if (last >= facts.startPCTime)
            end = CFilacio::MakeEndTime(facts.endTime, facts.endPCTime, facts.startTime,
                                        facts.startPCTime, last);
    }
    // Both times are passed by address, so this call has to come after the end time is settled and
    // before either is formatted.
    access.GetRoundStartEndTime(&start, &end);

    CString text;
    SetPreviewRow(-1, 0, IDS_PREVIEW_FILE_INFORMATION);
    SetPreviewRow(0, IDS_PREVIEW_FILE_RECOVERY,
                  (facts.flags & kFlagRecovered) ? IDS_PREVIEW_RECOVERED
                                                 : IDS_PREVIEW_RECOVERY_NONE);
    SetPreviewRow(1, IDS_PREVIEW_SYNC_PROCESS,
                  facts.processingState == 1 ? IDS_PREVIEW_SYNC_DONE : IDS_PREVIEW_SYNC_NOT_DONE);
    CreatorTypeName(facts.creator, text);
    SetPreviewRowText(2, IDS_PREVIEW_CREATOR, text);
    // Only the low 32 bits of the file number are shown: 4294967301, which is 2^32 + 5, appears as
    // 5. KeysAreRelated splits the number at the same place.
    text.Format("%d", static_cast<int>(static_cast<uint32_t>(facts.fileNumber)));
    SetPreviewRowText(3, IDS_PREVIEW_FILE_NO, text);
    SetPreviewRow(4, IDS_PREVIEW_START_CONDITION, StartConditionText(facts.startCondition));
    SetPreviewRow(5, IDS_PREVIEW_END_CONDITION, EndConditionText(facts.endCondition));
    SetPreviewRowText(6, IDS_PREVIEW_START_TIME, FormatPreviewTime(start));
    SetPreviewRowText(7, IDS_PREVIEW_END_TIME, FormatPreviewTime(end));
    text.Format("%d", static_cast<int>(facts.channelCount));
    SetPreviewRowText(8, IDS_PREVIEW_CHANNEL_COUNT, text);
    SetPreviewRowText(9, 0, nullptr);
}

CPathDialog::CPathDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExt, fileName, flags, filter, parent) {}

BOOL CPathDialog::OnInitDialog() {
    CFileDialog::OnInitDialog();
    SetControlText(IDOK, LoadText(IDS_PATH_DIALOG_OK));
    return TRUE;
}

BOOL CPathDialog::OnFileNameOK() {
    // A nonzero answer keeps the dialog open. GetFileAttributes succeeds for folders too, so an
    // existing folder is refused as well as an existing file.
    if (m_refuseExisting && GetFileAttributes(GetPathName()) != INVALID_FILE_ATTRIBUTES)
        return TRUE;
    return CFileDialog::OnFileNameOK();
}
