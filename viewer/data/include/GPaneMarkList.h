// What a graph pane's marks tell the document's mark list: each pane mark
// carries the id of the document mark it shows and the fields the user may
// have changed on the graph. The document copies those back by id.
#pragma once

#include "platform/WinTypes.h"

struct KQPaneMark {
    int id = 0;
    int group = 0;
    // The mark record's 16-byte text field, terminated or not.
    char text[16] = {};
    int colour = 0;
    int flags = 0;
};

class CGPaneMarkList {
public:
    virtual ~CGPaneMarkList() = default;
    virtual int CountPaneMarks() const = 0;
    // Pane mark n (0 to count - 1) in the pane's order.
    virtual KQPaneMark GetPaneMark(int n) const = 0;
};
