// The print loop run into a page-counting context: a long job runs every
// page without a PDF being written.
#include "platform/Loop.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"
#include "platform/View.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Steers the loop through a run longer than the dialog's page numbers:
// the current page goes back to the minimum while the job goes on and to
// the maximum when it ends.
class CountedRunView : public CView {
public:
    UINT counter = 0, last = 0;
    std::vector<UINT> own;
    int horzRes = 0;

    BOOL OnPreparePrinting(CPrintInfo* info) override {
        info->SetMaxPage(65500);
        return kq::DoPreparePrinting(this, info);
    }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
        horzRes = dc->GetDeviceCaps(HORZRES);
        counter = 1;
        last = 70000;
        info->SetMinPage(1);
        info->SetMaxPage(65500);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        own.push_back(counter);
        dc->TextOut(100, 100, "page");
        ++counter;
        info->m_nCurPage = counter > last ? info->GetMaxPage() : info->GetMinPage();
    }
    void OnDraw(CDC*) override {}
};

TEST(PrintSeam, LongRunGoesIntoTheCountingContext) {
    kq::StartGui();
    const std::string pdf = std::string(std::getenv("HOME")) + "/seam.pdf";
    std::remove(pdf.c_str());
    kq::SetPrintToFile(pdf);
    kq::CPageCountingDC dc(2000, 3000, 200);
    kq::SetPrintIntoCountingDC(&dc);
    CountedRunView view;
    EXPECT_TRUE(kq::PrintView(&view, TRUE));
    kq::SetPrintIntoCountingDC(nullptr);
    kq::SetPrintToFile("");

    EXPECT_EQ(dc.PagesStarted(), 70000);
    ASSERT_EQ(view.own.size(), 70000u);
    bool inOrder = true;
    for (UINT i = 0; i < view.own.size(); ++i)
        inOrder = inOrder && view.own[i] == i + 1;
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(view.horzRes, 2000);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 200);
    struct stat st;
    EXPECT_NE(stat(pdf.c_str(), &st), 0) << "no PDF is written";
}

} // namespace
