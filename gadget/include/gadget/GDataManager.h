// The base of the root master's managers and the pool of released gadgets:
// one sub-stocker per class record, the gadgets released earliest first.
// Window-free, so data nodes that are pooled by class are tested headless.
#pragma once

#include "gadget/GCore.h"

class CGDataManager : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGDataManager(CGCore* parent, int id) : CGCore(parent, id) {}
    // Destroys every child (not through the pool).
    virtual void DeleteAll();
    virtual BOOL IsEmpty() { return GetFirstChild() == nullptr; }
};

class CGSubStocker : public CGDataManager {
    GADGET_DECLARE_CLASS()

public:
    using CGDataManager::CGDataManager;
    const GClassRecord* m_record = nullptr;
};

class CGStocker : public CGDataManager {
    GADGET_DECLARE_CLASS()

public:
    using CGDataManager::CGDataManager;
    void Stock(CGCore* gadget);
    CGCore* TakeFromStock(const GClassRecord* record, CGCore* newParent);

private:
    CGSubStocker* FindSubStocker(const GClassRecord* record) const;
};
