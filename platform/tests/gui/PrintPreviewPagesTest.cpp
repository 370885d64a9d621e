// Print Preview shows the printout's pages: the view's job runs through the
// same preparation on the printer's page at the printer's resolution, so a
// view that lays its pages out by the device's size and resolution gets the
// same count, each page holds the same part of the document, and a page's
// picture is the printed page's, scaled.
#include "GuiFixture.h"

#include "platform/Print.h"
#include "platform/View.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A document of lines, a sixth of an inch and a rule of a few device
// pixels each (so that how many fit depends on the device's resolution),
// paged by the page height that the context reports when the job begins.
class LinesView : public CView {
public:
    static constexpr int kLines = 110;
    UINT maxPage = 0;
    // The printable area's offset on the paper and the resolution.
    int offsetX = 0, offsetY = 0, dpi = 0;
    // The first line of each printed page, by page.
    std::vector<int> firstLines;

protected:
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
        firstLines.clear();
        offsetX = dc->GetDeviceCaps(PHYSICALOFFSETX);
        offsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
        dpi = dc->GetDeviceCaps(LOGPIXELSY);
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
    static int LineHeight(CDC* dc) { return dc->GetDeviceCaps(LOGPIXELSY) / 6 + 6; }
    int m_perPage = 1;
};

int PdfPageCount(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") +
                            bytes.count("/Type /Page/") + bytes.count("/Type /Page>"));
}

// Page n of a PDF's paper rendered at 96 dpi by pdftoppm (null when it
// cannot be).
QImage PdfPageAt96(const std::string& pdf, int n, const std::string& stem) {
    const std::string command = "pdftoppm -r 96 -png -f " + std::to_string(n) + " -l " +
                                std::to_string(n) + " -singlefile '" + pdf + "' '" + stem + "'";
    if (std::system(command.c_str()) != 0) return QImage();
    QImage page(QString::fromStdString(stem + ".png"));
    std::remove((stem + ".png").c_str());
    return page;
}

// The share of pixels of a whose darkness differs clearly from every pixel
// of b at most one pixel away (edges fall on other pixels at another
// resolution).
double DifferingShare(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = b.valid(x + dx, y + dy) &&
                           std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x + dx, y + dy))) <= 128;
            if (!near) ++differing;
        }
    return double(differing) / (a.width() * a.height());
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
    const int offsetX = view->offsetX, offsetY = view->offsetY, dpi = view->dpi;
    ASSERT_GE(printedMax, 2u) << "the document takes more than one page";
    EXPECT_EQ(PdfPageCount(pdf), static_cast<int>(printedMax));
    const QImage printed = PdfPageAt96(pdf, 2, pdf + "-page2");
    std::remove(pdf.c_str());

    std::vector<QImage> pages = kq::RenderPreviewPages(view, 200);
    EXPECT_EQ(view->maxPage, printedMax);
    EXPECT_EQ(pages.size(), static_cast<size_t>(printedMax));
    EXPECT_EQ(view->firstLines, printedFirsts) << "each page holds the printout's lines";
    EXPECT_EQ(view->dpi, dpi) << "the preview's context has the printer's resolution";
    ASSERT_GE(pages.size(), 2u);
    // Page 2 is the printed page 2 at the preview's scale: the printable
    // area of the printed paper, pixel for pixel but for the edges.
    ASSERT_FALSE(printed.isNull()) << "pdftoppm renders the printout";
    const QRect area(qRound(offsetX * 96.0 / dpi), qRound(offsetY * 96.0 / dpi),
                     pages[1].width(), pages[1].height());
    ASSERT_TRUE(printed.rect().contains(area));
    const QImage printedArea = printed.copy(area).convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(DifferingShare(pages[1], printedArea), 0.001);
    EXPECT_LT(DifferingShare(printedArea, pages[1]), 0.001);
    EXPECT_EQ(pages[1].pixel(2, 2) & 0xFFFFFF, 0u) << "page 2 starts with a line";
    view->DestroyWindow();
}

} // namespace
