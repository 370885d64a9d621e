// A tiny program whose ExitInstance decides the exit code: "quit" runs a
// frame until it closes, anything else ends at InitInstance.
#include "platform/App.h"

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
