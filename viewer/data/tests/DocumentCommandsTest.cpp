// The data document's commands: what each changes, which notification the
// windows hear and whether the document becomes modified; cursors, marks
// through the Mark dialog, the time mode of the display-format word, the
// enabling of synchronise and combine, and the question on close.
#include "ModelFixture.h"

#include "GKQDocument.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "ViewerResource.h"

#include "GuiFixture.h"

#include "gadget/GRoot.h"
#include "gadget/GTimeFormat.h"
#include "platform/CmdUI.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/ModalHooks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace modeltest;

namespace {

// The MFC side of a document: counts the modified flags it is given and
// answers the save question.
class RecordingLink : public CGKQDocumentLink {
public:
    CString GetPathName() const override { return ""; }
    void SetPathName(const char*, BOOL) override {}
    // `modified_` holds the last flag given, while the counter goes up only for TRUE. A test can
    // therefore tell a change from a flag that was merely cleared.
    BOOL SetModifiedFlag(BOOL modified) override {
        modified_ = modified;
        if (modified) ++modifiedCalls;
        return TRUE;
    }
    BOOL AskSaveModified() override {
        // The flag is copied at the moment of the question, so a test can see that it was set
        // before the question and not after it.
        modifiedWhenAsked = modified_;
        ++asked;
        return answer;
    }
    BOOL modified_ = FALSE;
    int modifiedCalls = 0;
    int asked = 0;
    BOOL modifiedWhenAsked = FALSE;
    BOOL answer = TRUE;
};

// A window root of the document that records what it is told.
class RecordingRoot : public CGRoot {
public:
    explicit RecordingRoot(CGCore* parent) : CGRoot(parent, 77, 0, nullptr, FALSE) {}
    // The data pointer is kept along with the code, because Heard checks that each notification
    // carries the document.
    void OnNotify(int code, void* data) override { seen.push_back({code, data}); }
    std::vector<std::pair<int, void*>> seen;
};

// The state an update handler decided.
class ProbeUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    // Starts as neither TRUE nor FALSE, for a handler that never calls Enable.
    BOOL enabled = -1;
};

// Runs an update handler on a fresh probe. The result is true only if the handler called Enable
// with TRUE; a handler that made no call at all counts as not enabled.
template <typename Handler> bool Enabled(Handler handler) {
    ProbeUI ui;
    handler(&ui);
    return ui.enabled == TRUE;
}

bool Same(KQTime a, KQTime b) {
    return a.seconds == b.seconds && a.milliseconds == b.milliseconds;
}

// Marks of every origin (math, monitor, viewer, unit), a trigger mark, one
// before and one after the recording, an empty record and a text that fills
// its field; the recording runs from kStartPC for 1.9 s.
kqfixture::File MarkedFile() {
    kqfixture::File f = ChannelsFile(2, 20);
    // Each record holds flags, group (-1 for all groups), colour, PC time and text. Of the eight,
    // five are kept on loading: "before" and "after" lie 1 ms outside the recording, and "empty"
    // has no flags although its time is inside. The cast is there because 0x8E04 does not fit a
    // signed 16-bit number without narrowing.
    f.marks = {{0x0101, -1, 0x02FF0000, kStartPC + 300, "math"},
               {0x0282, 0, 0x020000FF, kStartPC + 800, "monitor"},
               {0x0383, 1, 0x0200FF00, kStartPC + 500, "viewer"},
               {static_cast<int16_t>(0x8E04), -1, 0x0200FFFF, kStartPC + 1000, "trigger"},
               {0x0E01, 2, 0x02FFFF00, kStartPC + 1500, "ABCDEFGHIJKLMNOP"},
               {0x0300, -1, 0, kStartPC - 1, "before"},
               {0x0300, -1, 0, kStartPC + 1901, "after"},
               {0, 0, 0, kStartPC + 600, "empty"}};
    return f;
}

class DocumentCommandsTest : public kqtest::GuiFixture {
protected:
    void OpenFile(const kqfixture::File& file, const char* name) {
        doc = std::make_unique<CGKQDocument>(&link);
        ASSERT_EQ(doc->LoadDataFile(Write(file, name).c_str()), 1);
        // Created after the load, so nothing that is told during loading ends up in the record.
        root = new RecordingRoot(doc.get());
        // There is a mark list only once a file is loaded. The pointer belongs to the document and
        // is valid as long as `doc` is.
        marks = doc->GetMarkManager();
        ASSERT_NE(marks, nullptr);
    }
    // The codes the windows heard since the last call, each with the
    // document as data.
    std::vector<int> Heard() {
        std::vector<int> codes;
        for (auto [code, data] : root->seen) {
            EXPECT_EQ(data, doc.get()) << code;
            codes.push_back(code);
        }
        // Emptying the list makes each call return only the codes since the one before. Several
        // tests call Heard just for that and drop the result.
        root->seen.clear();
        return codes;
    }
    // Time, text, group, colour, flags and PC time of every mark, in time
    // order.
    using MarkFacts = std::tuple<LONGLONG, std::string, int, int, int, LONGLONG>;
    std::vector<MarkFacts> Facts() const {
        std::vector<MarkFacts> out;
        for (int n = 0; n < marks->GetCount(); ++n) {
            const CGKQMarkData* m = marks->GetKQMark(n);
            out.emplace_back(m->TimeMs(), m->GetText(), m->m_group, m->m_colour, m->GetFlags(),
                             m->m_record.pcTime);
        }
        // The whole tuple is compared, with the time first, so marks at the same time also get a
        // fixed order. Two lists of facts are then equal whatever order the manager holds its
        // marks in.
        std::stable_sort(out.begin(), out.end());
        return out;
    }
    // Gives the first mark with exactly this text, or null when there is none. The null also
    // serves as proof that a mark was deleted.
    CGKQMarkData* MarkWithText(const char* text) const {
        for (int n = 0; n < marks->GetCount(); ++n)
            if (std::string(marks->GetKQMark(n)->GetText()) == text) return marks->GetKQMark(n);
        return nullptr;
    }
    // The time `ms` milliseconds after the recording's start, with whole seconds carried over:
    // At(1200) is one second and 200 ms after it. A mark at kStartPC + 800 in the file stands at
    // At(800).
    static KQTime At(int ms) { return KQTime{kStartSeconds + ms / 1000, ms % 1000}; }

    // Declared before `doc` so that it outlives the document that points to it.
    RecordingLink link;
    std::unique_ptr<CGKQDocument> doc;
    RecordingRoot* root = nullptr;
    CGKQMarkDataManager* marks = nullptr;
};

TEST_F(DocumentCommandsTest, EachCommandTellsItsCodeAndMarksTheDocumentOnlyOnAChange) {
    OpenFile(MarkedFile(), "commands.kqd");
    struct Case {
        const char* what;
        // Brings the document into the state the case needs. The cases run in order on one
        // document, so each sets what it depends on.
        std::function<void(CGKQDocument&)> before;
        std::function<void(CGKQDocument&)> command;
        std::vector<int> codes; // empty: no change
    };
    // The trigger mark at 1000 ms belongs to all groups and lies between these cursors, so the
    // delete case has a mark to erase whichever group is current.
    const auto cursors = [](CGKQDocument& d) {
        d.m_cursorA = At(700);
        d.m_cursorB = At(1200);
    };
    // Label modes are 0 for channel number, 1 for tag comment and 2 for tag number; asking for the
    // mode already set tells nothing. Erase and select all change both cursors but tell a single
    // code, 9, the same one as a move of cursor B.
    const Case cases[] = {
        {"channel number",
         [](auto& d) { d.m_labelMode = 2; },
         [](auto& d) { d.OnShowChannelNo(); },
         {5}},
        {"channel number again",
         [](auto& d) { d.m_labelMode = 0; },
         [](auto& d) { d.OnShowChannelNo(); },
         {}},
        {"tag comment",
         [](auto& d) { d.m_labelMode = 0; },
         [](auto& d) { d.OnShowTagComment(); },
         {6}},
        {"tag comment again",
         [](auto& d) { d.m_labelMode = 1; },
         [](auto& d) { d.OnShowTagComment(); },
         {}},
        {"tag number", [](auto& d) { d.m_labelMode = 1; }, [](auto& d) { d.OnShowTagNo(); }, {7}},
        {"tag number again",
         [](auto& d) { d.m_labelMode = 2; },
         [](auto& d) { d.OnShowTagNo(); },
         {}},
        {"layout vertical",
         [](auto& d) { d.m_tileMode = 0; },
         [](auto& d) { EXPECT_EQ(d.SetLayoutMode(2), 1); },
         {4}},
        {"layout unchanged",
         [](auto& d) { d.m_tileMode = 1; },
         [](auto& d) { EXPECT_EQ(d.SetLayoutMode(1), 0); },
         {}},
        {"absolute time", [](auto&) {}, [](auto& d) { d.OnAbsoluteTime(); }, {16}},
        {"relative time", [](auto&) {}, [](auto& d) { d.OnRelativeTime(); }, {16}},
        {"erase cursor", cursors, [](auto& d) { d.OnEraseCursor(); }, {9}},
        {"select all", cursors, [](auto& d) { d.OnSelectAll(); }, {9}},
        {"left move cursor A", cursors, [](auto& d) { d.OnMarkSearchLeftA(); }, {8}},
        {"right move cursor A", cursors, [](auto& d) { d.OnMarkSearchRightA(); }, {8}},
        {"left move cursor B", cursors, [](auto& d) { d.OnMarkSearchLeftB(); }, {9}},
        {"right move cursor B", cursors, [](auto& d) { d.OnMarkSearchRightB(); }, {9}},
        {"delete mark", cursors, [](auto& d) { d.OnDeleteMark(); }, {15}},
        {"reset mark", [](auto&) {}, [](auto& d) { d.OnResetMark(); }, {15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before(*doc);
        // Drops whatever earlier steps told, so only the command's own codes are compared.
        Heard();
        link.modifiedCalls = 0;
        c.command(*doc);
        EXPECT_EQ(Heard(), c.codes);
        // A change marks the document exactly once, however many values it touched, and a command
        // without effect does not mark it at all.
        EXPECT_EQ(link.modifiedCalls, c.codes.empty() ? 0 : 1);
    }
    // The last label case started from 2 and the last layout case from 1. Both left their value
    // alone, and no later case touches either.
    EXPECT_EQ(doc->m_labelMode, 2);
    EXPECT_EQ(doc->m_tileMode, 1);
}

TEST_F(DocumentCommandsTest, EraseCursorClearsBothAndIsEnabledOnlyWithBothSet) {
    OpenFile(MarkedFile(), "erase.kqd");
    struct Case {
        KQTime a, b;
        bool enabled;
    };
    // A cursor that is not set is held as {0, -1}; the negative milliseconds tell it from the real
    // time 0.
    const Case cases[] = {{At(100), At(200), true},
                          {At(100), {0, -1}, false},
                          {{0, -1}, At(200), false},
                          {{0, -1}, {0, -1}, false}};
    for (const Case& c : cases) {
        doc->m_cursorA = c.a;
        doc->m_cursorB = c.b;
        EXPECT_EQ(Enabled([&](CCmdUI* ui) { doc->OnUpdateEraseCursor(ui); }), c.enabled)
            << c.a.milliseconds << " " << c.b.milliseconds;
    }
    // The last case of the loop left both cursors unset, so they are set again before the command
    // runs.
    doc->m_cursorA = At(100);
    doc->m_cursorB = At(200);
    doc->m_selectAll = 1;
    doc->OnEraseCursor();
    EXPECT_TRUE(Same(doc->m_cursorA, {0, -1}));
    EXPECT_TRUE(Same(doc->m_cursorB, {0, -1}));
    EXPECT_EQ(doc->m_selectAll, 0);
}

TEST(DocumentCursors, SelectAllSpansTheFileWhenSynchronisedElseTheTimeBases) {
    struct Base {
        // A time base with unit -1 is not in use and must not take part, whatever times it holds.
        LONG unit;
        KQTime start, end;
    };
    struct Case {
        const char* what;
        LONG processing;
        std::vector<Base> bases;
        KQTime start, end;
    };
    // Any processing state but 0 takes the file's own span. With state 0 the start comes from one
    // base and the end may come from another: 15.300 s from the second and 80.001 s from the
    // fourth, while the unused third would have won with 1 and 99. A start of (0, 0) counts as
    // none yet, so 40 replaces it although it is later.
    const Case cases[] = {
        {"synchronised: the file's own span", 1, {{0, {50, 0}, {60, 0}}}, {10, 500}, {90, 250}},
        {"combined: the file's own span", 2, {}, {10, 500}, {90, 250}},
        {"earliest start and latest end",
         0,
         {{0, {20, 0}, {70, 0}},
          {1, {15, 300}, {65, 0}},
          {-1, {1, 0}, {99, 0}},
          {2, {30, 0}, {80, 1}}},
         {15, 300},
         {80, 1}},
        {"a time base at (0, 0) gives way to the next",
         0,
         {{0, {0, 0}, {0, 0}}, {1, {40, 0}, {45, 0}}},
         {40, 0},
         {45, 0}},
        {"no time base with a unit", 0, {{-1, {1, 0}, {2, 0}}}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No link and no file are needed: the facts and time bases are filled in by hand, and the
        // command has to manage with a null link.
        CGKQDocument doc(nullptr);
        doc.m_facts.processingState = c.processing;
        doc.m_facts.startTime = {10, 500};
        doc.m_facts.endTime = {90, 250};
        for (size_t i = 0; i < c.bases.size(); ++i) {
            doc.m_timeBases[i].unit = c.bases[i].unit;
            doc.m_timeBases[i].start = c.bases[i].start;
            doc.m_timeBases[i].end = c.bases[i].end;
        }
        doc.OnSelectAll();
        EXPECT_TRUE(Same(doc.m_cursorA, c.start))
            << doc.m_cursorA.seconds << "." << doc.m_cursorA.milliseconds;
        EXPECT_TRUE(Same(doc.m_cursorB, c.end))
            << doc.m_cursorB.seconds << "." << doc.m_cursorB.milliseconds;
        // The flag is set in every case, even in the last one, where no time base was found and
        // both cursors end at (0, 0).
        EXPECT_EQ(doc.m_selectAll, 1);
    }
}

TEST_F(DocumentCommandsTest, AppendMarkStandsOnCursorAWithTheViewersFlagsAndGreen) {
    OpenFile(MarkedFile(), "append.kqd");
    struct Enabling {
        KQTime a, b;
        bool enabled;
    };
    // A mark needs one definite place, so both cursors must be set and equal. A difference of 1 ms
    // in either direction disables the command, and two unset cursors do not count as equal.
    const Enabling enabling[] = {{At(700), At(700), true},
                                 {At(700), At(701), false},
                                 {At(701), At(700), false},
                                 {{0, -1}, {0, -1}, false}};
    for (const Enabling& e : enabling) {
        doc->m_cursorA = e.a;
        doc->m_cursorB = e.b;
        EXPECT_EQ(Enabled([&](CCmdUI* ui) { doc->OnUpdateAppendMark(ui); }), e.enabled)
            << e.a.milliseconds << " " << e.b.milliseconds;
    }

    doc->m_cursorA = doc->m_cursorB = At(700);
    doc->m_currentGroup = 3;
    const int before = marks->GetCount();
    Heard();
    {
        // Cancel: nothing changes.
        kq::ScriptedModals script;
        // Answers the next Mark dialog with Cancel and no edits. The script lives in this block
        // only, so it is gone before the cases below bring their own.
        script.Dialog(IDD_MARK, {}, IDCANCEL);
        doc->OnAppendMark();
        EXPECT_EQ(marks->GetCount(), before);
        EXPECT_TRUE(Heard().empty());
    }
    struct Case {
        bool groupOnDisplay;
        int kindIndex; // Left, Center, Right, Flag
        bool showTime;
        int group, flags;
    };
    // The high byte 0x03 is the viewer's origin, 0x80 the time display and the low bits the kind:
    // Flag without time is 0x0304, Left with time 0x0381. Group 3 is the current group set above,
    // and -1 stands for all groups.
    const Case cases[] = {{true, 3, false, 3, 0x0304}, {false, 0, true, -1, 0x0381}};
    for (const Case& c : cases) {
        kq::ScriptedModals script;
        CString shownText;
        // Neither 0 nor 1, so the checks after the dialog fail if the script never ran.
        int shownAll = -1, shownTime = -1;
        script.Dialog(IDD_MARK, [&](CDialog& dlg) {
            // The dialog's opening state is read before the script changes it; the defaults are
            // the text "Mark", all groups and the time shown.
            dlg.GetDlgItemText(IDC_MARK_TEXT, shownText);
            shownAll = dlg.IsDlgButtonChecked(IDC_MARK_ALL_GROUPS);
            shownTime = dlg.IsDlgButtonChecked(IDC_MARK_SHOW_TIME);
            dlg.SetDlgItemText(IDC_MARK_TEXT, "added");
            dlg.CheckRadioButton(IDC_MARK_ALL_GROUPS, IDC_MARK_GROUP_ON_DISPLAY,
                                 c.groupOnDisplay ? IDC_MARK_GROUP_ON_DISPLAY
                                                  : IDC_MARK_ALL_GROUPS);
            dlg.CheckDlgButton(IDC_MARK_SHOW_TIME, c.showTime ? 1 : 0);
            static_cast<CComboBox*>(dlg.GetDlgItem(IDC_MARK_KIND))->SetCurSel(c.kindIndex);
        });
        doc->OnAppendMark();
        EXPECT_STREQ(shownText, "Mark");
        EXPECT_EQ(shownAll, 1);
        EXPECT_EQ(shownTime, 1);
        EXPECT_EQ(Heard(), std::vector<int>{15});
        // The mark just added carries the last id given out, one below the next free one, so it is
        // found without relying on its place in the list.
        CGKQMarkData* added = marks->FindMarkById(marks->m_nextId - 1);
        ASSERT_NE(added, nullptr);
        EXPECT_STREQ(added->GetText(), "added");
        EXPECT_EQ(added->m_group, c.group);
        EXPECT_EQ(added->GetFlags(), c.flags);
        EXPECT_EQ(added->m_colour, 0x0200FF00);
        EXPECT_TRUE(Same(added->m_time, At(700)));
    }
    // Two marks more, one for each case; the cancelled dialog added none.
    EXPECT_EQ(marks->GetCount(), before + 2);
}

TEST_F(DocumentCommandsTest, EditMarkKeepsOriginAndTriggerAndLocksOthersMarks) {
    OpenFile(MarkedFile(), "edit.kqd");
    doc->m_currentGroup = 4;
    struct Case {
        const char* text;
        bool editable;
        int kindIndex;
        bool showTime, groupOnDisplay;
        // The high byte survives an edit, while kind and time display are rewritten: 0x8E04
        // becomes 0x8E81 with Left and time. The kind is not simply the list index plus one, since
        // index 2 gives 2 and Flag, index 3, gives 4.
        int flags, group;
        const char* newText;
    };
    // The trigger mark of the unit (0x8E04) may change its kind and time
    // display only; the viewer's own mark (0x0383, group 1) everything.
    const Case cases[] = {
        {"trigger", false, 0, true, false, 0x8E81, -1, "trigger"},
        {"viewer", true, 2, false, false, 0x0302, -1, "renamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CGKQMarkData* mark = MarkWithText(c.text);
        ASSERT_NE(mark, nullptr);
        kq::ScriptedModals script;
        // Starts as the opposite of what is expected, so the check fails if the dialog never
        // opened.
        bool textEnabled = !c.editable;
        script.Dialog(IDD_MARK, [&](CDialog& dlg) {
            textEnabled = dlg.GetDlgItem(IDC_MARK_TEXT)->IsWindowEnabled();
            // The text is typed only where the field is unlocked; the trigger mark must come out
            // with the text it had.
            if (c.editable) dlg.SetDlgItemText(IDC_MARK_TEXT, "renamed");
            dlg.CheckRadioButton(IDC_MARK_ALL_GROUPS, IDC_MARK_GROUP_ON_DISPLAY,
                                 c.groupOnDisplay ? IDC_MARK_GROUP_ON_DISPLAY
                                                  : IDC_MARK_ALL_GROUPS);
            dlg.CheckDlgButton(IDC_MARK_SHOW_TIME, c.showTime ? 1 : 0);
            static_cast<CComboBox*>(dlg.GetDlgItem(IDC_MARK_KIND))->SetCurSel(c.kindIndex);
        });
        Heard();
        EXPECT_EQ(doc->EditMark(mark), IDOK);
        EXPECT_EQ(textEnabled, c.editable);
        EXPECT_EQ(mark->GetFlags(), c.flags);
        // The record's flags are 16 bits and signed, so 0x8E81 would widen to a negative number
        // and differ from the expected one. The cast brings it back to 0x8E81. Mark and record are
        // both checked because an edit has to change the two together.
        EXPECT_EQ(static_cast<unsigned short>(mark->m_record.flags), c.flags);
        EXPECT_EQ(mark->m_group, c.group);
        EXPECT_EQ(mark->m_record.group, c.group);
        EXPECT_STREQ(mark->GetText(), c.newText);
        EXPECT_EQ(Heard(), std::vector<int>{15});
    }
    // The scope "group on display" takes the current group; Cancel gives
    // the dialog's result and leaves the mark alone.
    CGKQMarkData* renamed = MarkWithText("renamed");
    ASSERT_NE(renamed, nullptr);
    {
        kq::ScriptedModals script;
        // Only the scope is changed here; the text remains "renamed", which the cancelled edit
        // further down relies on.
        script.Dialog(IDD_MARK, [](CDialog& dlg) {
            dlg.CheckRadioButton(IDC_MARK_ALL_GROUPS, IDC_MARK_GROUP_ON_DISPLAY,
                                 IDC_MARK_GROUP_ON_DISPLAY);
        });
        EXPECT_EQ(doc->EditMark(renamed), IDOK);
        EXPECT_EQ(renamed->m_group, 4);
    }
    kq::ScriptedModals script;
    // A new text is typed and then cancelled, so the checks below prove that the dialog's contents
    // are thrown away, not that there was nothing to take over.
    script.Dialog(
        IDD_MARK, [](CDialog& dlg) { dlg.SetDlgItemText(IDC_MARK_TEXT, "gone"); }, IDCANCEL);
    Heard();
    link.modifiedCalls = 0;
    EXPECT_EQ(doc->EditMark(renamed), IDCANCEL);
    EXPECT_STREQ(renamed->GetText(), "renamed");
    EXPECT_EQ(renamed->m_group, 4);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(link.modifiedCalls, 0);
}

TEST_F(DocumentCommandsTest, DeleteMarkErasesOnlyBetweenTheCursorsInTheCurrentGroup) {
    OpenFile(MarkedFile(), "delete.kqd");
    // With one cursor missing there is no range, so the command is off even though the file has
    // marks.
    doc->m_cursorA = At(0);
    doc->m_cursorB = {0, -1};
    EXPECT_FALSE(Enabled([&](CCmdUI* ui) { doc->OnUpdateDeleteMark(ui); }));
    // Cursor B before A.
    doc->m_currentGroup = 1;
    // The cursors are given in reverse, and the range is still 350 to 1100 ms. Within it a mark
    // goes only if it belongs to the current group or to all groups.
    doc->m_cursorA = At(1100);
    doc->m_cursorB = At(350);
    EXPECT_TRUE(Enabled([&](CCmdUI* ui) { doc->OnUpdateDeleteMark(ui); }));
    doc->OnDeleteMark();
    std::vector<std::string> left;
    for (int n = 0; n < marks->GetCount(); ++n)
        left.push_back(marks->GetKQMark(n)->GetText());
    // Sorted by text, so the comparison does not depend on the order of the list.
    std::sort(left.begin(), left.end());
    // Gone: viewer (group 1, 500 ms), trigger (all groups, 1000 ms); kept:
    // math (300 ms, outside), monitor (group 0), the 1500 ms mark.
    EXPECT_EQ(left, (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "math", "monitor"}));
    // A list without marks disables the command.
    marks->ReleaseChildren();
    EXPECT_FALSE(Enabled([&](CCmdUI* ui) { doc->OnUpdateDeleteMark(ui); }));
}

TEST_F(DocumentCommandsTest, ResetMarkBringsBackExactlyTheFilesMarksOfTheRecording) {
    OpenFile(MarkedFile(), "reset.kqd");
    const auto opened = Facts();
    ASSERT_EQ(opened.size(), 5u);
    // Edits of every kind: one mark deleted, one appended, one edited.
    doc->m_cursorA = At(250);
    doc->m_cursorB = At(350);
    doc->OnDeleteMark();
    ASSERT_EQ(MarkWithText("math"), nullptr);
    // Added straight to the list without the dialog, 10 ms after the start, for all groups.
    marks->AddMark(-1, kStartSeconds, 10, "extra", 0, 0x0300);
    MarkWithText("monitor")->SetMarkText("changed");
    // Makes sure the edits really changed the marks; otherwise the equality after the reset would
    // prove nothing.
    ASSERT_NE(Facts(), opened);

    doc->OnResetMark();
    EXPECT_EQ(Facts(), opened);
    // The text that fills its 16 bytes comes back whole and no longer.
    EXPECT_STREQ(MarkWithText("ABCDEFGHIJKLMNOP")->GetText(), "ABCDEFGHIJKLMNOP");
    // Reset marks are placed by the list's sort order.
    for (int n = 1; n < marks->GetCount(); ++n)
        EXPECT_LE(marks->GetKQMark(n - 1)->TimeMs(), marks->GetKQMark(n)->TimeMs());
}

TEST_F(DocumentCommandsTest, MarkSearchesMoveTheirCursorToTheGroupsNeighbouringMark) {
    OpenFile(MarkedFile(), "search.kqd");
    // Marks: math 300 (all), viewer 500 (group 1), monitor 800 (group 0),
    // trigger 1000 (all), 1500 (group 2).
    struct Case {
        const char* what;
        // A pointer to the command, so one loop can run all four searches on the same document.
        void (CGKQDocument::*command)();
        int group;
        int aBefore, bBefore;
        int aAfter, bAfter;
        int code;
    };
    // A search skips marks of other groups and the mark the cursor already stands on. Right from
    // 300 ms in group 0 passes the viewer mark at 500 (group 1) and stops at 800; right from 1000
    // in group 2 goes on to 1500. With no mark further left the cursor stays, but its code is
    // still told and select all is still cleared.
    const Case cases[] = {
        {"right A in group 0", &CGKQDocument::OnMarkSearchRightA, 0, 300, 1200, 800, 1200, 8},
        {"right A in group 1", &CGKQDocument::OnMarkSearchRightA, 1, 300, 1200, 500, 1200, 8},
        {"left A from the first mark stays", &CGKQDocument::OnMarkSearchLeftA, 0, 300, 1200, 300,
         1200, 8},
        {"left B in group 2", &CGKQDocument::OnMarkSearchLeftB, 2, 300, 1499, 300, 1000, 9},
        {"right B in group 2", &CGKQDocument::OnMarkSearchRightB, 2, 300, 1000, 300, 1500, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->m_currentGroup = c.group;
        doc->m_cursorA = At(c.aBefore);
        doc->m_cursorB = At(c.bBefore);
        doc->m_selectAll = 1;
        Heard();
        (doc.get()->*c.command)();
        EXPECT_TRUE(Same(doc->m_cursorA, At(c.aAfter))) << doc->m_cursorA.milliseconds;
        // The other cursor must not move, so both are compared in each case.
        EXPECT_TRUE(Same(doc->m_cursorB, At(c.bAfter))) << doc->m_cursorB.milliseconds;
        EXPECT_EQ(doc->m_selectAll, 0);
        EXPECT_EQ(Heard(), std::vector<int>{c.code});
    }
    EXPECT_TRUE(Enabled([&](CCmdUI* ui) { doc->OnUpdateMarkSearch(ui); }));
    doc->m_cursorB = {0, -1};
    EXPECT_FALSE(Enabled([&](CCmdUI* ui) { doc->OnUpdateMarkSearch(ui); }));
    // Both cursors are set again, so the missing marks are the only reason left for the command to
    // be off.
    doc->m_cursorB = At(1200);
    marks->ReleaseChildren();
    EXPECT_FALSE(Enabled([&](CCmdUI* ui) { doc->OnUpdateMarkSearch(ui); }));

    // Before a file is open there is no mark list: nothing moves.
    CGKQDocument empty(nullptr);
    empty.m_cursorA = {5, 0};
    empty.OnMarkSearchRightA();
    EXPECT_TRUE(Same(empty.m_cursorA, {5, 0}));
}

TEST(DocumentDisplayFormat, RelativeTimeShowsDaysForADateAndAbsoluteTimeTheFullDate) {
    struct Case {
        DWORD word;
        bool relative;
        DWORD result;
        int dateCode;
    };
    // In these words relative time swaps 0x10000 for 0x20000 and clears 0x60 where a date is
    // shown: 0x100FF becomes 0x2009F. Absolute time swaps back and sets 0x60 again. Words without
    // a date change only in the time mode, as 0x2000F to 0x1000F.
    const Case cases[] = {
        {0x100FF, true, 0x2009F, 1},  // YYYY/MM/DD becomes days
        {0x2009F, false, 0x100FF, 3}, // and back
        {0x100BE, true, 0x2009E, 1},  // MM/DD becomes days
        {0x2009E, true, 0x2009E, 1},  // and days stay days in relative time
        {0x1008C, true, 0x2008C, 0},  // no date stays none
        {0x2000F, false, 0x1000F, 0}, {0x100FF, false, 0x100FF, 3}, // already absolute
        {0x000FF, true, 0x2009F, 1},                                // no time mode yet
    };
    for (const Case& c : cases) {
        CGKQDocument doc(nullptr);
        doc.m_displayFormat = c.word;
        if (c.relative)
            doc.SetRelativeTimeFormat();
        else
            doc.SetAbsoluteTimeFormat();
        EXPECT_EQ(doc.m_displayFormat, c.result) << std::hex << c.word;
        EXPECT_EQ(GetDateFormatCode(static_cast<int>(doc.m_displayFormat)), c.dateCode)
            << std::hex << c.word;
        // The code is taken from the word before and after the command, so a change that spilled
        // over into the time part would show.
        EXPECT_EQ(GetTimeFormatCode(static_cast<int>(doc.m_displayFormat)),
                  GetTimeFormatCode(static_cast<int>(c.word)))
            << "the time part is kept";
    }
}

TEST(DocumentEnabling, SyncAndCombineFollowTheCreatorAndTheSyncProcessedWord) {
    struct Case {
        // Creator 5 changes over with the state: synchronise for 0 and 1, combine only for 2.
        // Creators 1 and 6 never synchronise, and the remaining ones listed may synchronise in any
        // state shown but not combine.
        LONG creator, processing;
        bool sync, combine;
    };
    // Combine of creators 1 and 6 asks the folder; the file has no path
    // here, so no related file is found.
    const Case cases[] = {
        {1, 0, false, false}, {1, 1, false, false}, {1, 2, false, false}, {6, 0, false, false},
        {6, 1, false, false}, {6, 2, false, false}, {5, 0, true, false},  {5, 1, true, false},
        {5, 2, false, true},  {2, 0, true, false},  {2, 1, true, false},  {2, 2, true, false},
        {-1, 0, true, false},
    };
    for (const Case& c : cases) {
        CGKQDocument doc(nullptr);
        doc.m_facts.creator = c.creator;
        doc.m_facts.processingState = c.processing;
        EXPECT_EQ(Enabled([&](CCmdUI* ui) { doc.OnUpdateSync(ui); }), c.sync)
            << c.creator << "/" << c.processing;
        EXPECT_EQ(Enabled([&](CCmdUI* ui) { doc.OnUpdateCombine(ui); }), c.combine)
            << c.creator << "/" << c.processing;
    }
}

TEST(DocumentEnabling, CombineOfAUnitsFileNeedsARelatedFileInItsFolder) {
    const std::string folder = TempPath("combine-related");
    ::mkdir(folder.c_str(), 0700);
    for (LONG creator : {1, 6}) {
        SCOPED_TRACE(creator);
        kqfixture::File f = ChannelsFile(1, 5);
        f.creator = creator;
        // Both creators write into the same folder. A different first guid byte keeps the files of
        // the first round from counting as relatives in the second, where the "alone" check would
        // otherwise fail.
        f.guid[0] = static_cast<uint8_t>(creator);
        f.fileNumber = 7;
        const std::string name = "combine-related/first" + std::to_string(creator) + ".kqd";
        const std::string path = Write(f, name);
        CGKQDocument doc(nullptr);
        ASSERT_EQ(doc.LoadDataFile(path.c_str()), 1);
        EXPECT_FALSE(Enabled([&](CCmdUI* ui) { doc.OnUpdateCombine(ui); })) << "alone";
        // The same measurement's file of the next recording (other high part).
        f.fileNumber = (LONGLONG{1} << 32) | 7;
        Write(f, "combine-related/second" + std::to_string(creator) + ".kqd");
        // The document is not loaded again, so the handler has to look into the folder at each
        // update and not remember its first answer.
        EXPECT_TRUE(Enabled([&](CCmdUI* ui) { doc.OnUpdateCombine(ui); })) << "with its relative";
    }
}

// A document whose windows moved since the layout was applied.
class MovedWindowsDocument : public CGKQDocument {
public:
    using CGKQDocument::CGKQDocument;
    void CaptureWindowLayout(KQWindowLayout& out) override {
        // Reports the stored layout with the first window 10 further right, so a comparison with
        // the stored one finds a difference.
        out = m_windowLayout;
        out.placements[0].left += 10;
    }
};

TEST(DocumentClose, TheSaveQuestionSeesAMovedWindowAsAChange) {
    for (BOOL answer : {TRUE, FALSE}) {
        RecordingLink link;
        link.answer = answer;
        MovedWindowsDocument doc(&link);
        // One window has to count as stored, because only the first placement is shifted.
        doc.m_windowLayout.count = 1;
        doc.m_layoutApplied = 1;
        // The link's answer is passed on unchanged, so a refusal stops the close.
        EXPECT_EQ(doc.SaveModified(), answer);
        EXPECT_EQ(link.asked, 1);
        EXPECT_TRUE(link.modifiedWhenAsked);
    }
    // Before the layout was applied nothing counts as moved.
    RecordingLink link;
    // The captured layout is shifted here as well, but `m_layoutApplied` has not been set, so the
    // shift must not turn into a modified flag.
    MovedWindowsDocument doc(&link);
    EXPECT_EQ(doc.SaveModified(), TRUE);
    EXPECT_FALSE(link.modifiedWhenAsked);
}

} // namespace
