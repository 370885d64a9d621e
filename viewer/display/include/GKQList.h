// The Alarm/Mark List window's lists: the alarm screen and the mark screen
// (rows, widths per label mode, selection turned into the cursor span and
// the span's rows highlighted), the flat column buttons of their header
// rows with the sort arrow, and the callbacks that sort and that pass a
// selection on to the document's cursors.
#pragma once

#include "GList.h"

#include "gadget/GPushButton.h"

class CGBitmap;
class CGKQAlarmData;
class CGKQAlarmDataManager;
class CGKQDocument;
class CGKQMarkDataManager;

// Gadget ids of the window's tree that the document and the root look up.
enum : int {
    IDG_LIST_MARK_TIME = 1294,
    IDG_LIST_ALARM_SCREEN = 1295,
    IDG_LIST_LABEL_COLUMN = 1296,
    IDG_LIST_ON_TIME = 1297,
    IDG_LIST_OFF_TIME = 1298,
    IDG_LIST_MARK_SCREEN = 1299,
};

// What the alarm and mark screens share: the cursor span they take from the
// document and highlight, the time format and file start of their time
// columns, the icon strip of their marker column and the fixed row height.
// The gadget class of each screen stays the list screen's kind.
class CGKQListScreenSpan : public CGListScreen {
public:
    KQTime GetRangeStart() const override { return {m_spanStartS, m_spanStartMs}; }
    KQTime GetRangeEnd() const override { return {m_spanEndS, m_spanEndMs}; }
    int GetRowHeight() override { return 18; }
    int GetPrintRowCount() override { return GetRowCount(); }

    DWORD m_displayFormat = 0;
    double m_fileStart = 0.0;
    int m_spanStartS = -1, m_spanStartMs = -1, m_spanEndS = -1, m_spanEndMs = -1;
    CGBitmap* m_icons;
    CGBitmap* m_iconMask;

protected:
    // The icon strip and its mask are bitmap resources.
    CGKQListScreenSpan(CGCore* parent, int id, DWORD state, COLORREF background, UINT icons,
                       UINT iconMask);
    void StoreSpan(int startS, int startMs, int endS, int endMs);
    // Lays the list out again and redraws the screen when it shows.
    void Rearrange();
};

class CGKQListScreenAlarm : public CGKQListScreenSpan {
    GADGET_DECLARE_CLASS()

public:
    CGKQListScreenAlarm(CGCore* parent, int id, DWORD state, COLORREF background);

    void SetTimeRange(int startS, int startMs, int endS, int endMs) override;
    void SetSelection(int a, int b) override;
    void DrawRowContent(CDC* dc, const CRect& rect, int row, BOOL selected) override;
    void DrawRow(CDC* dc, const CRect& rect, int row) override;
    BOOL IsRowSelected(int row) override;
    int GetRowWidth() override;
    int GetRowCount() override;
    void PrintRowContent(CDC* dc, const CRect& rect, int row, BOOL selected) override;
    void OnNotify(int code, void* data) override;
    virtual void GetSelectedAlarms(CGKQAlarmData*& first, CGKQAlarmData*& last);

    // The label column's width in the label mode (0 for an unknown mode).
    static int LabelWidth(int labelMode);

    CGKQAlarmDataManager* m_alarms = nullptr;
    int m_labelMode = 0;
    CGKQAlarmData* m_firstAlarm = nullptr;
    CGKQAlarmData* m_lastAlarm = nullptr;

private:
    CGKQAlarmData* AlarmAt(int row) const;
    void TakeCursors(CGKQDocument* document);
};

class CGKQListScreenMark : public CGKQListScreenSpan {
    GADGET_DECLARE_CLASS()

public:
    CGKQListScreenMark(CGCore* parent, int id, DWORD state, COLORREF background);

    void SetTimeRange(int startS, int startMs, int endS, int endMs) override;
    void SetSelection(int a, int b) override;
    void DrawRowContent(CDC* dc, const CRect& rect, int row, BOOL selected) override;
    void DrawRow(CDC* dc, const CRect& rect, int row) override;
    BOOL IsRowSelected(int row) override;
    int GetRowWidth() override;
    int GetRowCount() override;
    void PrintRowContent(CDC* dc, const CRect& rect, int row, BOOL selected) override;
    void OnNotify(int code, void* data) override;

    CGKQMarkDataManager* m_marks = nullptr;

private:
    void Take(CGKQDocument* document, bool all);
};

// A flat column button of a list's header row: its caption centred with an
// arrow beside it that shows the direction the list is sorted in.
class CGKQFlatButton : public CGPushButton {
    GADGET_DECLARE_CLASS()

public:
    CGKQFlatButton(CGCore* parent, int id, DWORD state, int width, int fontHeight,
                   const char* caption, const char* printCaption);

    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
    void OnNotify(int code, void* data) override;
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    virtual void DrawSortArrow(CDC* dc, const CRect& rect);

    CString m_printCaption;
    CGFont* m_printFont = nullptr;
    int m_arrowShown = 0;
    int m_arrowDirection = 1;
    int m_nextDirection = 1;

private:
    void DrawFace(CDC* dc, COLORREF light, COLORREF shadow, COLORREF text);
};

// Header-button callbacks (event 2); data: the document's alarm or mark
// manager.
void OnSortAlarmChannel(CGPrimitive* button, int event, void* data);
void OnSortAlarmLevel(CGPrimitive* button, int event, void* data);
void OnSortAlarmType(CGPrimitive* button, int event, void* data);
void OnSortAlarmOnTime(CGPrimitive* button, int event, void* data);
void OnSortAlarmOffTime(CGPrimitive* button, int event, void* data);
void OnSortMarkTime(CGPrimitive* button, int event, void* data);
void OnSortMarkText(CGPrimitive* button, int event, void* data);
void OnSortMarkGroup(CGPrimitive* button, int event, void* data);
void OnSortMarkKind(CGPrimitive* button, int event, void* data);
void OnSortMarkTrigger(CGPrimitive* button, int event, void* data);
// A screen's selection changed (event 1); data: the window's root.
void OnListSelectionChanged(CGPrimitive* screen, int event, void* data);
