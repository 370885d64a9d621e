// Run-time classes and message maps of the test program.
#include "AppFixture.h"

namespace apptest {

// These macros supply the run-time class data through which the templates in AppFixture create
// documents, views and frames. ID_CMD_DOCONLY sits in both maps below, so the logged word shows
// which handler ran.
IMPLEMENT_DYNCREATE(TextDoc, CDocument)
IMPLEMENT_DYNCREATE(DataDoc, CDocument)
IMPLEMENT_DYNCREATE(PlainView, CView)
IMPLEMENT_DYNCREATE(ChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(MainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(TextDoc, CDocument)
ON_COMMAND(ID_CMD_DOCONLY, OnDocOnly)
ON_COMMAND(ID_CMD_GRID, OnGrid)
ON_UPDATE_COMMAND_UI(ID_CMD_MARK, OnUpdateMark)
ON_UPDATE_COMMAND_UI(ID_CMD_GRID, OnUpdateGrid)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWnd)
ON_WM_DROPFILES()
ON_COMMAND(ID_CMD_DOCONLY, OnDocOnly)
ON_MESSAGE(WM_APP + 5, OnPing)
END_MESSAGE_MAP()

} // namespace apptest
