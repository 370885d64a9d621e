/*
 * Creates the groups as children numbered from 0 and hands them out by index, giving null outside
 * the range.
 */
#include "GKQGroupDataManager.h"

#include "GKQGroupData.h"

GADGET_IMPLEMENT_CLASS(CGKQGroupDataManager, CGCore);

CGKQGroupDataManager::CGKQGroupDataManager(CGCore* document, int id) : CGCore(document, id) {
    for (int g = 0; g < kGroups; ++g)
        new CGKQGroupData(this, g);
}

CGKQGroupData* CGKQGroupDataManager::Group(int index) const {
    return index >= 0 && index < kGroups ? static_cast<CGKQGroupData*>(GetChild(index)) : nullptr;
}
