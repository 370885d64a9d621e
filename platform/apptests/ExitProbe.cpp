// A tiny program whose ExitInstance decides the exit code: "quit" runs a
// frame until it closes, "menu" does so after a template's menu has been
// open, "popup" shows a template's popup menu once and ends, anything else
// ends at InitInstance.
#include "app_ids.h"

#include "platform/App.h"
#include "platform/DocTemplate.h"
#include "platform/Menu.h"

#include <QMenu>

#include <cstring>

namespace {

class ProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        bool menu = m_lpCmdLine && std::strcmp(m_lpCmdLine, "menu") == 0;
        if (m_lpCmdLine && (std::strcmp(m_lpCmdLine, "quit") == 0 || menu)) {
            auto* frame = new CFrameWnd;
            if (!frame->Create(nullptr, "Probe")) return FALSE;
            m_pMainWnd = frame;
            if (menu) {
                // A popup that was shown has a window of its own.
                auto* tmpl = new CMultiDocTemplate(IDR_TEXTTYPE, RUNTIME_CLASS(CDocument),
                                                   RUNTIME_CLASS(CFrameWnd), nullptr);
                AddDocTemplate(tmpl);
                if (QMenu* popup =
                        CMenu::FromHandle(tmpl->m_hMenuShared)->GetSubMenu(0)->GetQMenu())
                    popup->winId();
            }
            frame->PostMessage(WM_CLOSE);
            return TRUE;
        }
        if (m_lpCmdLine && std::strcmp(m_lpCmdLine, "popup") == 0) {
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
        bool ran = m_lpCmdLine &&
                   (std::strcmp(m_lpCmdLine, "quit") == 0 || std::strcmp(m_lpCmdLine, "menu") == 0);
        return m_pMainWnd == nullptr && ran ? 9 : 7;
    }
};

ProbeApp theApp;

} // namespace

KQ_IMPLEMENT_APP_MAIN()
