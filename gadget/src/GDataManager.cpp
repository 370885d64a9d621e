/*
 * Keeps released gadgets for reuse, sorted by class. The stocker's children are sub-stockers, each
 * holding idle gadgets of exactly one class record. Stock puts a gadget in, and TakeFromStock
 * hands one out or returns null when that class has none.
 */
#include "gadget/GDataManager.h"

#include <new>

GADGET_IMPLEMENT_CLASS(CGDataManager, CGCore);
GADGET_IMPLEMENT_CLASS(CGStocker, CGDataManager);
GADGET_IMPLEMENT_CLASS(CGSubStocker, CGDataManager);

void CGDataManager::DeleteAll() {
    while (CGCore* child = GetFirstChild())
        delete child;
}

// ---- Pool -------------------------------------------------------------------------------

CGSubStocker* CGStocker::FindSubStocker(const GClassRecord* record) const {
    CGCore* c = GetFirstChild();
    if (!c) return nullptr;
    do {
        auto* sub = static_cast<CGSubStocker*>(c);
        if (sub->m_record == record) return sub;
        c = c->GetNext();
    } while (c != GetFirstChild());
    return nullptr;
}

void CGStocker::Stock(CGCore* gadget) {
    if (!gadget) return;
    const GClassRecord* record = gadget->GetClassRecord();
    CGSubStocker* sub = FindSubStocker(record);
    if (!sub && GetFirstChild()) {
        CGCore* c = GetLastChild();
        // An empty sub-stocker is given over to the new class before another is created. The
        // search runs from the last, since those used recently are moved to the front.
        for (int n = GetChildCount(); n > 0 && !sub; --n, c = c->GetPrevious())
            if (!c->GetFirstChild()) sub = static_cast<CGSubStocker*>(c);
    }
    if (!sub) sub = new (std::nothrow) CGSubStocker(this, 0);
    if (!sub) {
        // With no place to keep it the gadget is deleted, so the caller gives it up either way.
        delete gadget;
        return;
    }
    sub->m_record = record;
    gadget->Unlink();
    gadget->LinkLast(sub);
}

CGCore* CGStocker::TakeFromStock(const GClassRecord* record, CGCore* newParent) {
    CGSubStocker* sub = FindSubStocker(record);
    if (!sub || !sub->GetFirstChild()) return nullptr;
    // Moved to the front, so the next search for this class finds it at once.
    sub->UnlinkSelf();
    sub->LinkFirst(this);
    CGCore* gadget = sub->GetFirstChild();
    gadget->UnlinkSelf();
    if (newParent)
        gadget->LinkLast(newParent);
    else
        gadget->ResetLinks();
    return gadget;
}
