// The viewer opening a generated file end to end: the application opens it,
// the Graph view builds its window, and each of the two trend panes paints
// its channel's waveform in the channel's colour.
#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQWindows.h"
#include "GWave.h"
#include "GWaveParts.h"
#include "KQVWApp.h"
#include "KQVWView.h"
#include "MainFrm.h"
#include "ModelFixture.h"

#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int64_t DoubleBits(double v) {
    int64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Two channels, one per scan group, rising over a scale that holds them.
kqfixture::File TwoPaneFile() {
    kqfixture::File f = modeltest::ChannelsFile(2, 2000, 2);
    for (kqfixture::Channel& c : f.channels) {
        c.values[2] = DoubleBits(0.0);
        c.values[3] = DoubleBits(20000.0);
    }
    return f;
}

// Pixels of the colour inside a rectangle of the image.
int CountColour(const QImage& image, const CRect& r, COLORREF colour) {
    const QRgb want = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(image.height(), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(image.width(), int(r.right)); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

TEST(GraphWindowProgram, OpensAFileAndPaintsEachPanesChannelInItsColour) {
    kq::StartGui();
    kq::SetManualTimers(true);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    const std::string path = modeltest::Write(TwoPaneFile(), "program graph.kqd");
    ASSERT_FALSE(path.empty());
    auto* app = new CKQVWApp;
    static char arg0[] = "/opt/kq/bin/VistaroE";
    char* argv[] = {arg0};
    app->SetArguments(1, argv);
    ASSERT_TRUE(app->InitInstance());
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    kq::PumpMessages();
    kq::PumpMessages();

    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    CString title;
    child->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Graph[program graph.kqd]");
    auto* view = dynamic_cast<CKQVWGraphView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    auto* root = dynamic_cast<CGKQGraphRoot*>(view->GetRoot());
    ASSERT_NE(root, nullptr);
    // A frame as large as a screen's, the child maximised in it.
    frame->MoveWindow(0, 0, 1200, 900);
    frame->MDIMaximize(child);
    kq::PumpMessages();
    view->Invalidate(FALSE);
    view->UpdateWindow();
    kq::PumpMessages();
    CGKQDocument* document = root->Document();
    ASSERT_NE(document, nullptr);

    const QImage image = view->GetSurface()->copy();
    auto* container = static_cast<CGCore*>(root->FindDescendantById(IDG_PANE_CONTAINER));
    ASSERT_NE(container, nullptr);
    int panes = 0;
    for (int n = 0; n < container->GetChildCount(); ++n) {
        auto* wave = dynamic_cast<CGKQWave*>(container->GetChild(n));
        if (!wave || wave->GetState() != GS_ACTIVE) continue;
        ++panes;
        // The pane's one channel, in group slot order.
        const LONG* record = document->CurrentGroup()->Pane(wave->GetPaneIndex());
        ASSERT_EQ(record[pane::kCount], 1);
        CGKQChannelDispSetting* channel = document->CurrentGroup()->SlotAt(record[pane::kSlots]);
        ASSERT_NE(channel, nullptr);
        CRect plot;
        wave->GetTrendGraph()->GetScreen()->GetRectInRoot(plot);
        ASSERT_GT(plot.Width(), 100);
        EXPECT_GT(CountColour(image, plot, channel->GetColour()), plot.Width() / 2)
            << "pane " << wave->GetPaneIndex();
        // The other pane's colour is not drawn here.
        CGKQChannelDispSetting* other = document->CurrentGroup()->SlotAt(
            document->CurrentGroup()->Pane(1 - wave->GetPaneIndex())[pane::kSlots]);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(CountColour(image, plot, other->GetColour()), 0);
    }
    EXPECT_EQ(panes, 2);

    app->CloseAllDocuments(TRUE);
    frame->DestroyWindow();
    kq::PumpMessages();
    delete app;
    kq::PumpMessages();
}

} // namespace
