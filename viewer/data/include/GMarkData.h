// Mark records of the display windows: a labelled flag on one sample of the
// data, kept as plain tree nodes under a mark list. The viewer's data
// document derives its marks and its mark list from these; the graph window
// draws flags from them.
//
// Records are recycled: a deleted record goes to the root master's stock
// and the next AddMark of the same class takes it back, keeping nothing of
// its past.
#pragma once

#include "gadget/GCore.h"

#include "platform/CString.h"

class CGMarkData : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    // Linked as the parent's last child.
    CGMarkData(CGCore* parent, int id, int group, LONGLONG dataIndex, const char* text, int colour);

    // The label; none gives an empty text.
    void SetText(const char* text);
    const char* GetText() const { return m_text.GetString(); }

    // Negative: the mark belongs to every group.
    int m_group = 0;
    // The sample index the mark stands on.
    LONGLONG m_dataIndex = 0;
    CString m_text;
    // Colour of the flag (COLORREF).
    int m_colour = 0;
};

class CGMarkDataManager : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGMarkDataManager(CGCore* parent, int id) : CGCore(parent, id) {}

    // A record from the stock or a new one, set to the arguments and linked
    // last; null (after the out-of-memory message) when none can be made.
    virtual CGMarkData* AddMark(int group, LONGLONG dataIndex, const char* text, int colour);
    // Releases one of this list's records to the stock; anything else
    // (none, or a node of another list) is left alone.
    virtual void DeleteMark(CGMarkData* mark);
    // Deletes the records whose data index lies in from..to (both included)
    // and, for a group g >= 0, whose group is g or negative.
    virtual void DeleteMarksInRange(int group, LONGLONG from, LONGLONG to);
    // Every record back to the stock; the count becomes 0.
    void ReleaseChildren() override;

    int GetCount() const { return m_count; }
    // Record n in list order, or null.
    CGMarkData* GetMark(int n) const { return static_cast<CGMarkData*>(GetChild(n)); }

protected:
    // A released node of that class from the root master's stock, linked
    // last under this list; null when the stock has none.
    CGCore* TakeReleased(const GClassRecord* record);
    // Releases a record known to be a child of this list.
    void ReleaseMark(CGCore* mark);

    // Records added and not deleted.
    int m_count = 0;
};

// The group test of mark lists: a negative filter passes every mark; else a
// mark of that group or of every group (negative) passes.
inline bool MarkPassesGroup(int markGroup, int filter) {
    return filter < 0 || markGroup == filter || markGroup < 0;
}
