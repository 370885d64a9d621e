// One table of the places where VistaroJ differs from VistaroE in the
// landed windows, each value read from the code that takes it, run in both
// builds from this one binary: the English column catches Japanese values
// leaking into VistaroE and the other way round.
// The data model's headers come before Qt's, whose "slots" would clash.
#include "ModelFixture.h"

#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "ConversionDetailsDialog.h"
#include "FileInformationDialog.h"
#include "GDetailRoot.h"
#include "GKQCalculate.h"
#include "GKQCursorControl.h"
#include "GKQGraphRoot.h"
#include "GKQList.h"
#include "GKQMarkDataManager.h"
#include "GKQMarkManager.h"
#include "GKQPrintHeader.h"
#include "GKQSheet.h"
#include "GKQSheetRoot.h"
#include "GKQVWRootMaster.h"
#include "GKQWindows.h"
#include "GRMCReportDocument.h"
#include "GRMVPages.h"
#include "GRMVRoots.h"
#include "GRMVSheets.h"
#include "GWave.h"
#include "GWaveParts.h"
#include "ListExport.h"
#include "PrintRangeHook.h"
#include "SaveAsDialog.h"
#include "ViewerResource.h"

#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSMeters.h"
#include "gadget/GSheet.h"

#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/GdiRecording.h"
#include "platform/Loop.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"
#include "platform/Resources.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using namespace modeltest;

namespace {

// A report of two channels with one daily block: a status line and one
// value line named `dataKind`.
std::string ReportText(const std::string& dataKind) {
    // A tab-separated report whose channels 1001 and 1002 carry the values 1 and 2. The kind's
    // name goes in as the first field of the value line, so "Ave" gives the line Ave, 1, 2 under
    // the status line.
    return "TOVK\nReport Data\tV01.00\nModel\tKQ400\nSerial No.\tSN0042\nUnit No.\t7\n"
           "Start Time\t2026/03/01 08:00:00\nCh\t1001\t1002\nTag\tT1\tT2\nUnit\tV\tV\n"
           "Data Type\tDaily\nTime\t2026/03/01 00:00:00\nStatus\tOK\tOK\n" +
           dataKind + "\t1\t2\n";
}

// Holds one loaded document that every window row shares, with the build switched between
// readings. InWindow and ReportLook build their view anew on each call, after the build has been
// chosen, and hand the reading back as text. A view kept from an earlier row could still carry the
// other build's sizes.
class FlavourTable : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The build is a setting of the whole process, so a known one is chosen before the
        // managers and the document are made. The test's own loop changes it later.
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        // Answers message boxes with OK, so that one raised while loading or building does not
        // wait for a user.
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
        // The print header row looks for this same file name among the drawn texts. Change one and
        // the other must follow, or that row reads "none" for the value's place.
        const std::string path = Write(ChannelsFile(4, 50), "flavours.kqd");
        ASSERT_FALSE(path.empty());
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str()));
        ASSERT_TRUE(document->LoadAlarms(path.c_str()));
        ASSERT_TRUE(document->LoadShownChannels(0));
        // The one mark the table needs: FirstFlag finds its flag on pane 0's graph, and both mark
        // flag rows read their fonts from it. Without it they would answer "none".
        ASSERT_EQ(document->GetMarkManager()->AddMark(-1, kStartSeconds + 1, 0, "flag", 0x020000FF,
                                                      GMS_CENTER),
                  0);
    }
    void TearDown() override {
        // Released in reverse order of creation, with the message box hook still in place in case
        // either raises a box on its way out. If an assertion in SetUp failed, the pointers may be
        // null, which reset accepts.
        document.reset();
        master.reset();
        kq::SetMessageBoxHook(nullptr);
        // The table's last pass leaves the Japanese build set, which would carry over into later
        // tests in this process.
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        GuiFixture::TearDown();
    }

    // A window of the document in a host of its own, built in the current
    // build; the answer of `read` on its root.
    std::string InWindow(CGKQRoot* (*build)(CGKQDocument*, int, DWORD, CWnd*, int),
                         const std::function<std::string(CGPrimitive*)>& read) {
        gtest_gadget::RootHost host;
        EXPECT_TRUE(host.CreateEx(0, nullptr, "W", WS_OVERLAPPEDWINDOW, 20, 20, 1000, 700, 0, 0));
        CGKQRoot* root = build(document.get(), 0, 3, &host, 0);
        EXPECT_NE(root, nullptr);
        // The empty answer matches no expected value, so the row fails too and not just the check
        // above.
        if (!root) return {};
        auto* gadget = dynamic_cast<CGPrimitive*>(root);
        host.root = dynamic_cast<CGRoot*>(root);
        // The reading is taken as a string while the gadgets are alive. It must not point into the
        // tree, which is deleted before the answer is returned.
        const std::string value = read(gadget);
        // The host lets go of the root before it is deleted, since destroying the host window
        // below can still send messages that would reach a dangling pointer.
        host.root = nullptr;
        delete root;
        host.DestroyWindow();
        return value;
    }
    // The answer of `read` on the daily page's table of a report view built
    // in the current build.
    std::string ReportLook(const std::function<std::string(CGKQSheet*)>& read) {
        const std::string path = TempPath("flavour-report.rpz");
        FILE* f = std::fopen(path.c_str(), "wb");
        // The early answers "no file", "no root" and "no page" match no expected value, so a step
        // that fails shows up by name in the row's failure message.
        if (!f) return "no file";
        const std::string text = ReportText("Ave");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        CGRMCReportDocument report(master.get(), 0, &link);
        EXPECT_EQ(report.LoadFile(path.c_str()), 1);
        CGRKQReportRoot* root =
            BuildReportView(&report, 0, 3, nullptr, TRUE, 900, 600, ReportCaptionList(3));
        if (!root) return "no root";
        std::string value = "no page";
        // The report's single block is the daily one, so its page is taken from index 0. If there
        // are no pages or the page has no sheet, the answer stays "no page".
        if (CGPageController* pages = root->GetPages(); pages && !pages->GetPages().empty())
            if (CGKQSheet* sheet =
                    static_cast<CGReportTabDataArea*>(pages->GetPages()[0])->GetSheet())
                value = read(sheet);
        // The view goes before the local report document it was built on, which is destroyed on
        // return.
        delete root;
        return value;
    }
    // A missing gadget and one that is not a CGPrimitive both give "none", as the cast of a null
    // pointer is null.
    static std::string Width(CGPrimitive* root, int id) {
        auto* g = dynamic_cast<CGPrimitive*>(root->FindDescendantById(id));
        return g ? std::to_string(g->GetWidth()) : "none";
    }

    // Declared first and so destroyed last: the document and each report document are given its
    // address.
    NotedLink link;
    std::unique_ptr<CGRootMaster> master;
    std::unique_ptr<CGKQDocument> document;
};

std::string Size(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

std::string FontHeight(CGFont* font) {
    return font ? std::to_string(font->GetDescription().lfHeight) : "none";
}

// The first value column of the Sheet window's first table.
CGSMeters* FirstSheetColumn(CGPrimitive* root) {
    auto* tables = root->FindDescendantById(CGKQVWSheetRoot::kTablesId);
    auto* table = tables ? dynamic_cast<CGKQVWSheet*>(tables->GetChild(0)) : nullptr;
    if (!table) return nullptr;
    return dynamic_cast<CGSMeters*>(table->FindDescendantOfKind(GRECORD(CGSMeters)));
}

// The first mark flag on pane 0's trend graph.
CGKQMark* FirstFlag(CGPrimitive* root) {
    auto* container = static_cast<CGPrimitive*>(root->FindDescendantById(IDG_PANE_CONTAINER));
    for (int n = 0; container && n < container->GetChildCount(); ++n) {
        auto* wave = dynamic_cast<CGKQWave*>(container->GetChild(n));
        // Other panes are skipped, so a flag shown there cannot be taken for pane 0's.
        if (!wave || wave->GetPaneIndex() != 0) continue;
        auto* strip = static_cast<CGPrimitive*>(wave->GetTrendGraph()->GetMarkStrip());
        for (int i = 0; strip && i < strip->GetChildCount(); ++i)
            if (auto* flag = dynamic_cast<CGKQMark*>(strip->GetChild(i))) return flag;
    }
    return nullptr;
}

// The Graph window's print header at scale 1 with the file name alone:
// where its ":" and its value stand, and the value's font height.
std::string PrintHeaderPlaces(CGKQGraphRoot* root, const std::string& fileName) {
    // The print rectangles are set and the tree arranged before drawing, because the places are
    // read back from the recorded text calls. Scale 1 keeps them unenlarged: in the English build
    // 168 and 196 are 12 and 14 times the font height 14, in the Japanese one 144 and 168 are 12
    // and 14 times 12.
    SetPrintScale(1);
    root->SetPrintRect(0, 0, 5000, 5000);
    CGKQPrintHeader* header = root->GetPrintHeader();
    if (!header) return "none";
    header->SetPrintRect(0, 0, 3000, 0);
    header->ArrangePrintTree(1);
    kq::CRecordingDC rec;
    header->DrawPrint(&rec, nullptr);
    std::string colon = "none", value = "none";
    for (const kq::DrawCall& call : rec.CallsOf("TextOut")) {
        // The first ":" is kept and later ones are passed over. For the file name the last
        // matching call counts.
        if (call.text == ":" && colon == "none") colon = std::to_string(call.args[0]);
        if (call.text == fileName)
            value = std::to_string(call.args[0]) + ", font " + std::to_string(call.font.lfHeight);
    }
    return ": at " + colon + ", value at " + value;
}

// What the Print dialog's page fields are when the Sheet window's hook has
// run: the from field's text and both fields' limits.
std::string HookedPageFields() {
    std::string seen = "none";
    kq::ScriptedModals script;
    // The script must be in place before the print dialog is asked for. It reads the fields while
    // the dialog is open and then cancels, so nothing is printed. If the dialog does not come up,
    // "none" remains.
    script.Dialog(
        "KQ_PRINTDLG",
        [&](CDialog& d) {
            kq::PumpMessages(); // the posted text limits arrive
            char text[32] = {};
            ::GetDlgItemText(d.m_hWnd, edt1, text, sizeof text);
            seen =
                "from '" + std::string(text) + "', limits " +
                std::to_string(::SendMessage(::GetDlgItem(d.m_hWnd, edt1), EM_GETLIMITTEXT, 0, 0)) +
                " and " +
                std::to_string(::SendMessage(::GetDlgItem(d.m_hWnd, edt2), EM_GETLIMITTEXT, 0, 0));
        },
        IDCANCEL);
    CPrintInfo info;
    // The hook goes into the dialog's own structure, so it has to be installed before the next
    // call opens the dialog.
    InstallPrintRangeHook(info.m_pPD->m_pd);
    kq::DoPreparePrinting(nullptr, &info);
    return seen;
}

} // namespace

TEST_F(FlavourTable, EachDifferenceTakesItsBuildsValue) {
    // A 70-byte Japanese comment whose 64th byte is a lead byte.
    const std::string comment = std::string(63, 'a') + "\x82\xa0" + std::string(5, 'b');
    const struct Row {
        // Each reading is text, so numbers, sizes and file names compare alike and a missing
        // gadget can answer "none". The functions run once per build on the same document, so they
        // must leave it fit for another run.
        const char* what;
        std::string english, japanese;
        std::function<std::string()> value;
    } rows[] = {
        {"Graph window line unit", "14", "12",
         [&] {
             return InWindow(BuildGraphWindow, [](CGPrimitive* r) {
                 return std::to_string(static_cast<CGKQGraphRoot*>(r)->GetLineUnit());
             });
         }},
        {"trend graph font", "14", "12", [] { return std::to_string(GraphFontHeight()); }},
        {"mark strip", "40", "35", [] { return std::to_string(GraphMarkStripHeight()); }},
        {"List window label column (channel no.)", "105", "90",
         [&] {
             // The label choice stays in the document, so it is made before the window is built.
             // Without this call the Japanese pass would meet the tag comments chosen further down
             // in the English pass. The widths 105 and 90 stand as 7 to 6, like the font heights
             // 14 and 12.
             document->OnShowChannelNo();
             return InWindow(BuildListWindow,
                             [](CGPrimitive* r) { return Width(r, IDG_LIST_LABEL_COLUMN); });
         }},
        {"List window label column (tag comment)", "273", "234",
         [&] {
             document->OnShowTagComment();
             return InWindow(BuildListWindow,
                             [](CGPrimitive* r) { return Width(r, IDG_LIST_LABEL_COLUMN); });
         }},
        {"List window mark time column", "210", "180",
         [&] {
             return InWindow(BuildListWindow,
                             [](CGPrimitive* r) { return Width(r, IDG_LIST_MARK_TIME); });
         }},
        {"Control window client without a value list", "451 x 256", "451 x 240",
         [] {
             const CSize s = CGKQCursorRoot::EmptyClientSize();
             return Size(s.cx, s.cy);
         }},
        {"General Display Settings root", "778 x 432", "778 x 430",
         [&] {
             CGDetailRoot root(master.get());
             auto* outer = dynamic_cast<CGPrimitive*>(root.GetChild(0));
             return outer ? Size(outer->GetWidth(), outer->GetHeight()) : "none";
         }},
        {"File Information comment, first line", "43", "63",
         [&] {
             const std::string broken = CFileInformationDialog::BreakComment(comment).str();
             // The newline's index is the first line's length. At 63 the Japanese break falls just
             // before the lead byte; one byte later it would split the two-byte character. With no
             // newline at all, the huge "not found" value fails the row.
             return std::to_string(broken.find('\n'));
         }},
        {"Statistics sheet and row", "166 x 18", "150 x 16",
         [&] {
             CGKQCalculateRoot root(master.get(), nullptr);
             CGSheet* sheet = root.GetCalculate()->GetSheet();
             return Size(sheet->GetHeight(), sheet->m_rowHeight);
         }},
        {"Mark dialog template (dialog units)", "140 x 103", "131 x 103",
         [] {
             // The size comes straight from the dialog resource of the current build, so no dialog
             // is opened.
             const kq::DialogTemplate* t = kq::FindDialog(IDD_MARK);
             return t ? Size(t->cx, t->cy) : "none";
         }},
        {"LOTUS extension", ".wrk", ".wj2",
         [] { return CConversionDetailsDialog::KindExtension(1); }},
        {"convertor program", "ConvaroE.EXE", "ConvaroJ.EXE",
         [] { return std::string(ConvertorProgramName()); }},
        {"sync processor program", "MergelyE.EXE", "MergelyJ.EXE",
         [] { return std::string(SyncProgramName()); }},
        {"Graph window mark flag font", "14", "12",
         [&] {
             return InWindow(BuildGraphWindow, [](CGPrimitive* r) {
                 CGKQMark* flag = FirstFlag(r);
                 return flag ? std::to_string(flag->m_fontHeight) : "none";
             });
         }},
        {"Graph window mark flag small font", "8", "7",
         [&] {
             return InWindow(BuildGraphWindow, [](CGPrimitive* r) {
                 CGKQMark* flag = FirstFlag(r);
                 return flag ? FontHeight(flag->m_smallFont) : "none";
             });
         }},
        {"Graph window print header", ": at 168, value at 196, font 14",
         ": at 144, value at 168, font 12",
         [&] {
             return InWindow(BuildGraphWindow, [](CGPrimitive* r) {
                 return PrintHeaderPlaces(static_cast<CGKQGraphRoot*>(r), "flavours.kqd");
             });
         }},
        {"Sheet window rows", "18", "16",
         [&] {
             return InWindow(BuildSheetWindow, [](CGPrimitive* r) {
                 CGSMeters* column = FirstSheetColumn(r);
                 return column ? std::to_string(column->GetRowHeight()) : "none";
             });
         }},
        {"Sheet window date line (default word)", "278", "239",
         [&] {
             return InWindow(BuildSheetWindow, [](CGPrimitive* r) {
                 auto* line = r->FindDescendantOfKind(GRECORD(CGKQSMarkDateLine));
                 return line ? std::to_string(static_cast<CGPrimitive*>(line)->GetWidth()) : "none";
             });
         }},
        // Scaled from the font height in the Japanese build and from the
        // height less 2 in the English one: 3 x 12 either way.
        {"Sheet window value column print font (scale 3)", "36", "36",
         [&] {
             return InWindow(BuildSheetWindow, [](CGPrimitive* r) {
                 CGSMeters* column = FirstSheetColumn(r);
                 // Spelt as a std::string because both returns of the lambda must have the same
                 // type, and the other one gives a string.
                 if (!column) return std::string("none");
                 // Arranging at scale 3 comes before the font is read, as the expected height
                 // belongs to that scale.
                 column->ArrangePrintChildren(3);
                 return FontHeight(column->m_printFont);
             });
         }},
        {"Sheet window print page fields", "from '', limits 7 and 7", "from '1', limits 7 and 7",
         [] { return HookedPageFields(); }},
        {"list export LOTUS sheet type", "17", "18",
         [] { return std::to_string(listexport::SheetType(1)); }},
        {"list export shown path, longest kept whole", "41", "43",
         [] {
             // Paths of growing length, every directory one character:
             // the longest the Save As dialog shows unfolded.
             size_t longest = 0;
             for (size_t n = 20; n < 80; ++n) {
                 std::string path;
                 // Directories are added while at least four characters stay free for the slash
                 // and file name. For n = 20 they fill 16, leaving "/fff"; for n = 21 they also
                 // fill 16, leaving "/ffff". The path thus comes out exactly n long.
                 while (path.size() + 2 <= n - 4)
                     path += "/d";
                 path += "/" + std::string(n - path.size() - 1, 'f');
                 CSaveAsDialog dialog(nullptr);
                 dialog.Setup(path.c_str(), "", 1);
                 // The search goes on after the first folded path, so the result is the longest
                 // whole one from 20 to 79 characters, or 0 if there is none.
                 if (dialog.ShownPath().str() == path) longest = path.size();
             }
             return std::to_string(longest);
         }},
        {"report view rows and font", "18, 14", "16, 12",
         [&] {
             return ReportLook([](CGKQSheet* sheet) {
                 const std::vector<CGRMVSLabels*> columns = ReportColumnsOf(sheet);
                 return std::to_string(sheet->m_rowHeight) + ", " +
                        std::to_string(columns.empty() ? 0 : columns.front()->m_fontHeight);
             });
         }},
        // The row header's time column, 24 characters wide, as drawn.
        {"report view time column (24 characters)", "183", "159",
         [&] {
             return ReportLook([](CGKQSheet* sheet) {
                 kq::CRecordingDC rec;
                 static_cast<CGPrimitive*>(sheet->m_rowHeader)->Draw(&rec);
                 const std::vector<kq::DrawCall> cells = rec.CallsOf("FillRect");
                 // The first filled rectangle is taken as the column's cell, its width being right
                 // less left. The 24 characters at 7 and 6 pixels make 168 and 144, and 15 more
                 // give 183 and 159.
                 return cells.empty() ? std::string("none")
                                      : std::to_string(cells[0].args[2] - cells[0].args[0]);
             });
         }},
    };
    for (const auto flavour : {kq::BuildFlavour::English, kq::BuildFlavour::Japanese}) {
        const bool japanese = flavour == kq::BuildFlavour::Japanese;
        for (const Row& row : rows) {
            // Set again for each row, before its function builds or reads anything, so a row does
            // not depend on the build the one before it left behind.
            kq::SetBuildFlavour(flavour);
            // An expectation and not an assertion, so one wrong value does not hide the rows after
            // it.
            EXPECT_EQ(row.value(), japanese ? row.japanese : row.english)
                << row.what << (japanese ? " (Japanese)" : " (English)");
        }
    }
}
