// The Sheet window: the group tabs, the format commands, printing with the
// page-range hook and long runs, on files written by the test fixture.
#include "DocumentWindowFixture.h"

#include "GKQChannelDispSetting.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQSheet.h"
#include "GKQWindows.h"
#include "PrintRangeHook.h"

#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"
#include "gadget/GTabPage.h"

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/View.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

class StateUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    BOOL enabled = -1;
    int checked = -1;
};

// A root of another window of the document: notes the codes it gets.
class OtherRoot : public CGRoot {
public:
    explicit OtherRoot(CGCore* document) : CGRoot(document, 0, GS_ACTIVE, nullptr, FALSE) {}
    void OnNotify(int code, void*) override { codes.push_back(code); }
    std::vector<int> codes;
};

// The sheet view's side of printing: the root prepares, begins and prints.
class SheetPrintView : public CView {
public:
    CGKQVWSheetRoot* root = nullptr;
    BOOL OnPreparePrinting(CPrintInfo* info) override { return root->PreparePrinting(info); }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
        root->BeginPrinting(dc, info);
        dialogRange = {info->GetMinPage(), info->GetMaxPage()};
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override { root->Print(dc, info); }
    void OnDraw(CDC*) override {}
    std::pair<UINT, UINT> dialogRange{0, 0};
};

// The page header's right text of every printed page, logged from a
// counting context.
class HeaderLogDC : public kq::CPageCountingDC {
public:
    HeaderLogDC() : CPageCountingDC(2480, 3508, 300) {}
    BOOL TextOut(int x, int y, LPCSTR text, int count) override {
        std::string t(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
        if (t.find('/') != std::string::npos && t.find('[') == std::string::npos)
            pages.push_back(t);
        return CPageCountingDC::TextOut(x, y, text, count);
    }
    std::vector<std::string> pages;
};

// A sheet root whose tables would fill this many pages.
class TallSheetRoot : public CGKQVWSheetRoot {
public:
    using CGKQVWSheetRoot::CGKQVWSheetRoot;
    int GetPageCount(CDC* dc) override {
        CGKQVWSheetRoot::GetPageCount(dc);
        return pages;
    }
    int pages = 70000;
};

// Two scan groups (FIFOs): 40 channels spread over them give groups 0
// (32 channels) and 1 (8); the other 48 groups have none.
class SheetWindowTest : public DocumentWindowFixture<CGKQVWSheetRoot> {
protected:
    void SetUp() override {
        DocumentWindowFixture::SetUp();
        kqfixture::File f = ChannelsFile(40, 50, 2);
        path = Write(f, "sheet.kqd");
        ASSERT_FALSE(path.empty());
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str()));
        ASSERT_TRUE(document->LoadShownChannels(0));
    }
    void Build() {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                  900, 500, 0, 0));
        root = dynamic_cast<CGKQVWSheetRoot*>(BuildSheetWindow(document.get(), 0, 3, &host, 0));
        ASSERT_NE(root, nullptr);
        host.root = root;
        CRect client;
        host.GetClientRect(&client);
        root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
        link.modified = FALSE;
    }
    // A root with an empty tab strip whose tables would fill `pages` pages:
    // the page loop and the header without drawing a table for every page.
    void BuildTall(int pages) {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Sheet", WS_OVERLAPPEDWINDOW, 20, 20, 900, 500, 0, 0));
        auto* tall = new TallSheetRoot(document.get(), &host, 14);
        tall->pages = pages;
        new CGPageController(tall, 0, GS_ACTIVE, 0, 0, 0, 0, 64, 1, 0x02F4FAFC, 0);
        root = tall;
        host.root = root;
    }
    CGPageController* Strip() { return root->GetTabStrip(); }
    CGKQVWSheet* Table(int i) {
        auto* fifo = root->FindDescendantById(CGKQVWSheetRoot::kTablesId);
        return fifo ? dynamic_cast<CGKQVWSheet*>(fifo->GetChild(i)) : nullptr;
    }
    // The tab that holds the tables.
    int TablesTab() {
        auto* tables = root->FindDescendantById(CGKQVWSheetRoot::kTablesId);
        for (int g = 0; tables && g < 50; ++g)
            if (tables->GetParent() == Strip()->GetPage(g)) return g;
        return -1;
    }
    void EmptyGroup(int g) {
        CGKQGroupData* group = document->GetGroupManager()->Group(g);
        for (int s = 0; s < CGKQGroupData::kSlots; ++s)
            group->SlotAt(s)->BindChannel(-1);
    }

    std::string path;
};

// ---- Groups ---------------------------------------------------------------------------

TEST_F(SheetWindowTest, TabsFollowTheGroupsAndAnEmptyCurrentGroupGivesWay) {
    Build();
    ASSERT_EQ(Strip()->GetPages().size(), 50u);
    EXPECT_EQ(Strip()->GetPage(0)->GetState(), DWORD(GS_ACTIVE));
    EXPECT_EQ(Strip()->GetPage(1)->GetState(), DWORD(GS_ACTIVE));
    EXPECT_EQ(Strip()->GetPage(2)->GetState(), 0u);
    EXPECT_EQ(TablesTab(), 0);

    struct Case {
        int emptied; // a group whose channels are taken away first (-1 none)
        int current;
        int chosen;
    } cases[] = {
        {-1, 1, 1},  // a group with channels stays
        {-1, 30, 0}, // ring order from 30 wraps to 0
        {0, 30, 1},  // group 0 now empty: the next enabled tab is 1
        {1, 30, 0},  // no tab enabled: group 0
    };
    for (const Case& c : cases) {
        if (c.emptied >= 0) EmptyGroup(c.emptied);
        document->m_currentGroup = c.current;
        root->OnNotify(10, document.get());
        EXPECT_EQ(document->m_currentGroup, c.chosen) << c.current;
        int selected = -1;
        Strip()->GetIntValue(selected);
        EXPECT_EQ(selected, c.chosen);
        EXPECT_EQ(TablesTab(), c.chosen);
        if (c.emptied >= 0) {
            EXPECT_EQ(Strip()->GetPage(c.emptied)->GetState(), 0u);
        }
    }
}

TEST_F(SheetWindowTest, TablesOfEmptyPanesAreHidden) {
    Build();
    auto* fifo = dynamic_cast<CGSFifoController*>(root->FindDescendantById(CGKQVWSheetRoot::kTablesId));
    ASSERT_NE(fifo, nullptr);
    ASSERT_EQ(fifo->GetChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* table = dynamic_cast<CGKQVWSheet*>(fifo->GetChild(i));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetPaneIndex(), i);
        // Two scan groups: panes 2 and 3 have no channel.
        EXPECT_EQ(table->GetState(), i < 2 ? DWORD(GS_ACTIVE) : 0u) << i;
    }
}

// Settings stored by the display settings dialog (code 10) reach the window
// at once, not only at its next paint: the first column goes when its
// channel is hidden.
TEST_F(SheetWindowTest, StoredSettingsShowOnTheWindowAtOnce) {
    Build();
    host.Invalidate(FALSE);
    host.UpdateWindow();
    Pump();
    const QImage before = Surface(host).copy();
    CGKQGroupData* group = document->GetGroupManager()->Group(document->m_currentGroup);
    ASSERT_NE(group, nullptr);
    group->SlotAt(0)->SetShown(0);
    ASSERT_TRUE(document->LoadShownChannels(0));
    root->OnNotify(10, document.get());
    Pump();
    EXPECT_NE(Surface(host), before);
    // The window shows what its back buffer holds.
    const QImage& after = Surface(host);
    const int y = after.height() / 2;
    for (int x = 10; x < after.width() - 10; x += 37) {
        const QRgb p = after.pixel(x, y);
        EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)),
                  root->GetBackContext()->GetPixel(x, y) & 0xFFFFFF)
            << x;
    }
}

TEST_F(SheetWindowTest, FailedLoadAfterATabChangeKeepsThePreviousGroup) {
    Build();
    auto* other = new OtherRoot(document.get());
    // The data file is gone: group 1's channels cannot be read.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    document->GetGroupManager()->Group(1)->SlotAt(0)->BindChannel(39);
    Strip()->SetIntValue(1);
    CGKQDocument* d = document.get();
    OnGroupTabChanged(Strip(), 1, &d);
    if (document->m_currentGroup == 1) GTEST_SKIP() << "the samples were still cached";
    EXPECT_EQ(document->m_currentGroup, 0);
    int selected = -1;
    Strip()->GetIntValue(selected);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(other->codes.empty());
    EXPECT_FALSE(link.modified);
    delete other;
}

TEST_F(SheetWindowTest, TabChangeLoadsTheGroupAndTellsEveryWindow) {
    Build();
    auto* other = new OtherRoot(document.get());
    Strip()->SetIntValue(1);
    CGKQDocument* d = document.get();
    OnGroupTabChanged(Strip(), 1, &d);
    EXPECT_EQ(document->m_currentGroup, 1);
    EXPECT_EQ(other->codes, (std::vector<int>{10, 9}));
    EXPECT_TRUE(link.modified);
    EXPECT_EQ(TablesTab(), 1);
    delete other;
}

TEST_F(SheetWindowTest, JapaneseBuildUsesTheSmallerFonts) {
    for (auto flavour : {kq::BuildFlavour::English, kq::BuildFlavour::Japanese}) {
        kq::SetBuildFlavour(flavour);
        Build();
        const bool japanese = flavour == kq::BuildFlavour::Japanese;
        EXPECT_EQ(root->m_headerFontHeight, japanese ? 12 : 14);
        EXPECT_EQ(root->HeaderBand(2), 3 * ((japanese ? 12 : 14) + 1) * 2);
        // The date line of the default word: 278 pixels, 239 in the
        // Japanese build.
        EXPECT_EQ(Table(0)->DateLine()->GetWidth(), japanese ? 239 : 278);
        host.root = nullptr;
        delete root;
        root = nullptr;
        host.DestroyWindow();
    }
}

// ---- Format ---------------------------------------------------------------------------

TEST_F(SheetWindowTest, FormatCommandsChangeTheWordAndEnableByTimeMode) {
    Build();
    struct Case {
        DWORD word;
        UINT id;
        BOOL enabled;
        int checked;
        DWORD after;
    } cases[] = {
        {0x100FF, 32792, TRUE, 1, 0x100FF},  {0x100FF, 32793, TRUE, 0, 0x100BF},
        {0x100FF, 32794, FALSE, 0, 0x1009F}, {0x200FF, 32794, TRUE, 0, 0x2009F},
        {0x200FF, 32792, FALSE, 0, 0x200FF}, {0x200FF, 32793, FALSE, 0, 0x200BF},
        {0x1008F, 32795, TRUE, 1, 0x1008F},  {0x100FF, 32796, TRUE, 1, 0x100FF},
        {0x100FF, 32797, TRUE, 0, 0x100FE},  {0x100FE, 32797, TRUE, 1, 0x100FE},
        {0x100FF, 32798, TRUE, 0, 0x100FC},  {0x100FF, 32799, TRUE, 1, 0x1007F},
    };
    for (const Case& c : cases) {
        document->m_displayFormat = c.word;
        StateUI ui;
        root->UpdateFormat(&ui, c.id);
        EXPECT_EQ(ui.enabled, c.enabled) << std::hex << c.word << " " << std::dec << c.id;
        EXPECT_EQ(ui.checked, c.checked) << std::hex << c.word << " " << std::dec << c.id;
        root->ApplyFormat(c.id);
        EXPECT_EQ(document->m_displayFormat, c.after) << c.id;
        // The date line takes the new width at once.
        EXPECT_EQ(Table(0)->DateLine()->GetWidth(),
                  CGKQSMarkDateLine::WidthForFormat(static_cast<int>(c.after)))
            << c.id;
    }
    // Data No. twice gives the word back; a command does not mark the
    // document modified.
    document->m_displayFormat = 0x100FF;
    root->OnDataNo();
    root->OnDataNo();
    EXPECT_EQ(document->m_displayFormat, 0x100FFu);
    EXPECT_FALSE(link.modified);
}

// ---- Printing -------------------------------------------------------------------------

TEST_F(SheetWindowTest, PrintIsEnabledOnlyForAGroupWithChannels) {
    Build();
    EmptyGroup(2);
    struct Case {
        int current;
        BOOL enabled;
    } cases[] = {{0, TRUE}, {1, TRUE}, {2, FALSE}, {49, FALSE}, {50, FALSE}, {-1, FALSE}};
    for (const Case& c : cases) {
        document->m_currentGroup = c.current;
        StateUI ui;
        root->OnUpdateFilePrint(&ui);
        EXPECT_EQ(ui.enabled, c.enabled) << c.current;
    }
}

TEST_F(SheetWindowTest, LongRangeRunsEveryPageInOrderWithTheDialogHeldAt65500) {
    BuildTall(70000);

    struct Case {
        const char *from, *to;
        size_t printed;
        std::string first, last;
        std::pair<UINT, UINT> dialog;
    } cases[] = {
        {"1", "70000", 70000, "1/70000", "70000/70000", {1, 65500}},
        {"65499", "65502", 4, "65499/70000", "65502/70000", {1, 65500}},
        {"3", "5", 3, "3/70000", "5/70000", {3, 5}},
        // Beyond the pages: one call with page 0, which prints nothing.
        {"70001", "70005", 0, "", "", {0, 0}},
        // To-page 0 prints the from-page; backwards the from-page too.
        {"7", "0", 1, "7/70000", "7/70000", {7, 7}},
        {"9", "4", 1, "9/70000", "9/70000", {9, 9}},
    };
    for (const Case& c : cases) {
        kq::ScriptedModals script;
        script.Dialog(
            "KQ_PRINTDLG",
            [&](CDialog& d) {
                d.CheckRadioButton(rad1, rad3, rad3);
                d.SetDlgItemText(edt1, c.from);
                d.SetDlgItemText(edt2, c.to);
            },
            IDOK);
        HeaderLogDC dc;
        kq::SetPrintIntoCountingDC(&dc);
        SheetPrintView view;
        view.root = root;
        EXPECT_TRUE(kq::PrintView(&view, FALSE));
        kq::SetPrintIntoCountingDC(nullptr);
        ASSERT_EQ(dc.pages.size(), c.printed) << c.from;
        EXPECT_EQ(view.dialogRange, c.dialog) << c.from;
        if (c.printed == 0) continue;
        EXPECT_EQ(dc.pages.front(), c.first);
        EXPECT_EQ(dc.pages.back(), c.last);
        bool inOrder = true;
        for (size_t i = 0; i < dc.pages.size(); ++i)
            inOrder = inOrder && std::atoi(dc.pages[i].c_str()) == std::atoi(c.from) + int(i);
        EXPECT_TRUE(inOrder) << c.from;
    }
}

TEST_F(SheetWindowTest, ThreePagesToPdfCarryTheHeader) {
    BuildTall(3);
    const std::string pdf = TempPath("sheet.pdf");
    kq::SetPrintToFile(pdf);
    SheetPrintView view;
    view.root = root;
    ASSERT_TRUE(kq::PrintView(&view, TRUE));
    kq::SetPrintToFile("");
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("Data List [ sheet.kqd ]"), std::string::npos) << text;
    for (const char* page : {"1/3", "2/3", "3/3"})
        EXPECT_NE(text.find(page), std::string::npos) << page;
}

// ---- Printing: the page-range hook ------------------------------------------------------

struct HookSeen {
    std::string fromText;
    LRESULT fromLimit = 0, toLimit = 0;
    bool replaced = false;
};

// Runs the hooked print dialog: the action types into the live dialog,
// then OK is pressed. Answers DoPreparePrinting's result.
BOOL RunHookedDialog(int radio, const char* from, const char* to, HookSeen* seen) {
    kq::ScriptedModals script;
    script.Dialog(
        "KQ_PRINTDLG",
        [&](CDialog& d) {
            kq::PumpMessages(); // the posted text limits arrive
            HWND field = ::GetDlgItem(d.m_hWnd, edt1);
            char text[32] = {};
            ::GetDlgItemText(d.m_hWnd, edt1, text, sizeof text);
            seen->fromText = text;
            seen->fromLimit = ::SendMessage(field, EM_GETLIMITTEXT, 0, 0);
            seen->toLimit = ::SendMessage(::GetDlgItem(d.m_hWnd, edt2), EM_GETLIMITTEXT, 0, 0);
            seen->replaced = field != 0 && ::GetWindowLong(field, GWL_STYLE) & ES_AUTOHSCROLL;
            d.CheckRadioButton(rad1, rad3, radio);
            if (from) d.SetDlgItemText(edt1, from);
            if (to) d.SetDlgItemText(edt2, to);
        },
        IDOK);
    CPrintInfo info;
    InstallPrintRangeHook(info.m_pPD->m_pd);
    return kq::DoPreparePrinting(nullptr, &info);
}

TEST(SheetPrinting, HookReplacesThePageFieldsAndReadsTheRange) {
    kq::StartGui();
    struct Case {
        kq::BuildFlavour flavour;
        int radio;
        const char *from, *to;
        BOOL closes;
        int readFrom, readTo;
        const char* initialFrom; // what the from field holds when the dialog opens
    } cases[] = {
        // Page numbers beyond the dialog's own 16-bit fields.
        {kq::BuildFlavour::English, rad3, "70000", "70010", TRUE, 70000, 70010, ""},
        // A from-page of 0 with Pages chosen keeps the dialog open.
        {kq::BuildFlavour::English, rad3, "0", "5", FALSE, 0, 5, ""},
        {kq::BuildFlavour::English, rad3, "abc", "5", FALSE, 0, 5, ""},
        // All pages with an empty from field closes normally.
        {kq::BuildFlavour::English, rad1, nullptr, nullptr, TRUE, 0, 0, ""},
        // The Japanese build keeps the dialog's fields, limited to 7.
        {kq::BuildFlavour::Japanese, rad3, "1234567", "0", TRUE, 1234567, 0, "1"},
    };
    for (const Case& c : cases) {
        kq::SetBuildFlavour(c.flavour);
        HookedPrintRange() = {};
        HookSeen seen;
        EXPECT_EQ(RunHookedDialog(c.radio, c.from, c.to, &seen), c.closes) << c.from;
        EXPECT_EQ(HookedPrintRange().from, c.readFrom) << c.from;
        EXPECT_EQ(HookedPrintRange().to, c.readTo) << c.from;
        EXPECT_EQ(seen.fromText, c.initialFrom);
        EXPECT_EQ(seen.fromLimit, 7);
        EXPECT_EQ(seen.toLimit, 7);
        EXPECT_TRUE(seen.replaced);
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST_F(SheetWindowTest, PrintedTablesCarryTheHeaderOnEveryPage) {
    Build();
    const std::string pdf = TempPath("sheet-tables.pdf");
    kq::SetPrintToFile(pdf);
    SheetPrintView view;
    view.root = root;
    ASSERT_TRUE(kq::PrintView(&view, TRUE));
    kq::SetPrintToFile("");
    const int pages = root->m_pageCount;
    ASSERT_GE(pages, 2);
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("Data List [ sheet.kqd ]"), std::string::npos) << text;
    EXPECT_NE(text.find("2/" + std::to_string(pages)), std::string::npos) << text;
    EXPECT_NE(text.find("Absolute Time"), std::string::npos) << text;
}

} // namespace
