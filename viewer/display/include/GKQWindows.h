// The builders of the viewer's three display windows: each makes the
// window's root as a child of the data document, bound to the view, and
// names the view's frame after the file. Null when the root could not be
// made. The Graph window's builder makes its whole tree, and answers null
// as well when the current group's samples cannot be loaded.
#pragma once

#include "GKQGraphRoot.h"
#include "GKQRoot.h"

class CGKQDocument;
class CWnd;

class CGKQVWSheetRoot : public CGKQRoot {
    GADGET_CLASS_WITH_RECORD(g_sheetRootRecord)
public:
    using CGKQRoot::CGKQRoot;
};

class CGKQVWListRoot : public CGKQRoot {
    GADGET_CLASS_WITH_RECORD(g_listRootRecord)
public:
    using CGKQRoot::CGKQRoot;
};

CGKQRoot* BuildGraphWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int flags);
CGKQRoot* BuildSheetWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int flags);
CGKQRoot* BuildListWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int flags);
