// The printer context, the print job state and the print and preview loops.
#include "PrintInternal.h"

#include "platform/Print.h"

#include "platform/App.h"
#include "platform/Document.h"
#include "platform/Frame.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StatusBar.h"
#include "platform/Text.h"
#include "platform/PrintDialog.h"
#include "platform/Resources.h"
#include "platform/View.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace kq {
namespace {
// Tells the user where a PDF went: the status bar of the view's frame (or
// of a frame around it), else a message box.
void ReportOutput(CView* view, const std::string& path) {
    std::string text = "Printed to " + PathFromNative(path);
    for (CWnd* w = view ? view->GetParent() : nullptr; w; w = w->GetParent()) {
        auto* frame = dynamic_cast<CFrameWnd*>(w);
        if (frame && frame->GetControlBar(AFX_IDW_STATUS_BAR)) {
            frame->SetMessageText(text.c_str());
            return;
        }
    }
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

constexpr int kPdfResolution = 300;
} // namespace

void SetUpPrinter(QPrinter& printer, bool pdf) {
    if (!pdf) return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(kPdfResolution);
}

PrinterPage PrinterPage::Of(const QPrinter& printer) {
    PrinterPage p;
    p.dpi = printer.resolution();
    p.paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    p.page = printer.pageRect(QPrinter::DevicePixel).toRect();
    return p;
}

std::optional<int> PrinterPage::Caps(int index) const {
    switch (index) {
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZRES:
        return page.width();
    case VERTRES:
        return page.height();
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    case PHYSICALWIDTH:
        return paper.width();
    case PHYSICALHEIGHT:
        return paper.height();
    case PHYSICALOFFSETX:
        return page.left() - paper.left();
    case PHYSICALOFFSETY:
        return page.top() - paper.top();
    case HORZSIZE:
        return dpi > 0 ? page.width() * 254 / (dpi * 10) : 0;
    case VERTSIZE:
        return dpi > 0 ? page.height() * 254 / (dpi * 10) : 0;
    default:
        return std::nullopt;
    }
}
} // namespace kq

CPrinterDC::CPrinterDC() {
    m_bPrinting = TRUE;
}

CPrinterDC::~CPrinterDC() {
    Close();
}

BOOL CPrinterDC::Open(const std::string& pdfPath, const std::string& title) {
    Close();
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    kq::SetUpPrinter(*m_printer, !pdfPath.empty());
    if (!pdfPath.empty()) m_printer->setOutputFileName(QString::fromStdString(pdfPath));
    m_printer->setDocName(QString::fromStdString(title));
    int dpi = m_printer->resolution();
    if (!AttachDevice(m_printer.get(), dpi, dpi)) {
        m_printer.reset();
        return FALSE;
    }
    m_bPrinting = TRUE;
    return TRUE;
}

BOOL CPrinterDC::NewPage() {
    return m_printer && m_printer->newPage();
}

void CPrinterDC::Close() {
    if (!m_printer) return;
    DetachDevice();
    m_printer.reset();
}

int CPrinterDC::GetDeviceCaps(int index) const {
    if (!m_printer) return CDC::GetDeviceCaps(index);
    return kq::PrinterPage::Of(*m_printer).Caps(index).value_or(CDC::GetDeviceCaps(index));
}

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {
    m_pPD->m_pd.nMinPage = 1;
    m_pPD->m_pd.nMaxPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() {
    delete m_pPD;
}

void CPrintInfo::SetMinPage(UINT page) {
    m_pPD->m_pd.nMinPage = page;
}
void CPrintInfo::SetMaxPage(UINT page) {
    m_pPD->m_pd.nMaxPage = page;
}
UINT CPrintInfo::GetMinPage() const {
    return m_pPD->m_pd.nMinPage;
}
UINT CPrintInfo::GetMaxPage() const {
    return m_pPD->m_pd.nMaxPage;
}
UINT CPrintInfo::GetFromPage() const {
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nFromPage : GetMinPage();
}
UINT CPrintInfo::GetToPage() const {
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nToPage : GetMaxPage();
}

namespace kq {

BOOL DoPreparePrinting(CView*, CPrintInfo* info) {
    if (!info) return FALSE;
    PRINTDLG& pd = info->m_pPD->m_pd;
    if (info->m_bDirect || info->m_bPreview) {
        pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS);
        return TRUE;
    }
    // The dialog offers the range the view has set.
    if (pd.nFromPage < pd.nMinPage) pd.nFromPage = pd.nMinPage;
    if (pd.nToPage > pd.nMaxPage) pd.nToPage = pd.nMaxPage;
    return info->m_pPD->DoModal() == IDOK;
}

namespace {
// The loop over the pages of a prepared job. With a box, each page is
// named in it before the page prints, and a Cancel given while a page
// prints ends the job after that page; true when the job was cancelled.
bool RunPages(CView* view, CDC* dc, CPrintInfo& info,
              const std::function<bool(bool first)>& startPage, int pageWidth, int pageHeight,
              PrintingBox* box = nullptr) {
    view->OnBeginPrinting(dc, &info);
    UINT from = info.GetFromPage();
    UINT end = info.GetToPage() + 1;
    bool first = true;
    bool cancelled = box && box->Poll();
    for (info.m_nCurPage = from; !cancelled && info.m_nCurPage != end && info.m_bContinuePrinting;
         ++info.m_nCurPage) {
        if (box) box->ShowPage(info.m_nCurPage);
        view->OnPrepareDC(dc, &info);
        if (!info.m_bContinuePrinting) break;
        if (!startPage(first)) break;
        first = false;
        info.m_rectDraw.SetRect(0, 0, pageWidth, pageHeight);
        view->OnPrint(dc, &info);
        cancelled = box && box->Poll();
    }
    view->OnEndPrinting(dc, &info);
    return cancelled;
}
} // namespace

namespace {
CPageCountingDC* g_countingDC = nullptr;
} // namespace

CPageCountingDC::CPageCountingDC(int width, int height, int dpi)
    : m_width(width), m_height(height), m_dpi(dpi) {
    m_bPrinting = TRUE;
}

int CPageCountingDC::GetDeviceCaps(int index) const {
    switch (index) {
    case HORZRES:
    case PHYSICALWIDTH:
        return m_width;
    case VERTRES:
    case PHYSICALHEIGHT:
        return m_height;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return m_dpi;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    case HORZSIZE:
        return m_width * 254 / (m_dpi * 10);
    case VERTSIZE:
        return m_height * 254 / (m_dpi * 10);
    default:
        return CDC::GetDeviceCaps(index);
    }
}

BOOL CPageCountingDC::StartPage() {
    ++m_pages;
    return TRUE;
}

void SetPrintIntoCountingDC(CPageCountingDC* dc) {
    g_countingDC = dc;
}

BOOL PrintView(CView* view, BOOL direct) {
    if (!view) return FALSE;
    CPrintInfo info;
    info.m_bDirect = direct;
    if (!view->OnPreparePrinting(&info)) return FALSE;
    if (CPageCountingDC* counting = g_countingDC) {
        RunPages(
            view, counting, info, [&](bool) { return counting->StartPage() != FALSE; },
            counting->GetDeviceCaps(HORZRES), counting->GetDeviceCaps(VERTRES));
        return TRUE;
    }
    CDocument* doc = view->GetDocument();
    std::string title = doc ? doc->GetTitle().str() : std::string();
    PrintOutput out = ChoosePrintOutput(title);
    std::string temp;
    if (!out.folder.empty()) {
        temp = CreatePrintTemporary(out);
        if (temp.empty()) return FALSE;
    }
    CPrinterDC dc;
    if (!dc.Open(temp, title.empty() ? "Untitled" : ToUtf8(title))) {
        DiscardPrintTemporary(temp);
        return FALSE;
    }
    info.m_pPD->m_pd.hDC = dc.m_hDC;
    PrintingBox box;
    box.Open(view, title);
    const bool cancelled = RunPages(
        view, &dc, info, [&](bool first) { return first || dc.NewPage(); },
        dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES), &box);
    box.Close();
    info.m_pPD->m_pd.hDC = nullptr;
    if (cancelled) {
        // Nothing of a cancelled job is kept: the printer drops the job,
        // and the PDF's temporary goes with the target left as it was.
        if (temp.empty() && dc.Printer()) dc.Printer()->abort();
        dc.Close();
        DiscardPrintTemporary(temp);
        return FALSE;
    }
    dc.Close();
    if (temp.empty()) return TRUE;
    std::string placed = PlacePrintedFile(temp, out);
    if (placed.empty()) return FALSE;
    if (out.numbered) ReportOutput(view, placed);
    return TRUE;
}

namespace {
// The preview's context: the printer's page exactly as the printer's
// context sees it (resolution, paper, printable area and offsets, in the
// printer's device units), answered from the start of the job so that
// OnBeginPrinting lays the job out as for the printout. Each page is drawn
// into an image of the printable area at that resolution.
class PreviewDC : public CDC {
public:
    explicit PreviewDC(const PrinterPage& page) : m_page(page) { m_bPrinting = TRUE; }
    int GetDeviceCaps(int index) const override {
        return m_page.Caps(index).value_or(CDC::GetDeviceCaps(index));
    }

private:
    PrinterPage m_page;
};

// The largest page image the preview draws at once (pixels, 4 bytes each):
// A4 and Letter at 600 dpi. A larger page is drawn at the printer's
// resolution divided by the smallest whole number that fits it.
constexpr qint64 kMaxPagePixels = 48'000'000;

PrinterPage PreviewPageOf(CView* view) {
    CDocument* doc = view->GetDocument();
    const std::string title = doc ? doc->GetTitle().str() : std::string();
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, !ChoosePrintOutput(title).folder.empty());
    const PrinterPage full = PrinterPage::Of(printer);
    PrinterPage page = full;
    for (int divisor = 2;
         page.dpi > 96 && qint64(page.page.width()) * page.page.height() > kMaxPagePixels;
         ++divisor) {
        auto scaled = [divisor](const QRect& r) {
            return QRect(r.left() / divisor, r.top() / divisor, r.width() / divisor,
                         r.height() / divisor);
        };
        page.dpi = full.dpi / divisor;
        page.paper = scaled(full.paper);
        page.page = scaled(full.page);
    }
    return page;
}
} // namespace

std::vector<QImage> RenderPreviewPages(CView* view, UINT maxPages) {
    std::vector<QImage> pages;
    if (!view) return pages;
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!view->OnPreparePrinting(&info)) return pages;
    const PrinterPage page = PreviewPageOf(view);
    PreviewDC dc(page);
    // Each page is drawn at the printer's resolution, then kept at the
    // preview's (96 dpi), which the preview's zoom scales.
    constexpr int kShownDpi = 96;
    const QSize full = page.page.size();
    const QSize shown(std::max(1, qRound(full.width() * double(kShownDpi) / page.dpi)),
                      std::max(1, qRound(full.height() * double(kShownDpi) / page.dpi)));
    QImage drawn(full, QImage::Format_RGB32);
    if (drawn.isNull()) return pages;
    drawn.setDotsPerMeterX(qRound(page.dpi / 0.0254));
    drawn.setDotsPerMeterY(qRound(page.dpi / 0.0254));
    bool pending = false; // a page is drawn and not yet kept
    auto keep = [&] {
        if (!pending) return;
        pending = false;
        pages.back() = drawn.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pages.back().setDotsPerMeterX(qRound(kShownDpi / 0.0254));
        pages.back().setDotsPerMeterY(qRound(kShownDpi / 0.0254));
    };
    RunPages(
        view, &dc, info,
        [&](bool) {
            keep();
            if (pages.size() >= maxPages) return false;
            pages.emplace_back();
            drawn.fill(Qt::white);
            pending = dc.AttachImage(&drawn) != FALSE;
            if (!pending) pages.pop_back();
            return pending;
        },
        full.width(), full.height());
    keep();
    dc.DetachImage();
    return pages;
}

namespace {
// The preview window showing now, and the view whose preview it is (0 once
// that preview has ended).
QPointer<QWidget> g_previewWindow;
std::shared_ptr<HWND> g_previewView;

// The view's end of preview, once, when its window still exists.
void EndPreviewOf(const std::shared_ptr<HWND>& owner) {
    if (!owner) return;
    const HWND viewWindow = *owner;
    *owner = 0;
    if (!viewWindow || !::IsWindow(viewWindow)) return;
    if (auto* view = dynamic_cast<CView*>(CWnd::FromHandle(viewWindow)))
        view->OnEndPrintPreview(nullptr, nullptr, POINT{0, 0}, view);
}

// A text of the preview's window from the program's string table, else
// the English one.
QString PreviewText(UINT id, const char* english) {
    const char* text = FindStringUtf8(id);
    return QString::fromUtf8(text && *text ? text : english);
}

// The preview's window: a tool bar over the pages (Print..., Next Page,
// Prev Page, One Page / Two Page, Zoom In, Zoom Out, Close). Closing it,
// by its Close button, Esc or the window manager, ends its view's preview
// at once.
class PreviewWindow : public QMainWindow {
public:
    PreviewWindow(std::shared_ptr<HWND> owner, std::vector<QImage> pages)
        : m_owner(std::move(owner)), m_pages(std::move(pages)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(PreviewText(AFX_IDS_PREVIEW_TITLE, "Print Preview"));
        QToolBar* bar = addToolBar(windowTitle());
        bar->setMovable(false);
        bar->addAction(PreviewText(AFX_IDS_PREVIEW_PRINT, "Print..."), this,
                       [this] { PrintFromPreview(); });
        m_next = bar->addAction(PreviewText(AFX_IDS_PREVIEW_NEXT, "Next Page"), this,
                                [this] { Step(+1); });
        m_prev = bar->addAction(PreviewText(AFX_IDS_PREVIEW_PREV, "Prev Page"), this,
                                [this] { Step(-1); });
        m_pagesAction = bar->addAction(QString(), this, [this] {
            m_twoPages = !m_twoPages;
            Layout();
        });
        m_zoomIn = bar->addAction(PreviewText(AFX_IDS_PREVIEW_ZOOMIN, "Zoom In"), this,
                                  [this] { Zoom(1.5); });
        m_zoomOut = bar->addAction(PreviewText(AFX_IDS_PREVIEW_ZOOMOUT, "Zoom Out"), this,
                                   [this] { Zoom(1 / 1.5); });
        bar->addAction(PreviewText(AFX_IDS_PREVIEW_CLOSE, "Close"), this, [this] { close(); });
        // Page Down and Page Up step as the buttons do.
        m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
        m_prev->setShortcut(QKeySequence(Qt::Key_PageUp));
        m_area = new QScrollArea;
        m_area->setWidgetResizable(false);
        setCentralWidget(m_area);
        Layout();
        resize(m_pages.empty() ? 600 : m_pages.front().width() + 40, 760);
    }
    ~PreviewWindow() override { EndPreviewOf(m_owner); }

    int CurrentPage() const { return m_current; }

protected:
    void closeEvent(QCloseEvent* event) override {
        QMainWindow::closeEvent(event);
        EndPreviewOf(m_owner);
    }
    // Esc ends the preview, as its Close button does.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QMainWindow::keyPressEvent(event);
    }

private:
    int Shown() const { return m_twoPages ? 2 : 1; }

    // Shows the current page (and the next in two-page mode) at the zoom.
    void Layout() {
        auto* box = new QWidget;
        auto* grid = new QHBoxLayout(box);
        grid->setSpacing(16);
        for (int i = m_current; i < m_current + Shown() && i < static_cast<int>(m_pages.size());
             ++i) {
            auto* label = new QLabel;
            const QImage& page = m_pages[static_cast<size_t>(i)];
            label->setPixmap(QPixmap::fromImage(
                m_zoom == 1.0 ? page
                              : page.scaled(page.size() * m_zoom, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation)));
            label->setFrameShape(QFrame::Box);
            grid->addWidget(label);
        }
        m_area->setWidget(box);
        const int last = static_cast<int>(m_pages.size()) - 1;
        m_next->setEnabled(m_current + Shown() <= last);
        m_prev->setEnabled(m_current > 0);
        m_pagesAction->setText(m_twoPages ? PreviewText(AFX_IDS_ONEPAGE, "One Page")
                                          : PreviewText(AFX_IDS_TWOPAGE, "Two Page"));
        m_pagesAction->setEnabled(m_pages.size() > 1);
        m_zoomIn->setEnabled(m_zoom < 4.0);
        m_zoomOut->setEnabled(m_zoom > 0.3);
    }
    void Step(int direction) {
        const int last = static_cast<int>(m_pages.size()) - 1;
        m_current = std::clamp(m_current + direction * Shown(), 0, std::max(last, 0));
        Layout();
    }
    void Zoom(double factor) {
        m_zoom = std::clamp(m_zoom * factor, 0.25, 4.0);
        Layout();
    }
    // Print... ends the preview and prints the view as File > Print does.
    void PrintFromPreview() {
        const HWND viewWindow = m_owner ? *m_owner : 0;
        close();
        if (auto* view = dynamic_cast<CView*>(CWnd::FromHandle(viewWindow)))
            view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    }

    std::shared_ptr<HWND> m_owner;
    std::vector<QImage> m_pages;
    QScrollArea* m_area = nullptr;
    QAction *m_next = nullptr, *m_prev = nullptr, *m_pagesAction = nullptr;
    QAction *m_zoomIn = nullptr, *m_zoomOut = nullptr;
    int m_current = 0;
    bool m_twoPages = false;
    double m_zoom = 1.0;
};
} // namespace

BOOL PrintPreview(CView* view) {
    // One preview at a time: a new one ends the one before.
    ClosePrintPreview();
    std::vector<QImage> pages = RenderPreviewPages(view, 200);
    if (pages.empty()) return FALSE;
    auto owner = std::make_shared<HWND>(view->GetSafeHwnd());
    auto* window = new PreviewWindow(owner, std::move(pages));
    g_previewWindow = window;
    g_previewView = owner;
    window->show();
    return TRUE;
}

bool IsPrintPreviewShowing() {
    return !g_previewWindow.isNull() && g_previewView && *g_previewView;
}

bool ClosePrintPreview() {
    if (g_previewWindow.isNull()) return false;
    QWidget* area = g_previewWindow.data();
    std::shared_ptr<HWND> owner = g_previewView;
    g_previewWindow.clear();
    g_previewView.reset();
    area->close();
    // The window itself goes later; the preview ends now.
    EndPreviewOf(owner);
    return true;
}

BOOL PrintSetup(CWnd*) {
    return TRUE;
}

namespace {
// The application's print setup command comes here.
const bool g_setupInstalled = [] {
    SetPrintSetupHandler(&PrintSetup);
    return true;
}();
} // namespace

} // namespace kq
