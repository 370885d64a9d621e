// The Graph window on paper: the page header's rows, the page count of the
// print-group modes, the margins and the places of the Control panel and the
// Statistics table, and whole jobs printed to PDF through the layer's print
// loop, read back with pdftotext and rendered with pdftoppm.
#include "DocumentWindowFixture.h"

#include "GKQCalculate.h"
#include "GKQCursorControl.h"
#include "GKQGraphRoot.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQMarkDataManager.h"
#include "GKQMarkManager.h"
#include "GKQPrintHeader.h"
#include "GKQWindows.h"
#include "GWave.h"
#include "GYAxis.h"
#include "OpenFileDialog.h"
#include "ViewerResource.h"

#include "gadget/GPageController.h"
#include "gadget/GRepeater.h"
#include "gadget/GRootMaster.h"

#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/GdiRecording.h"
#include "platform/MessageBox.h"
#include "platform/Print.h"
#include "platform/View.h"

#include <QImage>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

// The pages of a PDF as text, one string per page.
std::vector<std::string> PageTexts(const std::string& pdf) {
    // The -layout switch keeps a label and its value on one line, which the search for the group's
    // name relies on; the final dash sends the text to standard output.
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    std::vector<std::string> pages;
    size_t from = 0;
    // pdftotext ends each page with a form feed, so "a\fb\f" gives two pages. Text after the last
    // form feed is not returned, and empty output gives no pages.
    for (size_t at; (at = text.find('\f', from)) != std::string::npos; from = at + 1)
        pages.push_back(text.substr(from, at - from));
    return pages;
}

// The pages of a PDF rendered at a low resolution.
std::vector<QImage> RenderPages(const std::string& pdf, const std::string& stem) {
    // Images of an earlier run would otherwise be counted as pages of this one. The wildcard
    // stands outside the quotes so that the shell expands it.
    std::system(("rm -f '" + stem + "'-*.png").c_str());
    std::system(("pdftoppm -r 40 -png '" + pdf + "' '" + stem + "'").c_str());
    std::vector<QImage> pages;
    // Reads stem-1.png, stem-2.png and so on up to the first that does not load, so a failed
    // rendering gives an empty list. The numbers are unpadded, which fits jobs of up to nine
    // pages.
    for (int n = 1; n < 100; ++n) {
        QImage page;
        if (!page.load(QString::fromStdString(stem + "-" + std::to_string(n) + ".png"))) break;
        pages.push_back(page);
    }
    return pages;
}

// Pixels whose colour is clearly not a grey.
int ColouredPixels(const QImage& page) {
    // Greys have equal channels, so the smoothed edges of black lines do not count. A spread of
    // more than 80 is needed: (255, 0, 0) counts, (200, 130, 130) with its 70 does not.
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            const int high = std::max({c.red(), c.green(), c.blue()});
            const int low = std::min({c.red(), c.green(), c.blue()});
            if (high - low > 80) ++n;
        }
    return n;
}

// Pixels near one colour.
int PixelsOf(const QImage& page, COLORREF colour) {
    // Each channel must be less than 40 away, which lets slightly smoothed lines through. For
    // cyan, (39, 216, 216) still counts and (40, 215, 215) does not.
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 &&
                std::abs(c.blue() - b) < 40)
                ++n;
        }
    return n;
}

// A recording context that answers as a printer page of the given size and
// resolution.
class PageDC : public kq::CRecordingDC {
public:
    PageDC(int width, int height, int dpi) : m_width(width), m_height(height), m_dpi(dpi) {}
    // Only the page size and the resolution are made up, with one resolution for both directions;
    // other questions go to the recording context. Page layout can so be tested without a printer.
    int GetDeviceCaps(int index) const override {
        switch (index) {
        case HORZRES:
            return m_width;
        case VERTRES:
            return m_height;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return m_dpi;
        default:
            return kq::CRecordingDC::GetDeviceCaps(index);
        }
    }

private:
    int m_width, m_height, m_dpi;
};

// A view that prints the graph root the way the graph view does.
class PrintingView : public CView {
public:
    // Must be set before the view is printed; the handlers below use it unchecked.
    CGKQGraphRoot* root = nullptr;
    UINT maxPage = 0;
    BOOL OnPreparePrinting(CPrintInfo* info) override { return kq::DoPreparePrinting(this, info); }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
        root->BeginPrinting(dc, info);
        // Read only after the root's BeginPrinting, which is where the number of pages is put into
        // the print info.
        maxPage = info->GetMaxPage();
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override { root->Print(dc, info); }
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override { root->EndPrinting(dc, info); }
    // CView requires this override, but pages are drawn through OnPrint.
    void OnDraw(CDC*) override {}
};

class GraphPrintTest : public DocumentWindowFixture<CGKQGraphRoot> {
protected:
    // The print file, the option flag and the axes' colour switch are not members of the fixture
    // and would carry over into the next test, so they are put back first.
    void TearDown() override {
        kq::SetPrintToFile("");
        SetPrintOptionFlag(0);
        CGYAxis::SetColourPrinting(false);
        // Done while the graph root still exists: the base class deletes the root before it lets
        // go of the document.
        if (document) document->Deactivate();
        // The document's relay names the Control root: the document goes
        // before the master, and the tool windows' roots with the master.
        control = nullptr;
        statistics = nullptr;
        DocumentWindowFixture::TearDown();
    }

    // 70 channels over two scan groups: display groups 0 and 1 hold 32
    // channels each, group 2 the last 6.
    void Open(const char* name, int channels = 70) {
        // An ASSERT in a helper leaves only the helper, not the test. After a failure here the
        // test body carries on, with the document missing or not loaded.
        const std::string path = Write(ChannelsFile(channels, 300, 2), name);
        ASSERT_FALSE(path.empty());
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str())) << path;
    }
    void Build() {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                  900, 600, 0, 0));
        // Needs the document, so Open comes first. The 900 by 600 host window already exists as
        // the parent.
        root = static_cast<CGKQGraphRoot*>(BuildGraphWindow(document.get(), 0, 3, &host, 0));
        ASSERT_NE(root, nullptr);
        host.root = root;
        CRect client;
        host.GetClientRect(&client);
        // The host got its size before it had a root, so the size is passed on by hand; without it
        // the tree would not be laid out for the window.
        root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
        Pump();
    }
    // The Control and Statistics windows' roots, filled for the document.
    void MakeToolRoots() {
        // The order matters: the Control tree is built, then a relay links it to the document,
        // then the document is activated and its channels announced, so that the announcement
        // finds a panel to fill.
        control = new CGKQCursorRoot(master.get(), nullptr);
        control->BuildTree();
        new CGRepeater(document.get(), CGKQDocument::kRepeaterId, control);
        document->Activate(root);
        // The relay tells the Control window what the document shows.
        document->NotifyChildren(KQN_CHANNELS_RELOADED, document.get());
        statistics = new CGKQCalculateRoot(master.get(), nullptr);
        // No relay is made for the Statistics table, so it is computed directly, and arranged only
        // when its rows are there.
        statistics->GetCalculate()->Recompute(document.get());
        statistics->ArrangeTree();
    }
    // Prints the window to a PDF named after the test; the pages counted.
    std::string PrintToPdf(const std::string& name) {
        const std::string pdf = TempPath(name);
        // A leftover file of the same name could pass for the result of a job that printed
        // nothing.
        std::remove(pdf.c_str());
        kq::SetPrintToFile(pdf);
        PrintingView view;
        view.root = root;
        // An EXPECT, not an ASSERT, so that the print file is switched off again even when the job
        // fails.
        EXPECT_TRUE(kq::PrintView(&view, TRUE));
        kq::SetPrintToFile("");
        pages = view.maxPage;
        return pdf;
    }
    CGKQPrintHeader* Header() { return root->GetPrintHeader(); }
    std::string GroupName(int g) { return document->GetGroupManager()->Group(g)->GetName(); }
    void SetItems(std::initializer_list<int> items) {
        // Items not listed are switched off, so calls do not add up. The numbers index the array
        // directly and must lie within it.
        std::fill(std::begin(document->m_graphPrint.items), std::end(document->m_graphPrint.items),
                  BYTE(0));
        for (int i : items)
            document->m_graphPrint.items[i] = 1;
    }

    CGKQCursorRoot* control = nullptr;
    CGKQCalculateRoot* statistics = nullptr;
    UINT pages = 0;
};

// ---- header --------------------------------------------------------------------------

struct Drawn {
    int x, y;
    std::string text;
    int fontHeight;
};

// The texts the header draws at scale s inside a print rectangle at (x0, y0).
std::vector<Drawn> DrawHeader(CGKQGraphRoot* root, CGKQPrintHeader* header, int s, int x0, int y0,
                              int width) {
    // The scale and both rectangles are set before the arranging that uses them. The header is
    // given height 0 and works out its own from the chosen items, so the height may be read only
    // afterwards, and changed items need a new call.
    SetPrintScale(s);
    root->SetPrintRect(0, 0, 5000, 5000);
    header->SetPrintRect(x0, y0, width, 0);
    header->ArrangePrintTree(s);
    kq::CRecordingDC rec;
    header->DrawPrint(&rec, nullptr);
    std::vector<Drawn> out;
    for (const kq::DrawCall& call : rec.CallsOf("TextOut"))
        out.push_back(
            {call.args[0], call.args[1], call.text, static_cast<int>(call.font.lfHeight)});
    return out;
}

// Returns the first match, or null if the text was not drawn. The pointer goes into the given
// vector and is void once that is assigned anew.
const Drawn* Find(const std::vector<Drawn>& drawn, const std::string& text) {
    for (const Drawn& d : drawn)
        if (d.text == text) return &d;
    return nullptr;
}

TEST_F(GraphPrintTest, HeaderRowsFollowTheChosenItems) {
    Open("header.kqd");
    Build();
    // At scale 2 a row is 28 units high. The header starts away from the origin so that a
    // forgotten offset would show.
    const int s = 2, unit = 14 * s, x0 = 100, y0 = 40, width = 2000;
    struct Place {
        const char* label;
        int row, column;
    };
    // Four rows come on top of the chosen items, and "Printed Group" and "Printed Range" are
    // always among them. The third case has 2 + 1 + 2 + 4 = 9 rows, a height of 252, and its
    // "Printed Group" in row 5 stands at y = 40 + 5 * 28 = 180.
    const struct {
        std::vector<int> items;
        std::vector<Place> places;
        int rows; // the header's height in rows
    } cases[] = {
        {{0, 1, 2},
         {{"File Name", 0, 0},
          {"File Recovery", 1, 0},
          {"Sync-Process", 0, 1},
          {"Printed Group", 3, 0},
          {"Printed Range", 4, 0}},
         3 + 4},
        {{10, 13},
         {{"File Message", 1, 0},
          {"Print Comment", 2, 0},
          {"Printed Group", 4, 0},
          {"Printed Range", 5, 0}},
         3 + 4},
        {{0, 4, 9, 11},
         {{"File Name", 0, 0},
          {"File No.", 1, 0},
          {"Num. of Ch.", 0, 1},
          {"Num. of Ref. File", 3, 0},
          {"Printed Group", 5, 0}},
         2 + 1 + 2 + 4},
        {{}, {{"Printed Group", 1, 0}, {"Printed Range", 2, 0}}, 0 + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "items " << c.items.size());
        // The cases hold vectors, which SetItems does not take, so it only clears here and the
        // loop sets the flags.
        SetItems({});
        for (int i : c.items)
            document->m_graphPrint.items[i] = 1;
        const std::vector<Drawn> drawn = DrawHeader(root, Header(), s, x0, y0, width);
        EXPECT_EQ(Header()->GetPrintHeight(), c.rows * unit);
        for (const Place& p : c.places) {
            const Drawn* label = Find(drawn, p.label);
            ASSERT_NE(label, nullptr) << p.label;
            // The right column starts at half the width: 100 + 1000 = 1100.
            const int x = p.column ? x0 + width / 2 : x0;
            EXPECT_EQ(label->x, x) << p.label;
            EXPECT_EQ(label->y, y0 + unit * p.row) << p.label << " font " << label->fontHeight;
        }
        // One ":" a row: nothing else is laid out, and row 0 stays empty
        // when only the second section is chosen.
        int colons = 0;
        for (const Drawn& d : drawn)
            colons += d.text == ":";
        // The two extra colons belong to the printed group and range, which have a row each
        // whatever is chosen. With no items there are exactly two.
        EXPECT_EQ(colons, static_cast<int>(c.items.size() + 2));
        if (c.items == std::vector<int>{10, 13}) {
            for (const Drawn& d : drawn)
                EXPECT_GT(d.y, y0) << d.text;
        }
    }
}

TEST_F(GraphPrintTest, HeaderValuesColonsAndThePrintedRange) {
    Open("values.kqd");
    Build();
    // Item 13 is the comment, whose text is filled in below. Three items and the two fixed rows
    // make the five colons counted further down.
    SetItems({0, 8, 13});
    std::snprintf(document->m_graphPrint.comment, sizeof document->m_graphPrint.comment, "%s",
                  "note");
    // Cursor B before cursor A: the range still runs from B to A.
    document->m_cursorA = KQTime{kStartSeconds + 20, 0};
    document->m_cursorB = KQTime{kStartSeconds + 5, 500};
    // Range 1 asks for the span between the cursors; the header shows it only while both are set.
    document->m_graphPrint.range = 1;
    const int s = 3;
    std::vector<Drawn> drawn = DrawHeader(root, Header(), s, 0, 0, 3000);
    const Drawn* name = Find(drawn, "values.kqd");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, 196 * s);
    int colons = 0;
    for (const Drawn& d : drawn)
        if (d.text == ":") {
            ++colons;
            // The remainder folds the right column onto the left one: at scale 3 the colons stand
            // at 504 or at 1500 + 504 = 2004, and both leave 504.
            EXPECT_EQ(d.x % (3000 / 2), 168 * s) << d.y;
        }
    EXPECT_EQ(colons, 5);
    EXPECT_NE(Find(drawn, "note"), nullptr);
    const CString start = FormatPreviewTime(document->m_cursorB);
    const CString end = FormatPreviewTime(document->m_cursorA);
    EXPECT_NE(Find(drawn, std::string(start) + " - " + std::string(end)), nullptr);
    EXPECT_NE(Find(drawn, GroupName(0)), nullptr);

    // Over the whole file, or with a cursor unset: the file's start and end.
    document->m_cursorB.milliseconds = -1;
    drawn = DrawHeader(root, Header(), s, 0, 0, 3000);
    // The range is still 1 here. A cursor whose milliseconds are -1 counts as unset even though
    // its seconds remain, and that alone brings the whole file back.
    const std::string whole = std::string(FormatPreviewTime(document->m_facts.startTime)) + " - " +
                              std::string(FormatPreviewTime(document->m_facts.endTime));
    EXPECT_NE(Find(drawn, whole), nullptr);

    // The Japanese build: rows of 12, ":" at 144 and the value at 168.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    SetItems({0, 1});
    drawn = DrawHeader(root, Header(), s, 0, 0, 3000);
    // Six rows of 12 at scale 3 make 216.
    EXPECT_EQ(Header()->GetPrintHeight(), (1 + 1 + 4) * 12 * s);
    // Looked up again, because the old pointer went into the list that was just replaced.
    name = Find(drawn, "values.kqd");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, 168 * s);
    EXPECT_EQ(name->y, 0);
    for (const Drawn& d : drawn)
        if (d.text == ":") {
            EXPECT_EQ(d.x % 1500, 144 * s);
        }
    const Drawn* second = nullptr;
    // The loop does not stop at a match, so it ends with the last text drawn at the right column's
    // start. Finding that one in row 0 also shows that no later one stands lower.
    for (const Drawn& d : drawn)
        if (d.x == 1500) second = &d;
    ASSERT_NE(second, nullptr) << "File Recovery heads the right column";
    EXPECT_EQ(second->y, 0);
}

// ---- pages and layout -----------------------------------------------------------------

TEST_F(GraphPrintTest, PageCountByPrintGroupMode) {
    Open("count.kqd");
    Build();
    PageDC dc(1000, 1400, 300);
    // Mode 0 is one page whatever the flags say. Mode 1 flags exactly the document's three groups,
    // and mode 2 keeps the flags given but drops 7, which the document does not have: {1, 2, 7}
    // gives two pages. Mode 3 gives none and leaves the flags alone.
    const struct {
        int mode;
        std::vector<int> flagged; // before
        int pages;
        std::vector<int> after; // the flagged groups after counting
    } cases[] = {
        {0, {}, 1, {}},
        {1, {}, 3, {0, 1, 2}},
        {1, {7, 40}, 3, {0, 1, 2}},
        {2, {1, 2, 7}, 2, {1, 2}},
        {2, {}, 0, {}},
        {3, {0, 1}, 0, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // Counting rewrites the flags, so each case starts from a cleared array.
        std::fill(std::begin(root->m_printFlags), std::end(root->m_printFlags), BYTE(0));
        for (int g : c.flagged)
            root->m_printFlags[g] = 1;
        root->m_printGroupMode = c.mode;
        EXPECT_EQ(root->GetPageCount(&dc), c.pages);
        if (c.mode == 0) continue;
        std::vector<int> after;
        for (int g = 0; g < CGKQGraphRoot::kPrintFlags; ++g)
            if (root->m_printFlags[g]) after.push_back(g);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(GraphPrintTest, MarginsAndThePlacesOfTheToolWindows) {
    Open("margins.kqd");
    Build();
    MakeToolRoots();
    // At 300 dpi the scale is 2, a unit 28 and the half unit between the parts 14.
    const int dpi = 300, s = dpi / 150, u = 14 * s, h = u / 2;
    // Portrait: every margin dpi / 8; landscape: the top one twice that.
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape);
        const int w = landscape ? 3300 : 2400, ht = landscape ? 2400 : 3300;
        PageDC dc(w, ht, dpi);
        CPrintInfo info;
        // Without tool windows the tab strip follows the header directly, half a unit below it.
        root->SetPrintedToolRoots(nullptr, nullptr);
        root->BeginPrinting(&dc, &info);
        // No print loop runs here, so the page number is set by hand; pages count from 1.
        info.m_nCurPage = 1;
        root->Print(&dc, &info);
        // Whole-number division: 300 / 8 is 37. The portrait header is thus 2400 - 74 = 2326 wide,
        // and in landscape it starts at 74.
        const int m = dpi / 8;
        const CRect header = Header()->GetPrintRect();
        const CRect tabs = root->GetTabStrip()->GetPrintRect();
        EXPECT_EQ(header.left, m);
        EXPECT_EQ(header.top, landscape ? 2 * m : m);
        EXPECT_EQ(header.Width(), w - 2 * m);
        EXPECT_EQ(tabs.left, m);
        EXPECT_EQ(tabs.right, w - m);
        EXPECT_EQ(tabs.bottom, ht - m);
        EXPECT_EQ(tabs.top, header.bottom + h);
        root->EndPrinting(&dc, &info);
    }

    // Side by side when both fit across the page, else the table below the
    // panel; the graphs start below both.
    root->SetPrintedToolRoots(control, statistics);
    // The wide page has room for panel and table next to each other, the narrow one is meant to
    // force them apart. The branch below follows the measured sizes, not the width in this list.
    for (int width : {20000, 1500}) {
        SCOPED_TRACE(width);
        PageDC dc(width, 20000, dpi);
        CPrintInfo info;
        root->BeginPrinting(&dc, &info);
        info.m_nCurPage = 1;
        root->Print(&dc, &info);
        int cw = 0, ch = 0, sw = 0, sh = 0;
        // The extents are asked for after Print, so they are those of the layout that was printed.
        control->GetPanelExtent(cw, ch);
        statistics->GetPrintExtent(sw, sh);
        ASSERT_GT(cw, 0);
        ASSERT_GT(sw, 0);
        const CRect header = Header()->GetPrintRect();
        const CRect panel = control->GetPrintRect();
        const CRect table = statistics->GetPrintRect();
        const CRect tabs = root->GetTabStrip()->GetPrintRect();
        EXPECT_EQ(panel,
                  CRect(header.left, header.bottom + h, header.left + cw, header.bottom + h + ch));
        EXPECT_EQ(table.Size(), CSize(sw, sh));
        // The gap between the two counts towards the width. With a panel 300 high and a table 200
        // high, the tabs start 300 + 28 = 328 below the panel's top when side by side, and 14 +
        // 200 + 300 + 28 = 542 below it when stacked.
        if (sw + h + cw < width) {
            EXPECT_EQ(table.TopLeft(), CPoint(panel.right + u / 4, panel.top + 5 * s));
            EXPECT_EQ(tabs.top, panel.top + std::max(ch, sh) + u);
        } else {
            EXPECT_EQ(table.TopLeft(), CPoint(panel.left, panel.bottom + h));
            EXPECT_EQ(tabs.top, panel.top + h + sh + ch + u);
        }
        root->EndPrinting(&dc, &info);
    }
}

// Two flags on one sample overlap: the one the screen draws last (the first
// of the strip's flags) lies on top on paper too, in every pane printed.
TEST_F(GraphPrintTest, OverlappingFlagsLieInTheScreensOrder) {
    Open("flags.kqd", 4);
    CGKQMarkDataManager* marks = document->GetMarkManager();
    // Removes the marks that came with the file, so that just the two below are drawn. They share
    // one time to make them overlap, and exist before the window is built.
    marks->ReleaseChildren();
    ASSERT_EQ(marks->AddMark(-1, kStartSeconds + 1, 0, "older", 0x020000FF, GMS_CENTER), 0);
    ASSERT_EQ(marks->AddMark(-1, kStartSeconds + 1, 0, "newer", 0x02FF0000, GMS_CENTER), 0);
    Build();
    // The flags' texts in the order they are drawn.
    auto order = [](const kq::CRecordingDC& rec) {
        // Goes through all recorded calls, whatever their kind, and keeps their order; the later
        // text is the one that lies on top.
        std::vector<std::string> texts;
        for (const kq::DrawCall& call : rec.Calls())
            if (call.text == "older" || call.text == "newer") texts.push_back(call.text);
        return texts;
    };
    auto* container = static_cast<CGPrimitive*>(root->FindDescendantById(IDG_PANE_CONTAINER));
    // The container may hold other children than waveform panes; the first pane is enough, since
    // the flags apply to each.
    CGKQWave* wave = nullptr;
    for (int n = 0; n < container->GetChildCount() && !wave; ++n)
        wave = dynamic_cast<CGKQWave*>(container->GetChild(n));
    ASSERT_NE(wave, nullptr);
    kq::CRecordingDC screen;
    static_cast<CGPrimitive*>(wave->GetTrendGraph()->GetMarkStrip())->DrawTree(&screen);
    const std::vector<std::string> onScreen = order(screen);
    ASSERT_EQ(onScreen.size(), 2u);
    CString top;
    // The strip draws its children from last to first, so the first child has to be the last text
    // recorded.
    static_cast<CGMark*>(wave->GetTrendGraph()->GetMarkStrip()->GetFirstChild())->GetText(top);
    EXPECT_EQ(onScreen.back(), top.GetString());

    PageDC paper(3300, 2400, 300);
    CPrintInfo info;
    root->BeginPrinting(&paper, &info);
    info.m_nCurPage = 1;
    root->Print(&paper, &info);
    root->EndPrinting(&paper, &info);
    const std::vector<std::string> onPaper = order(paper);
    ASSERT_FALSE(onPaper.empty());
    // Each printed pane draws both flags, so the texts come in pairs. An odd number would make the
    // last pair below reach past the end.
    ASSERT_EQ(onPaper.size() % 2, 0u);
    for (size_t k = 0; k < onPaper.size(); k += 2)
        EXPECT_EQ(std::vector<std::string>(onPaper.begin() + k, onPaper.begin() + k + 2), onScreen);
}

// ---- whole jobs to PDF -----------------------------------------------------------------

TEST_F(GraphPrintTest, ModeOnePrintsAPagePerGroupAndComesBackToTheShownGroup) {
    Open("three.kqd");
    Build();
    // Starts from a group that is neither the first nor the last page, so coming back to it cannot
    // happen by chance. The number is set first, because ApplyCurrentGroup gets only the document
    // to read it from.
    document->m_currentGroup = 1;
    root->ApplyCurrentGroup(document.get());
    root->m_printGroupMode = 1;
    const std::string pdf = PrintToPdf("three.pdf");
    EXPECT_EQ(pages, 3u);
    // The count announced by the view and the pages really in the file are checked separately.
    EXPECT_EQ(RenderPages(pdf, TempPath("three")).size(), 3u);
    const std::vector<std::string> texts = PageTexts(pdf);
    ASSERT_EQ(texts.size(), 3u);
    for (int g = 0; g < 3; ++g) {
        const std::string& page = texts[g];
        const size_t at = page.find("Printed Group");
        ASSERT_NE(at, std::string::npos) << g;
        // The search is kept to the label's own line, so that a group name elsewhere on the page
        // does not count.
        const size_t line = page.find('\n', at);
        EXPECT_NE(page.substr(at, line - at).find(GroupName(g)), std::string::npos) << g;
        EXPECT_NE(page.find("three.kqd"), std::string::npos) << g;
    }
    EXPECT_EQ(document->m_currentGroup, 1);
    int tab = -1;
    root->GetTabStrip()->GetIntValue(tab);
    EXPECT_EQ(tab, 1);
    // There is a single pane container, which moves to the tab page of the group being shown.
    // Printing carries it through all three, so its parent must be checked along with the tab's
    // number.
    EXPECT_EQ(root->FindDescendantById(IDG_PANE_CONTAINER)->GetParent(),
              root->GetTabStrip()->GetPage(1));
}

TEST_F(GraphPrintTest, ThePreviewShowsAPagePerGroupAndKeepsTheShownGroup) {
    Open("preview.kqd");
    Build();
    document->m_currentGroup = 2;
    root->ApplyCurrentGroup(document.get());
    root->m_printGroupMode = 1;
    PrintingView view;
    view.root = root;
    const std::vector<QImage> pages = kq::RenderPreviewPages(&view, 5);
    ASSERT_EQ(pages.size(), 3u);
    // The pages would be alike if the preview drew the group on screen every time.
    EXPECT_FALSE(pages[0] == pages[2]) << "each page shows its own group";
    EXPECT_EQ(document->m_currentGroup, 2);
    EXPECT_EQ(root->FindDescendantById(IDG_PANE_CONTAINER)->GetParent(),
              root->GetTabStrip()->GetPage(2));
}

TEST_F(GraphPrintTest, AGroupThatCannotBeLoadedPrintsItsHeaderWithoutGraphs) {
    Open("unloaded.kqd");
    Build();
    root->m_printGroupMode = 2;
    std::fill(std::begin(root->m_printFlags), std::end(root->m_printFlags), BYTE(0));
    // With groups 0 and 2 flagged, the second page is group 2, while the window shows group 0.
    root->m_printFlags[0] = root->m_printFlags[2] = 1;
    MakeToolRoots();
    root->SetPrintedToolRoots(control, statistics);
    PageDC dc(2400, 3300, 300);
    CPrintInfo info;
    root->BeginPrinting(&dc, &info);
    ASSERT_EQ(info.GetMaxPage(), 2u);
    // Installed only after BeginPrinting has counted the pages, so the failure strikes when page 2
    // loads its group. Opening a file is refused; for other calls the hook returns 0.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CreateFile" ? ERROR_ACCESS_DENIED : 0;
    });
    info.m_nCurPage = 2;
    // Drops what was recorded so far, so that the checks see page 2 alone.
    dc.Clear();
    root->Print(&dc, &info);
    // Removed before EndPrinting, which has to bring group 0 back.
    kq::SetFileFaultHook(nullptr);
    bool named = false;
    for (const kq::DrawCall& call : dc.CallsOf("TextOut"))
        named |= call.text == GroupName(2);
    EXPECT_TRUE(named) << "the header names the page's group";
    for (const kq::DrawCall& call : dc.CallsOf("TextOut"))
        EXPECT_NE(call.text, "P-P") << "no table of another group";
    EXPECT_EQ(dc.CallsOf("Polyline").size(), 0u) << "no waveform of another group";
    // The panes still hold another group's data, so they are hidden for this page; EndPrinting
    // must show them again, as checked below.
    EXPECT_FALSE(
        static_cast<CGPrimitive*>(root->FindDescendantById(IDG_PANE_CONTAINER))->GetState() &
        GS_VISIBLE);
    root->EndPrinting(&dc, &info);
    EXPECT_EQ(document->m_currentGroup, 0);
    EXPECT_TRUE(
        static_cast<CGPrimitive*>(root->FindDescendantById(IDG_PANE_CONTAINER))->GetState() &
        GS_VISIBLE);
}

TEST_F(GraphPrintTest, ColourModeAndTheCursorSpan) {
    Open("colour.kqd", 4);
    Build();
    document->m_cursorA = KQTime{kStartSeconds + 5, 0};
    document->m_cursorB = KQTime{kStartSeconds + 20, 0};
    root->OnNotify(8, document.get());
    root->OnNotify(9, document.get());
    const struct { int colour, range; } cases[] = {{1, 0}, {0, 0}, {1, 1}};
    std::vector<QImage> rendered;
    for (const auto& c : cases) {
        // Colour is held in two places, the option flag and the axes' switch, and the range in two
        // more: the root's option governs the cursor lines, the document's field the header's
        // text. Each pair is set together to keep the page consistent.
        SetPrintOptionFlag(c.colour);
        CGYAxis::SetColourPrinting(c.colour != 0);
        root->m_printOption = c.range;
        document->m_graphPrint.range = c.range;
        // Gives colour10, colour00 and colour11, so no job reads another's images.
        const std::string name = "colour" + std::to_string(c.colour) + std::to_string(c.range);
        const std::vector<QImage> pages = RenderPages(PrintToPdf(name + ".pdf"), TempPath(name));
        ASSERT_EQ(pages.size(), 1u);
        rendered.push_back(pages[0]);
    }
    EXPECT_GT(ColouredPixels(rendered[0]), 200) << "the channels in their colours";
    EXPECT_EQ(ColouredPixels(rendered[1]), 0) << "black and white only";
    // 0xFFFF00 is cyan as a COLORREF. The first and third jobs are both in colour and differ only
    // in the range, so missing lines in the third come from the range.
    EXPECT_GT(PixelsOf(rendered[0], 0xFFFF00), 20) << "the cursor lines";
    EXPECT_EQ(PixelsOf(rendered[2], 0xFFFF00), 0) << "between the cursors: no cursor lines";
}

TEST_F(GraphPrintTest, TheControlPanelAndStatisticsTablePrintWithTheGraph) {
    Open("tools.kqd");
    Build();
    MakeToolRoots();
    root->SetPrintedToolRoots(control, statistics);
    std::vector<std::string> texts = PageTexts(PrintToPdf("tools.pdf"));
    ASSERT_EQ(texts.size(), 1u);
    for (const char* text : {"Cursor A", "Value B - Value A", "P-P", "RMS", "Printed Group"})
        EXPECT_NE(texts[0].find(text), std::string::npos) << text << "\n" << texts[0];

    // A page per group: each page's panel and table show that page's
    // group, and the screen's group comes back at the end.
    root->m_printGroupMode = 1;
    // With 70 channels, CH00031 is in the first group and CH00070 in the last. Each must be on its
    // own page and absent from the other, or a panel or table was not refilled between pages.
    texts = PageTexts(PrintToPdf("toolgroups.pdf"));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].find("CH00070"), std::string::npos);
    EXPECT_NE(texts[0].find("CH00031"), std::string::npos);
    EXPECT_NE(texts[2].find("CH00070"), std::string::npos) << texts[2];
    EXPECT_EQ(texts[2].find("CH00031"), std::string::npos) << texts[2];
    // The last page's group has only 6 channels, so 32 rows show that the table was computed again
    // for the group on screen.
    EXPECT_EQ(statistics->GetCalculate()->GetRowCount(), 32);
}

} // namespace
