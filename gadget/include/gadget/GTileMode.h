// How the panels of a window are tiled: 0 automatically, 1 side by side
// (horizontally), 2 one above another (vertically). The data document
// holds the mode; gadgets below it read it through this interface without
// knowing the document.
#pragma once

#include "gadget/GCore.h"

enum GTileMode : int { GTM_AUTOMATIC = 0, GTM_HORIZONTAL = 1, GTM_VERTICAL = 2 };

class CGTileModeSource {
public:
    virtual int GetTileMode() = 0;

protected:
    ~CGTileModeSource() = default;
};

// The mode of the nearest ancestor that holds one; automatic without.
inline int FindTileMode(CGCore* node) {
    for (CGCore* p = node ? node->GetParent() : nullptr; p; p = p->GetParent())
        if (auto* source = dynamic_cast<CGTileModeSource*>(p)) return source->GetTileMode();
    return GTM_AUTOMATIC;
}
