// Tab pages: tab widths and the strip layout, scrolling the strip by the
// arrows and into view, selecting by a tab click, captions cut to whole
// characters, and moving the shared content.
#include "StandardFixture.h"

#include "platform/GdiRecording.h"

#include <algorithm>
#include <cstring>

using namespace gtest_gadget;

namespace {

// A controller with pages of the given tab widths (font height 12), each
// holding a Probe content whose id is 100 + the page's index.
CGPageController* MakeTabs(CGCore* parent, int width, std::initializer_list<int> tabWidths,
                           Log* log = nullptr, int limit = 0, int shared = 0) {
    // Everything built here hangs under the given parent: the controller takes id 2 at (0, 0), 140
    // high, and the pages and their contents go below it. Nothing is arranged yet, so a caller
    // must call ArrangeTree or paint before reading rectangles.
    auto* c =
        new CGPageController(parent, 2, GS_ACTIVE, 0, 0, width, 140, limit, 1, 0x02A0A0A0, shared);
    c->CreateTabScrollButtons(1);
    int i = 0;
    // Page i gets id 10 + i, so the tests can address pages by index while events and log entries
    // name ids.
    for (int w : tabWidths) {
        auto* page = new CGTabPage(c, 10 + i, GS_ACTIVE, w, 12, "Page");
        auto* content = new Probe(page, 100 + i, GS_ACTIVE, 0, 0, 0, 0, log);
        // Each content gets its own fill, so one pixel tells which page was drawn: BackPixel masks
        // off the high byte, leaving 0x102030 for page 0 and 0x102031 for page 1.
        content->m_fill = 0x02102030 + static_cast<COLORREF>(i);
        ++i;
    }
    return c;
}

class TabPageTest : public StandardFixture {};

} // namespace

// Follows a tab's width through three stages: the constructor's width, the need measured by
// GetNeededTabWidth, and the common width that arranging gives to all tabs.
TEST(TabPages, TabWidthsFollowTheCaptionAndTheLimit) {
    // Declared before the gadgets so that it is destroyed after them, since locals go in reverse
    // order.
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 200, 0, 0, 0);
    auto* c = new CGPageController(&top, 2, GS_ACTIVE, 0, 0, 400, 200, 64, 1, 0x02A0A0A0, 0);
    const char* captions[] = {"abcd", "abcdef", "abcdefghij"};
    // The expected widths come to 6 pixels a character plus 6 when constructed and plus 7 when
    // needed: "abcd" gives 24 + 6 = 30 and 24 + 7 = 31.
    struct Case {
        int constructed, needed;
    } cases[] = {{30, 31}, {42, 43}, {66, 67}};
    std::vector<CGTabPage*> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(new CGTabPage(c, 10 + i, GS_ACTIVE, 0, 12, captions[i]));
        EXPECT_EQ(pages[i]->m_tabWidth, cases[i].constructed) << captions[i];
        EXPECT_EQ(pages[i]->GetNeededTabWidth(), cases[i].needed) << captions[i];
    }
    // A width passed to the constructor is kept as it is, while 0 asks for one from the caption:
    // five characters give 5 * 6 + 6 = 36.
    CGTabPage fixed(nullptr, 0, GS_ACTIVE, 50, 12, "abcde");
    CGTabPage sized(nullptr, 0, GS_ACTIVE, 0, 12, "abcde");
    EXPECT_EQ(fixed.m_tabWidth, 50);
    EXPECT_EQ(sized.m_tabWidth, 36);

    // The widest need is 67, above the controller's limit of 64, so all three tabs become 64 wide,
    // start at 0, 64 and 128, and fill 192 pixels.
    c->ArrangeTree();
    EXPECT_EQ(c->m_stripHeight, 20);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i]->m_tabWidth, 64) << "min(limit, widest need)";
        EXPECT_EQ(pages[i]->m_tabOffset, 64 * i);
        EXPECT_EQ(pages[i]->GetRect(), CRect(0, 0, 400, 200)) << "every page covers the controller";
    }
    EXPECT_EQ(c->m_tabAreaWidth, 192);

    // Without the long caption every tab takes the widest remaining need;
    // notification 4 re-arranges.
    pages[2]->SetState(0);
    // The widest need left is 43, from "abcdef", which is below the limit. The hidden page is
    // given that width too, but the tab area counts just the two shown tabs, 2 * 43 = 86.
    c->OnNotify(4, nullptr);
    EXPECT_EQ(pages[0]->m_tabWidth, 43);
    EXPECT_EQ(pages[2]->m_tabWidth, 43);
    EXPECT_EQ(c->m_tabAreaWidth, 86) << "hidden pages take no room";

    // The content lies inside the card, below the strip, also for print.
    auto* content = new CGGroup(pages[0], 5, GS_ACTIVE, 0, 0, 0, 0, 0, 0, 0);
    pages[0]->ArrangeTree();
    EXPECT_EQ(content->GetRect(), CRect(3, 23, 397, 197));
    // The controller has to pass the print size on to its pages before a page can arrange its own
    // content. In print the content takes the full 300 by 150, without the inset and strip of the
    // screen layout.
    c->SetPrintSize(300, 150);
    c->ArrangePrintChildren(1);
    pages[0]->ArrangePrintChildren(1);
    EXPECT_EQ(pages[1]->GetPrintRect().Size(), CSize(300, 150));
    EXPECT_EQ(content->GetPrintRect(), CRect(0, 0, 300, 150));
}

TEST(TabPages, StripScrollsTheSelectedTabIntoViewAndBack) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 200, 0, 0, 0);
    // Five tabs of 60 need 300 pixels but the strip has 200, so two 15-pixel arrows appear at its
    // right end and leave 200 - 30 = 170 for tabs.
    CGPageController* c = MakeTabs(&top, 200, {60, 60, 60, 60, 60});
    c->ArrangeTree();
    EXPECT_EQ(c->m_rightArrow->GetRect(), CRect(185, 0, 200, 15));
    EXPECT_EQ(c->m_leftArrow->GetRect(), CRect(170, 0, 185, 15));
    EXPECT_EQ(c->m_rightArrow->GetState(), DWORD(GS_ACTIVE));
    EXPECT_EQ(c->m_tabAreaWidth, 170);
    EXPECT_EQ(c->m_firstShown, 0);

    // The steps share one controller, and each starts from the scroll position the last one left,
    // so their order matters. At width 200 the area of 170 holds two tabs, giving first tab 3. At
    // 260 the area of 230 holds three (180) but not four (240), giving 2. At 400 all 300 pixels
    // fit.
    struct Step {
        int select, width, firstShown;
        const char* why;
    } steps[] = {
        {4, 200, 3, "forward until the last tab fits"},
        {4, 260, 2, "back as far as the last tab stays in view"},
        {1, 260, 1, "a tab before the first shown becomes the first"},
        {1, 400, 0, "everything fits: no scrolling, no arrows"},
    };
    for (const Step& s : steps) {
        c->SetIntValue(s.select);
        c->SetSize(s.width, 140);
        // The scroll position is read after this call, when both the new selection and the new
        // width are in place.
        c->ArrangeTree();
        EXPECT_EQ(c->m_firstShown, s.firstShown) << s.why;
        EXPECT_EQ(c->GetFirstShownTab(), c->GetPage(s.firstShown)) << s.why;
    }
    EXPECT_EQ(c->m_leftArrow->GetState(), 0u);
    EXPECT_EQ(c->GetPage(-1), c->GetPage(1)) << "a negative index names the selected page";
    EXPECT_EQ(c->GetPage(5), nullptr);

    // The tab rectangle follows the scrolled strip.
    c->SetSize(200, 140);
    c->SetIntValue(4);
    c->ArrangeTree();
    CRect tab;
    c->GetPage(4)->GetTabRect(tab);
    EXPECT_EQ(tab, CRect(60, 0, 120, 20));
    EXPECT_EQ(c->GetPage(4)->IsCurrentPage(), 1);
    EXPECT_EQ(c->GetPage(3)->IsCurrentPage(), 0);
}

// Calls the root's mouse and timer handlers directly, so the repeat steps need no waiting. Page 0
// stays selected throughout, which also shows that scrolling by arrow may move the selected tab
// out of view.
TEST_F(TabPageTest, ArrowsScrollTheStripWhileHeld) {
    CGPageController* c = MakeTabs(root, 200, {60, 60, 60, 60, 60});
    Paint();
    ASSERT_EQ(c->m_tabAreaWidth, 170);
    // x = 190 is inside the right arrow, which spans 185 to 200; the left arrow, pressed further
    // down at 175, spans 170 to 185.
    root->OnLButtonDown(0, 190, 7);
    EXPECT_EQ(c->m_firstShown, 1) << "the press steps once";
    // With tab 3 first, tabs 3 and 4 take 120 of the 170 pixels, so the last repeat leaves the
    // position at 3.
    for (int expected : {2, 3, 3}) {
        root->OnTimer(GRT_REPEAT);
        EXPECT_EQ(c->m_firstShown, expected) << "stops once the last tab fits";
    }
    root->OnLButtonUp(0, 190, 7);
    // The release must end the repeat, or the strip would go on scrolling with no button held.
    EXPECT_EQ(GetRepeatTimerId(), 0u);

    // Windows reports a quick second press as a double click, so the arrow has to treat it like a
    // press: it steps from 3 to 2 at once and then repeats down to 0, where it stays.
    root->OnLButtonDblClk(0, 175, 7);
    EXPECT_EQ(c->m_firstShown, 2);
    for (int expected : {1, 0, 0}) {
        root->OnTimer(GRT_REPEAT);
        EXPECT_EQ(c->m_firstShown, expected);
    }
    root->OnLButtonUp(0, 175, 7);
    int selected = -1;
    EXPECT_EQ(c->GetIntValue(selected), 0);
    EXPECT_EQ(selected, 0) << "the arrows never change the selection";
}

// The tabs cover 0 to 40, 40 to 80 and 80 to 120 of the strip. Page 2 is visible but not active,
// and all contents write to one log, so a draw or press reaching the wrong page would show up
// there.
TEST_F(TabPageTest, ClickingATabSelectsItsPageWithEvents) {
    Log log;
    CGPageController* c = MakeTabs(root, 200, {40, 40, 40}, &log);
    // Listens on the controller, whose id is 2, so the recorded events begin with "2/" whichever
    // tab was clicked.
    c->AddCallback(GEV_BEFORE_COMMIT, RecordFired, 0, nullptr);
    c->AddCallback(GEV_CHANGED, RecordFired, 0, nullptr);
    c->GetPage(2)->SetState(GS_VISIBLE);
    Paint();
    EXPECT_EQ(log, (Log{"100:draw"})) << "only the selected page is drawn as a tree";
    EXPECT_EQ(BackPixel(50, 60), 0x102030u);

    // The selecting click comes last because the selection carries over from case to case; the
    // first three rely on page 0 still being selected.
    struct Click {
        int x;
        int selected;
        std::vector<std::string> events;
        const char* why;
    } clicks[] = {
        {20, 0, {}, "the selected tab fires nothing"},
        {100, 0, {}, "a disabled page's tab is no tab to hit"},
        {150, 0, {}, "beyond the last tab"},
        {60, 1, {"2/7", "2/1"}, "another tab: 7, then 1"},
    };
    for (const Click& k : clicks) {
        // Cleared for each click so that the comparison covers the events of that click alone.
        FiredEvents().clear();
        root->OnLButtonDown(0, k.x, 8);
        root->OnLButtonUp(0, k.x, 8);
        EXPECT_EQ(FiredEvents(), k.events) << k.why;
        int selected = -1;
        c->GetIntValue(selected);
        EXPECT_EQ(selected, k.selected) << k.why;
    }
    auto contentOf = [&](int page) {
        return static_cast<CGPrimitive*>(c->GetPage(page)->GetFirstChild());
    };
    EXPECT_EQ(contentOf(1)->GetState(), DWORD(GS_ACTIVE));
    EXPECT_EQ(contentOf(0)->GetState(), 0u) << "other pages' content is hidden";
    EXPECT_EQ(BackPixel(50, 60), 0x102031u) << "the new page is shown";

    // A press below the strip goes to the selected page's content.
    log.clear();
    root->OnLButtonDown(0, 50, 60);
    root->OnLButtonUp(0, 50, 60);
    EXPECT_EQ(log, (Log{"101:down@50,60", "101:up@50,60"}));
}

// Exercises the two ways a tab deals with a long caption, first a smaller font and then a cut
// prefix with three dots, and after that the cutting function itself without dots.
TEST(TabPages, LongCaptionsShrinkAndOnlyThenEndInDotsOnAWholeCharacter) {
    // The Japanese flavour makes 0x82 the first byte of a two-byte character. It has to be set
    // before the captions are cut, or the bytes would count as single characters.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    // 6 pixels a byte at height 12, 4 at the smallest caption height 9: in
    // a tab 40 wide the caption rectangle is 33 wide and the 7 bytes fit
    // whole in the smaller size.
    {
        CGTabPage roomy(nullptr, 1, GS_ACTIVE, 40, 12, "A\x82\xa0\x82\xa2\x82\xa4");
        kq::CRecordingDC rec;
        roomy.DrawTab(&rec, 0x02C0C0C0, 0x02FFFFFF, 0x02808080);
        std::string drawn;
        // Keeps the text of the last call that carries any, which is the caption as drawn.
        for (const kq::DrawCall& call : rec.Calls())
            if (!call.text.empty()) drawn = call.text;
        EXPECT_EQ(drawn, "A\x82\xa0\x82\xa2\x82\xa4");
    }
    // A tab 34 wide: the rectangle is 27 wide, too narrow even at height 9,
    // and the prefix may take 21. Byte-wise "A" and one and a half
    // characters would fit.
    CGTabPage page(nullptr, 1, GS_ACTIVE, 34, 12, "A\x82\xa0\x82\xa2\x82\xa4");
    kq::CRecordingDC rec;
    // At height 12 the prefix "A" plus one double-byte character takes 3 * 6 = 18 of the 21
    // pixels; a second such character would need 30.
    page.DrawTab(&rec, 0x02C0C0C0, 0x02FFFFFF, 0x02808080);
    std::string drawn;
    for (const kq::DrawCall& call : rec.Calls())
        if (!call.text.empty()) drawn = call.text;
    EXPECT_EQ(drawn, "A\x82\xa0");
    std::vector<std::pair<int, int>> dots;
    // The dots are recorded as filled rectangles of 1 by 1 pixel and not as text, so they are
    // picked out by size. They start 2 pixels after the prefix, 3 + 18 + 2 = 23, and follow every
    // 2 pixels.
    for (const kq::DrawCall& call : rec.CallsOf("FillRect"))
        if (call.args[2] - call.args[0] == 1 && call.args[3] - call.args[1] == 1)
            dots.emplace_back(call.args[0], call.args[1]);
    // Left 3, prefix 18 wide; y = (20 - 12) / 2 + 12 with the page's own strip.
    EXPECT_EQ(dots, (std::vector<std::pair<int, int>>{{23, 16}, {25, 16}, {27, 16}}));

    // FitTextToWidth cuts the string in place and returns the width of what is left. Width 20
    // holds three 6-pixel letters, 18 in all; a double-byte character needs 12, so width 11 leaves
    // an empty string and 0.
    struct Fit {
        const char* text;
        int width;
        const char* kept;
        int keptWidth;
    } fits[] = {
        {"abcdef", 20, "abc", 18},
        {"ab", 100, "ab", 12},
        {"\x82\xa0z", 11, "", 0},
        {"\x82\xa0z", 12, "\x82\xa0", 12},
    };
    CFont font;
    font.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
    // No font is passed to the calls below, so they measure in the one selected here.
    rec.SelectObject(&font);
    for (const Fit& f : fits) {
        CString text(f.text);
        EXPECT_EQ(FitTextToWidth(&rec, f.width, text), f.keptWidth) << f.text;
        EXPECT_STREQ(text, f.kept) << f.text;
    }
    // A plain TEST has no fixture TearDown to restore the flavour, so it is set back here for the
    // tests that run afterwards.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

// Measured in the installed faces: a caption wider than its tab takes the
// room the strip has left, and only that room.
TEST_F(TabPageTest, TabsGrowIntoTheFreeStripToShowTheirCaptions) {
    // Both tabs are constructed 30 wide. A strip of 400 has 340 pixels to spare for the first
    // caption, while a strip of 60 is already full and its caption stays cut.
    struct Case {
        int stripWidth;
        bool whole; // the first caption fits its tab after the arrangement
    } cases[] = {{400, true}, {60, false}};
    for (const Case& k : cases) {
        // Hides the fixture's member of the same name; each case builds and drops its own tree.
        CGRootMaster master(nullptr, 0);
        master.CreateManagers();
        CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 200, 0, 0, 0);
        auto* c =
            new CGPageController(&top, 2, GS_ACTIVE, 0, 0, k.stripWidth, 140, 0, 1, 0x02A0A0A0, 0);
        auto* all = new CGTabPage(c, 10, GS_ACTIVE, 30, 14, "All channels");
        auto* two = new CGTabPage(c, 11, GS_ACTIVE, 30, 14, "Two");
        c->ArrangeTree();
        const int text = TextWidthInFont(all->m_font, "All channels");
        // Guards the premise: if the installed font drew the caption within 30 pixels, the tab
        // would have no need to grow and the case would prove nothing.
        ASSERT_GT(text, 30);
        // 7 is the part of a tab's width that its caption cannot use, as in the test above where a
        // 40-pixel tab leaves 33.
        EXPECT_EQ(all->m_tabWidth - 7 >= text, k.whole) << k.stripWidth;
        // Growing may fill the strip but not overrun it; 60 is the sum of the two constructed
        // widths.
        EXPECT_LE(all->m_tabWidth + two->m_tabWidth, std::max(60, k.stripWidth));
        EXPECT_EQ(two->m_tabOffset, all->m_tabWidth);
    }
}

TEST(TabPages, FittingWithDotsKeepsWholeCharacters) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    // 6 pixels a byte at height 12; "..." takes 18.
    struct Fit {
        const char* text;
        int width;
        const char* left;
    } fits[] = {
        {"abcdef", 30, "ab..."},
        {"abcdef", 36, "abcdef"},
        {"abcdef", 23, ""},
        {"\x82\xa0zzzz", 29, ""},
        {"\x82\xa0zzzz", 30, "\x82\xa0..."},
    };
    CFont font;
    font.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
    kq::CRecordingDC rec;
    for (const Fit& f : fits) {
        CString text(f.text);
        // Passing a font is what sets this call apart from the earlier ones that cut without dots;
        // the recording context has no font selected.
        const int width = FitTextToWidth(&rec, f.width, text, &font);
        EXPECT_STREQ(text, f.left) << f.text << " in " << f.width;
        EXPECT_EQ(width, 6 * static_cast<int>(std::strlen(f.left))) << f.text;
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

// With the controller's last argument set to 1, a single content serves all pages and is given a
// new parent whenever the selection changes.
TEST(TabPages, SharedContentMovesToTheSelectedPage) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 200, 0, 0, 0);
    auto* c = new CGPageController(&top, 2, GS_ACTIVE, 0, 0, 400, 200, 0, 1, 0x02A0A0A0, 1);
    std::vector<CGTabPage*> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(new CGTabPage(c, 10 + i, GS_ACTIVE, 0, 12, "Tab"));
    auto* content = new Probe(pages[0], 100, GS_ACTIVE, 0, 0, 0, 0);
    content->m_value = "kept";
    c->ArrangeTree();

    // The steps run in order on one controller. Pages 0 to 2 exist, so 7 and -1 must leave both
    // selection and parent alone, although GetPage takes a negative index as the selected page.
    struct Step {
        int index, selected, holder;
        const char* why;
    } steps[] = {
        {2, 2, 2, "moves to the new page"},
        {2, 2, 2, "the same index changes nothing"},
        {7, 2, 2, "an index naming no page keeps selection and content"},
        {-1, 2, 2, "nor does a negative one"},
        {0, 0, 0, "and back"},
    };
    for (const Step& s : steps) {
        c->SetIntValue(s.index);
        int selected = -1;
        c->GetIntValue(selected);
        EXPECT_EQ(selected, s.selected) << s.why;
        EXPECT_EQ(content->GetParent(), pages[static_cast<size_t>(s.holder)]) << s.why;
        // Counting the children of all pages shows that the content was moved, not copied: its
        // holder has one child and the others none.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pages[static_cast<size_t>(i)]->GetChildCount(), i == s.holder ? 1 : 0)
                << s.why;
    }
    EXPECT_EQ(content->GetState(), DWORD(GS_ACTIVE));
    EXPECT_STREQ(content->m_value, "kept");
}

TEST_F(TabPageTest, PageHelpShowsOverItsTabOnly) {
    CGPageController* c = MakeTabs(root, 200, {40, 40});
    c->GetPage(0)->SetHelpText("First\nFirst page");
    c->GetPage(1)->SetHelpText("Second\nSecond page");
    Paint();
    host.SetActiveWindow();
    Pump();
    HWND hostWnd = host.m_hWnd;
    // The test window is offscreen, so the lookup of the window under the pointer is made to
    // answer with the host for any point.
    kq::OverrideWindowFromPoint([hostWnd](POINT) { return hostWnd; });
    root->OnMouseDrag(0, 60, 8);
    EXPECT_EQ(root->GetToolTipGadget(), c->GetPage(1)) << "over the second tab";
    // Pages cover the whole controller and not just their tabs, so the help has to be tied to the
    // tab's rectangle; this point is inside both pages but on no tab.
    root->OnMouseDrag(0, 60, 80);
    EXPECT_EQ(root->GetToolTipGadget(), nullptr)
        << "over the body the selected page is entered without its help";
}
