// The in-memory model of one opened data file: header facts, units and FIFO
// headers, the channel list, the 50 display groups, the time bases the
// groups' panes use, and the cache that reads channel samples on demand.
// Its MFC document is reached through the gadget document's link.
#pragma once

#include "gadget/GDocument.h"
#include "gadget/GTileMode.h"

#include "Filacio.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

class CCmdUI;
class CGKQChannel;
class CGKQChannelManager;
class CGKQChannelDataReader;
class CGKQGroupDataManager;
class CGKQGroupData;
class CGKQMarkData;
class CGKQMarkDataManager;
class CGKQAlarmDataManager;
class CSettingFile;
class CDisplaySettingFile;
class CTemplateFile;
struct KQConversionRequest;

// One (unit, FIFO) time base of the opened file; pane n of every group uses
// entry n.
struct KQTimeBase {
    LONG interval = 0; // ms; 0: a free entry
    LONG factor = 0;
    LONG unit = -1;
    LONG fifo = -1;
    LONG count = 0;
    KQTime start{0, 0};
    KQTime end{0, 0};
};

// The print settings of one window kind: range 0 all data, 1 between the
// cursors; colour 0 black and white, 1 colour; group mode 0 the group on
// display, 1 all groups, 2 the selected groups.
struct KQPrintSettings {
    static constexpr int kGroupFlags = 50;
    static constexpr int kItemFlags = 32;
    static constexpr int kCommentBytes = 256;
    LONG range = 0;
    LONG colour = 1;
    LONG groupMode = 0;
    BYTE groups[kGroupFlags];
    BYTE items[kItemFlags];
    char comment[kCommentBytes] = {};
    KQPrintSettings() {
        std::fill(std::begin(groups), std::end(groups), BYTE(1));
        std::fill(std::begin(items), std::end(items), BYTE(1));
    }
};

// The placement of one window (the WINDOWPLACEMENT words).
struct KQPlacement {
    LONG length = 0, flags = 0, showCmd = 0;
    LONG minX = 0, minY = 0, maxX = 0, maxY = 0;
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

// The windows of a document as they were last saved: entry i is a window of
// kind i (0 graph, 1 sheet, 2 alarm/mark list) at placement i.
struct KQWindowLayout {
    static constexpr int kEntries = 3;
    static constexpr size_t kBlockSize = 148;
    LONG count = 0;
    LONG kinds[kEntries] = {};
    KQPlacement placements[kEntries] = {};

    // The 148-byte stored block; Decode answers false (and leaves this as it
    // was) for a count outside 0..3 or a used kind outside 0..2.
    bool Decode(const BYTE* block);
    void Encode(BYTE* block) const;
};

// Values the document takes from the application's profile: the stored
// "TemplateFileUse" text and the conversion folder (ending with '/').
class CViewerSettings {
public:
    virtual ~CViewerSettings() = default;
    virtual std::string GetTemplateFileUse() = 0;
    virtual std::string GetConversionFolder() = 0;
};
// Returns the previous one; null restores the default (no template, the
// conversion folder "Conv" in the cache folder).
CViewerSettings* SetViewerSettings(CViewerSettings* settings);
CViewerSettings& ViewerSettings();

// The link of a data document to its MFC document: the gadget document's
// link and the MFC document's own question whether to save a modified
// document (which saves through SaveDocument when the user agrees).
class CGKQDocumentLink : public CGDocumentLink {
public:
    virtual BOOL AskSaveModified() = 0;
};

// The update notifications the data document sends the roots of its
// windows, with itself as data.
enum KQDocumentNotification : int {
    KQN_LAYOUT_MODE = 4,
    KQN_LABEL_CHANNEL_NO = 5,
    KQN_LABEL_TAG_COMMENT = 6,
    KQN_LABEL_TAG_NO = 7,
    KQN_CURSOR_A = 8,
    KQN_CURSOR_B = 9, // also both cursors erased or set
    KQN_CHANNELS_RELOADED = 10,
    KQN_MARKS = 15,
    KQN_DISPLAY_FORMAT = 16,
};

// What the Mark dialog shows and gives back: the text, the scope (0 all
// groups, 1 the group on display), the type, the time display and whether
// text and scope may be changed.
struct KQMarkDialogValues {
    std::string text;
    int groupScope = 0;
    int type = 0;
    int showTime = 1;
    int editable = 1;
};

// What the Alarm/Mark List window tells the document's Copy of the list:
// the tab shown (0 alarms, 1 marks), the first and the last selected alarm
// (null when none) and the mark list's selected rows (-1 when none).
class CGKQAlarmData;
class CKQListSelection {
public:
    virtual ~CKQListSelection() = default;
    virtual int GetListTab() = 0;
    virtual void GetSelectedAlarmPair(CGKQAlarmData*& first, CGKQAlarmData*& last) = 0;
    virtual void GetSelectedMarkRows(int& start, int& end) = 0;
};

class CGKQDocument : public CGDocument, public CGTileModeSource {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kTimeBases = 4;
    // The largest scan count of a FIFO that a file may have to be opened.
    static constexpr LONG kMaxScans = 5000000;
    // The id of the relay the MFC document hangs under its gadget document.
    static constexpr int kRepeaterId = 1254;
    // The notification that the active data document changed.
    static constexpr int kActiveDocumentChanged = 4;
    // Reads of more scans than this show the Status dialog.
    static constexpr LONGLONG kProgressScans = 1000000;

    explicit CGKQDocument(CGDocumentLink* document);
    ~CGKQDocument() override;

    // The open sequence: the file's header, the unit to show, channels,
    // groups and marks, then the display settings. 1/0.
    int OpenDocument(const char* path) override;
    // Steps up to the held file: everything read from the data file. 1/0.
    int LoadDataFile(const char* path);
    // Saves the display settings beside the file; row 2 when that fails.
    int SaveDocument() override;
    // Whether `path` names the opened file (the same file, not the same text).
    int IsSamePath(const char* path) const;
    // Drive, folder, name and extension; one string reused by every call.
    const char* GetPathName() const;

    void SplitPath(const char* path);
    // Header facts, blocks, units, FIFO headers, rounded times. 1/0.
    int ReadHeader(CFilacio& access);
    // The unit whose channels are shown when the file holds several. 1.
    int SelectUnit(CFilacio& access);
    // Runs the Select Unit No. dialog on the texts; the chosen entry or -1.
    virtual int ChooseUnit(const std::vector<std::string>& texts);
    // PC milliseconds per file millisecond, from the header facts.
    void ComputeClockRatio();
    // The file's mark records; those within the recording become marks.
    void LoadMarks(CFilacio& access);
    // A read handle kept for the document's life, so that no other program
    // deletes or rewrites the file while it is shown.
    void HoldDataFile(const char* path);
    // The display settings of path + ".kqv" when it belongs to this file and
    // unit, else of the template when it is in use. 1.
    virtual int LoadDisplaySettings(const char* path);
    // Writes path + ".kqv" for the chosen unit, keeping the file's other
    // units. 1/0.
    virtual int SaveDisplaySettings(const char* path);
    // Whether path + extension names an existing file (the exact name, no
    // pattern) within the path limit. 1/0.
    int FileExists(const char* path, const char* extension) const;
    void FillDisplaySettings(CDisplaySettingFile& file);
    void ApplyDisplaySettings(CDisplaySettingFile& file);
    void ApplySavedMarks(const KQFileMarkR0100* records, int count);
    // Writes default.kqt in the file's folder; row 2 when that fails.
    void OnSaveTemplate();
    void FillTemplate(CTemplateFile& file);
    void ApplyTemplate(CTemplateFile& file);
    // The groups rebuilt from the data file as at open.
    void OnApplyFileDisplaySettings();
    // A display-setting file for the convertor in the conversion folder: its
    // path, or empty when it could not be written.
    std::string SaveConversionDisplaySettings();
    // The current placements of this document's windows; without window
    // code, the layout held.
    virtual void CaptureWindowLayout(KQWindowLayout& out);
    // After an open: the stored windows shown again (last entry first), or
    // the windows as they opened taken as the layout when none is stored.
    void ApplyWindowLayout();
    // The document's window of that kind placed and activated; made from
    // its template when there is none. The list window reads the alarms
    // first.
    void ShowGraphWindow(const KQPlacement& placement);
    void ShowSheetWindow(const KQPlacement& placement);
    void ShowListWindow(const KQPlacement& placement);
    // Once the layout was applied: a change of the windows marks the
    // document modified.
    void CheckLayoutChanged();
    // Closing: the layout check, then the MFC document's save question; its
    // result (TRUE when the close may go on).
    int SaveModified();
    // LoadAlarms once for the document's life.
    void EnsureAlarms();
    void RefreshAllGroups();
    // From `start`, the first group with a channel; the current group when
    // none has one.
    int FindGroupWithChannels(int start);
    // The data index of the cursor in a pane of that start, interval and
    // count; -1 when there is none.
    LONGLONG CursorAToIndex(LONG s0, LONG ms0, LONGLONG interval, LONGLONG count) const;
    LONGLONG CursorBToIndex(LONG s0, LONG ms0, LONGLONG interval, LONGLONG count) const;

    // Label mode: 0 channel number, 1 tag comment, 2 tag number; a change
    // marks the document modified and tells the windows (5, 6, 7).
    void OnShowChannelNo();
    void OnShowTagComment();
    void OnShowTagNo();
    // Cursors: both erased, or both set to the whole recording (9).
    void OnEraseCursor();
    void OnSelectAll();
    void OnUpdateEraseCursor(CCmdUI* cmdUI);
    // The whole recording: the file's start and end for a synchronised or
    // combined file, else the span of the time bases; (0, 0) twice when
    // none has a unit.
    void GetFullSpan(KQTime& start, KQTime& end) const;
    // Marks: a mark appended at cursor A, edited, deleted between the
    // cursors in the current group, or the file's marks brought back (15).
    void OnAppendMark();
    void OnUpdateAppendMark(CCmdUI* cmdUI);
    // The Mark dialog's result; the mark changes only on OK.
    int EditMark(CGKQMarkData* mark);
    void OnDeleteMark();
    void OnUpdateDeleteMark(CCmdUI* cmdUI);
    void OnResetMark();
    // The file's marks within the recording added again from the records
    // kept at open.
    void ReloadFileMarks();
    // A cursor moved to the previous or next mark of the current group (8
    // for cursor A, 9 for cursor B).
    void OnMarkSearchLeftA();
    void OnMarkSearchRightA();
    void OnMarkSearchLeftB();
    void OnMarkSearchRightB();
    void OnUpdateMarkSearch(CCmdUI* cmdUI);
    // Runs the Mark dialog on the values and reads them back after OK; the
    // dialog's result.
    virtual int RunMarkDialog(KQMarkDialogValues& values);
    void GetGraphTitle(CString& out) const;
    void GetSheetTitle(CString& out) const;
    void GetListTitle(CString& out) const;
    void GetCreatorName(CString& out) const;
    void ShowStatusText(const char* text);
    // The window of `root` became active: this document becomes the active
    // one and the relay tells the Control and Statistics windows.
    void Activate(CGCore* root);
    void Deactivate();
    // The window of `root` goes while the document stays open: the active
    // root no longer names it.
    static void ForgetRoot(CGCore* root);
    static CGKQDocument* ActiveDocument() { return s_activeDocument; }
    static CGCore* ActiveRoot() { return s_activeRoot; }
    int GetTileMode() override { return m_tileMode; }
    // 1 when the graph/sheet layout mode changed (4), 0 when it was the
    // mode already.
    int SetLayoutMode(int mode);
    // The display-format word's time mode; a relative time has no calendar
    // date, so a date shows as days there and days as the full date in
    // absolute time.
    void SetRelativeTimeFormat();
    void SetAbsoluteTimeFormat();
    // The time mode set, the document modified and the windows told (16).
    void OnAbsoluteTime();
    void OnRelativeTime();
    // Whether the file may be synchronised or combined.
    void OnUpdateSync(CCmdUI* cmdUI);
    void OnUpdateCombine(CCmdUI* cmdUI);

    void BuildChannelManager(CFilacio& access);
    void CreateChannel(CFilacio& access, int index);
    // The display groups from the file's group block, or made from the kept
    // channels (32 a group) when the file has none. 1/0.
    int LoadGroups(CFilacio& access);
    // The number of scans of that FIFO to show.
    LONG GetFifoDataCount(int unit, int fifo, CFilacio& access);
    virtual int NeedsReadProgress(CGKQChannel** channels, int count);
    // The distinct channels of the current group's slots, in slot order; at
    // most 32.
    void CollectShownChannels(CGKQChannel** list, int* count);
    // mode 1: fixed cache slots; 0: the least-used ones. 1/0.
    int LoadShownChannels(int mode);

    // Whether unit index u has a virtual unit's header.
    bool IsVirtualUnit(int unit) const;
    const KQFileFifoHeaderR0102* FifoHeader(int unit, int fifo) const;

    CGKQChannelManager* GetChannelManager() const { return m_channels; }
    CGKQChannelDataReader* GetReader() const { return m_reader; }
    CGKQGroupDataManager* GetGroupManager() const { return m_groups; }
    // The file's marks; none before a file is open.
    CGKQMarkDataManager* GetMarkManager() const { return m_marks; }
    // The alarm list of the file at path, made and read the first time it
    // is asked for; FALSE when it could not be made.
    virtual BOOL LoadAlarms(LPCTSTR path);
    // The first window root of that kind among the children, or null.
    CGCore* FindGraphRoot() const;
    CGCore* FindSheetRoot() const;
    CGCore* FindListRoot() const;
    CGKQGroupData* CurrentGroup() const;
    const char* GetFullPath() const { return m_fullPath.c_str(); }

    // Path and its parts.
    std::string m_fullPath;
    std::string m_drive, m_folder, m_name, m_extension, m_nameCopy, m_fileName;
    // Header facts, as the data file access object gives them.
    KQFileFacts m_facts{};
    std::vector<char> m_comment;
    KQTime m_roundedStart{0, 0};
    KQTime m_roundedEnd{0, 0};
    std::vector<KQFileConstantR0100> m_constants;
    std::vector<KQFileMathR0100> m_math;
    std::vector<KQFileTimerR0100> m_timers;
    std::vector<LONGLONG> m_refFiles;
    std::vector<KQFileUnitHeaderR0100> m_units;
    KQFileFifoHeaderR0102 m_fifos[21][4];
    int m_chosenUnit = 0;
    KQTimeBase m_timeBases[kTimeBases];
    int m_currentGroup = 0;
    int m_currentPane = 0;
    // Set while a conversion command runs: no read progress then.
    int m_conversionDialog = 0;
    // Cursors A and B; milliseconds -1: not set.
    KQTime m_cursorA{0, -1};
    KQTime m_cursorB{0, -1};
    int m_selectAll = 0;
    int m_labelMode = 0;
    DWORD m_displayFormat = 0x100FF;
    int m_tileMode = GTM_AUTOMATIC;
    double m_clockRatio = 0.0;
    // Print settings of the graph, sheet and alarm/mark list windows.
    KQPrintSettings m_graphPrint;
    KQPrintSettings m_sheetPrint;
    KQPrintSettings m_listPrint;
    KQWindowLayout m_windowLayout;
    int m_layoutApplied = 0;
    int m_alarmsLoaded = 0;
    // The file's mark block as read, kept for Reset Mark.
    std::vector<KQFileMarkR0100> m_markRecords;
    HANDLE m_heldFile = INVALID_HANDLE_VALUE;
    // The alarm list (a child), once LoadAlarms made it.
    CGKQAlarmDataManager* m_alarms = nullptr;

private:
    void ShowLayoutEntries(const KQWindowLayout& layout);
    void ShowWindowOfKind(CGCore* existing, int kind, const KQPlacement& placement);
    // The settings shared by a display-setting file and the template.
    void FillCommon(CSettingFile& file, KQWindowLayout& layout);
    void ApplyCommon(CSettingFile& file, bool cursors);
    static CGKQDocument* s_activeDocument;
    static CGCore* s_activeRoot;
    void NotifyRelay(CGKQDocument* document);
    // The document modified and the windows told by `code`.
    void Changed(int code);
    void SetLabelMode(int mode, int code);
    void MoveCursorToMark(KQTime& cursor, bool next, int code);
    void FormatTitle(unsigned stringId, CString& out) const;

    CGKQChannelDataReader* m_reader = nullptr;
    CGKQGroupDataManager* m_groups = nullptr;
    CGKQChannelManager* m_channels = nullptr;
    CGKQMarkDataManager* m_marks = nullptr;

public:
    // The print dialogs. File Information: after OK its comment and print
    // choices go into the graph and the sheet print settings. Printout
    // Setting: the three print kinds and the graph's comment, opened on the
    // Sheet Print tab when the active window is the sheet. Both mark the
    // document modified after OK only.
    void OnAboutData();
    void OnPrintSettings();

    // General Display Settings: the groups edited in the dialog; on OK
    // stored back, the windows told (10) and the document modified.
    void OnGeneralDisplaySettings();
    // Conversion through the file convertor: the Conversion Details dialog
    // until a request is made or the user cancels (kind 0 text, 1 LOTUS,
    // 2 EXCEL). The request file is a new file made exclusively in the
    // conversion folder (empty when none can be made); the request answers
    // the convertor's exit code, or -1 when no request could be written or
    // the convertor not started.
    void OnConvert(int kind);
    std::string MakeTempFileName();
    int WriteConversionRequest(const KQConversionRequest& request);
    int RunFileConvertor(const std::string& requestPath);
    // Copy of the Alarm/Mark List window: the shown list's lines as text on
    // the clipboard (1, or 0 without a list window); its enable.
    int CopyListToClipboard();
    void CanCopyList(CCmdUI* cmdUI);
    // The lines as a movable global block, or null when there are none.
    HANDLE MakeAlarmListText(KQTime from, KQTime to);
    HANDLE MakeAlarmListTextBetween(const CGKQAlarmData* first, const CGKQAlarmData* last);
    // One alarm line at `buffer` in the label mode; the position after it.
    char* FormatAlarmLine(const CGKQAlarmData* alarm, char* buffer) const;
    HANDLE MakeMarkListText(KQTime from, KQTime to);

    // Copy of the Sheet window: the rows of the current pane between the
    // cursors as text on the clipboard (1, or 0 when nothing was copied);
    // its enable (both cursors in the pane, fewer than 1000 rows apart).
    int CopySheetToClipboard();
    void CanCopySheet(CCmdUI* cmdUI);
    // The copied lines of rows from..to of pane p of the group, each ending
    // with CR LF.
    std::string MakeSheetText(CGKQGroupData& group, int p, LONGLONG from, LONGLONG to);

private:
    HANDLE MakeAlarmLines(int count, char fill, KQTime from, KQTime to);

public:
    // Export of the Alarm/Mark List window's shown list into a file of
    // kind 0 text, 1 LOTUS, 2 EXCEL: the Save As dialog, the checks of the
    // chosen name, then the file written beside it and given its name only
    // when complete. The command is enabled while the shown list has
    // entries (and for any other tab).
    void ExportList(int kind);
    void OnUpdateExportList(CCmdUI* cmdUI);
    void ExportAlarmList(int kind);
    void ExportMarkList(int kind);
    // The list's headings and rows in its current order: 1 written, 0 an
    // empty list (no file), -1 the writer failed (what it left at path is
    // not a complete file).
    int WriteAlarmList(const char* path, int kind);
    int WriteMarkList(const char* path, int kind);
};

// The time of sample index i from (s0, ms0) at interval ms; (0, -1) for i < 0.
KQTime IndexToTime(LONG s0, LONG ms0, LONGLONG i, LONGLONG interval);
// The same time as seconds, without the check of the index.
double IndexToSeconds(LONG s0, LONG ms0, LONGLONG i, LONGLONG interval);
// The data index of time (cs, cms) in a pane from (s0, ms0) at that interval
// with `count` scans, half an interval going up; -1 when there is none.
LONGLONG TimeToIndex(KQTime cursor, LONG s0, LONG ms0, LONGLONG interval, LONGLONG count);
// "%Y/%m/%d %H:%M:%S" in local time and ".mmm" (23 characters): the times
// of the alarm and mark lists and of their copied lines.
CString FormatListTime(LONG seconds, LONG milliseconds);
// The origin of a mark as the lists name it ("Math", "Monitor", "Viewer",
// "Unit"; empty for others).
CString MarkOriginText(int kind);
// The creator text of a creator type, as lists show it.
void CreatorTypeName(LONG type, CString& out);
