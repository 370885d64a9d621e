/*
 * Keeps marks as child records of a manager, each tied to a group and a data index. New marks come
 * from the root master's stock when it has one and are allocated otherwise; deleted marks are
 * released. m_count follows each add and release, and the range delete relies on it to bound its
 * walk.
 */
#include "GMarkData.h"

#include "gadget/GRootMaster.h"

#include <new>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGMarkData, CGCore);
GADGET_IMPLEMENT_CLASS(CGMarkDataManager, CGCore);

CGMarkData::CGMarkData(CGCore* parent, int id, int group, LONGLONG dataIndex, const char* text,
                       int colour)
    : CGCore(parent, id), m_group(group), m_dataIndex(dataIndex), m_colour(colour) {
    SetText(text);
}

void CGMarkData::SetText(const char* text) {
    m_text = text ? text : "";
}

CGCore* CGMarkDataManager::TakeReleased(const GClassRecord* record) {
    CGRootMaster* master = GetRootMaster();
    return master ? master->TakeFromStock(record, this) : nullptr;
}

void CGMarkDataManager::ReleaseMark(CGCore* mark) {
    mark->Release();
    --m_count;
}

CGMarkData* CGMarkDataManager::AddMark(int group, LONGLONG dataIndex, const char* text,
                                       int colour) {
    auto* mark = static_cast<CGMarkData*>(TakeReleased(GRECORD(CGMarkData)));
    if (!mark) {
        mark = CheckAlloc(new (std::nothrow) CGMarkData(this, 0, group, dataIndex, text, colour),
                          "AddMark");
        if (!mark) return nullptr;
    }
    // Written for both sources, since a record from stock may still hold the values of its former
    // use.
    mark->m_dataIndex = dataIndex;
    mark->m_group = group;
    mark->SetText(text);
    mark->m_colour = colour;
    ++m_count;
    return mark;
}

void CGMarkDataManager::DeleteMark(CGMarkData* mark) {
    // Only this manager's own children may be released here, or m_count would drop for a mark it
    // never counted.
    if (!mark || mark->GetParent() != this) return;
    ReleaseMark(mark);
}

void CGMarkDataManager::DeleteMarksInRange(int group, LONGLONG from, LONGLONG to) {
    // The matches are gathered first: releasing a record unlinks it from the
    // ring being walked.
    std::vector<CGMarkData*> doomed;
    CGCore* c = GetFirstChild();
    // The children form a ring without a null end, so the walk stops after m_count records or when
    // the next one is the first again.
    for (int n = 0; c && n < m_count; ++n, c = c->GetNext()) {
        auto* mark = static_cast<CGMarkData*>(c);
        // Both ends are included: 10 to 20 also deletes marks at 10 and 20.
        if (mark->m_dataIndex >= from && mark->m_dataIndex <= to &&
            MarkPassesGroup(mark->m_group, group))
            doomed.push_back(mark);
        if (c->GetNext() == GetFirstChild()) break;
    }
    for (CGMarkData* mark : doomed)
        DeleteMark(mark);
}

void CGMarkDataManager::ReleaseChildren() {
    CGCore::ReleaseChildren();
    m_count = 0;
}
