// The 50 display groups of a data document, as children in index order.
#pragma once

#include "gadget/GCore.h"

class CGKQGroupData;

class CGKQGroupDataManager : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kGroups = 50;
    CGKQGroupDataManager(CGCore* document, int id);
    CGKQGroupData* Group(int index) const;
};
