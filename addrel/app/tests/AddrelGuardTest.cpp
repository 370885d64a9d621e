// The program with the loopback guard on and the broadcast target at its
// default (255.255.255.255): a search through the window sends nothing and
// the list stays empty. A process of its own, so that the settings the UDP
// object reads once are the defaults.
#include "addrelapp/AddrelApp.h"
#include "addrelapp/AddrelView.h"
#include "addrelapp/MainFrm.h"

#include "GuiFixture.h"

#include "addrel/CGAddrelDocument.h"
#include "addrel/CGAddrelRoot.h"
#include "gadget/GPushButton.h"

#include "platform/Winsock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class AddrelGuardTest : public kqtest::GuiFixture {};

TEST_F(AddrelGuardTest, ASearchToTheDefaultTargetSendsNothingAndListsNothing) {
    setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
    unsetenv("KQ_UNIT_BROADCAST");
    unsetenv("KQ_UNIT_UDP_PORT");
    int transfers = 0;
    kq::SetSocketFaultHook([&transfers](const char*, SOCKET, int*) {
        ++transfers;
        return 0;
    });

    auto* app = new CAddrelApp;
    char program[] = "/opt/kq/bin/AddrelE";
    char* argv[] = {program};
    app->SetArguments(1, argv);
    ASSERT_TRUE(app->InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CAddrelView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    CGAddrelRoot* root = view->GetRoot();
    ASSERT_NE(root, nullptr);
    Pump();

    CRect search;
    root->m_search->GetRectInRoot(search);
    Press(*view, search.CenterPoint());
    Release(*view, search.CenterPoint());
    Pump();

    EXPECT_EQ(root->GetDocument()->GetRowCount(), 0);
    EXPECT_EQ(transfers, 0) << "the guard refused before the system was asked";

    kq::SetSocketFaultHook(nullptr);
    app->CloseAllDocuments(TRUE);
    Pump();
    app->ExitInstance();
    delete app;
}

} // namespace
