// A tiny program whose ExitInstance decides the exit code: "quit" runs a
// frame until it closes, "menu" shows a document template's menu once and
// ends, anything else ends at InitInstance.
#include "platform/App.h"
#include "platform/Menu.h"

#include <QMenu>

#include <cstring>

namespace {

class ProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        if (m_lpCmdLine && std::strcmp(m_lpCmdLine, "quit") == 0) {
            auto* frame = new CFrameWnd;
            if (!frame->Create(nullptr, "Probe")) return FALSE;
            m_pMainWnd = frame;
            frame->PostMessage(WM_CLOSE);
            return TRUE;
        }
        if (m_lpCmdLine && std::strcmp(m_lpCmdLine, "menu") == 0) {
            // A menu that has been on the screen has a window of its own;
            // the template keeps it until the program ends.
            auto* tmpl = new CMultiDocTemplate(0, nullptr, nullptr, nullptr);
            CMenu menu;
            menu.CreatePopupMenu();
            menu.AppendMenu(MF_STRING, 100, "&Item");
            tmpl->m_hMenuShared = menu.Detach();
            AddDocTemplate(tmpl);
            QMenu* shown = CMenu::FromHandle(tmpl->m_hMenuShared)->GetQMenu();
            shown->popup(QPoint(10, 10));
            shown->hide();
        }
        return FALSE;
    }
    int ExitInstance() override {
        CWinApp::ExitInstance();
        return m_pMainWnd == nullptr && m_lpCmdLine && std::strcmp(m_lpCmdLine, "quit") == 0 ? 9
                                                                                             : 7;
    }
};

ProbeApp theApp;

} // namespace

KQ_IMPLEMENT_APP_MAIN()
