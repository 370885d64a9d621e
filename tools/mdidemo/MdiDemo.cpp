// mdidemo: an MDI program on the application framework: notes and waves in
// child windows, each kind with its own menu, a tool bar whose buttons
// follow the active document and a status bar.
#include "demo_ids.h"

#include "platform/App.h"
#include "platform/GdiDC.h"
#include "platform/GdiObjects.h"
#include "platform/StatusBar.h"
#include "platform/View.h"

#include <cmath>
#include <string>

namespace {

// Holds no data of its own; NoteView shows just the title that the base class keeps. The class
// exists so that notes have their own runtime class for their document template.
class NoteDoc : public CDocument {
    DECLARE_DYNCREATE(NoteDoc)
};

class WaveDoc : public CDocument {
    DECLARE_DYNCREATE(WaveDoc)
public:
    // Number of sine periods across the window, kept from 1 to 6 by OnDenser. WaveView reads it
    // and m_grid directly, so a change shows once the views are told to update.
    int m_periods = 2;
    BOOL m_grid = TRUE;

protected:
    afx_msg void OnDenser() {
        // Steps 2, 3, 4, 5, 6 and then back to 1, because 6 % 6 + 1 is 1. Passing nullptr to
        // UpdateAllViews names no sender to leave out, so each view of this document is refreshed.
        m_periods = m_periods % 6 + 1;
        UpdateAllViews(nullptr);
    }
    afx_msg void OnGrid() {
        m_grid = !m_grid;
        UpdateAllViews(nullptr);
    }
    // Commands are routed through the active document, so the check mark shows the grid state of
    // the wave window in front. With another kind of document active this handler is not reached.
    afx_msg void OnUpdateGrid(CCmdUI* ui) { ui->SetCheck(m_grid); }
    DECLARE_MESSAGE_MAP()
};

class NoteView : public CView {
    DECLARE_DYNCREATE(NoteView)
public:
    void OnDraw(CDC* dc) override {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(255, 255, 240));
        // The title is copied into a string, so its characters stay valid through the drawing call
        // below. A view without a document draws an empty title.
        std::string title = GetDocument() ? GetDocument()->GetTitle().str() : "";
        dc->TextOut(10, 10, title.c_str(), static_cast<int>(title.size()));
        const char* line = "A note drawn through the platform layer.";
        dc->TextOut(10, 30, line, static_cast<int>(std::char_traits<char>::length(line)));
    }
};

class WaveView : public CView {
    DECLARE_DYNCREATE(WaveView)
public:
    void OnDraw(CDC* dc) override {
        // The cast is unchecked and relies on the template in InitInstance pairing WaveView with
        // WaveDoc. Without a document the view draws no grid and a single period.
        auto* doc = static_cast<WaveDoc*>(GetDocument());
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(255, 255, 255));
        if (doc && doc->m_grid) {
            CPen grid(PS_SOLID, 1, RGB(200, 200, 200));
            CPen* old = dc->SelectObject(&grid);
            for (int x = 0; x < r.Width(); x += 20) {
                dc->MoveTo(x, 0);
                dc->LineTo(x, r.Height());
            }
            for (int y = 0; y < r.Height(); y += 20) {
                dc->MoveTo(0, y);
                dc->LineTo(r.Width(), y);
            }
            // The grid pen ends with this block, so the former pen must be back in the context
            // before then.
            dc->SelectObject(old);
        }
        CPen trace(PS_SOLID, 2, RGB(0, 0, 192));
        CPen* old = dc->SelectObject(&trace);
        int periods = doc ? doc->m_periods : 1;
        for (int x = 0; x < r.Width(); ++x) {
            // Maps the window's width to the chosen number of periods. With 2 periods, width 600
            // and height 300, x = 75 gives a quarter turn and y = 150 - 100 = 50; the sine is
            // subtracted because y grows downwards.
            double phase = 2.0 * 3.14159265 * periods * x / std::max(r.Width(), 1);
            int y = r.Height() / 2 - static_cast<int>(std::sin(phase) * r.Height() / 3);
            if (x == 0)
                dc->MoveTo(x, y);
            else
                dc->LineTo(x, y);
        }
        dc->SelectObject(old);
    }
};

// Adds nothing to its base; it gives both document templates a frame class they can create by
// runtime class.
class ChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(ChildFrame)
};

class MainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(MainFrame)
protected:
    // Returning -1 at any step makes the creation of the frame fail, which LoadFrame reports to
    // InitInstance. Both bars must exist before LoadBarState, which applies the stored layout to
    // them.
    int OnCreate(LPCREATESTRUCT cs) override {
        if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
        if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT,
                                WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
            !m_toolBar.LoadToolBar(IDR_MAINFRAME))
            return -1;
        // The leading separator is the stretching pane for messages, followed by the three key
        // indicators. The count passed to SetIndicators must match this array.
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                          ID_INDICATOR_SCRL};
        if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 4)) return -1;
        LoadBarState("ToolBar");
        return 0;
    }
    void OnClose() override {
        // Saved before the base class handles the close, because that can destroy the bars whose
        // layout is being stored. The name must be the one LoadBarState uses.
        SaveBarState("ToolBar");
        CMDIFrameWnd::OnClose();
    }

private:
    CToolBar m_toolBar;
    CStatusBar m_statusBar;
};

// These entries supply the runtime class data that RUNTIME_CLASS refers to in InitInstance, which
// is how a template can create its document, frame and view. The second argument must name the
// class's direct base.
IMPLEMENT_DYNCREATE(NoteDoc, CDocument)
IMPLEMENT_DYNCREATE(WaveDoc, CDocument)
IMPLEMENT_DYNCREATE(NoteView, CView)
IMPLEMENT_DYNCREATE(WaveView, CView)
IMPLEMENT_DYNCREATE(ChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(MainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(WaveDoc, CDocument)
ON_COMMAND(ID_WAVE_DENSER, OnDenser)
ON_COMMAND(ID_WAVE_GRID, OnGrid)
ON_UPDATE_COMMAND_UI(ID_WAVE_GRID, OnUpdateGrid)
END_MESSAGE_MAP()

class DemoApp : public CWinApp {
public:
    BOOL InitInstance() override {
        // Comes before LoadStdProfileSettings because the settings are read from under this key.
        // The 4 is the length of the recent file list.
        SetRegistryKey("KQ Demos");
        LoadStdProfileSettings(4);
        auto* notes = new CMultiDocTemplate(IDR_NOTETYPE, RUNTIME_CLASS(NoteDoc),
                                            RUNTIME_CLASS(ChildFrame), RUNTIME_CLASS(NoteView));
        auto* waves = new CMultiDocTemplate(IDR_WAVETYPE, RUNTIME_CLASS(WaveDoc),
                                            RUNTIME_CLASS(ChildFrame), RUNTIME_CLASS(WaveView));
        // As in MFC, the application owns the templates once they are added and deletes them
        // itself. The frame made below likewise deletes itself when its window is destroyed.
        AddDocTemplate(notes);
        AddDocTemplate(waves);
        auto* frame = new MainFrame;
        if (!frame->LoadFrame(IDR_MAINFRAME)) return FALSE;
        m_pMainWnd = frame;
        frame->DragAcceptFiles();
        frame->MoveWindow(0, 0, 900, 640);
        frame->ShowWindow(SW_SHOW);
        CCommandLineInfo info;
        ParseCommandLine(info);
        if (info.m_nShellCommand == CCommandLineInfo::FileNew) {
            // Start with one window of each kind side by side.
            notes->OpenDocumentFile(nullptr);
            waves->OpenDocumentFile(nullptr);
            frame->MDITile(MDITILE_VERTICAL);
        } else if (!ProcessShellCommand(info)) {
            return FALSE;
        }
        return TRUE;
    }
};

// The one application object; as in MFC it must be global, so that it is constructed before the
// framework's main looks for it.
DemoApp theApp;

} // namespace

KQ_IMPLEMENT_APP_MAIN()
