// The box a print job shows: on the screen with the page being printed
// while that page prints, Cancel (clicked while a page prints) ends the job
// after the page with nothing kept, and the box's texts come from the
// program's string table.
#include "GuiFixture.h"

#include "platform/Document.h"
#include "platform/Flavour.h"
#include "platform/MessageBox.h"
#include "platform/Print.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "platform/View.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// A document of three pages whose test looks at the screen while a page
// prints.
class ThreePageView : public CView {
public:
    std::function<void(UINT page)> whilePrinting;
    int printed = 0;
    bool ended = false;

protected:
    void OnBeginPrinting(CDC*, CPrintInfo* info) override { info->SetMaxPage(3); }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        ++printed;
        dc->FillSolidRect(0, 0, 100, 100, RGB(0, 0, 0));
        if (whilePrinting) whilePrinting(info->m_nCurPage);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ended = true; }
    void OnDraw(CDC*) override {}
};

// What the screen shows of a widget's area now, read without handling any
// event.
QImage OnScreen(QWidget* w) {
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int DarkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++count;
    return count;
}

std::string ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "<none>";
    return file.readAll().toStdString();
}

class PrintProgressTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        const char* tmp = std::getenv("TMPDIR");
        m_pdf = std::string(tmp ? tmp : "/tmp") + "/kq-print-progress-" +
                std::to_string(::getpid()) + ".pdf";
        std::remove(m_pdf.c_str());
        m_view = new ThreePageView;
        ASSERT_TRUE(m_view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                                     CRect(0, 0, 100, 100), &Host(), 5));
        kq::SetPrintToFile(m_pdf);
    }
    void TearDown() override {
        kq::SetPrintToFile("");
        std::remove(m_pdf.c_str());
        if (m_view) m_view->DestroyWindow();
        GuiFixture::TearDown();
    }

    static CWnd* BoxItem(int id) {
        CWnd* box = CWnd::FromHandle(kq::PrintingBoxWindow());
        return box ? box->GetDlgItem(id) : nullptr;
    }
    static std::string TextOf(CWnd* wnd) {
        CString text;
        if (wnd) wnd->GetWindowText(text);
        return text.str();
    }

    std::string m_pdf;
    ThreePageView* m_view = nullptr;
};

constexpr int kPageLine = 0x101;

TEST_F(PrintProgressTest, BoxShowsThePageBeingPrintedOnTheScreen) {
    QImage pageLine[4];
    std::string pageText[4];
    bool boxShown[4] = {};
    m_view->whilePrinting = [&](UINT page) {
        CWnd* line = BoxItem(kPageLine);
        boxShown[page] = line && line->GetWidget()->window()->isVisible();
        if (!line) return;
        pageText[page] = TextOf(line);
        pageLine[page] = OnScreen(line->GetWidget());
    };
    ASSERT_TRUE(kq::PrintView(m_view, TRUE));
    EXPECT_EQ(m_view->printed, 3);
    EXPECT_TRUE(boxShown[1] && boxShown[2] && boxShown[3]);
    EXPECT_EQ(pageText[2], "Page 2");
    // The screen has the page line's text, and it changed from page 1's:
    // what was drawn reached the screen before the page printed.
    EXPECT_GT(DarkPixels(pageLine[2]), 20) << "the page line is on the screen";
    EXPECT_NE(pageLine[1], pageLine[2]);
    EXPECT_NE(pageLine[2], pageLine[3]);
    EXPECT_EQ(kq::PrintingBoxWindow(), HWND(0)) << "the box closes with the job";
    EXPECT_EQ(ReadAll(m_pdf).rfind("%PDF", 0), 0u) << "the PDF is written";
}

// Cancel, clicked while page 2 prints, is taken between pages: the job
// stops after page 2, ends as a failed job, and the file it would have
// replaced is left as it was. A click meant for the program's own window
// meanwhile goes nowhere.
TEST_F(PrintProgressTest, CancelDuringAPageEndsTheJobAfterItWithNothingKept) {
    {
        QFile old(QString::fromStdString(m_pdf));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the earlier printout");
    }
    auto click = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        const QPointF global = w->mapToGlobal(at);
        QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                       Qt::LeftButton, Qt::LeftButton,
                                                       Qt::NoModifier));
        QCoreApplication::postEvent(w,
                                    new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    const int hostClicks = Host().Count(WM_LBUTTONDOWN);
    m_view->whilePrinting = [&](UINT page) {
        if (page != 2) return;
        CWnd* cancel = BoxItem(IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(TextOf(cancel), "Cancel");
        click(cancel->GetWidget());
        click(Host().GetWidget());
    };
    EXPECT_FALSE(kq::PrintView(m_view, TRUE)) << "a cancelled job is not a printed one";
    EXPECT_EQ(m_view->printed, 2) << "the page being printed is finished, no more";
    EXPECT_TRUE(m_view->ended) << "the view ends its printing";
    EXPECT_EQ(ReadAll(m_pdf), "the earlier printout");
    const QString name = QFileInfo(QString::fromStdString(m_pdf)).fileName();
    EXPECT_EQ(QFileInfo(QString::fromStdString(m_pdf)).dir().entryList({name + "*"}, QDir::Files),
              QStringList{name})
        << "no temporary is left";
    EXPECT_EQ(kq::PrintingBoxWindow(), HWND(0));
    Pump();
    EXPECT_EQ(Host().Count(WM_LBUTTONDOWN), hostClicks);
}

// The Japanese program's texts are its string table's, in its code page.
TEST_F(PrintProgressTest, JapaneseBoxTakesTheProgramsTexts) {
    static const kq::StringResource strings[] = {{AFX_IDS_PRINTING_TITLE, "印刷中"},
                                                 {AFX_IDS_PRINTPAGENUM, "ページ %u"},
                                                 {AFX_IDS_PRINTING_CANCEL, "キャンセル"}};
    const kq::ResourceSet set{
        strings, std::size(strings),      nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
        0,       kq::ResourceFlavour::Any};
    kq::RegisterResources(set);
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    struct Restore {
        const kq::ResourceSet& set;
        ~Restore() {
            kq::SetBuildFlavour(kq::BuildFlavour::English);
            kq::UnregisterResources(set);
        }
    } restore{set};
    std::string caption, page, cancel;
    m_view->whilePrinting = [&](UINT n) {
        if (n != 2) return;
        CWnd* line = BoxItem(kPageLine);
        ASSERT_NE(line, nullptr);
        caption = line->GetWidget()->window()->windowTitle().toStdString();
        page = kq::ToUtf8(TextOf(line));
        cancel = kq::ToUtf8(TextOf(BoxItem(IDCANCEL)));
    };
    ASSERT_TRUE(kq::PrintView(m_view, TRUE));
    EXPECT_EQ(caption, "印刷中");
    EXPECT_EQ(page, "ページ 2");
    EXPECT_EQ(cancel, "キャンセル");
}

} // namespace
