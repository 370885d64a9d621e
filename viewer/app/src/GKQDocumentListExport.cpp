// Export of the Alarm/Mark List window's lists: the alarm list or the mark
// list of the shown tab written through Sheetcvt as a text, LOTUS worksheet
// or EXCEL workbook file. The file is written under a temporary name in the
// target's folder and takes the target's name in one rename only once it is
// complete, so a failed export never costs the user an existing file.
#include "ConversionDetailsDialog.h"
#include "GKQAlarmData.h"
#include "GKQAlarmDataManager.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "ListExport.h"
#include "SaveAsDialog.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "Sheetcvt.h"

#include "platform/App.h"
#include "platform/CmdUI.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/Time.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

class SheetcvtWriter : public CListSheetWriter {
public:
    int16_t Open(const char* path, int32_t type) override { return FCvtOpen(path, type); }
    int32_t Init(int16_t handle, int32_t rows, int32_t columns) override {
        return FCvtInit(handle, 0, 0, rows, columns);
    }
    int32_t WriteString(int16_t handle, int32_t row, int32_t column, const char* text) override {
        return FCvtWriteString(handle, row, column, text);
    }
    int32_t WriteDouble(int16_t handle, int32_t row, int32_t column, double value,
                        int32_t decimals) override {
        return FCvtWriteDouble(handle, row, column, value, decimals);
    }
    int32_t Close(int16_t handle) override { return FCvtClose(handle); }
};

CListSheetWriter* g_writer = nullptr;

CString Text(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// The cells of one file. The first failed call stops the writing; Finish
// closes the file in every case and tells whether all went through.
class SheetCells {
public:
    bool Open(const char* path, int kind) {
        m_handle = m_writer.Open(path, listexport::SheetType(kind));
        return m_handle >= 0;
    }
    void Init(int rows, int columns) { Check(m_writer.Init(m_handle, rows, columns)); }
    void String(int row, int column, const char* text) {
        if (m_ok) Check(m_writer.WriteString(m_handle, row, column, text ? text : ""));
    }
    void Number(int row, int column, double value, int decimals) {
        if (m_ok) Check(m_writer.WriteDouble(m_handle, row, column, value, decimals));
    }
    // Date, time of day (local time) and the milliseconds as seconds, in
    // three cells from `column`.
    void Time(int row, int column, const KQTime& time) {
        const CTime at(static_cast<time_t>(time.seconds));
        String(row, column, at.Format(m_dateFormat));
        String(row, column + 1, at.Format(m_timeFormat));
        Number(row, column + 2, time.milliseconds / 1000.0, 3);
    }
    void Headings(const UINT* ids, int count) {
        for (int c = 0; c < count; ++c)
            String(0, c, Text(ids[c]));
    }
    bool Finish() {
        const int32_t closed = m_writer.Close(m_handle);
        return m_ok && (closed & 0xFFFF) == 0;
    }

private:
    void Check(int32_t result) {
        if ((result & 0xFFFF) != 0) m_ok = false;
    }

    CListSheetWriter& m_writer = ListSheetWriter();
    int16_t m_handle = -1;
    bool m_ok = true;
    CString m_dateFormat = Text(IDS_EXPORT_DATE_FORMAT);
    CString m_timeFormat = Text(IDS_EXPORT_TIME_FORMAT);
};

enum class Outcome { Written, Empty, Failed, Refused };

// Writes the file through `write` under a temporary name in the folder of
// `path`, then gives it that name: replacing a file there only when
// `replace`, never otherwise. A target another program holds is Refused;
// any other failure removes the temporary and is Failed.
Outcome WriteBeside(const std::string& path, bool replace,
                    const std::function<int(const char*)>& write) {
    // The temporary carries this process's id, so that one a killed export
    // left behind is removed by the next export to the same name.
    const std::string made = kq::CreateTemporaryBeside(path);
    if (made.empty()) return Outcome::Failed;
    const char* temp = made.c_str();
    const int written = write(temp);
    if (written <= 0) {
        DeleteFile(temp);
        return written == 0 ? Outcome::Empty : Outcome::Failed;
    }
    // A replaced list keeps its permissions.
    if (kq::CommitTemporary(made, path, replace)) return Outcome::Written;
    const DWORD error = GetLastError();
    DeleteFile(temp);
    return error == ERROR_SHARING_VIOLATION ? Outcome::Refused : Outcome::Failed;
}

int Show(int row) {
    return ViewerFrameServices().ShowMessage(row, nullptr);
}

// The Save As dialog until a file is written or the user gives up: a folder
// of the chosen name, a refused replace and a declined one bring the dialog
// back; a failed write is told and ends the export.
void RunExport(CGKQDocument& document, int kind, const char* suffix, UINT captionId,
               int (CGKQDocument::*write)(const char*, int)) {
    const std::string extension = CConversionDetailsDialog::KindExtension(kind);
    const std::string& data = document.m_fullPath;
    if (data.size() + extension.size() + std::strlen(suffix) + 1 > MAX_PATH) {
        Show(kMsgPathTooLong);
        return;
    }
    CSaveAsDialog dialog(AfxGetMainWnd());
    dialog.Setup((data + suffix + extension).c_str(), Text(captionId), kind);
    for (;;) {
        if (dialog.DoModal() != IDOK) return;
        const std::string path = dialog.m_path.str();
        bool replace = false;
        const DWORD attributes = GetFileAttributes(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                Show(kMsgDirectoryExists);
                continue;
            }
            if (Show(kMsgFileExistsReplace) != IDOK) continue;
            replace = true;
        }
        const Outcome outcome = WriteBeside(
            path, replace, [&](const char* temp) { return (document.*write)(temp, kind); });
        if (outcome == Outcome::Refused) {
            Show(kMsgCannotOverwrite);
            continue;
        }
        if (outcome == Outcome::Failed) Show(kMsgCantWriteFile);
        return;
    }
}

} // namespace

CListSheetWriter* SetListSheetWriter(CListSheetWriter* writer) {
    CListSheetWriter* previous = g_writer;
    g_writer = writer;
    return previous;
}

CListSheetWriter& ListSheetWriter() {
    static SheetcvtWriter sheetcvt;
    return g_writer ? *g_writer : sheetcvt;
}

void CGKQDocument::ExportList(int kind) {
    auto* list = dynamic_cast<CKQListSelection*>(FindListRoot());
    if (!list) return;
    switch (list->GetListTab()) {
    case 0:
        ExportAlarmList(kind);
        break;
    case 1:
        ExportMarkList(kind);
        break;
    default:
        break;
    }
}

void CGKQDocument::OnUpdateExportList(CCmdUI* cmdUI) {
    if (!cmdUI) return;
    auto* list = dynamic_cast<CKQListSelection*>(FindListRoot());
    if (!list) {
        cmdUI->Enable(FALSE);
        return;
    }
    switch (list->GetListTab()) {
    case 0:
        cmdUI->Enable(m_alarms && m_alarms->GetChildCount() > 0);
        break;
    case 1:
        cmdUI->Enable(GetMarkManager() && GetMarkManager()->GetChildCount() > 0);
        break;
    default:
        cmdUI->Enable(TRUE);
        break;
    }
}

void CGKQDocument::ExportAlarmList(int kind) {
    RunExport(*this, kind, ".Alarm", IDS_EXPORT_ALARM_CAPTION, &CGKQDocument::WriteAlarmList);
}

void CGKQDocument::ExportMarkList(int kind) {
    RunExport(*this, kind, ".Mark", IDS_EXPORT_MARK_CAPTION, &CGKQDocument::WriteMarkList);
}

int CGKQDocument::WriteAlarmList(const char* path, int kind) {
    const int n = m_alarms ? m_alarms->GetChildCount() : 0;
    if (n <= 0) return 0;
    SheetCells cells;
    if (!cells.Open(path, kind)) return -1;
    static constexpr UINT kHeadings[11] = {
        IDS_EXPORT_CHANNEL,   IDS_LIST_PRINT_TAG_NO, IDS_LIST_PRINT_TAG_COMMENT,
        IDS_LIST_PRINT_LEVEL, IDS_LIST_PRINT_TYPE,   IDS_EXPORT_DATE_ON,
        IDS_EXPORT_TIME_ON,   IDS_EXPORT_SECOND_ON,  IDS_EXPORT_DATE_OFF,
        IDS_EXPORT_TIME_OFF,  IDS_EXPORT_SECOND_OFF};
    cells.Init(n + 1, 11);
    cells.Headings(kHeadings, 11);
    for (int i = 0; i < n; ++i) {
        const CGKQAlarmData* alarm = m_alarms->GetAlarm(i);
        const int row = i + 1;
        cells.String(row, 0, alarm->GetChannelText());
        cells.String(row, 1, alarm->GetTagNumber());
        cells.String(row, 2, alarm->GetTagComment());
        cells.Number(row, 3, alarm->GetLevel(), 0);
        cells.String(row, 4, alarm->GetLevelName());
        cells.Time(row, 5, alarm->m_onTime);
        // An alarm still on at the end of the data has no OFF time to show.
        const KQDllAlarmData* interval = alarm->GetInterval();
        if (interval && interval->last >= 0) cells.Time(row, 8, alarm->GetOffTime());
    }
    return cells.Finish() ? 1 : -1;
}

int CGKQDocument::WriteMarkList(const char* path, int kind) {
    CGKQMarkDataManager* marks = GetMarkManager();
    const int n = marks ? marks->GetChildCount() : 0;
    if (n <= 0) return 0;
    SheetCells cells;
    if (!cells.Open(path, kind)) return -1;
    static constexpr UINT kHeadings[8] = {
        IDS_EXPORT_DATE,       IDS_EXPORT_TIME,   IDS_EXPORT_SECOND,     IDS_EXPORT_GROUP_NO,
        IDS_EXPORT_GROUP_NAME, IDS_NEW_MARK_TEXT, IDS_LIST_PRINT_MARKER, IDS_LIST_PRINT_KIND};
    cells.Init(n + 1, 8);
    cells.Headings(kHeadings, 8);
    const CString trigger = Text(IDS_LIST_TRIGGER), mark = Text(IDS_LIST_MARK);
    for (int i = 0; i < n; ++i) {
        const CGKQMarkData* data = marks->GetKQMark(i);
        const int row = i + 1;
        cells.Time(row, 0, data->GetRoundedTime());
        const int group = data->m_group;
        CGKQGroupData* shown =
            group >= 0 && GetGroupManager() ? GetGroupManager()->Group(group) : nullptr;
        cells.Number(row, 3, group >= 0 ? group + 1 : 0, 0);
        cells.String(row, 4, shown ? shown->GetName() : "");
        cells.String(row, 5, data->GetText());
        cells.String(row, 6, MarkOriginText(data->GetKind()));
        cells.String(row, 7, data->IsTrigger() ? trigger : mark);
    }
    return cells.Finish() ? 1 : -1;
}
