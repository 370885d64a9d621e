// Export of the Alarm/Mark List window's lists: the names the Save As and
// path dialogs give, the loop over a folder, an existing file and a held
// file, the cells of both lists in all three kinds as real readers see
// them, and failures that must keep an existing file whole.
// The data model's headers come before Qt's, whose "slots" would clash.
#include "ModelFixture.h"

#include "GadgetTestUtil.h"
#include "GuiFixture.h"
#include "SheetTestSupport.h"

#include "ConversionDetailsDialog.h"
#include "GKQAlarmDataManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQList.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "GKQWindows.h"
#include "ListExport.h"
#include "SaveAsDialog.h"
#include "ViewerResource.h"

#include "platform/CmdUI.h"
#include "platform/CommonDialogs.h"
#include "platform/Flavour.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"

#include "Sheetcvt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace modeltest;
namespace fs = std::filesystem;
using sheetcvt::test::ReadBytes;
using sheetcvt::test::ReadWithSsconvert;
using sheetcvt::test::RunXlrd;
using sheetcvt::test::WriteBytes;

namespace {

struct JapaneseBuild {
    JapaneseBuild() { kq::SetBuildFlavour(kq::BuildFlavour::Japanese); }
    ~JapaneseBuild() { kq::SetBuildFlavour(kq::BuildFlavour::English); }
};

class EnableUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = -1;
};

std::string Local(const KQTime& t, const char* format) {
    const time_t s = t.seconds;
    std::tm local{};
    localtime_r(&s, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The first line of each box: its kind letter and number ("W3108").
std::vector<std::string> Numbers(const kq::RecordingMessageBoxes& boxes) {
    std::vector<std::string> out;
    for (const auto& box : boxes.Shown())
        out.push_back(box.text.substr(0, box.text.find('\n')));
    return out;
}

// Forwards to Sheetcvt and fails at one step: "Open", "Init", the cell of
// (row, column), or "Close" (after Sheetcvt closed the file).
class FailingWriter : public CListSheetWriter {
public:
    explicit FailingWriter(std::string step, int row = -1, int column = -1)
        : m_step(std::move(step)), m_row(row), m_column(column) {
        m_previous = SetListSheetWriter(this);
    }
    ~FailingWriter() override { SetListSheetWriter(m_previous); }
    int16_t Open(const char* path, int32_t type) override {
        types.push_back(type);
        return m_step == "Open" ? -1 : FCvtOpen(path, type);
    }
    int32_t Init(int16_t h, int32_t rows, int32_t columns) override {
        const int32_t r = FCvtInit(h, 0, 0, rows, columns);
        return m_step == "Init" ? SHEETCVT_E_WRITE : r;
    }
    int32_t WriteString(int16_t h, int32_t row, int32_t column, const char* text) override {
        return Cell(row, column, FCvtWriteString(h, row, column, text));
    }
    int32_t WriteDouble(int16_t h, int32_t row, int32_t column, double value,
                        int32_t decimals) override {
        return Cell(row, column, FCvtWriteDouble(h, row, column, value, decimals));
    }
    int32_t Close(int16_t h) override {
        const int32_t r = FCvtClose(h);
        return m_step == "Close" ? SHEETCVT_E_WRITE : r;
    }

    std::vector<int32_t> types; // of every Open

private:
    int32_t Cell(int32_t row, int32_t column, int32_t result) const {
        return m_step == "Cell" && row == m_row && column == m_column ? SHEETCVT_E_WRITE : result;
    }
    std::string m_step;
    int m_row, m_column;
    CListSheetWriter* m_previous;
};

class ListExportTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        folder = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        kqfixture::File f = AlarmFile();
        f.channels[0].comment = "boiler";
        ASSERT_TRUE(host.CreateEx(0, nullptr, "List", WS_OVERLAPPEDWINDOW, 20, 20, 900, 400, 0, 0));
        OpenData(f);
    }
    void TearDown() override {
        kq::SetFileFaultHook(nullptr);
        CloseData();
        if (host.GetSafeHwnd()) host.DestroyWindow();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        fs::remove_all(folder);
        GuiFixture::TearDown();
    }

    // Three channels with alarms. Channel 0: level 1 High (scans 1-2) and
    // level 2 Low (2-3); channel 1: level 3 dHigh (3-3); channel 2: level 1
    // High from scan 5, still on at the end.
    static kqfixture::File AlarmFile() {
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
        return f;
    }
    // Writes the file as the folder's data file, opens it with its alarms
    // and shows it in a List window.
    void OpenData(const kqfixture::File& f) {
        ASSERT_FALSE(Write(f, "export.kqd").empty());
        dataPath = folder + "/a.kqd";
        fs::rename(TempPath("export.kqd"), dataPath);
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(dataPath.c_str()));
        ASSERT_TRUE(document->LoadAlarms(dataPath.c_str()));
        ASSERT_EQ(document->m_alarms->GetChildCount(), 4);
        root = static_cast<CGKQVWListRoot*>(BuildListWindow(document.get(), 0, 3, &host, 0));
        ASSERT_NE(root, nullptr);
        host.root = root;
    }
    void CloseData() {
        host.root = nullptr;
        delete root;
        root = nullptr;
        document.reset();
    }
    void ShowTab(int tab) {
        root->OnNotify(KQN_MARKS, document.get());
        dynamic_cast<CGPrimitive*>(root->GetFirstChild())->SetIntValue(tab);
        ASSERT_EQ(root->GetSelectedTab(), tab);
    }
    // Marks of every origin, one of all groups, one trigger.
    void AddMarks() {
        using namespace markflags;
        document->GetGroupManager()->Group(0)->SetName("Boilers");
        CGKQMarkDataManager* marks = document->GetMarkManager();
        ASSERT_EQ(marks->AddMark(-1, kStartSeconds, 100, "start", 0, (3 << kKindShift) | kTrigger),
                  0);
        ASSERT_EQ(marks->AddMark(0, kStartSeconds, 304, "hot", 0, 1 << kKindShift), 0);
        ASSERT_EQ(marks->AddMark(1, kStartSeconds, 500, "mon", 0, 2 << kKindShift), 0);
        ASSERT_EQ(marks->AddMark(1, kStartSeconds, 600, "unit", 0, 14 << kKindShift), 0);
        ASSERT_EQ(marks->AddMark(0, kStartSeconds, 700, "odd", 0, 5 << kKindShift), 0);
    }
    // What the folder holds besides the data file.
    std::vector<std::string> OtherFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "a.kqd") names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static CSaveAsDialog& SaveAs(CDialog& dlg) { return dynamic_cast<CSaveAsDialog&>(dlg); }

    // The expected cells of the alarm list in the manager's current order.
    std::vector<std::vector<std::string>> AlarmCells() const {
        std::vector<std::vector<std::string>> rows = {{"Ch.", "Tag No.", "Tag Comment", "Level",
                                                       "Type", "Date(ON)", "Time(ON)", "Second(ON)",
                                                       "Date(OFF)", "Time(OFF)", "Second(OFF)"}};
        for (int i = 0; i < document->m_alarms->GetChildCount(); ++i) {
            const CGKQAlarmData* a = document->m_alarms->GetAlarm(i);
            std::vector<std::string> row = {a->GetChannelText(), a->GetTagNumber(),
                                            a->GetTagComment(), Fixed(a->GetLevel(), 0),
                                            a->GetLevelName()};
            for (int off = 0; off < 2; ++off) {
                const KQTime& t = off ? a->m_offTime : a->m_onTime;
                const bool still = off && a->GetInterval()->last < 0;
                row.push_back(still ? "" : Local(t, "%Y/%m/%d"));
                row.push_back(still ? "" : Local(t, "%H:%M:%S"));
                row.push_back(still ? "" : Fixed(t.milliseconds * 0.001, 3));
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::vector<std::string>> MarkCells() const {
        const std::string group2 = document->GetGroupManager()->Group(1)->GetName();
        auto row = [&](int ms, const char* group, const char* name, const char* text,
                       const char* origin, const char* kind) {
            const KQTime t{kStartSeconds, ms};
            return std::vector<std::string>{Local(t, "%Y/%m/%d"),
                                            Local(t, "%H:%M:%S"),
                                            Fixed(ms * 0.001, 3),
                                            group,
                                            name,
                                            text,
                                            origin,
                                            kind};
        };
        return {{"Date", "Time", "Second", "Group No.", "Group Name", "Mark", "Marker", "Kind"},
                row(100, "0", "", "start", "Viewer", "Trigger"),
                row(300, "1", "Boilers", "hot", "Math", "Mark"), // 304 ms rounds to 300
                row(500, "2", group2.c_str(), "mon", "Monitor", "Mark"),
                row(600, "2", group2.c_str(), "unit", "Unit", "Mark"),
                row(700, "1", "Boilers", "odd", "", "Mark")};
    }

    std::string folder;
    std::string dataPath;
    NotedLink link;
    std::unique_ptr<CGKQDocument> document;
    gtest_gadget::RootHost host;
    CGKQVWListRoot* root = nullptr;
};

// ---- Names ---------------------------------------------------------------------------

TEST_F(ListExportTest, DefaultNameCaptionAndShortenedPathFollowTabAndKind) {
    AddMarks();
    struct Case {
        int tab, kind;
        bool japanese;
        const char* suffix;
        const char* caption;
    };
    const Case cases[] = {
        {0, 2, false, ".Alarm.xls", "Alarm List Conversion"},
        {1, 0, false, ".Mark.txt", "Mark List Conversion"},
        {0, 1, false, ".Alarm.wrk", "Alarm List Conversion"},
        {1, 1, true, ".Mark.wj2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        std::unique_ptr<JapaneseBuild> japanese;
        if (c.japanese) japanese = std::make_unique<JapaneseBuild>();
        ShowTab(c.tab);
        std::string path, shown, caption;
        kq::ScriptedModals script;
        script.Dialog(
            IDD_SAVE_AS,
            [&](CDialog& dlg) {
                path = SaveAs(dlg).m_path.str();
                CString text;
                dlg.GetDlgItemText(IDC_CONV_PATH, text);
                shown = text.str();
                dlg.GetWindowText(text);
                caption = text.str();
            },
            IDCANCEL);
        document->ExportList(c.kind);
        EXPECT_EQ(path, dataPath + c.suffix);
        ASSERT_EQ(script.Shown().size(), 1u);
        if (c.caption) {
            EXPECT_EQ(caption, c.caption);
        }
        const size_t limit = c.japanese ? 43 : 41;
        EXPECT_EQ(shown, CConversionDetailsDialog::ShortenPath(path, limit));
        EXPECT_NE(shown.find("..."), std::string::npos) << shown;
        EXPECT_TRUE(OtherFiles().empty());
    }
}

// "File ..." runs the path dialog on the kind's type; the chosen name gets
// the kind's extension when its own stands for another kind, and a change
// of the file type swaps a known extension in the name field.
TEST_F(ListExportTest, FileButtonAppendsTheKindsExtensionAndTypeChangeSwapsIt) {
    struct Case {
        int kind;
        bool japanese;
        const char* chosen;
        const char* result;
        const char* typed;     // the name field before the type change
        const char* afterType; // and after it
    };
    const Case cases[] = {
        {1, false, "x.txt", "x.txt.wrk", "x.txt", "x.wrk"},
        {0, false, "x.dat", "x.dat", "x.dat", "x.dat.txt"},
        {2, false, "x.XLS", "x.XLS", "y.wrk", "y.xls"},
        {1, true, "x.txt", "x.txt.wj2", "x.wrk", "x.wrk.wj2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        std::unique_ptr<JapaneseBuild> japanese;
        if (c.japanese) japanese = std::make_unique<JapaneseBuild>();
        ShowTab(0);
        std::string path, field;
        kq::ScriptedModals script;
        script
            .Dialog(
                IDD_SAVE_AS,
                [&](CDialog& dlg) {
                    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_BROWSE, BN_CLICKED), 0);
                    path = SaveAs(dlg).m_path.str();
                },
                IDCANCEL)
            .File(folder + "/" + c.chosen, [&](CFileDialog& file) {
                file.SetControlText(edt1, c.typed);
                file.OnTypeChange();
                field = file.GetControlText(edt1).str();
            });
        document->ExportList(c.kind);
        EXPECT_EQ(path, folder + "/" + c.result);
        EXPECT_EQ(field, c.afterType);
        const auto shown = script.Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].kind, kq::ModalKind::SaveFile);
        CString filter;
        filter.LoadString(IDS_FILTER_TEXT + c.kind);
        EXPECT_EQ(shown[0].filter, filter.str());
        EXPECT_EQ("." + shown[0].defaultExt, CConversionDetailsDialog::KindExtension(c.kind));
        EXPECT_EQ(shown[0].initialName,
                  dataPath + ".Alarm" + CConversionDetailsDialog::KindExtension(c.kind));
    }
}

TEST_F(ListExportTest, ADataPathTooLongForTheNameStopsBeforeTheDialog) {
    kq::RecordingMessageBoxes boxes;
    kq::ScriptedModals script;
    // 250 + ".xls" + ".Alarm" + 1 = 261.
    document->m_fullPath = folder + "/" + std::string(250 - folder.size() - 1, 'a');
    document->ExportList(2);
    EXPECT_EQ(Numbers(boxes), std::vector<std::string>{"E3125"});
    EXPECT_TRUE(script.Shown().empty());
    // One character less fits.
    document->m_fullPath.pop_back();
    script.Dialog(IDD_SAVE_AS, {}, IDCANCEL);
    document->ExportList(2);
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// The Japanese build writes its own LOTUS worksheet type under ".wj2".
TEST_F(ListExportTest, EachKindWritesItsSheetTypeInBothBuilds) {
    for (bool japaneseBuild : {false, true}) {
        std::unique_ptr<JapaneseBuild> japanese;
        if (japaneseBuild) japanese = std::make_unique<JapaneseBuild>();
        FailingWriter recording("");
        for (int kind : {0, 1, 2}) {
            kq::ScriptedModals script;
            script.Dialog(IDD_SAVE_AS);
            document->ExportList(kind);
        }
        EXPECT_EQ(recording.types, (std::vector<int32_t>{3, japaneseBuild ? 18 : 17, 33}));
        EXPECT_TRUE(fs::exists(dataPath + (japaneseBuild ? ".Alarm.wj2" : ".Alarm.wrk")));
    }
}

// ---- Loop ----------------------------------------------------------------------------

TEST_F(ListExportTest, AFolderOrADeclinedReplaceBringsTheDialogBackWithTheSamePath) {
    const std::string target = dataPath + ".Alarm.txt";
    fs::create_directory(target);
    std::vector<std::string> paths;
    auto note = [&](CDialog& dlg) { paths.push_back(SaveAs(dlg).m_path.str()); };
    {
        kq::RecordingMessageBoxes boxes;
        kq::ScriptedModals script;
        script.Dialog(IDD_SAVE_AS, note).Dialog(IDD_SAVE_AS, note, IDCANCEL);
        document->ExportList(0);
        EXPECT_EQ(Numbers(boxes), std::vector<std::string>{"E3109"});
        EXPECT_EQ(paths, (std::vector<std::string>{target, target}));
        EXPECT_TRUE(fs::is_directory(target));
    }
    fs::remove(target);
    WriteBytes(target, "old list");
    paths.clear();
    {
        kq::RecordingMessageBoxes boxes({IDCANCEL});
        kq::ScriptedModals script;
        script.Dialog(IDD_SAVE_AS, note).Dialog(IDD_SAVE_AS, note, IDCANCEL);
        document->ExportList(0);
        EXPECT_EQ(Numbers(boxes), std::vector<std::string>{"W3108"});
        EXPECT_EQ(boxes.Shown()[0].style & MB_TYPEMASK, MB_OKCANCEL);
        EXPECT_EQ(paths, (std::vector<std::string>{target, target}));
        EXPECT_EQ(ReadBytes(target), "old list");
    }
    {
        kq::RecordingMessageBoxes boxes({IDOK});
        kq::ScriptedModals script;
        script.Dialog(IDD_SAVE_AS);
        document->ExportList(0);
        EXPECT_EQ(Numbers(boxes), std::vector<std::string>{"W3108"});
        EXPECT_EQ(ReadBytes(target).substr(0, 4), "Ch.\t");
    }
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"a.kqd.Alarm.txt"});
}

// The open data file cannot be replaced while the document holds it: the
// export says so and asks again, and the data file stays as it was.
TEST_F(ListExportTest, TheHeldDataFileIsRefusedAndTheDialogComesBack) {
    document->HoldDataFile(dataPath.c_str());
    const std::string before = ReadBytes(dataPath);
    kq::RecordingMessageBoxes boxes({IDOK, IDOK});
    kq::ScriptedModals script;
    std::string second;
    script.Dialog(IDD_SAVE_AS, [&](CDialog& dlg) { SaveAs(dlg).m_path = dataPath.c_str(); })
        .Dialog(
            IDD_SAVE_AS, [&](CDialog& dlg) { second = SaveAs(dlg).m_path.str(); }, IDCANCEL);
    document->ExportList(0);
    EXPECT_EQ(Numbers(boxes), (std::vector<std::string>{"W3108", "E3123"}));
    EXPECT_EQ(second, dataPath);
    EXPECT_EQ(ReadBytes(dataPath), before);
    EXPECT_TRUE(OtherFiles().empty());
}

// ---- Contents ------------------------------------------------------------------------

TEST_F(ListExportTest, BothListsInEveryKindOpenInRealReaders) {
    AddMarks();
    // The lists' current order, not the order they were read in.
    document->m_alarms->ToggleSortLevel();
    document->m_alarms->ToggleSortLevel();
    ASSERT_EQ(document->m_alarms->GetAlarm(0)->GetLevel(), 3);
    document->GetMarkManager()->SortByText();
    ASSERT_STREQ(document->GetMarkManager()->GetKQMark(0)->GetText(), "hot");
    auto marks = MarkCells();
    std::sort(marks.begin() + 1, marks.end(),
              [](const auto& a, const auto& b) { return a[5] < b[5]; });
    const auto alarms = AlarmCells();
    ASSERT_EQ(alarms.size(), 5u);
    int stillOn = 0; // channel 2's alarm has no OFF time
    for (size_t r = 1; r < alarms.size(); ++r)
        if (alarms[r][0] == "CH00003") stillOn = static_cast<int>(r);
    ASSERT_GT(stillOn, 0);
    ASSERT_EQ(alarms[stillOn][8], "");

    // The number columns of each list.
    const std::vector<size_t> numberColumns[2] = {{3, 7, 10}, {2, 3}};
    for (int tab = 0; tab < 2; ++tab) {
        const auto& expected = tab == 0 ? alarms : marks;
        auto isNumber = [&](size_t r, size_t c) {
            return r > 0 && !expected[r][c].empty() &&
                   std::find(numberColumns[tab].begin(), numberColumns[tab].end(), c) !=
                       numberColumns[tab].end();
        };
        for (int kind : {0, 1, 2}) {
            SCOPED_TRACE("tab " + std::to_string(tab) + " kind " + std::to_string(kind));
            ShowTab(tab);
            kq::RecordingMessageBoxes boxes;
            kq::ScriptedModals script;
            script.Dialog(IDD_SAVE_AS);
            document->ExportList(kind);
            EXPECT_TRUE(boxes.Shown().empty());
            const std::string path = dataPath + (tab == 0 ? ".Alarm" : ".Mark") +
                                     CConversionDetailsDialog::KindExtension(kind);
            ASSERT_TRUE(fs::exists(path));
            if (kind == 0) {
                // Cells never written at a row's end take no room.
                std::string text;
                for (auto row : expected) {
                    while (row.back().empty())
                        row.pop_back();
                    for (size_t c = 0; c < row.size(); ++c)
                        text += row[c] + (c + 1 < row.size() ? "\t" : "\r\n");
                }
                EXPECT_EQ(ReadBytes(path), text);
                continue;
            }
            const auto read = ReadWithSsconvert(path);
            ASSERT_EQ(read.size(), expected.size());
            for (size_t r = 0; r < expected.size(); ++r) {
                for (size_t c = 0; c < expected[r].size(); ++c) {
                    // A reader may drop the empty cells at a row's end.
                    const std::string got = c < read[r].size() ? read[r][c] : "";
                    if (isNumber(r, c))
                        EXPECT_DOUBLE_EQ(std::stod(got), std::stod(expected[r][c]))
                            << r << "," << c;
                    else
                        EXPECT_EQ(got, expected[r][c]) << r << "," << c;
                }
            }
            if (kind != 2) continue;
            // xlrd: numbers are number cells, texts text cells, and the OFF
            // cells of the alarm still on hold nothing.
            const auto result = RunXlrd(path, R"(
s = xlrd.open_workbook(path).sheet_by_index(0)
for r in range(s.nrows):
    print('|'.join('N' if s.cell_type(r, c) == xlrd.XL_CELL_NUMBER else
                   'S' if s.cell_type(r, c) == xlrd.XL_CELL_TEXT and s.cell_value(r, c) != '' else
                   '-' for c in range(s.ncols)))
)");
            ASSERT_EQ(result.status, 0) << result.output;
            std::string want;
            for (size_t r = 0; r < expected.size(); ++r) {
                for (size_t c = 0; c < expected[r].size(); ++c)
                    want += std::string(isNumber(r, c)           ? "N"
                                        : expected[r][c].empty() ? "-"
                                                                 : "S") +
                            (c + 1 < expected[r].size() ? "|" : "\n");
            }
            EXPECT_EQ(result.output, want);
        }
    }
    // Six exports (and the readers' CSV copies), no temporary.
    size_t exports = 0;
    for (const std::string& name : OtherFiles())
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".csv") != 0) ++exports;
    EXPECT_EQ(exports, 6u);
}

// A label record of a WK1 worksheet: its cell and its text without the
// alignment prefix and the terminating NUL; `whole` when the record has
// both.
struct Wk1Label {
    int row, column;
    std::string text;
    bool whole;
};

// The label records (opcode 0x0F) of a WK1 worksheet's bytes, walked record
// by record up to EOF; a record running past the end stops the walk.
std::vector<Wk1Label> Wk1Labels(const std::string& bytes) {
    std::vector<Wk1Label> labels;
    for (size_t at = 0; at + 4 <= bytes.size();) {
        const uint32_t opcode = sheetcvt::test::U16At(bytes, at);
        const size_t length = sheetcvt::test::U16At(bytes, at + 2);
        if (opcode == 0x01 || at + 4 + length > bytes.size()) break;
        if (opcode == 0x0F && length >= 5) {
            // Format byte, column, row, then the text.
            const std::string body = bytes.substr(at + 4, length);
            const std::string text = body.substr(5);
            const bool whole = text.size() >= 2 && text.front() != '\0' &&
                               std::strchr("'\"^\\", text.front()) && text.back() == '\0';
            labels.push_back({static_cast<int>(sheetcvt::test::U16At(body, 3)),
                              static_cast<int>(sheetcvt::test::U16At(body, 1)),
                              whole ? text.substr(1, text.size() - 2) : text, whole});
        }
        at += 4 + length;
    }
    return labels;
}

// Whether text ends in a lead byte of code page 932 without its trail,
// read from the start: a trail byte may have a lead byte's value.
bool EndsInLoneLeadByte(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 == text.size()) return true;
        i += lead ? 2 : 1;
    }
    return false;
}

// The Japanese build's LOTUS export of the alarm list through the real
// writer: tag comments in code page 932 whose 32-byte field in the data
// file cut a character in two reach the worksheet as whole characters.
TEST_F(ListExportTest, TheJapaneseWorksheetHoldsTheTagCommentsInWholeCharacters) {
    const std::string a = "\x82\xA0", day = "\x93\xFA", ra = "\x83\x89";
    auto times = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += text;
        return out;
    };
    struct Comment {
        std::string written; // into the 32-byte field, cut there
        std::string label;   // the cell's bytes
    };
    const Comment comments[3] = {
        // 33 bytes: the field ends in the lead byte of the 16th character.
        {"a" + times(a, 16), "a" + times(a, 15)},
        // Exactly the field, no terminator.
        {times(day, 16), times(day, 16)},
        // The same cut where every trail byte has a lead byte's value.
        {"b" + times(ra, 16), "b" + times(ra, 15)},
    };
    CloseData();
    JapaneseBuild japanese;
    kqfixture::File f = AlarmFile();
    for (int c = 0; c < 3; ++c)
        f.channels[c].comment = comments[c].written;
    OpenData(f);
    ShowTab(0);
    {
        kq::RecordingMessageBoxes boxes;
        kq::ScriptedModals script;
        script.Dialog(IDD_SAVE_AS);
        document->ExportList(1);
        EXPECT_TRUE(boxes.Shown().empty());
    }
    const std::string path = dataPath + ".Alarm.wj2";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"a.kqd.Alarm.wj2"});

    const std::vector<Wk1Label> labels = Wk1Labels(ReadBytes(path));
    std::map<std::pair<int, int>, std::string> cells;
    for (const Wk1Label& label : labels) {
        EXPECT_TRUE(label.whole) << label.row << "," << label.column;
        EXPECT_FALSE(EndsInLoneLeadByte(label.text)) << label.row << "," << label.column;
        cells[{label.row, label.column}] = label.text;
    }
    // The headings in the build's own texts.
    CString heading;
    heading.LoadString(IDS_LIST_PRINT_TAG_COMMENT);
    EXPECT_EQ(cells[std::make_pair(0, 2)], heading.str());
    // Each alarm's row: its channel, then its channel's comment.
    int rows = 0;
    for (int r = 1; r <= 4; ++r) {
        const std::string channel = cells[{r, 0}];
        ASSERT_EQ(channel.substr(0, 6), "CH0000") << r;
        const int c = std::stoi(channel.substr(6)) - 1;
        ASSERT_TRUE(c >= 0 && c < 3) << channel;
        EXPECT_EQ(cells[std::make_pair(r, 2)], comments[c].label) << channel;
        ++rows;
    }
    EXPECT_EQ(rows, 4);

    if (std::system("command -v ssconvert >/dev/null 2>&1") != 0) {
        std::printf("ssconvert is missing: the worksheet is not opened by a reader\n");
        return;
    }
    // A reader opens it: every row, with the channels in the first column.
    const auto read = ReadWithSsconvert(path);
    ASSERT_EQ(read.size(), 5u);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(read[r][0], cells[std::make_pair(r, 0)]) << r;
}

// ---- Failures ------------------------------------------------------------------------

TEST_F(ListExportTest, AFailedWriteKeepsTheOldFileLeavesNoTemporaryAndSaysSo) {
    const std::string target = dataPath + ".Alarm.xls";
    const std::string old = "old workbook, kept byte for byte";
    struct Case {
        const char* what;
        std::unique_ptr<FailingWriter> (*writer)();
        DWORD renameError;
    };
    const Case cases[] = {
        {"open", [] { return std::make_unique<FailingWriter>("Open"); }, 0},
        {"init", [] { return std::make_unique<FailingWriter>("Init"); }, 0},
        {"a heading", [] { return std::make_unique<FailingWriter>("Cell", 0, 4); }, 0},
        {"an OFF time", [] { return std::make_unique<FailingWriter>("Cell", 2, 9); }, 0},
        {"close", [] { return std::make_unique<FailingWriter>("Close"); }, 0},
        {"the rename", [] { return std::unique_ptr<FailingWriter>(); }, ERROR_DISK_FULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(target, old);
        auto writer = c.writer();
        if (c.renameError)
            kq::SetFileFaultHook([&](const char* call, const char* path) -> DWORD {
                // The temporary taking the list's own name.
                return std::string(call) == "CommitTemporary" && target == path ? c.renameError : 0;
            });
        kq::RecordingMessageBoxes boxes({IDOK});
        kq::ScriptedModals script;
        script.Dialog(IDD_SAVE_AS);
        document->ExportList(2);
        kq::SetFileFaultHook(nullptr);
        EXPECT_EQ(Numbers(boxes), (std::vector<std::string>{"W3108", "E0211"}));
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(OtherFiles(), std::vector<std::string>{"a.kqd.Alarm.xls"});
    }
    // The same export without a fault replaces the file.
    kq::RecordingMessageBoxes boxes({IDOK});
    kq::ScriptedModals script;
    script.Dialog(IDD_SAVE_AS);
    document->ExportList(2);
    EXPECT_EQ(ReadBytes(target).substr(0, 4), "\xD0\xCF\x11\xE0");
}

// ---- Enabling ------------------------------------------------------------------------

TEST_F(ListExportTest, TheCommandIsDisabledWhileTheShownListIsEmpty) {
    EnableUI ui;
    ShowTab(0);
    document->OnUpdateExportList(&ui);
    EXPECT_TRUE(ui.enabled) << "four alarms";
    ShowTab(1);
    document->OnUpdateExportList(&ui);
    EXPECT_FALSE(ui.enabled) << "no marks";
    AddMarks();
    document->OnUpdateExportList(&ui);
    EXPECT_TRUE(ui.enabled);
    // An empty list writes nothing, whatever way the export is reached.
    document->GetMarkManager()->ReleaseChildren();
    kq::RecordingMessageBoxes boxes;
    kq::ScriptedModals script;
    script.Dialog(IDD_SAVE_AS);
    document->ExportList(0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(OtherFiles().empty());
}

} // namespace
