// The Graph window's axis texts in both builds: the graph lays out its axis
// column and its time-axis rows with its own font height, and the value and
// time axes draw with that same height, so the rotated value caption lies
// whole inside the graph and is not cut at its left edge.
#include "DocumentWindowFixture.h"

#include "GKQWindows.h"
#include "GWave.h"
#include "GWaveParts.h"
#include "GXAxis.h"
#include "GYAxis.h"
#include "ViewerResource.h"

#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"
#include "platform/MessageBox.h"

#include <memory>

using namespace modeltest;

namespace {

class GraphTextFitTest : public DocumentWindowFixture<CGKQRoot>,
                         public ::testing::WithParamInterface<kq::BuildFlavour> {
protected:
    void SetUp() override {
        DocumentWindowFixture::SetUp();
        kq::SetBuildFlavour(GetParam());
    }

    void OpenAndBuild() {
        const std::string path = Write(ChannelsFile(8, 600, 1), "fit.kqd");
        ASSERT_FALSE(path.empty());
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str())) << path;
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                  1000, 700, 0, 0));
        root = BuildGraphWindow(document.get(), 0, 3, &host, 0);
        ASSERT_NE(root, nullptr);
        host.root = root;
        CRect client;
        host.GetClientRect(&client);
        root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
        host.Invalidate(FALSE);
        host.UpdateWindow();
        Pump();
    }
    CGKQWaveform* Graph() {
        auto* container = static_cast<CGPrimitive*>(root->FindDescendantById(IDG_PANE_CONTAINER));
        for (int n = 0; n < container->GetChildCount(); ++n)
            if (auto* w = dynamic_cast<CGKQWave*>(container->GetChild(n)))
                if (w->GetPaneIndex() == 0) return w->GetTrendGraph();
        return nullptr;
    }

};

TEST_P(GraphTextFitTest, AxesDrawWithTheGraphsFontAndTheValueCaptionIsWhole) {
    ASSERT_NO_FATAL_FAILURE(OpenAndBuild());
    CGKQWaveform* graph = Graph();
    ASSERT_NE(graph, nullptr);
    const int font = GraphFontHeight();
    EXPECT_EQ(graph->GetFontHeight(), font);
    ASSERT_NE(graph->GetTimeAxis(), nullptr);
    EXPECT_EQ(graph->GetTimeAxis()->GetFontHeight(), font);
    CGYAxis* axis = graph->GetYAxis(0);
    ASSERT_NE(axis, nullptr);
    ASSERT_TRUE(axis->GetState() & GS_VISIBLE);
    EXPECT_EQ(axis->GetFontHeight(), font);

    // The caption reads upwards, its cell's bottom edge at the right: from
    // x - cell height to x, x left of the labels. That cell lies inside
    // the axis' visible (clipping) rectangle.
    CRect r, visible;
    axis->GetRectInRoot(r);
    axis->GetVisibleRect(visible);
    CDC* back = root->GetBackContext();
    ASSERT_NE(back, nullptr);
    CFont* old = back->SelectObject(
        CGFont::GetFontHandle(GetFontBySize(axis->GetFontHeight(), 0, 900)));
    TEXTMETRIC tm{};
    back->GetTextMetrics(&tm);
    back->SelectObject(old);
    const int captionRight = r.left - axis->GetLabelWidth() * axis->GetFontHeight() / 2 - 2;
    EXPECT_GE(captionRight - tm.tmHeight, visible.left);

    // Read from the painted pixels: the caption shows as many columns of
    // ink left of the labels as the same text drawn unclipped on a blank
    // bitmap (a cut caption loses its first columns at the clip edge).
    const COLORREF ink = axis->GetForegroundColour() & 0xFFFFFF;
    CGFont* captionFont = GetFontBySize(axis->GetFontHeight(), 0, 900);
    CString caption;
    axis->BuildCaption(back, r.Height() + axis->GetFontHeight(), captionFont, caption);
    ASSERT_FALSE(caption.IsEmpty());
    const int mid = (r.top + r.bottom) / 2;
    auto inkColumns = [ink](CDC* dc, int from, int to, int top, int bottom) {
        int columns = 0;
        for (int x = from; x <= to; ++x)
            for (int y = top; y < bottom; ++y)
                if ((dc->GetPixel(x, y) & 0xFFFFFF) == ink) {
                    ++columns;
                    break;
                }
        return columns;
    };
    const int half = back->GetTextExtent(caption).cx; // wider than half the rotated text
    CDC scratch;
    ASSERT_TRUE(scratch.CreateCompatibleDC(back));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(back, 100, 1000));
    CBitmap* oldBitmap = scratch.SelectObject(&bitmap);
    scratch.FillSolidRect(0, 0, 100, 1000, 0xFFFFFF & ~ink);
    TextOutAligned(&scratch, 60, 500, TA_BOTTOM | TA_CENTER, ink, CGFont::GetFontHandle(captionFont),
                   caption);
    const int whole = inkColumns(&scratch, 0, 60, 0, 1000);
    scratch.SelectObject(oldBitmap);
    EXPECT_GT(whole, 0);
    EXPECT_GE(inkColumns(back, visible.left, captionRight, mid - half, mid + half), whole);
}

INSTANTIATE_TEST_SUITE_P(Builds, GraphTextFitTest,
                         ::testing::Values(kq::BuildFlavour::English, kq::BuildFlavour::Japanese),
                         [](const ::testing::TestParamInfo<kq::BuildFlavour>& info) {
                             return info.param == kq::BuildFlavour::Japanese ? "Japanese"
                                                                             : "English";
                         });

} // namespace
