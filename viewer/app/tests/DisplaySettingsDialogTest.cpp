// General Display Settings: the editing tools of the group sheet, Scale
// Calc., the load and store of the display groups, the document command
// and the tree kept in the stock between openings.
#include "ModelFixture.h"

#include "DisplaySettingsDialog.h"
#include "GDetailRoot.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "StatusDisplay.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "GuiFixture.h"

#include "gadget/GPageController.h"
#include "gadget/GPushButton.h"
#include "gadget/GTabPage.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSheet.h"
#include "gadget/GSheetArray.h"
#include "platform/ModalHooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

// Collects the code of each notification it receives, in order, so a test can check both which
// codes came and how many. The fixture makes it with the document as parent and keeps just a raw
// pointer, which it doesn't delete itself.
class RecordingRoot : public CGRoot {
public:
    explicit RecordingRoot(CGCore* parent) : CGRoot(parent, 77, 0, nullptr, FALSE) {}
    void OnNotify(int code, void*) override { seen.push_back(code); }
    std::vector<int> seen;
};

// Messages and Scale Calc.'s progress, recorded.
class Recorder : public CViewerFrameServices, public CStatusDisplay {
public:
    // Installs the recorder as the frame services for its own lifetime and puts the previous ones
    // back on destruction. Two recorders alive at once must therefore be destroyed in the reverse
    // order of their making.
    Recorder() { m_previous = SetViewerFrameServices(this); }
    ~Recorder() override { SetViewerFrameServices(m_previous); }
    // Answers at once with IDOK, so code that reports a message runs on without a user. The text
    // is dropped; tests compare row numbers.
    int ShowMessage(int row, const char*) override {
        messages.push_back(row);
        return IDOK;
    }
    // The recorder is itself a status display but isn't offered here. Progress reaches it through
    // the factory that the Scale Calc. test puts into s_makeProgress.
    CStatusDisplay* GetStatusDisplay() override { return nullptr; }
    void ShowStatusText(const char*) override {}
    // Show, SetProgress and Close write to one list, so the order between them can be tested. The
    // "show " prefix keeps a text apart from a percentage, which is stored as bare digits such as
    // "100".
    void Show(const char* text) override { progress.push_back(std::string("show ") + text); }
    void SetProgress(int percent) override { progress.push_back(std::to_string(percent)); }
    void Close() override { progress.push_back("close"); }
    std::vector<int> messages;
    std::vector<std::string> progress;

private:
    CViewerFrameServices* m_previous;
};

// Channel indexes run from 0 to 99. The Increment case relies on 99 being the last valid one, and
// the two special channels below must stay under this count.
constexpr int kChannels = 100;
constexpr int kConstant = 98; // every sample 7
constexpr int kGaps = 99;     // no sample has a value

// 100 int16 channels, 10 scans; channel c's sample at scan s is s * 10 + c
// except the constant and the all-gap channels.
kqfixture::File HundredChannels() {
    kqfixture::File f = ChannelsFile(kChannels, 10);
    for (kqfixture::Scan& scan : f.units[0].fifos[0].scans) {
        // Each sample is a status followed by a value. Replacing it in every scan leaves channel
        // 98 with equal minimum and maximum, and channel 99 with nothing to take a range from.
        scan.samples[kConstant] = {0, 7};
        scan.samples[kGaps] = {kqformat::kStatusNoValue, 0};
    }
    return f;
}

class DisplaySettingsTest : public kqtest::GuiFixture {
protected:
    // The gadget managers are made before the document, and the file is written before it is
    // loaded. A failed ASSERT here keeps the test body from running on a half-built fixture.
    void SetUp() override {
        GuiFixture::SetUp();
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
        path = Write(HundredChannels(), "gds.kqd");
        ASSERT_FALSE(path.empty());
        doc = std::make_unique<CGKQDocument>(&link);
        ASSERT_EQ(doc->LoadDataFile(path.c_str()), 1);
        windows = new RecordingRoot(doc.get());
    }
    void TearDown() override {
        // The factory is static and may hold a lambda that refers to a recorder on a finished
        // test's stack. Clearing it keeps the next test from calling into that dead object. The
        // document then goes before the master, the reverse of SetUp.
        CGDetailRoot::s_makeProgress = nullptr;
        doc.reset();
        master.reset();
        GuiFixture::TearDown();
    }
    // The group records of the document, for comparing before and after.
    std::vector<std::vector<BYTE>> Records() {
        std::vector<std::vector<BYTE>> out;
        for (int g = 0; g < CGKQGroupDataManager::kGroups; ++g) {
            // The buffer starts zeroed, so bytes that the store doesn't write compare equal
            // between two calls.
            std::vector<BYTE> r(CGKQGroupData::kRecordSize);
            doc->GetGroupManager()->Group(g)->StoreGroupRecord(r.data());
            out.push_back(r);
        }
        return out;
    }
    // Gives the document's group, which changes only when a dialog stores. The column helpers
    // below read the dialog's own tree instead, so edits show there first.
    CGKQGroupData* Group(int g) { return doc->GetGroupManager()->Group(g); }
    // Works on the group selected at the moment of the call, not on a fixed one; a test that
    // changes the page gets other columns from the same id.
    CGSheetArray* Column(CGDetailRoot* root, int id) {
        return root->GetGroupColumn(root->GetSelectedGroup(), id);
    }
    int IntAt(CGDetailRoot* root, int id, int row) {
        // -99 is a value no test expects, so a read that leaves v untouched shows up as a failed
        // comparison.
        int v = -99;
        Column(root, id)->GetRowInt(row, v);
        return v;
    }
    double DoubleAt(CGDetailRoot* root, int id, int row) {
        double v = -99;
        Column(root, id)->GetRowDouble(row, v);
        return v;
    }
    // Passes the pair on as given: -1, -1 stands for no selection, and one case gives the rows in
    // descending order.
    void Select(CGDetailRoot* root, int first, int last) {
        root->GetGroupSheet(root->GetSelectedGroup())->SetSelection(first, last);
    }

    NotedLink link;
    std::unique_ptr<CGRootMaster> master;
    std::unique_ptr<CGKQDocument> doc;
    RecordingRoot* windows = nullptr;
    std::string path;
};

TEST_F(DisplaySettingsTest, ToolsAndPasteChangeTheRowsTheyShould) {
    CDisplaySettingsDialog dialog(&Host());
    dialog.Load(doc.get());
    CGDetailRoot* root = dialog.GetRoot();
    const int g = root->GetSelectedGroup();
    // Resets the rows before each case. Values differ by row, so a pasted value tells its source:
    // row 5 has channel 5, scale -5 to 105, upper zone 55 and colour 0x050505.
    auto fill = [&] {
        for (int row = 0; row < CGDetailRoot::kRows; ++row) {
            KQDetailRow r;
            r.channel = row;
            r.shown = 1;
            r.scaleLower = -row;
            r.scaleUpper = 100 + row;
            r.zoneUpper = 50 + row;
            r.colour = 0x010101u * static_cast<COLORREF>(row);
            root->WriteRow(g, row, r, nullptr);
        }
        // Leaves no selection from the case before. The last case depends on this, as it tests a
        // tool with nothing selected.
        Select(root, -1, -1);
        // One case clears the whole mask, so every flag is set again here; otherwise later pastes
        // would depend on the order of the cases.
        std::fill(std::begin(root->m_copyMask), std::end(root->m_copyMask), 1);
    };
    // The action and its checks are separate closures so that the loop can run the refill, the
    // action and the checks in the same order for each row of the table.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"3 rows into a one-row selection at 30 write 30 and 31",
         [&] {
             // Three rows are copied but only rows 30 and 31 remain from the target on, so
             // channels 0 and 1 land and the third row is dropped.
             Select(root, 0, 2);
             root->OnCopy();
             Select(root, 30, 30);
             root->OnPaste();
         },
         [&] {
             EXPECT_EQ(IntAt(root, CGDetailRoot::kChannelId, 30), 0);
             EXPECT_EQ(IntAt(root, CGDetailRoot::kChannelId, 31), 1);
             EXPECT_EQ(IntAt(root, CGDetailRoot::kChannelId, 29), 29);
             int first, last;
             // The one-row selection has grown to the rows really written, 30 to 31, and not to
             // the three that were copied.
             root->GetGroupSelection(g, first, last);
             EXPECT_EQ(first, 30);
             EXPECT_EQ(last, 31);
         }},
        {"2 rows into rows 0 to 4 repeat 0, 1, 0, 1, 0",
         [&] {
             Select(root, 10, 11);
             root->OnCopy();
             // The range is given from bottom to top on purpose; the paste must still start at row
             // 0. Source rows repeat by k mod 2, so row 4 gets channel 10 again, and row 5,
             // outside the range, keeps 5.
             Select(root, 4, 0);
             root->OnPaste();
         },
         [&] {
             const int want[] = {10, 11, 10, 11, 10, 5};
             for (int row = 0; row < 6; ++row)
                 EXPECT_EQ(IntAt(root, CGDetailRoot::kChannelId, row), want[row]) << row;
         }},
        {"mask flag 9 alone pastes the colours only",
         [&] {
             std::fill(std::begin(root->m_copyMask), std::end(root->m_copyMask), 0);
             // With this single flag set, row 8 takes colour 0x050505 from row 5 but keeps its own
             // channel 8, upper scale 108 and upper zone 58.
             root->m_copyMask[CGDetailRoot::kMaskColour] = 1;
             Select(root, 5, 5);
             root->OnCopy();
             Select(root, 8, 8);
             root->OnPaste();
         },
         [&] {
             EXPECT_EQ(IntAt(root, CGDetailRoot::kColourId, 8), 0x050505);
             EXPECT_EQ(IntAt(root, CGDetailRoot::kChannelId, 8), 8);
             EXPECT_EQ(DoubleAt(root, CGDetailRoot::kScaleUpperId, 8), 108);
             EXPECT_EQ(IntAt(root, CGDetailRoot::kZoneUpperId, 8), 58);
         }},
        {"Increment from 98 over 4 rows of 100 channels",
         [&] {
             // The first selected row is the seed. Row 4 gets 99; the next number, 100, is past
             // the last channel, so rows 5 and 6 get -1, no channel, rather than wrapping to 0.
             // Row 7 lies outside the selection and keeps 7.
             Column(root, CGDetailRoot::kChannelId)->SetRowInt(3, 98);
             Select(root, 3, 6);
             root->OnIncrement();
         },
         [&] {
             const int want[] = {98, 99, -1, -1};
             for (int k = 0; k < 4; ++k)
                 EXPECT_EQ(IntAt(root, CGDetailRoot::kChannelId, 3 + k), want[k]) << k;
             EXPECT_EQ(IntAt(root, CGDetailRoot::kChannelId, 7), 7);
         }},
        {"Show/Hide over all-shown rows hides them",
         [&] {
             // Column id 0 holds the shown flag, which the refill sets to 1 in every row. Hiding
             // happens when all selected rows are shown; row 5 proves that rows outside are left
             // alone.
             Select(root, 2, 4);
             root->OnShowHide(0);
         },
         [&] {
             for (int row : {2, 3, 4})
                 EXPECT_EQ(IntAt(root, 0, row), 0) << row;
             EXPECT_EQ(IntAt(root, 0, 5), 1);
         }},
        {"Show/Hide over mixed rows shows them all",
         [&] {
             // One hidden row among three makes the selection mixed. The tool then sets all to 1
             // instead of flipping each row, which would have hidden rows 2 and 4.
             Column(root, 0)->SetRowInt(3, 0);
             Select(root, 2, 4);
             root->OnShowHide(0);
         },
         [&] {
             for (int row : {2, 3, 4})
                 EXPECT_EQ(IntAt(root, 0, row), 1) << row;
         }},
        {"Trip1 Default takes Scale Max. and Trip2 Default Scale Min.",
         [&] {
             // Row 6 loses its channel to show that the defaults come from the row's scale alone.
             // Row 5 gets 105 and -5, row 6 gets 106 and -6.
             Column(root, CGDetailRoot::kChannelId)->SetRowInt(6, -1);
             Select(root, 5, 6);
             root->OnDefault(CGDetailRoot::kTrip1Id, 1);
             root->OnDefault(CGDetailRoot::kTrip2Id, 1);
         },
         [&] {
             for (int row : {5, 6}) {
                 EXPECT_EQ(DoubleAt(root, CGDetailRoot::kTrip1Id, row), 100 + row) << row;
                 EXPECT_EQ(DoubleAt(root, CGDetailRoot::kTrip2Id, row), -row) << row;
             }
         }},
        {"Form. Show/Hide puts the value columns into exponent form",
         [&] {
             Select(root, 1, 2);
             root->OnShowHide(CGDetailRoot::kNotationId);
         },
         [&] {
             // Row 3 is the unselected neighbour: its flag must stay 0 and its text free of an
             // exponent. Looking for the letter e avoids tying the test to a number of digits.
             for (int row : {1, 2, 3}) {
                 EXPECT_EQ(IntAt(root, CGDetailRoot::kNotationId, row), row < 3 ? 1 : 0) << row;
                 CString text;
                 Column(root, CGDetailRoot::kScaleUpperId)->GetRowValueText(row, text);
                 EXPECT_EQ(std::string(text).find_first_of("eE") != std::string::npos, row < 3)
                     << row << " " << text.GetString();
             }
         }},
        {"colour Default takes the row's table colour",
         [&] { root->OnDefault(CGDetailRoot::kColourId, 0); },
         [&] {
             // With no selection the tool covers the whole sheet, so the first and last rows are
             // checked. The refill gave them 0 and 0x1F1F1F, so both values must have been
             // replaced.
             EXPECT_EQ(IntAt(root, CGDetailRoot::kColourId, 0), 0x0000FF);
             EXPECT_EQ(IntAt(root, CGDetailRoot::kColourId, 31), 0xC8C8C8);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        c.act();
        c.check();
    }
}

TEST_F(DisplaySettingsTest, ScaleCalcTakesEveryRecordAndHandlesGapsAndConstants) {
    Recorder recorder;
    // The caller receives a unique_ptr and so owns the display, while the recorder lives on this
    // test's stack. The small forwarding object can be destroyed by its owner without touching the
    // recorder.
    CGDetailRoot::s_makeProgress = [&](CWnd*) {
        struct Forward : CStatusDisplay {
            explicit Forward(Recorder& r) : r(r) {}
            void Show(const char* t) override { r.Show(t); }
            void SetProgress(int p) override { r.SetProgress(p); }
            void Close() override { r.Close(); }
            Recorder& r;
        };
        return std::make_unique<Forward>(recorder);
    };
    CDisplaySettingsDialog dialog(&Host());
    dialog.Load(doc.get());
    CGDetailRoot* root = dialog.GetRoot();
    const int g = root->GetSelectedGroup();
    // One row for each kind of input: a normal channel, one without values, a constant one and no
    // channel at all.
    const int channels[] = {5, kGaps, kConstant, -1};
    for (int row = 0; row < 4; ++row) {
        KQDetailRow r;
        r.channel = channels[row];
        // Start values that no calculation here can give. They must survive in the row without a
        // channel and be replaced in the other three.
        r.scaleLower = 1234;
        r.scaleUpper = 5678;
        root->WriteRow(g, row, r, nullptr);
    }
    Select(root, 0, 3);
    root->OnScaleCalc();
    struct Want {
        int row;
        double min, max;
    };
    // Channel 5's last record (scan 9) is 95.
    for (Want w : {Want{0, 5, 95}, Want{1, -10, 10}, Want{2, 7, 7}, Want{3, 1234, 5678}}) {
        EXPECT_EQ(DoubleAt(root, CGDetailRoot::kScaleLowerId, w.row), w.min) << w.row;
        // Channel 5 spans 5 to 95 over scans 0 to 9. The channel without values falls back to -10
        // and 10, the constant one gets 7 for both ends, and the row without a channel keeps 1234
        // and 5678.
        EXPECT_EQ(DoubleAt(root, CGDetailRoot::kScaleUpperId, w.row), w.max) << w.row;
    }
    // Ten records are far too few to bring up the progress display.
    EXPECT_TRUE(recorder.progress.empty());

    // Above 1,000,000 records the progress shows and closes.
    for (KQTimeBase& t : doc->m_timeBases)
        if (t.interval != 0) t.count = 2000000;
    // Only the record count was raised; the file still has ten scans. This run is therefore judged
    // by its progress calls and not by the scales it gives.
    root->OnScaleCalc();
    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_EQ(recorder.progress.front().rfind("show ", 0), 0u);
    EXPECT_EQ(recorder.progress.back(), "close");
    // 100 must be reported just before the close, so the display never vanishes at a lower figure.
    EXPECT_EQ(recorder.progress[recorder.progress.size() - 2], "100");
}

TEST_F(DisplaySettingsTest, LoadAndStoreKeepEveryGroupAndCutTheName) {
    const auto before = Records();
    {
        // The inner block ends this dialog before the next one is made, so the plain round trip is
        // over when the records are compared.
        CDisplaySettingsDialog dialog(&Host());
        dialog.Load(doc.get());
        dialog.Store(doc.get());
    }
    EXPECT_EQ(Records(), before) << "a round trip without edits changes nothing";

    CDisplaySettingsDialog dialog(&Host());
    dialog.Load(doc.get());
    CGDetailRoot* root = dialog.GetRoot();
    root->SetGroupName(3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789");
    dialog.Store(doc.get());
    // The name had 35 characters; 30 are kept, the 26 letters and the first four digits.
    EXPECT_STREQ(Group(3)->GetName(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");

    // The Japanese build never keeps half a double-byte character.
    const struct {
        std::string in, out;
    } names[] = {
        {std::string(29, 'a') + "\x82\xa0" + "b", std::string(29, 'a')},
        {std::string(28, 'a') + "\x82\xa0" + "bc", std::string(28, 'a') + "\x82\xa0"},
        {"short", "short"},
    };
    // In the first name the two-byte character would fill bytes 30 and 31, so it goes whole and 29
    // bytes remain. In the second it ends exactly at byte 30 and stays, and only "bc" is cut.
    for (const auto& n : names)
        EXPECT_EQ(CutGroupName(n.in.c_str(), 30, true), n.out);
}

TEST_F(DisplaySettingsTest, AVanishedDataFileLosesNoEditAndWarnsOnce) {
    Recorder recorder;
    CDisplaySettingsDialog dialog(&Host());
    dialog.Load(doc.get());
    CGDetailRoot* root = dialog.GetRoot();
    for (int g : {0, 25, 49}) {
        KQDetailRow r;
        // Reading the row first keeps its other fields, so the write changes just the channel and
        // the colour. The channels become 40, 45 and 49.
        root->ReadRow(g, 0, r, nullptr);
        r.channel = 40 + g % 10;
        r.colour = 0x123456;
        root->WriteRow(g, 0, r, nullptr);
        root->SetGroupName(g, ("edited " + std::to_string(g)).c_str());
    }
    // The file goes after the load and before the store, so the store has to assign the edited
    // channels without reading it.
    std::remove(path.c_str());
    dialog.Store(doc.get());
    // Three groups were edited, yet the list must hold exactly one message; a warning per group
    // would fail here.
    EXPECT_EQ(recorder.messages, std::vector<int>{kMsgCantReadFile});
    for (int g : {0, 25, 49}) {
        EXPECT_EQ(std::string(Group(g)->GetName()), "edited " + std::to_string(g));
        CGKQChannelDispSetting* slot = Group(g)->SlotAt(0);
        // Stops before the dereference below if the slot lost its channel, and names the group.
        ASSERT_NE(slot->GetChannel(), nullptr) << g;
        EXPECT_EQ(slot->GetChannel()->GetIndex(), 40 + g % 10);
        EXPECT_EQ(slot->GetColour(), 0x123456u);
    }
}

TEST_F(DisplaySettingsTest, TheCommandStoresOnOkOnlyAndTellsTheWindows) {
    const auto before = Records();
    // Both runs make the same edit, a name and a channel in row 1 of group 0, so only the way the
    // dialog is left can explain the different results.
    auto edit = [&](CDialog& d) {
        CGDetailRoot* root = static_cast<CDisplaySettingsDialog&>(d).GetRoot();
        root->SetGroupName(0, "Renamed");
        KQDetailRow r;
        r.channel = 12;
        r.shown = 1;
        root->WriteRow(0, 1, r, nullptr);
    };
    {
        kq::ScriptedModals script;
        // The edit is made in the open dialog and then cancelled: records, modified flag and
        // notifications must all stay as they were.
        script.Dialog(IDD_DISPLAY_SETTINGS, edit, IDCANCEL);
        doc->OnGeneralDisplaySettings();
    }
    EXPECT_EQ(Records(), before);
    EXPECT_FALSE(link.modified);
    EXPECT_TRUE(windows->seen.empty());

    // OK is the gadget button, pressed with the mouse.
    {
        kq::ScriptedModals script;
        script.Dialog(
            IDD_DISPLAY_SETTINGS,
            [&](CDialog& d) {
                edit(d);
                CGDetailRoot* root = static_cast<CDisplaySettingsDialog&>(d).GetRoot();
                // Painting and handling the waiting messages come first, so that the button's
                // rectangle is read and clicked in a window that is already up.
                d.UpdateWindow();
                Pump();
                CRect r;
                static_cast<CGPrimitive*>(root->FindDescendantById(CGDetailRoot::kOkId))
                    ->GetRectInRoot(r);
                // The script's own result is again IDCANCEL. If the changes are stored, it is due
                // to this click on the OK gadget and not to the scripted answer.
                Press(d, r.CenterPoint());
                Release(d, r.CenterPoint());
            },
            IDCANCEL);
        doc->OnGeneralDisplaySettings();
    }
    EXPECT_STREQ(Group(0)->GetName(), "Renamed");
    ASSERT_NE(Group(0)->SlotAt(1)->GetChannel(), nullptr);
    EXPECT_EQ(Group(0)->SlotAt(1)->GetChannel()->GetIndex(), 12);
    EXPECT_TRUE(link.modified);
    // Comparing the whole list also rules out a second notification for the same OK.
    EXPECT_EQ(windows->seen, std::vector<int>{KQN_CHANNELS_RELOADED});
}

TEST_F(DisplaySettingsTest, TheStockedTreeKeepsItsClipboardButPasteWaitsForACopy) {
    CGDetailRoot* first = nullptr;
    bool pasteAfterCopy = false;
    {
        kq::ScriptedModals script;
        CDisplaySettingsDialog dialog(&Host());
        // The address is kept beyond this dialog's life, to be compared with the tree that the
        // next dialog gets.
        first = dialog.GetRoot();
        dialog.Load(doc.get());
        script.Dialog(
            IDD_DISPLAY_SETTINGS,
            [&](CDialog&) {
                // A flag that differs from its neighbours' full setting marks the tree, so its
                // survival can be checked after the second opening.
                first->m_copyMask[CGDetailRoot::kMaskColour] = 0;
                first->GetGroupSheet(first->GetSelectedGroup())->SetSelection(0, 1);
                first->OnCopy();
                pasteAfterCopy = first->m_pasteButton->HasState(GS_ACTIVE);
            },
            IDCANCEL);
        dialog.DoModal();
    }
    EXPECT_TRUE(pasteAfterCopy);
    // Starts as true, the opposite of what is expected, so the test fails if the scripted callback
    // never runs.
    bool pasteEnabled = true;
    CDisplaySettingsDialog again(&Host());
    // Same address, same tree: the second dialog takes the stocked one instead of building its
    // own.
    EXPECT_EQ(again.GetRoot(), first);
    kq::ScriptedModals script;
    script.Dialog(
        IDD_DISPLAY_SETTINGS,
        [&](CDialog&) { pasteEnabled = again.GetRoot()->m_pasteButton->HasState(GS_ENABLED); },
        IDCANCEL);
    again.Load(doc.get());
    again.DoModal();
    EXPECT_FALSE(pasteEnabled);
    EXPECT_EQ(again.GetRoot()->m_copyMask[CGDetailRoot::kMaskColour], 0);
    // The two copied rows are still held although Paste was disabled. The button's state thus
    // follows a copy made in this opening, not the clipboard's content.
    EXPECT_EQ(again.GetRoot()->m_clipboardCount, 2);
    int first_ = 0, last = 0;
    again.GetRoot()->GetGroupSelection(again.GetRoot()->GetSelectedGroup(), first_, last);
    // The old selection of rows 0 to 1 isn't carried over; -1 means that no row is selected.
    EXPECT_EQ(first_, -1);
}

} // namespace

namespace {

// Every group's page takes clicks: its tab selects it, and a click in its
// sheet edits it. Opened on group 01, the user clicks the tab "02" and then
// the Y-axis cell of the page's first row; opened on group 03 (the current
// group), the cells take the click at once. The window shows each change
// with no further paint.
TEST_F(DisplaySettingsTest, EveryGroupsPageIsReachedAndEditedByClicks) {
    struct Case {
        int current;   // the document's current group when the dialog opens
        int tabClick;  // the tab clicked first (-1: none)
        int edited;    // the group whose page is edited
    };
    // The three cases are a neighbouring tab, the current group with no tab click, and the far tab
    // 49. All end in IDCANCEL, so no edit is stored in the document for the next case.
    for (const Case c : {Case{0, 1, 1}, Case{2, -1, 2}, Case{0, 49, 49}}) {
        SCOPED_TRACE(c.edited);
        doc->m_currentGroup = c.current;
        // These start with values that fail the checks after the dialog, so a callback that stops
        // early can't pass.
        int before = -1, after = -1, selected = -1;
        bool enabled = false, surfaceChanged = false, surfaceWhole = false;
        kq::ScriptedModals script;
        script.Dialog(
            IDD_DISPLAY_SETTINGS,
            [&](CDialog& d) {
                CGDetailRoot* root = static_cast<CDisplaySettingsDialog&>(d).GetRoot();
                d.UpdateWindow();
                Pump();
                if (c.tabClick >= 0) {
                    // A far tab is scrolled into the strip first, as the
                    // strip's arrow does.
                    for (int step = 0; step < c.tabClick; ++step)
                        root->m_pages->ScrollTabs(1, nullptr);
                    // The rectangle is asked for after the scrolling, since that moves the tabs
                    // within the strip.
                    CRect tab;
                    root->GetGroupPage(c.tabClick)->GetTabRect(tab);
                    Press(d, tab.CenterPoint());
                    Release(d, tab.CenterPoint());
                }
                selected = root->GetSelectedGroup();
                CGTabPage* page = root->GetGroupPage(c.edited);
                enabled = page && page->GetEffectiveState() == GS_ACTIVE;
                CGSheetArray* yAxis = root->GetGroupColumn(c.edited, CGDetailRoot::kYAxisId);
                // Inside the lambda a failed ASSERT leaves only the lambda. The checks after the
                // dialog still run, with whatever had been set by then.
                ASSERT_NE(yAxis, nullptr);
                yAxis->GetRowInt(0, before);
                // QImage::copy makes a deep copy, so what the click draws later can't alter this
                // picture.
                const QImage shown = Surface(d).copy();
                CRect cell;
                yAxis->GetRowRect(0, cell);
                Press(d, cell.CenterPoint());
                Release(d, cell.CenterPoint());
                yAxis->GetRowInt(0, after);
                // Taken before the forced redraw below, so it holds only what the click itself
                // brought to the window.
                const QImage now = Surface(d).copy();
                surfaceChanged = now != shown;
                // What the window shows is what a full paint shows.
                root->DrawTree(root->GetBackContext());
                root->Refresh();
                // Equal pictures mean that the click's own painting left no stale area. The
                // comparison with the earlier copy shows that something changed; this one shows
                // that nothing was missed.
                surfaceWhole = Surface(d) == now;
            },
            IDCANCEL);
        doc->OnGeneralDisplaySettings();
        EXPECT_EQ(selected, c.edited);
        EXPECT_TRUE(enabled);
        EXPECT_NE(before, after);
        EXPECT_TRUE(surfaceChanged);
        EXPECT_TRUE(surfaceWhole);
    }
}

} // namespace
