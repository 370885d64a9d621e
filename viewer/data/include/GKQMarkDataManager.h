// The marks of the opened data file, in the order the alarm/mark list shows
// them. The data document appends and erases marks, steps cursors from mark
// to mark and counts marks; the sheet's time column asks for the marks on a
// row (CGMarkSource); a graph pane's edits come back through SyncMarks.
//
// Times: marks are compared exactly in whole milliseconds, except
// CountMarksBetween and the previous/next searches, which compare seconds
// as doubles. The document (the list's parent) gives the clocks, the panes'
// start times and the active pane's record interval; without one, marks
// lie on a clock starting at 0.
#pragma once

#include "GKQMarkData.h"
#include "GMarkData.h"
#include "GPaneMarkList.h"

#include "gadget/GMarkSource.h"

class CGKQDocument;

class CGKQMarkDataManager : public CGMarkDataManager, public CGMarkSource {
    GADGET_DECLARE_CLASS()

public:
    enum SortColumn { kSortTime = 0, kSortText, kSortGroup, kSortTrigger, kSortKind };

    CGKQMarkDataManager(CGCore* parent, int id) : CGMarkDataManager(parent, id) {}

    // A mark read from the file, with the next id, in file order (not
    // sorted). Null when none could be made.
    CGKQMarkData* AddFileMark(const KQFileMarkR0100& record);
    // A mark of that time, with the next id, inserted by the sort order;
    // the text is read from a 16-byte field (at most 15 bytes are kept).
    // 0; -1 when no mark could be made (after the out-of-memory message).
    int AddMark(int group, int seconds, int milliseconds, const char* text, int colour, int flags);
    // Marks of a file stand on a time, not on a data index: the list takes
    // no record of the general kind and answers none.
    CGMarkData* AddMark(int group, LONGLONG dataIndex, const char* text, int colour) override;
    void InsertSorted(CGKQMarkData* mark);
    // Deletes the marks of the group filter between the two times, the
    // range widened by half the active pane's record interval.
    void EraseMarks(int group, int fromSeconds, int fromMs, int toSeconds, int toMs);

    // The marks on data index `index` of a pane (0 to 3) of the current
    // display group at `interval` ms: t - interval/2 <= m < t + interval/2.
    int CountMarksAt(int group, long long index, int interval, int pane) override;
    int GetMarksAt(int group, long long index, int count, int* colours, int interval,
                   int pane) override;
    CGKQMarkData* FindMarkAt(int group, long long index, int interval, int pane);
    // Marks between the two times, both included, of any group.
    int CountMarksBetween(int fromSeconds, int fromMs, int toSeconds, int toMs);
    // The latest mark time strictly before (the earliest strictly after) the
    // time among the group's marks and the every-group marks; the time
    // itself when there is none.
    KQTime GetPreviousMarkTime(int seconds, int milliseconds, int group);
    KQTime GetNextMarkTime(int seconds, int milliseconds, int group);

    // Stable re-sorts of the whole list by one key in the current direction.
    void SortByTime();
    void SortByText();
    void SortByGroup();
    void SortByTrigger();
    void SortByKind();

    // Each pane mark's group, text, colour and flags go to the mark of the
    // same id.
    void SyncMarks(const CGPaneMarkList& paneMarks);

    CGKQMarkData* GetKQMark(int n) const { return static_cast<CGKQMarkData*>(GetChild(n)); }
    CGKQMarkData* FindMarkById(int id) const;
    // The clocks of the document (a clock at 0 without one).
    KQMarkClock GetClock() const;

    int m_sortColumn = kSortTime;
    int m_sortDirection = 1; // 1 ascending, 0 descending
    int m_nextId = 0;

private:
    CGKQDocument* Document() const;
    // -1, 0 or 1 as a's key of the column is below, equal to or above b's.
    int CompareKeys(const CGKQMarkData& a, const CGKQMarkData& b, int column) const;
    void SortBy(int column);
    // Whether the pane's start time in ms is known; false for a pane
    // outside 0 to 3.
    bool PaneStartMs(int pane, LONGLONG& startMs) const;
    // Calls visit(mark) for the first count marks in list order while it
    // answers true.
    template <typename Visit> void ForEachMark(Visit visit) const {
        CGCore* c = GetFirstChild();
        for (int n = 0; c && n < m_count; ++n) {
            CGCore* next = c->GetNext();
            if (!visit(static_cast<CGKQMarkData*>(c)) || next == GetFirstChild()) return;
            c = next;
        }
    }
    template <typename Visit>
    void ForEachMarkAt(int group, long long index, int interval, int pane, Visit visit);
};
