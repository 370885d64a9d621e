// Copy of the Alarm/Mark List window: the exact alarm lines in each label
// mode and the mark lines (origins, trigger, all-group marks, a long group
// name), the enable of Copy, and the messages of clipboard failures.
// The data model's headers come before Qt's, whose "slots" would clash.
#include "ModelFixture.h"

#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "GKQAlarmDataManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQList.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "GKQWindows.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "platform/Clipboard.h"
#include "platform/CmdUI.h"
#include "platform/Flavour.h"
#include "platform/MessageBox.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

class Messages : public CViewerFrameServices {
public:
    Messages() { m_previous = SetViewerFrameServices(this); }
    ~Messages() override { SetViewerFrameServices(m_previous); }
    int ShowMessage(int row, const char*) override {
        rows.push_back(row);
        return IDOK;
    }
    CStatusDisplay* GetStatusDisplay() override { return nullptr; }
    void ShowStatusText(const char*) override {}
    std::vector<int> rows;

private:
    CViewerFrameServices* m_previous;
};

class EnableUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = -1;
};

KQTime At(int scan) {
    return KQTime{kStartSeconds + scan / 10, (scan % 10) * 100};
}

// The local time text of the lists: 23 characters.
std::string Stamp(KQTime t) {
    const time_t s = t.seconds;
    std::tm local{};
    localtime_r(&s, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    char out[80];
    std::snprintf(out, sizeof out, "%s.%03d", text, static_cast<int>(t.milliseconds));
    return out;
}

std::string Pad(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

std::string Text(HANDLE block) {
    EXPECT_NE(block, nullptr);
    if (!block) return {};
    std::string s(static_cast<const char*>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    return s;
}

class ListCopyTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
        // Channel 0: level 1 High (scans 1-2) and level 2 Low (2-3);
        // channel 1: level 3 dHigh (3-3); channel 2: level 1 High from scan
        // 5, still on at the end. Channel 2's comment is longer than 32.
        kqfixture::File f = ChannelsFile(3, 8);
        const std::vector<std::vector<uint16_t>> statuses = {
            {0, 1, 3, 2, 0, 0, 0, 0}, {0, 0, 0, 4, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 1}};
        const std::array<std::array<int, 4>, 3> types = {
            {{{1, 2, 0, 0}}, {{0, 0, 3, 0}}, {{1, 0, 0, 0}}}};
        for (int c = 0; c < 3; ++c) {
            for (int a = 0; a < 4; ++a)
                f.channels[c].alarms[a].type = types[c][a];
            for (int s = 0; s < 8; ++s)
                f.units[0].fifos[0].scans[s].samples[c].status = statuses[c][s];
        }
        f.channels[0].comment = "boiler";
        f.channels[2].comment = std::string(40, 'x');
        const std::string path = Write(f, "copy.kqd");
        ASSERT_FALSE(path.empty());
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str()));
        ASSERT_TRUE(document->LoadAlarms(path.c_str()));
        ASSERT_TRUE(host.CreateEx(0, nullptr, "List", WS_OVERLAPPEDWINDOW, 20, 20, 900, 400, 0, 0));
        root = static_cast<CGKQVWListRoot*>(BuildListWindow(document.get(), 0, 3, &host, 0));
        ASSERT_NE(root, nullptr);
        host.root = root;
    }
    void TearDown() override {
        kq::FailClipboardStep(kq::ClipboardStep::None);
        host.root = nullptr;
        delete root;
        if (host.GetSafeHwnd()) host.DestroyWindow();
        document.reset();
        kq::SetMessageBoxHook(nullptr);
        GuiFixture::TearDown();
    }
    CGKQListScreenAlarm* Alarms() {
        return dynamic_cast<CGKQListScreenAlarm*>(root->FindDescendantById(IDG_LIST_ALARM_SCREEN));
    }
    CGKQListScreenMark* Marks() {
        return dynamic_cast<CGKQListScreenMark*>(root->FindDescendantById(IDG_LIST_MARK_SCREEN));
    }

    NotedLink link;
    std::unique_ptr<CGKQDocument> document;
    gtest_gadget::RootHost host;
    CGKQVWListRoot* root = nullptr;
};

TEST_F(ListCopyTest, AlarmLinesHaveTheLabelOfTheModeAndFixedColumns) {
    struct Row {
        const char* label[3];
        const char* levelAndType;
        int on, off; // off -1: still on
    };
    const std::string comment2(32, 'x');
    const Row rows[] = {
        {{"CH00001", "boiler", "TAG0"}, " 1 High ", 1, 2},
        {{"CH00001", "boiler", "TAG0"}, " 2 Low  ", 2, 3},
        {{"CH00002", "", "TAG1"}, " 3 dHigh", 3, 3},
        {{"CH00003", comment2.c_str(), "TAG2"}, " 1 High ", 5, -1},
    };
    const size_t widths[3] = {7, 32, 16};
    for (int mode = 0; mode < 3; ++mode) {
        document->m_labelMode = mode;
        std::string expected;
        for (const Row& r : rows) {
            expected += Pad(r.label[mode], widths[mode]) + r.levelAndType + " " + Stamp(At(r.on)) +
                        " " + (r.off < 0 ? std::string(23, ' ') : Stamp(At(r.off))) + "\r\n";
            EXPECT_EQ(expected.size() % (widths[mode] + 58), 0u);
        }
        expected.resize(expected.size() - 2); // the last CR LF became NULs
        EXPECT_EQ(Text(document->MakeAlarmListText(At(0), At(7))), expected) << "mode " << mode;
    }
    // Between two selected alarms: those overlapping the first's ON to the
    // last's OFF time.
    document->m_labelMode = 0;
    const std::string between = Text(document->MakeAlarmListTextBetween(
        document->m_alarms->GetAlarm(1), document->m_alarms->GetAlarm(2)));
    EXPECT_EQ(between.substr(0, 7), "CH00001");
    EXPECT_EQ(between.size(), 65u * 3 - 2) << between;
}

TEST_F(ListCopyTest, MarkLinesNameOriginKindAndACutGroupName) {
    CGKQMarkDataManager* marks = document->GetMarkManager();
    using namespace markflags;
    document->GetGroupManager()->Group(0)->SetName("Boilers");
    const std::string longName = "abcdefghijklmnopqrstuvwxyz01234"; // 31 bytes
    document->GetGroupManager()->Group(1)->SetName(longName.c_str());
    ASSERT_EQ(marks->AddMark(-1, kStartSeconds, 100, "start", 0, (3 << kKindShift) | kTrigger), 0);
    ASSERT_EQ(marks->AddMark(0, kStartSeconds, 304, "hot", 0, 1 << kKindShift), 0);
    ASSERT_EQ(marks->AddMark(1, kStartSeconds, 600, "unit", 0, 14 << kKindShift), 0);
    ASSERT_EQ(marks->AddMark(1, kStartSeconds, 700, "odd", 0, 5 << kKindShift), 0);
    const std::string expected =
        Stamp(At(1)) + " " + Pad("start", 32) + std::string(20, ' ') + " Viewer   Trigger \r\n" +
        Stamp(At(3)) + " " + Pad("hot", 32) + "  1 " + Pad("Boilers", 16) +
        " Math     Mark    \r\n" + Stamp(At(6)) + " " + Pad("unit", 32) + "  2 " +
        longName.substr(0, 16) + " Unit     Mark    \r\n" + Stamp(At(7)) + " " + Pad("odd", 32) +
        "  2 " + longName.substr(0, 16) + "          Mark    ";
    EXPECT_EQ(Text(document->MakeMarkListText(At(0), At(7))), expected);
    EXPECT_EQ(expected.size(), 96u * 4 - 2);
    // Only the marks between the two times, both included.
    const std::string two = Text(document->MakeMarkListText(At(3), At(6)));
    EXPECT_EQ(two.size(), 96u * 2 - 2);
    EXPECT_EQ(document->MakeMarkListText(At(8), At(9)), nullptr);
}

TEST_F(ListCopyTest, CopyFollowsTheSelectionAndReportsClipboardFailures) {
    Messages messages;
    EnableUI ui;
    root->OnUpdateEditCopy(&ui);
    EXPECT_FALSE(ui.enabled) << "no alarm selected";
    Alarms()->SetSelection(0, 0);
    root->OnUpdateEditCopy(&ui);
    EXPECT_TRUE(ui.enabled);

    EXPECT_EQ(root->Copy(), 1);
    ASSERT_TRUE(OpenClipboard(HWND{}));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    std::string text(static_cast<const char*>(GlobalLock(data)));
    GlobalUnlock(data);
    CloseClipboard();
    // Row 0 (1-2) overlaps row 1 (2-3) as well.
    EXPECT_EQ(text.size(), 65u * 2 - 2) << text;

    const std::pair<kq::ClipboardStep, int> failures[] = {
        {kq::ClipboardStep::Open, kMsgClipboardOpen},
        {kq::ClipboardStep::Empty, kMsgClipboardEmpty},
        {kq::ClipboardStep::SetData, kMsgClipboardSet},
    };
    for (const auto& [step, row] : failures) {
        messages.rows.clear();
        kq::FailClipboardStep(step);
        root->Copy();
        kq::FailClipboardStep(kq::ClipboardStep::None);
        EXPECT_EQ(messages.rows, std::vector<int>{row});
    }

    // The mark tab: enabled once a mark row is selected.
    CGKQMarkDataManager* marks = document->GetMarkManager();
    ASSERT_EQ(marks->AddMark(0, kStartSeconds, 300, "m", 0, 3 << markflags::kKindShift), 0);
    root->OnNotify(KQN_MARKS, document.get());
    auto* strip = dynamic_cast<CGPrimitive*>(root->GetFirstChild());
    strip->SetIntValue(1);
    root->OnUpdateEditCopy(&ui);
    EXPECT_FALSE(ui.enabled);
    Marks()->SetSelection(0, 0);
    root->OnUpdateEditCopy(&ui);
    EXPECT_TRUE(ui.enabled);
}

} // namespace

// Clipboard lines with Japanese labels, mark texts and group names: fields
// cut at a whole character in the Japanese build (the field is padded with
// a blank instead of ending in a lead byte), plain bytes in the English
// build, and every line keeps its length in both.
TEST_F(ListCopyTest, JapaneseTextsAreCutAtWholeCharactersAndLinesKeepTheirLengths) {
    const std::string kanji = "\x93\xfa"; // one double-byte character
    auto repeat = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += kanji;
        return s;
    };
    // A 40-byte tag comment whose 32nd byte is a lead byte (the file keeps
    // 32 bytes of it), a tag of 17 bytes whose 16th is one, a mark text as
    // long as a mark holds (15 bytes) and a group name of 19.
    const std::string comment = "A" + repeat(19) + "B";
    const std::string tag = "T" + repeat(8);
    const std::string markText = "m" + repeat(7);
    const std::string groupName = "g" + repeat(9);
    ASSERT_EQ(comment.size(), 40u);
    kqfixture::File f = ChannelsFile(1, 4);
    f.channels[0].alarms[0].type = 1;
    f.units[0].fifos[0].scans[1].samples[0].status = 1;
    f.channels[0].comment = comment;
    f.channels[0].tag = tag;
    const std::string path = Write(f, "japanese copy.kqd");
    ASSERT_FALSE(path.empty());
    NotedLink japaneseLink;
    CGKQDocument doc(&japaneseLink);
    ASSERT_TRUE(doc.LoadDataFile(path.c_str()));
    ASSERT_TRUE(doc.LoadAlarms(path.c_str()));
    doc.GetGroupManager()->Group(0)->SetName(groupName.c_str());
    using namespace markflags;
    ASSERT_EQ(
        doc.GetMarkManager()->AddMark(0, kStartSeconds, 200, markText.c_str(), 0, 3 << kKindShift),
        0);

    const struct {
        kq::BuildFlavour flavour;
        std::string comment32, tag16, mark32, group16;
    } cases[] = {
        {kq::BuildFlavour::English, comment.substr(0, 32), tag.substr(0, 16),
         markText + std::string(17, ' '), groupName.substr(0, 16)},
        {kq::BuildFlavour::Japanese, comment.substr(0, 31) + " ", tag.substr(0, 15) + " ",
         markText + std::string(17, ' '), groupName.substr(0, 15) + " "},
    };
    for (const auto& c : cases) {
        kq::SetBuildFlavour(c.flavour);
        SCOPED_TRACE(c.flavour == kq::BuildFlavour::Japanese ? "Japanese" : "English");
        const struct {
            int mode;
            std::string label;
        } modes[] = {{1, c.comment32}, {2, c.tag16}};
        for (const auto& m : modes) {
            doc.m_labelMode = m.mode;
            const std::string text = Text(doc.MakeAlarmListText(At(0), At(3)));
            EXPECT_EQ(text.substr(0, m.label.size()), m.label) << "mode " << m.mode;
            // One line: the label, 58 bytes after it, the CR LF made NULs.
            EXPECT_EQ(text.size(), m.label.size() + 58 - 2) << "mode " << m.mode;
        }
        const std::string marks = Text(doc.MakeMarkListText(At(0), At(3)));
        ASSERT_EQ(marks.size(), 96u - 2);
        EXPECT_EQ(marks.substr(24, 32), c.mark32);
        EXPECT_EQ(marks.substr(60, 16), c.group16);
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}
