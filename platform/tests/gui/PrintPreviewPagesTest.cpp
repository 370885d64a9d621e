// Print Preview shows the printout's pages: the view's job runs through the
// same preparation at the preview's scale, so a view that counts its pages
// from the page size at the start of the job gets the same count, and each
// page holds the same part of the document.
#include "GuiFixture.h"

#include "platform/Print.h"
#include "platform/View.h"

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A document of lines, a sixth of an inch each, paged by the page height
// that the context reports when the job begins.
class LinesView : public CView {
public:
    static constexpr int kLines = 100;
    UINT maxPage = 0;
    // The first line of each printed page, by page.
    std::vector<int> firstLines;

protected:
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
        firstLines.clear();
        m_perPage = std::max(1, dc->GetDeviceCaps(VERTRES) / LineHeight(dc));
        maxPage = static_cast<UINT>((kLines + m_perPage - 1) / m_perPage);
        info->SetMaxPage(maxPage);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        const int first = static_cast<int>(info->m_nCurPage - 1) * m_perPage;
        firstLines.push_back(first);
        const int h = LineHeight(dc);
        for (int i = first; i < std::min(kLines, first + m_perPage); ++i)
            dc->FillSolidRect(0, (i - first) * h, dc->GetDeviceCaps(HORZRES) / 2, h / 2,
                              RGB(0, 0, 0));
    }
    void OnDraw(CDC*) override {}

private:
    static int LineHeight(CDC* dc) { return std::max(1, dc->GetDeviceCaps(LOGPIXELSY) / 6); }
    int m_perPage = 1;
};

int PdfPageCount(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") +
                            bytes.count("/Type /Page/") + bytes.count("/Type /Page>"));
}

class PrintPreviewPagesTest : public kqtest::GuiFixture {};

TEST_F(PrintPreviewPagesTest, PreviewPagesAreThePrintoutsPages) {
    auto* view = new LinesView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100),
                               &Host(), 5));
    const char* tmp = std::getenv("TMPDIR");
    const std::string pdf = std::string(tmp ? tmp : "/tmp") + "/kq-preview-pages-" +
                            std::to_string(::getpid()) + ".pdf";
    kq::SetPrintToFile(pdf);
    ASSERT_TRUE(kq::PrintView(view, TRUE));
    kq::SetPrintToFile("");
    const UINT printedMax = view->maxPage;
    const std::vector<int> printedFirsts = view->firstLines;
    ASSERT_GE(printedMax, 2u) << "the document takes more than one page";
    EXPECT_EQ(PdfPageCount(pdf), static_cast<int>(printedMax));
    std::remove(pdf.c_str());

    std::vector<QImage> pages = kq::RenderPreviewPages(view, 200);
    EXPECT_EQ(view->maxPage, printedMax);
    EXPECT_EQ(pages.size(), static_cast<size_t>(printedMax));
    EXPECT_EQ(view->firstLines, printedFirsts) << "each page holds the printout's lines";
    ASSERT_GE(pages.size(), 2u);
    // Page 2 is drawn: its first line is on it.
    EXPECT_EQ(pages[1].pixel(2, 2) & 0xFFFFFF, 0u);
    view->DestroyWindow();
}

} // namespace
