// The print dialogs: File Information (the header facts shown, the comment
// lines, the print choices and comment taken back), Printout Setting (the
// tabs, the values handed in and out) and Select Groups.
#include "FileInformationDialog.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQRootRecords.h"
#include "ModelFixture.h"
#include "PrintoutSettingDialog.h"
#include "ViewerResource.h"

#include "GuiFixture.h"

#include "gadget/GRoot.h"
#include "platform/DialogControls.h"
#include "platform/Flavour.h"
#include "platform/ModalHooks.h"
#include "platform/WindowDC.h"

#include <cstring>
#include <string>

namespace {

// A sheet window's root without a window.
class BareSheetRoot : public CGRoot {
    // Ties this bare root to the sheet window's class record; the test that activates it expects
    // the document to choose the sheet tab.
    GADGET_CLASS_WITH_RECORD(g_sheetRootRecord)
public:
    explicit BareSheetRoot(CGCore* parent) : CGRoot(parent, 0, 3, nullptr, FALSE) {}
};

// Scope guard for the build flavour. The destructor sets English rather than the flavour found on
// entry, so a test declares it after its English cases and does not nest it inside another
// Japanese scope.
struct JapaneseBuild {
    JapaneseBuild() { kq::SetBuildFlavour(kq::BuildFlavour::Japanese); }
    ~JapaneseBuild() { kq::SetBuildFlavour(kq::BuildFlavour::English); }
};

// Splits at line feeds and yields at least one entry: an empty text gives one empty line, and
// "a\n" gives "a" and "".
std::vector<std::string> Lines(const CString& text) {
    std::vector<std::string> lines;
    std::string rest = text.str();
    // The erase takes the line feed along with the line, so the next search starts at the front of
    // the remaining text.
    for (size_t at; (at = rest.find('\n')) != std::string::npos; rest.erase(0, at + 1))
        lines.push_back(rest.substr(0, at));
    lines.push_back(rest);
    return lines;
}

// Lengths are in bytes, so a double-byte character counts as two, which is the unit the
// line-breaking cases are written in.
std::vector<size_t> LineLengths(const CString& text) {
    std::vector<size_t> lengths;
    for (const std::string& line : Lines(text))
        lengths.push_back(line.size());
    return lengths;
}

CString Text(CDialog& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

bool Checked(CDialog& dialog, int id) {
    return dialog.IsDlgButtonChecked(id) == BST_CHECKED;
}

// Shown by the dialog (a scripted dialog itself is never on screen).
bool Visible(CDialog& dialog, int id) {
    // IsWindowVisible also depends on the parent windows and would answer false for a dialog that
    // is off screen, so the control's own style bit is read instead.
    return (dialog.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0;
}

// Clicks as a user would, so the box changes state and the dialog gets its notification. The cast
// is unchecked: the id has to name a button.
void Click(CDialog& dialog, int id) {
    static_cast<CButton*>(dialog.GetDlgItem(id))->Click();
}

class PrintDialogsTest : public kqtest::GuiFixture {};

// ---- File Information ---------------------------------------------------------

TEST_F(PrintDialogsTest, TheFileCommentBreaksIntoLinesByBuild) {
    // English lines break after 43 bytes: 100 is 43 + 43 + 14, and 87 leaves one byte for a third
    // line. At exactly 86 no empty third line follows, while an empty comment still counts as one
    // line of length 0.
    const struct {
        std::string comment;
        std::vector<size_t> lines;
    } english[] = {
        {std::string(100, 'c'), {43, 43, 14}}, {std::string(87, 'c'), {43, 43, 1}},
        {std::string(86, 'c'), {43, 43}},      {std::string(50, 'c'), {43, 7}},
        {std::string(43, 'c'), {43}},          {"", {0}},
    };
    for (const auto& c : english)
        EXPECT_EQ(LineLengths(CFileInformationDialog::BreakComment(CString(c.comment))), c.lines)
            << c.comment.size();

    // The flavour stays Japanese to the end of the test, so the English cases have to come first.
    JapaneseBuild japanese;
    // A double-byte character whose lead byte is the 64th byte goes to the
    // second line; there is never a third.
    const std::string split = std::string(63, 'a') + "\x82\xa0" + std::string(5, 'b');
    // Here the lead byte is the 63rd and the trail byte the 64th, so the pair just fits and only
    // the six letters go to the second line.
    const std::string whole = std::string(62, 'a') + "\x82\xa0" + std::string(6, 'b');
    // The second line has no limit of its own: of 200 bytes, 64 stay on the first line and 136 go
    // to the second.
    const std::string longer = std::string(200, 'a');
    const struct {
        std::string comment;
        std::vector<size_t> lines;
    } cases[] = {
        {split, {63, 7}}, {whole, {64, 6}}, {longer, {64, 136}}, {std::string(64, 'a'), {64}}};
    for (const auto& c : cases)
        EXPECT_EQ(LineLengths(CFileInformationDialog::BreakComment(CString(c.comment))), c.lines)
            << c.comment.size();
    // The lengths alone would not show where the character went, so the second line is checked to
    // begin with both of its bytes.
    EXPECT_EQ(Lines(CFileInformationDialog::BreakComment(CString(split)))[1],
              "\x82\xa0" + std::string(5, 'b'));
}

TEST_F(PrintDialogsTest, LongFileNamesKeepEighteenBytesAndNoHalfCharacter) {
    // Names of up to 22 bytes are shown whole. From 23 on, the first 18 bytes and four dots are
    // shown, which makes 22 again.
    const struct {
        const char* name;
        const char* shown;
    } english[] = {
        {"abcdefghijklmnop.kqd", "abcdefghijklmnop.kqd"},
        {"abcdefghijklmnopq.kqd", "abcdefghijklmnopq.kqd"},    // 21
        {"abcdefghijklmnopqr.kqd", "abcdefghijklmnopqr.kqd"},  // 22: whole
        {"abcdefghijklmnopqrs.kqd", "abcdefghijklmnopqr...."}, // 23
    };
    for (const auto& c : english)
        EXPECT_STREQ(CFileInformationDialog::ShortenFileName(c.name), c.shown) << c.name;

    // Switches the rest of the test to double-byte names; the table above needs the English
    // flavour.
    JapaneseBuild japanese;
    // The 18th byte is a lead byte: its character is left out whole.
    const std::string name = std::string(17, 'n') + "\x93\xfa" + "xyz.kqd";
    // The name has 17 + 2 + 7 = 26 bytes, so it is cut. Keeping 18 would split the pair, hence 17
    // bytes and the dots.
    EXPECT_EQ(CFileInformationDialog::ShortenFileName(CString(name)).str(),
              std::string(17, 'n') + "....");
    // With one letter fewer the pair fills bytes 17 and 18, so it is kept and the full 18 bytes
    // are used.
    const std::string fits = std::string(16, 'n') + "\x93\xfa" + "xyz.kqd";
    EXPECT_EQ(CFileInformationDialog::ShortenFileName(CString(fits)).str(),
              std::string(16, 'n') + "\x93\xfa" + "....");
}

// Builds a document in memory, without reading a file, with header facts chosen so that their
// shown texts can be told apart. The link notes whether the document reported itself modified.
class FileInformationTest : public PrintDialogsTest {
protected:
    void SetUp() override {
        PrintDialogsTest::SetUp();
        doc.m_name = "Plant";
        doc.m_extension = ".kqd";
        doc.m_facts.flags = 0x2;
        doc.m_facts.processingState = 1;
        doc.m_facts.creator = 1;
        // Wider than 32 bits on purpose: the dialog is expected to show only the low half, 7.
        doc.m_facts.fileNumber = 0x100000007LL;
        doc.m_facts.startCondition = 2;
        doc.m_facts.endCondition = 8;
        doc.m_facts.channelCount = 12;
        // A comment of 100 characters stored without a terminator.
        const std::string comment(100, 'm');
        // Copying by iterators leaves out the terminating zero, so the dialog has to take the
        // length from the container and not look for an end mark.
        doc.m_comment.assign(comment.begin(), comment.end());
        // Only the graph record gets a comment. The dialog is expected to show this one, although
        // OK writes to both records.
        std::strcpy(doc.m_graphPrint.comment, "Line 2");
        // Item 3 belongs to the creator box, so that box starts unchecked, while item 0, the file
        // name box, starts checked.
        doc.m_graphPrint.items[3] = 0;
        // The two records hold different values at an index the dialog does not edit, so copying
        // one whole record over the other would be noticed.
        doc.m_graphPrint.items[20] = 7;
        doc.m_sheetPrint.items[20] = 9;
    }
    // Has to stand before doc, whose initialiser takes its address; members are also destroyed in
    // reverse order, so the link outlives the document.
    modeltest::NotedLink link;
    CGKQDocument doc{&link};
};

TEST_F(FileInformationTest, ShowsTheHeaderFactsAndReferencedFiles) {
    // The referenced numbers are shown as first and last only: 5, 6 and 9 give "5 - 9" with a
    // count of 3, and an empty list gives "0" and no range.
    const struct {
        std::vector<LONGLONG> refs;
        const char* count;
        const char* numbers;
    } cases[] = {{{}, "0", ""}, {{5, 6, 9}, "3", "5 - 9"}};
    for (const auto& c : cases) {
        doc.m_refFiles = c.refs;
        std::map<int, std::string> shown;
        // Both start as the opposite of what is expected, so the checks also fail if the scripted
        // action never runs.
        bool creatorChecked = true, nameChecked = false;
        kq::ScriptedModals script;
        // The answer has to be queued before OnAboutData opens the dialog. The action runs while
        // the dialog is open, and the button given last closes it.
        script.Dialog(
            IDD_FILE_INFORMATION,
            [&](CDialog& dlg) {
                // The texts are copied out here because the controls can be read only while the
                // dialog is open.
                for (int id : {IDC_INFO_FILE_NAME, IDC_INFO_RECOVERY, IDC_INFO_SYNC,
                               IDC_INFO_CREATOR, IDC_INFO_FILE_NO, IDC_INFO_START_CONDITION,
                               IDC_INFO_END_CONDITION, IDC_INFO_CHANNELS, IDC_INFO_MESSAGE,
                               IDC_INFO_REF_COUNT, IDC_INFO_REF_NUMBERS, IDC_INFO_COMMENT})
                    shown[id] = Text(dlg, id).str();
                creatorChecked = Checked(dlg, IDC_INFO_PRINT_CREATOR);
                nameChecked = Checked(dlg, IDC_INFO_PRINT_FILE_NAME);
            },
            IDCANCEL);
        doc.OnAboutData();
        CString creator;
        // The expected name comes from the same lookup, with the creator value 1 set in SetUp, so
        // this test does not pin its wording.
        CreatorTypeName(1, creator);
        EXPECT_EQ(shown[IDC_INFO_FILE_NAME], "Plant.kqd");
        EXPECT_EQ(shown[IDC_INFO_RECOVERY], "Recovered");
        EXPECT_EQ(shown[IDC_INFO_SYNC], "Done");
        EXPECT_EQ(shown[IDC_INFO_CREATOR], creator.str());
        EXPECT_EQ(shown[IDC_INFO_FILE_NO], "7");
        EXPECT_EQ(shown[IDC_INFO_START_CONDITION], "Divided Point");
        EXPECT_EQ(shown[IDC_INFO_END_CONDITION], "Error Occurred");
        EXPECT_EQ(shown[IDC_INFO_CHANNELS], "12");
        // The 100 stored characters appear in full and broken by the English rule.
        EXPECT_EQ(LineLengths(CString(shown[IDC_INFO_MESSAGE])), (std::vector<size_t>{43, 43, 14}));
        EXPECT_EQ(shown[IDC_INFO_REF_COUNT], c.count);
        EXPECT_EQ(shown[IDC_INFO_REF_NUMBERS], c.numbers);
        EXPECT_EQ(shown[IDC_INFO_COMMENT], "Line 2");
        EXPECT_TRUE(nameChecked);
        EXPECT_FALSE(creatorChecked);
    }
}

TEST_F(FileInformationTest, OkStoresTheChoicesAndCommentForGraphAndSheetAndCancelKeepsThem) {
    // Whole copies taken before the first dialog, for the byte comparison after Cancel.
    const KQPrintSettings graphBefore = doc.m_graphPrint, sheetBefore = doc.m_sheetPrint;
    // Clicks toggle, so the result depends on the stored state: the file name goes from on to off
    // and the creator from off to on. The second run relies on Cancel having left that state
    // alone.
    auto edit = [](CDialog& dlg) {
        Click(dlg, IDC_INFO_PRINT_FILE_NAME);
        Click(dlg, IDC_INFO_PRINT_CREATOR);
        dlg.GetDlgItem(IDC_INFO_COMMENT)->SetWindowText("Boiler 3");
    };
    {
        kq::ScriptedModals script;
        script.Dialog(IDD_FILE_INFORMATION, edit, IDCANCEL);
        doc.OnAboutData();
    }
    EXPECT_FALSE(link.modified);
    // Comparing whole records catches a change in a field the dialog does not show, not just in
    // the ones edited above.
    EXPECT_EQ(std::memcmp(&doc.m_graphPrint, &graphBefore, sizeof graphBefore), 0);
    EXPECT_EQ(std::memcmp(&doc.m_sheetPrint, &sheetBefore, sizeof sheetBefore), 0);

    {
        kq::ScriptedModals script;
        script.Dialog(IDD_FILE_INFORMATION, edit, IDOK);
        doc.OnAboutData();
    }
    EXPECT_TRUE(link.modified);
    // One dialog feeds both records, so the same comment and choices are expected in each, even
    // though the sheet record was not set up like the graph record.
    for (const KQPrintSettings* settings : {&doc.m_graphPrint, &doc.m_sheetPrint}) {
        EXPECT_STREQ(settings->comment, "Boiler 3");
        EXPECT_EQ(settings->items[0], 0);
        EXPECT_EQ(settings->items[3], 1);
        // Boxes that were not clicked are written back as checked.
        for (int i : {1, 2, 4, 10, 13})
            EXPECT_EQ(settings->items[i], 1) << i;
    }
    // Flags beyond the dialog's choices keep what each record held.
    EXPECT_EQ(doc.m_graphPrint.items[20], 7);
    EXPECT_EQ(doc.m_sheetPrint.items[20], 9);
}

TEST_F(FileInformationTest, ACommentOfMoreThan127CharactersIsRefused) {
    // The refused length comes first because nothing resets link.modified between the rounds: it
    // has to be still false after 128 characters and becomes true with 127.
    const struct {
        size_t length;
        bool stored;
    } cases[] = {{128, false}, {127, true}};
    for (const auto& c : cases) {
        const std::string comment(c.length, 'k');
        // Collects message boxes instead of showing them, so the refusal can be counted: one box
        // for 128 characters, none for 127.
        kq::RecordingMessageBoxes boxes;
        kq::ScriptedModals script;
        script.Dialog(IDD_FILE_INFORMATION, [&](CDialog& dlg) {
            dlg.GetDlgItem(IDC_INFO_COMMENT)->SetWindowText(comment.c_str());
        });
        doc.OnAboutData();
        EXPECT_EQ(boxes.Shown().size(), c.stored ? 0u : 1u) << c.length;
        EXPECT_EQ(doc.m_graphPrint.comment == comment, c.stored) << c.length;
        EXPECT_EQ(link.modified, c.stored) << c.length;
    }
}

// ---- Printout Setting -------------------------------------------------------------

constexpr int kRange[] = {IDC_PRINT_RANGE_ALL, IDC_PRINT_RANGE_CURSOR};
// In these lists a button's position is the value kept in the settings: black and white is 0 and
// colour is 1, as range "all" is 0 and "cursor" is 1.
constexpr int kColour[] = {IDC_PRINT_BLACK_WHITE, IDC_PRINT_COLOUR};
constexpr int kGroupMode[] = {IDC_PRINT_GROUP_ON_DISPLAY, IDC_PRINT_ALL_GROUPS,
                              IDC_PRINT_SELECTED_GROUPS};

// Answers the position of the first checked button, or -1 if none is checked, which is how the
// sheet tab shows its unused choices.
template <size_t N> int CheckedOf(CDialog& dlg, const int (&ids)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (Checked(dlg, ids[i])) return static_cast<int>(i);
    return -1;
}

CTabCtrl& Tabs(CDialog& dlg) {
    return *static_cast<CTabCtrl*>(dlg.GetDlgItem(IDC_PRINT_TABS));
}

class PrintoutSettingTest : public PrintDialogsTest {
protected:
    // The three records start with different values so that a mix-up between kinds shows. The
    // graph's -1 is outside the 0 and 1 of the buttons and has to be turned into a valid choice on
    // the way in.
    void SetUp() override {
        PrintDialogsTest::SetUp();
        graph.range = -1;
        graph.colour = -1;
        graph.groupMode = 2;
        sheet.range = 0;
        sheet.colour = 1;
        sheet.groupMode = 1;
        list.range = 1;
        list.colour = 0;
        list.groupMode = 0;
        // A single cleared flag in the list record, to prove later that the record came through
        // untouched.
        list.groups[5] = 0;
    }
    KQPrintSettings graph, sheet, list;
    CString comment = "Shift A";
};

TEST_F(PrintoutSettingTest, TabsKeepTheirChoicesAndTheSheetSavesOnlyItsRange) {
    struct Seen {
        int range, colour, groups;
        bool colourShown, groupsShown, commentShown;
    };
    std::vector<Seen> seen;
    // Called three times, so seen holds the graph tab, the sheet tab and the graph tab again, in
    // that order.
    auto look = [&](CDialog& dlg) {
        seen.push_back({CheckedOf(dlg, kRange), CheckedOf(dlg, kColour), CheckedOf(dlg, kGroupMode),
                        Visible(dlg, IDC_PRINT_COLOUR_BOX), Visible(dlg, IDC_PRINT_SELECT),
                        Visible(dlg, IDC_PRINT_COMMENT)});
    };
    kq::ScriptedModals script;
    script.Dialog(IDD_PRINTOUT_SETTING, [&](CDialog& dlg) {
        EXPECT_EQ(Tabs(dlg).GetItemCount(), 2);
        EXPECT_EQ(Tabs(dlg).GetCurSel(), 0);
        look(dlg); // -1 came in as 1
        Click(dlg, IDC_PRINT_RANGE_ALL);
        Click(dlg, IDC_PRINT_BLACK_WHITE);
        // SetCurFocus makes the control notify the dialog of the change, as a user's click does.
        // SetCurSel would move the tab without a notification, and the dialog would not swap its
        // controls.
        Tabs(dlg).SetCurFocus(1);
        look(dlg);
        // Gives the sheet range 1 while the graph has 0, so returning to the first tab shows
        // whether the two ranges are kept apart.
        Click(dlg, IDC_PRINT_RANGE_CURSOR);
        Tabs(dlg).SetCurFocus(0);
        look(dlg);
        dlg.GetDlgItem(IDC_PRINT_COMMENT)->SetWindowText("Shift B");
    });
    CPrintoutSettingDialog dialog(&Host());
    // The 0 is the tab to open on. The records and the comment go in by reference and carry the
    // result back after OK.
    ASSERT_TRUE(RunPrintoutSettingDialog(dialog, 0, graph, sheet, list, comment));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ((std::vector<int>{seen[0].range, seen[0].colour, seen[0].groups}),
              (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(seen[0].colourShown && seen[0].groupsShown && seen[0].commentShown);
    // The sheet came in with range 0, colour 1 and group mode 1. Only the range is shown; no
    // button of the other two sets is checked.
    EXPECT_EQ((std::vector<int>{seen[1].range, seen[1].colour, seen[1].groups}),
              (std::vector<int>{0, -1, -1}));
    EXPECT_FALSE(seen[1].colourShown || seen[1].groupsShown || seen[1].commentShown);
    EXPECT_EQ((std::vector<int>{seen[2].range, seen[2].colour, seen[2].groups}),
              (std::vector<int>{0, 0, 2}));

    EXPECT_EQ((std::vector<LONG>{graph.range, graph.colour, graph.groupMode}),
              (std::vector<LONG>{0, 0, 2}));
    // Range 1 is the click made on the sheet tab. Colour and group mode come back as -1, since
    // nothing was checked there, and replace the 1 and 1 handed in.
    EXPECT_EQ((std::vector<LONG>{sheet.range, sheet.colour, sheet.groupMode}),
              (std::vector<LONG>{1, -1, -1}));
    // The list kind has no tab and passes through.
    EXPECT_EQ((std::vector<LONG>{list.range, list.colour, list.groupMode}),
              (std::vector<LONG>{1, 0, 0}));
    EXPECT_EQ(list.groups[5], 0);
    EXPECT_STREQ(comment, "Shift B");
}

TEST_F(PrintoutSettingTest, CancelHandsNothingBack) {
    kq::ScriptedModals script;
    script.Dialog(
        IDD_PRINTOUT_SETTING,
        [&](CDialog& dlg) {
            Click(dlg, IDC_PRINT_RANGE_ALL);
            dlg.GetDlgItem(IDC_PRINT_COMMENT)->SetWindowText("Shift B");
        },
        IDCANCEL);
    CPrintoutSettingDialog dialog(&Host());
    EXPECT_FALSE(RunPrintoutSettingDialog(dialog, 0, graph, sheet, list, comment));
    // The -1 values are shown as valid choices inside the dialog, and that correction is not
    // written back on Cancel either.
    EXPECT_EQ(graph.range, -1);
    EXPECT_EQ(graph.colour, -1);
    EXPECT_STREQ(comment, "Shift A");
}

TEST_F(PrintoutSettingTest, TheDocumentOpensOnTheSheetTabForTheSheetWindow) {
    modeltest::NotedLink link;
    CGKQDocument doc(&link);
    std::strcpy(doc.m_graphPrint.comment, "Shift A");
    auto* sheetRoot = new BareSheetRoot(&doc);
    // The cancelled round runs first so that the comment is still "Shift A" and the link
    // unmodified; the second round then changes both. No active root means the graph tab.
    const struct {
        CGCore* active;
        int tab;
        int button;
    } cases[] = {{nullptr, 0, IDCANCEL}, {sheetRoot, 1, IDOK}};
    for (const auto& c : cases) {
        doc.Activate(c.active);
        // Neither start value is what the sheet round expects, so a dialog that never opened would
        // be noticed.
        int tab = -1;
        bool colourShown = true;
        kq::ScriptedModals script;
        script.Dialog(
            IDD_PRINTOUT_SETTING,
            [&](CDialog& dlg) {
                tab = Tabs(dlg).GetCurSel();
                // The colour box separates the two tabs: it is shown on the graph tab and hidden
                // on the sheet tab.
                colourShown = Visible(dlg, IDC_PRINT_COLOUR_BOX);
                dlg.GetDlgItem(IDC_PRINT_COMMENT)->SetWindowText("Shift C");
            },
            c.button);
        doc.OnPrintSettings();
        EXPECT_EQ(tab, c.tab);
        EXPECT_EQ(colourShown, c.tab == 0);
        EXPECT_EQ(link.modified, c.button == IDOK);
        EXPECT_STREQ(doc.m_graphPrint.comment, c.button == IDOK ? "Shift C" : "Shift A");
    }
    doc.Deactivate();
}

TEST_F(PrintoutSettingTest, SelectGroupsNamesTheGroupsAndEnablesThoseWithChannels) {
    const std::string path = modeltest::Write(modeltest::ChannelsFile(3, 10), "print_groups.kqd");
    auto doc = modeltest::Open(path);
    ASSERT_TRUE(doc);
    CGKQGroupDataManager* groups = doc->GetGroupManager();
    // The rest of the test depends on group 0 having channels and group 1 having none, so this is
    // asserted before the names are set.
    ASSERT_GT(groups->Group(0)->CountShownChannels(), 0);
    ASSERT_EQ(groups->Group(1)->CountShownChannels(), 0);
    groups->Group(0)->SetName("A&B");
    // Thirty of the widest capital letters, meant to be too long for a check box.
    groups->Group(1)->SetName("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    // The dialog calls below receive no document, so this one is made active before they open and
    // ask for group names.
    doc->Activate(nullptr);

    std::vector<bool> enabled;
    std::vector<std::string> texts;
    bool fits = false;
    kq::ScriptedModals script;
    // The two answers nest: this click opens Select Groups from inside the first dialog's action,
    // and the second answer serves it before the first action returns.
    script.Dialog(IDD_PRINTOUT_SETTING, [&](CDialog& dlg) { Click(dlg, IDC_PRINT_SELECT); });
    script.Dialog(IDD_SELECT_GROUPS, [&](CDialog& dlg) {
        for (int i = 0; i < 3; ++i) {
            CWnd* box = dlg.GetDlgItem(IDC_SELECT_GROUP_FIRST + i);
            enabled.push_back(box->IsWindowEnabled());
            CString text;
            box->GetWindowText(text);
            texts.push_back(text.str());
        }
        CWnd* longBox = dlg.GetDlgItem(IDC_SELECT_GROUP_FIRST + 1);
        CRect client;
        longBox->GetClientRect(&client);
        CClientDC dc(longBox);
        // Text has to be measured in the button's own font, since a fresh DC has another one
        // selected. The old font goes back in before the DC is destroyed.
        CFont* old = dc.SelectObject(longBox->GetFont());
        // The client width includes the check square, so 20 units are held back before the text is
        // compared with it.
        fits = dc.GetTextExtent(CString(texts[1])).cx <= client.Width() - 20;
        dc.SelectObject(old);
        // Group 0 is enabled, so its flag goes from 1 to 0. Group 2 is disabled, and the click on
        // it is expected to do nothing.
        Click(dlg, IDC_SELECT_GROUP_FIRST);
        Click(dlg, IDC_SELECT_GROUP_FIRST + 2);
    });
    CPrintoutSettingDialog dialog(&Host());
    ASSERT_TRUE(RunPrintoutSettingDialog(dialog, 0, graph, sheet, list, comment));
    doc->Deactivate();

    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false}));
    // The doubled ampersand shows one '&' and no access key.
    EXPECT_EQ(texts[0], "A&&B");
    EXPECT_EQ(kq::WithoutMnemonics(texts[0]), "A&B");
    ASSERT_GT(texts[1].size(), 3u);
    EXPECT_EQ(texts[1].substr(texts[1].size() - 3), "...");
    // The cut takes letters from the end only: what stands before the dots is still an unbroken
    // run of the name.
    EXPECT_EQ(texts[1].substr(0, texts[1].size() - 3), std::string(texts[1].size() - 3, 'W'));
    EXPECT_TRUE(fits);
    // The clicks of the enabled box count; the graph kind takes the flags.
    EXPECT_EQ(graph.groups[0], 0);
    EXPECT_EQ(graph.groups[1], 1);
    EXPECT_EQ(sheet.groups[0], 1);
}

TEST_F(PrintDialogsTest, AFittedNameNeverEndsInALoneAmpersand) {
    CButton button;
    // Kept narrow so that the long names below have to be cut.
    ASSERT_TRUE(button.Create("", BS_AUTOCHECKBOX | WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 16),
                              &Host(), 1098));
    CClientDC dc(&button);
    CFont* old = dc.SelectObject(button.GetFont());
    // Names whose cut falls inside a doubled ampersand.
    for (int n = 1; n < 20; ++n) {
        CString text(std::string(n, 'x') + "&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&");
        CSelectGroupsDialog::FitTextToButton(&button, text);
        const std::string s = text.str();
        // Names that were not shortened are skipped. The size test comes first because size() - 3
        // would wrap around for a shorter text.
        if (s.size() < 3 || s.compare(s.size() - 3, 3, "...") != 0) continue;
        size_t amps = 0;
        // Counts the ampersands directly before the dots. In "x&&..." it looks at positions 2 and
        // 1, stops at the x and gives 2; the bound keeps the index from passing the start.
        while (amps < s.size() - 3 && s[s.size() - 4 - amps] == '&')
            ++amps;
        // An odd count would leave one ampersand unpaired, and the button would take it as the
        // access key mark of the first dot.
        EXPECT_EQ(amps % 2, 0u) << s;
    }
    dc.SelectObject(old);
}

} // namespace
