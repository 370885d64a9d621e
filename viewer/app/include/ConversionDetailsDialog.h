// The Conversion Details dialog: which groups or channels of the opened data
// file to convert, at which record interval, which data numbers with which
// step, and into which file. The main frame keeps one dialog and sets it up
// afresh for every conversion; the data document reads the choices back.
#pragma once

#include "ChannelSelectItem.h"
#include "GKQDocument.h"

#include "platform/Dialog.h"

#include <string>
#include <vector>

class CGChannel;

class CConversionDetailsDialog : public CDialog {
public:
    static constexpr int kGroups = 50;
    static constexpr int kSlots = 32;
    // Entries CollectEntries may give: every channel of the pick list, or
    // every slot of every group.
    static constexpr int kMaxEntries = kGroups * kSlots;

    explicit CConversionDetailsDialog(CWnd* parent = nullptr);

    // Prepares the dialog for one run on the document with conversion kind
    // 0 (text), 1 (LOTUS) or 2 (EXCEL).
    void Setup(CGKQDocument* document, int kind);
    // Orders the data range, holds it within the selected time base's
    // records and the step within 1..data count.
    void Normalize();
    // The channels (channel mode) or channel display settings (group mode)
    // to convert, in order; the range is stored back ordered.
    void CollectEntries(int* count, CGChannel** entries);
    // The full output path: `path`, with the kind's extension appended
    // unless it already ends in it; the shown form folds directories.
    void SetOutputPath(const char* path);
    // `path` with its innermost directories folded into "...", until it is
    // at most `limit` characters long or no directory is left to fold.
    static std::string ShortenPath(const std::string& path, size_t limit);
    // The kind's extension and file filter, as the build's strings say.
    static std::string KindExtension(int kind);

    // Selects time-base entry e: the selection takes its copy and the data
    // range is reset to the cursors.
    void SelectEntry(int e);
    // Whether entry e is used by the group or channel range in the current
    // mode.
    bool EntryUsed(int e);

    CGKQDocument* m_document = nullptr;
    int m_kind = 0;
    // 0 group range, 1 channel range.
    int m_mode = 0;
    KQTimeBase m_timeBase{0, 1, -1, -1, 0, {0, 0}, {0, 0}};
    int m_start = 0;
    int m_end = 0;
    int m_step = 1;
    int m_firstGroup = 1;
    int m_lastGroup = 1;
    int m_firstChannel = 0;
    int m_lastChannel = 0;
    int m_transposition = 0;
    CString m_outputPath;
    CString m_shownPath;
    CString m_startTime;
    CString m_endTime;
    CString m_stepText;
    CChannelItem m_items[kChannelItemCapacity];
    int m_itemCount = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateMode();
    void ResetDataRange();
    void UpdateTimeTexts();
    void SetChannelButton(int id, int channel);
    void OnGroupEdit(int id, int& value);
    void OnDataEdit(int id, int& value);
    void OnStepEdit();
    void OnChannelButton(bool first);
    void OnBrowse();
    // Reads an integer control; false when it holds none.
    bool ReadInt(int id, int& value);
    int DataCount() const;
};

// Who runs the Conversion Details dialog for the data document: the main
// frame, which keeps one dialog for its life. With none registered a dialog
// kept here is used.
class CConversionDialogHost {
public:
    virtual ~CConversionDialogHost() = default;
    // Sets the dialog up for the document and kind and runs it; the DoModal
    // result.
    virtual int DoConversionDetailsDialog(CGKQDocument* document, int kind) = 0;
    // The dialog the last run used (null before the first).
    virtual CConversionDetailsDialog* ConversionDialog() = 0;
};
CConversionDialogHost* SetConversionDialogHost(CConversionDialogHost* host);
CConversionDialogHost& ConversionDialogHost();

// The request the data document writes for the file convertor.
struct KQConversionRequest {
    std::string outputPath;
    int kind = 0;
    int mode = 0;
    int firstGroup = 1;
    int lastGroup = 1;
    int unit = -1;
    int fifo = -1;
    int start = 0;
    int end = 0;
    int step = 1;
    int transposition = 0;
    std::vector<CGChannel*> entries;
};

// Writes the request lines of section KQDataFileConversion (key, value)
// in the order the convertor documents them.
std::vector<std::pair<std::string, std::string>>
ConversionRequestKeys(const KQConversionRequest& request, const std::string& inputPath,
                      const std::string& displaySettingPath);
// The program that converts: ConvaroE, ConvaroJ in the Japanese build.
const char* ConvertorProgramName();
// Whether a path can travel as one value of the request file unchanged:
// no line break, no blank or quote at either end.
bool IsRequestSafePath(const std::string& path);

// How the data document starts the convertor: the default runs the suite's
// program with the request path and waits for its exit code; tests replace
// it. Answers the exit code, or -1 when the program could not be started.
class CConvertorRunner {
public:
    virtual ~CConvertorRunner() = default;
    virtual int Run(const std::string& requestPath) = 0;
};
CConvertorRunner* SetConvertorRunner(CConvertorRunner* runner);
CConvertorRunner& ConvertorRunner();
