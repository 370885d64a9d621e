// Print geometry: rects scaled from the screen, print origins and visible
// rects, the print scale of a printer context, and the root's print steps.
#include "GadgetTestUtil.h"

#include "platform/Print.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace gtest_gadget;

namespace {
// A context that reports a chosen vertical resolution.
struct PrinterDC : CDC {
    int dpi;
    explicit PrinterDC(int d) : dpi(d) {}
    // Only the vertical resolution is replaced, and other capabilities still come from the base
    // class.
    int GetDeviceCaps(int index) const override {
        return index == LOGPIXELSY ? dpi : CDC::GetDeviceCaps(index);
    }
};

// A root with a page count that the test sets and a counter of the pages it was asked to print.
struct PagedRoot : CGRoot {
    PagedRoot() : CGRoot(nullptr, 0, 3, nullptr, FALSE) {}
    int pages = 1;
    int printed = 0;
    int GetPageCount(CDC*) override { return pages; }
    void PrintPage(CDC*, CPrintInfo*) override { ++printed; }
};
} // namespace

// The results fit the resolution divided by 120, rounded down and never below 1: 240 gives 2 and
// 239 gives 1, while 96 and 0 would give 0 and are raised to 1.
TEST(Print, ScaleFromTheVerticalResolution) {
    PagedRoot root;
    struct Case {
        int dpi, scale;
    } cases[] = {{600, 5}, {300, 2}, {96, 1}, {240, 2}, {239, 1}, {0, 1}};
    for (const Case& c : cases) {
        PrinterDC dc(c.dpi);
        EXPECT_EQ(root.ComputePrintScale(&dc), c.scale) << c.dpi;
    }
}

// The job's last page is the root's page count: without it the print loop
// runs on to the dialog's default maximum of 65535 pages.
TEST(Print, BeginPrintingSetsTheScaleAndTheJobsLastPage) {
    PagedRoot root;
    PrinterDC dc(600);
    CPrintInfo info;
    EXPECT_EQ(root.BeginPrinting(&dc, &info), 1);
    EXPECT_EQ(info.GetMaxPage(), 1u);
    EXPECT_EQ(info.GetToPage(), 1u);
    // The scale is global, so it is read without the root, and the next BeginPrinting replaces it.
    EXPECT_EQ(GetPrintScale(), 5);
    root.pages = 4;
    PrinterDC low(96);
    // The same job info is used again, so both page limits must be overwritten, not merely set
    // once.
    EXPECT_EQ(root.BeginPrinting(&low, &info), 4);
    EXPECT_EQ(info.GetMaxPage(), 4u);
    EXPECT_EQ(info.GetToPage(), 4u);
    EXPECT_EQ(GetPrintScale(), 1);
    EXPECT_EQ(root.BeginPrinting(&low, nullptr), 4) << "a root may begin without a job";
}

TEST(Print, DefaultArrangementScalesScreenRects) {
    CGPrimitive top(nullptr, 0, 3, 0, 0, 200, 200);
    CGPrimitive child(&top, 1, 3, 10, 20, 100, 50);
    CGPrimitive hidden(&top, 2, 0, 1, 1, 1, 1);
    top.ArrangePrintTree(5);
    // All four edges are multiplied by 5: left 10 becomes 50 and right 110 becomes 550. The screen
    // rect stays as it was.
    EXPECT_EQ(child.GetPrintRect(), CRect(50, 100, 550, 350));
    EXPECT_TRUE(hidden.GetPrintRect().IsRectEmpty()) << "invisible gadgets are not arranged";
    EXPECT_EQ(child.GetRect(), CRect(10, 20, 110, 70));

    // Unlike SetRect, SetPrintRect takes a width and a height, so the same four numbers end at 15
    // here and at 10 below.
    child.SetPrintRect(5, 5, 10, 10);
    EXPECT_EQ(child.GetPrintRect(), CRect(5, 5, 15, 15));
    child.SetRect(5, 5, 10, 10);
    EXPECT_EQ(child.GetRect(), CRect(5, 5, 10, 10));
    child.MovePrintTo(100, 0);
    EXPECT_EQ(child.GetPrintRect(), CRect(100, 0, 110, 10));
}

// The screen rects are all empty, which shows that the print walk relies on the print rects alone.
TEST(Print, OriginsVisibleRectsAndTheTreeWalk) {
    struct Printer : Probe {
        using Probe::Probe;
        void DrawPrint(CDC*, CPrintInfo*) override { Note("print"); }
    };
    Log log;
    Printer top(nullptr, 0, 3, 0, 0, 0, 0, &log);
    Printer mid(&top, 1, 3, 0, 0, 0, 0, &log);
    Printer leaf(&mid, 2, 3, 0, 0, 0, 0, &log);
    Printer away(&top, 3, 3, 0, 0, 0, 0, &log);
    top.SetPrintRect(0, 0, 1000, 1000);
    mid.SetPrintRect(100, 200, 300, 300);
    leaf.SetPrintRect(250, 10, 100, 50);
    away.SetPrintRect(2000, 0, 10, 10);
    CPoint origin;
    leaf.GetPrintOriginInRoot(origin);
    EXPECT_EQ(origin, CPoint(100, 200));
    CRect r;
    leaf.GetPrintRectInRoot(r);
    EXPECT_EQ(r, CRect(350, 210, 450, 260));
    // leaf starts at 100 + 250 = 350 and would end at 450, but mid ends at 100 + 300 = 400 and
    // cuts it there.
    leaf.GetPrintVisibleRect(r);
    EXPECT_EQ(r, CRect(350, 210, 400, 260));

    // No context is needed because DrawPrint only writes to the log. The last child lies at x
    // 2000, outside top's 1000, so it is skipped.
    top.PrintTree(nullptr, nullptr);
    EXPECT_EQ(log, (Log{"0:print", "1:print", "2:print"})) << "last child first, cut-off skipped";
}

// Without the flag, Print leaves PrintPage uncalled, so the counter stays 0.
TEST(Print, RootPrintsItsPageOnlyWithThePagePrintFlag) {
    PagedRoot root;
    root.SetPrintRect(0, 0, 100, 100);
    root.Print(nullptr, nullptr);
    EXPECT_EQ(root.printed, 0);
    root.m_pagePrint = 1;
    root.Print(nullptr, nullptr);
    EXPECT_EQ(root.printed, 1);
    EXPECT_EQ(root.GetRootPrintOption(), 0);
    root.m_printOption = 2;
    CGPrimitive child(&root, 1, 3, 0, 0, 1, 1);
    // The option is read from the root, so a child reports the root's value.
    EXPECT_EQ(child.GetRootPrintOption(), 2);
}
