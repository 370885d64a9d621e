// Every caption of the viewer's windows, in both builds, measured in the
// font it is drawn in against its box: the Graph, Sheet and Alarm/Mark List
// windows over a generated file, the Control and Statistics windows and the
// display-settings sheet. One binary holds both resource sets.
// The data model's headers come before Qt's, whose "slots" would clash.
#include "DocumentWindowFixture.h"

#include "CaptionFitCheck.h"

#include "GKQCalculate.h"
#include "GKQCursorControl.h"
#include "GDetailRoot.h"
#include "GKQWindows.h"

#include "gadget/GRepeater.h"

#include "platform/Flavour.h"

#include <functional>
#include <memory>

using namespace modeltest;

namespace {

class CaptionFit : public DocumentWindowFixture<CGRoot>,
                   public ::testing::WithParamInterface<kq::BuildFlavour> {
protected:
    void SetUp() override {
        DocumentWindowFixture::SetUp();
        kq::SetBuildFlavour(GetParam());
    }

    CGRepeater* repeater = nullptr;

    // Builds a root in a fresh host window of the size, lays it out and
    // paints it, then measures its captions.
    void Check(kqtest::CaptionFitCheck& check, const char* screen, int width, int height,
               const std::function<CGRoot*(CWnd*)>& build) {
        SCOPED_TRACE(screen);
        gtest_gadget::RootHost window;
        ASSERT_TRUE(window.CreateEx(0, nullptr, screen, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                    width, height, 0, 0));
        CGRoot* built = build(&window);
        ASSERT_NE(built, nullptr);
        window.root = built;
        CRect client;
        window.GetClientRect(&client);
        built->OnSize(SIZE_RESTORED, client.Width(), client.Height());
        window.Invalidate(FALSE);
        window.UpdateWindow();
        Pump();
        check.CheckScreen(screen, built);
        if (repeater) {
            document->Deactivate();
            delete repeater;
            repeater = nullptr;
        }
        window.root = nullptr;
        delete built;
        window.DestroyWindow();
    }
};

TEST_P(CaptionFit, EveryWindowCaptionFitsItsBox) {
    const bool japanese = GetParam() == kq::BuildFlavour::Japanese;
    kqtest::CaptionFitCheck check(japanese ? "VistaroJ" : "VistaroE", japanese ? "ja" : "en");
    const std::string path = Write(ChannelsFile(8, 600, 1), "fit.kqd");
    ASSERT_FALSE(path.empty());
    document = std::make_unique<CGKQDocument>(&link);
    ASSERT_TRUE(document->LoadDataFile(path.c_str())) << path;

    Check(check, "graph", 1000, 700,
          [&](CWnd* w) { return BuildGraphWindow(document.get(), 0, 3, w, 0); });
    Check(check, "sheet", 1000, 700,
          [&](CWnd* w) { return BuildSheetWindow(document.get(), 0, 3, w, 0); });
    Check(check, "list", 1000, 700,
          [&](CWnd* w) { return BuildListWindow(document.get(), 0, 3, w, 0); });
    Check(check, "control", 900, 560, [&](CWnd* w) {
        auto* control = new CGKQCursorRoot(master.get(), w);
        control->BuildTree();
        // The panels show the active document's scan groups.
        repeater = new CGRepeater(document.get(), CGKQDocument::kRepeaterId, control);
        document->Activate(nullptr);
        return control;
    });
    Check(check, "display settings", 800, 480, [&](CWnd* w) {
        auto* settings = new CGDetailRoot(master.get());
        settings->AttachWindow(w);
        settings->Load(document.get());
        return settings;
    });
    Check(check, "statistics", 900, 400,
          [&](CWnd* w) { return new CGKQCalculateRoot(master.get(), w); });

    EXPECT_GT(check.Measured(), 0);
    EXPECT_TRUE(check.Clean()) << "Captions cut by their box:\n" << check.Report();
}

INSTANTIATE_TEST_SUITE_P(Builds, CaptionFit,
                         ::testing::Values(kq::BuildFlavour::English, kq::BuildFlavour::Japanese),
                         [](const ::testing::TestParamInfo<kq::BuildFlavour>& info) {
                             return info.param == kq::BuildFlavour::Japanese ? "Japanese"
                                                                             : "English";
                         });

} // namespace
