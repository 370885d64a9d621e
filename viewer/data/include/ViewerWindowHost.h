// The windows of a data document as the document's layout code reaches
// them: the main frame collects and closes them, and makes new ones from
// the window templates. The data layer includes no window code; the main
// frame registers itself here. With none registered the layout code keeps
// the layout it holds and opens nothing.
#pragma once

#include "GKQDocument.h"

struct WINDOWPLACEMENT;

// Window kinds of the layout block.
enum ViewerWindowKind : LONG {
    kWindowGraph = 0,
    kWindowSheet = 1,
    kWindowList = 2,
    kWindowReport = 3,
    kWindowManual = 4,
    kWindowOther = -1,
};

class CViewerWindowHost {
public:
    virtual ~CViewerWindowHost() = default;
    // The placements and kinds of the document's windows, the active one
    // first; at most three entries.
    virtual void GetDocumentWindowPlacements(CGKQDocument& document, KQWindowLayout& out) = 0;
    // Closes the document's graph window when `stored` lists fewer windows
    // than the document has open and the first kind missing from it is a
    // graph.
    virtual void CloseWindowsNotInLayout(CGKQDocument& document, const KQWindowLayout& stored) = 0;
    // A new window of that kind for the document at the placement, shown
    // and updated once.
    virtual void CreateDocumentWindow(CGKQDocument& document, int kind,
                                      const WINDOWPLACEMENT& placement) = 0;
};

// Returns the previous one; null: none.
CViewerWindowHost* SetViewerWindowHost(CViewerWindowHost* host);
CViewerWindowHost* ViewerWindowHost();

// The placement words as the window system takes them, and back.
WINDOWPLACEMENT ToWindowPlacement(const KQPlacement& placement);
KQPlacement FromWindowPlacement(const WINDOWPLACEMENT& placement);
// Whether two layouts describe the same windows: the same count and kinds
// and, per entry, the same flags and the position the flags make current
// (minimised, maximised, else show command and normal rectangle).
bool SameWindowLayout(const KQWindowLayout& a, const KQWindowLayout& b);
