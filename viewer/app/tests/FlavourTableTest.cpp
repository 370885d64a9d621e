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
#include "GKQVWRootMaster.h"
#include "GKQWindows.h"
#include "GWaveParts.h"
#include "ViewerResource.h"

#include "gadget/GRootMaster.h"
#include "gadget/GSheet.h"

#include "platform/Flavour.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <functional>
#include <memory>
#include <string>

using namespace modeltest;

namespace {

class FlavourTable : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
        const std::string path = Write(ChannelsFile(4, 50), "flavours.kqd");
        ASSERT_FALSE(path.empty());
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str()));
        ASSERT_TRUE(document->LoadAlarms(path.c_str()));
    }
    void TearDown() override {
        document.reset();
        master.reset();
        kq::SetMessageBoxHook(nullptr);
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
        if (!root) return {};
        auto* gadget = dynamic_cast<CGPrimitive*>(root);
        host.root = dynamic_cast<CGRoot*>(root);
        const std::string value = read(gadget);
        host.root = nullptr;
        delete root;
        host.DestroyWindow();
        return value;
    }
    static std::string Width(CGPrimitive* root, int id) {
        auto* g = dynamic_cast<CGPrimitive*>(root->FindDescendantById(id));
        return g ? std::to_string(g->GetWidth()) : "none";
    }

    NotedLink link;
    std::unique_ptr<CGRootMaster> master;
    std::unique_ptr<CGKQDocument> document;
};

std::string Size(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

} // namespace

TEST_F(FlavourTable, EachDifferenceTakesItsBuildsValue) {
    // A 70-byte Japanese comment whose 64th byte is a lead byte.
    const std::string comment = std::string(63, 'a') + "\x82\xa0" + std::string(5, 'b');
    const struct Row {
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
             const kq::DialogTemplate* t = kq::FindDialog(IDD_MARK);
             return t ? Size(t->cx, t->cy) : "none";
         }},
        {"LOTUS extension", ".wrk", ".wj2",
         [] { return CConversionDetailsDialog::KindExtension(1); }},
        {"convertor program", "ConvaroE.EXE", "ConvaroJ.EXE",
         [] { return std::string(ConvertorProgramName()); }},
        {"sync processor program", "MergelyE.EXE", "MergelyJ.EXE",
         [] { return std::string(SyncProgramName()); }},
    };
    for (const auto flavour : {kq::BuildFlavour::English, kq::BuildFlavour::Japanese}) {
        const bool japanese = flavour == kq::BuildFlavour::Japanese;
        for (const Row& row : rows) {
            kq::SetBuildFlavour(flavour);
            EXPECT_EQ(row.value(), japanese ? row.japanese : row.english)
                << row.what << (japanese ? " (Japanese)" : " (English)");
        }
    }
}
