// The common root of the viewer's graph, sheet and alarm/mark list windows:
// a root bound to a view inside an MDI child frame, which it brings to the
// front and which it minimises while a print preview has the main window.
#pragma once

#include "GKQRootRecords.h"

#include "gadget/GRoot.h"

class CCmdUI;
class CMDIChildWnd;

class CGKQRoot : public CGRoot {
    GADGET_CLASS_WITH_RECORD(g_kqRootRecord)

public:
    CGKQRoot(CGCore* parent, int id, DWORD state, int backgroundFlag, COLORREF backgroundColour,
             CWnd* window, BOOL editors);

    // The child frame comes to the front through the main frame's MDI
    // activation.
    void BringToForeground() override { BringFrameToFront(); }
    virtual void BringFrameToFront();
    // The child frame's placement kept and the frame minimised for the
    // preview; given back at its end.
    virtual void BeginPreview();
    virtual void EndPreview();

    // Print and Print Preview of the graph and sheet windows: enabled while
    // the document's current display group is one of the 50 and has a
    // channel.
    void OnUpdateFilePrint(CCmdUI* cmdUI);

    // The child frame of the root's view, or null.
    CMDIChildWnd* ChildFrame() const;

protected:
    WINDOWPLACEMENT m_savedPlacement{};
    bool m_previewing = false;
};
