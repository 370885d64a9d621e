// Conversion of an opened data file: the Conversion Details dialog's set-up
// and field handling, the checks and questions of the command, the request
// file as the convertor reads it, and the real convertor run as a process.
#include "ChannelSelectDialog.h"
#include "ConversionDetailsDialog.h"
#include "GKQChannelManager.h"
#include "ModelFixture.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "GuiFixture.h"
#include "SheetTestSupport.h"

#include "platform/Controls.h"
#include "platform/Flavour.h"
#include "platform/ModalHooks.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace modeltest;

namespace {

// Scans are numbered from 0, so the last one is 999, a value that the expected ranges below rely
// on.
constexpr int kScans = 1000;

// Holds the Japanese flavour for one scope, including when an ASSERT leaves the test early. The
// destructor sets English rather than the flavour found before, so two of these must not be
// nested.
struct JapaneseBuild {
    JapaneseBuild() { kq::SetBuildFlavour(kq::BuildFlavour::Japanese); }
    ~JapaneseBuild() { kq::SetBuildFlavour(kq::BuildFlavour::English); }
};

// Message rows recorded and answered in turn (IDYES/IDNO for questions).
class RecordingServices : public CViewerFrameServices {
public:
    // Installs itself and remembers what was installed before. Objects of this kind therefore have
    // to go in the reverse order of their making, as local variables do; with two alive, the later
    // one gets the messages.
    RecordingServices() { m_previous = SetViewerFrameServices(this); }
    ~RecordingServices() override { SetViewerFrameServices(m_previous); }
    int ShowMessage(int row, const char*) override {
        rows.push_back(row);
        // The row has just been added, so size() - 1 is the index of this message. Answers repeat
        // in a cycle: a single IDNO answers every question, and without any answers each message
        // gets IDOK.
        return answers.empty() ? IDOK : answers[(rows.size() - 1) % answers.size()];
    }
    CStatusDisplay* GetStatusDisplay() override { return nullptr; }
    void ShowStatusText(const char*) override {}
    std::vector<int> rows;
    std::vector<int> answers;

private:
    CViewerFrameServices* m_previous;
};

class FolderSettings : public CViewerSettings {
public:
    explicit FolderSettings(std::string folder) : m_folder(std::move(folder)) {
        m_previous = SetViewerSettings(this);
    }
    ~FolderSettings() override { SetViewerSettings(m_previous); }
    std::string GetTemplateFileUse() override { return "0"; }
    std::string GetConversionFolder() override { return m_folder; }

private:
    std::string m_folder;
    CViewerSettings* m_previous;
};

// Reads the request while it exists and answers a given exit code.
class ReadingRunner : public CConvertorRunner {
public:
    ReadingRunner() { m_previous = SetConvertorRunner(this); }
    ~ReadingRunner() override { SetConvertorRunner(m_previous); }
    // Takes the place of the convertor process. Everything about the request has to be gathered
    // here, because the request and the display settings file are gone again once the command
    // returns.
    int Run(const std::string& requestPath) override {
        ++runs;
        path = requestPath;
        std::ifstream in(requestPath);
        std::string line;
        lines.clear();
        while (std::getline(in, line)) {
            // Carriage returns and blank lines are dropped, so the expected lines can be compared
            // whatever the line endings and spacing of the request.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
        }
        // The display file's path is read through the profile call, as a key of the section, and
        // then looked up on disk while the run is still going on.
        char value[300] = {};
        GetPrivateProfileString("KQDataFileConversion", "DisplaySettingFile", "", value,
                                sizeof value, requestPath.c_str());
        display = value;
        struct stat st{};
        displayExisted = !display.empty() && stat(display.c_str(), &st) == 0;
        // 0 counts as success; the other codes tried in these tests lead to the "can't write"
        // message.
        return code;
    }
    int runs = 0;
    int code = 0;
    std::string path, display;
    bool displayExisted = false;
    std::vector<std::string> lines;

private:
    CConvertorRunner* m_previous;
};

// Two FIFOs: channels 0..149 every 100 ms, channels 150..299 every 1000 ms,
// kScans scans each; channel c's sample at scan s is s * 10 + c.
kqfixture::File TwoIntervalFile() {
    // The channel records of the ready-made file are kept and reassigned, while its units are
    // replaced at the end by the one built here.
    kqfixture::File f = ChannelsFile(300, kScans, 1);
    kqfixture::Unit unit;
    unit.fifos.resize(2);
    int positions[2] = {0, 0};
    for (auto& ch : f.channels) {
        ch.fifo = ch.number < 150 ? 0 : 1;
        // The position counts within a FIFO, not across the file: channel 150 has position 0 in
        // the second FIFO. The samples below are pushed in the same channel order, so the two must
        // stay in step.
        ch.scanPosition = positions[ch.fifo]++;
    }
    for (int fi = 0; fi < 2; ++fi) {
        kqfixture::Fifo& fifo = unit.fifos[fi];
        const int interval = fi == 0 ? 100 : 1000;
        fifo.interval = interval;
        fifo.word52 = 150;
        fifo.firstTime[0] = kStartSeconds;
        // The last scan starts kScans - 1 intervals after the first. At 100 ms that is 99900 ms,
        // stored as 99 s and 900 ms; at 1000 ms it is 999 s and 0 ms.
        const int64_t lastMs = int64_t{kScans - 1} * interval;
        fifo.lastTime[0] = kStartSeconds + static_cast<int32_t>(lastMs / 1000);
        fifo.lastTime[1] = static_cast<int32_t>(lastMs % 1000);
        for (int s = 0; s < kScans; ++s) {
            kqfixture::Scan scan;
            const int64_t ms = int64_t{s} * interval;
            scan.pcTime = kStartPC + ms;
            scan.seconds = kStartSeconds + static_cast<int32_t>(ms / 1000);
            scan.milliseconds = static_cast<int32_t>(ms % 1000);
            // The first FIFO takes channels 0 to 149 and the second 150 to 299. Channel 160 at
            // scan 3, for example, holds 3 * 10 + 160 = 190.
            for (int c = fi * 150; c < fi * 150 + 150; ++c)
                scan.samples.push_back({0, s * 10 + c});
            fifo.scans.push_back(scan);
        }
    }
    // The file ends with the slower FIFO, 999 s after the start, as the faster one stops after
    // 99.9 s.
    f.endTime[0] = unit.fifos[1].lastTime[0];
    f.endTime[1] = 0;
    // The unit is copied into the file, so this has to come after both FIFOs are filled.
    f.units = {unit};
    return f;
}

// Names starting with a dot are left out, which also removes "." and "..". A folder that cannot be
// opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

// Imitates leaving a field: the text is set, then the notification an edit control would send goes
// straight to the dialog. SendMessage returns after the handler has run, so the corrected text can
// be read at once.
void KillFocus(CDialog& dialog, int id, const char* text) {
    dialog.SetDlgItemText(id, text);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), 0);
}

CString Text(CDialog& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

// The cast is not checked at run time, so this may be used only in actions scripted for
// IDD_CONVERSION_DETAILS.
CConversionDetailsDialog& Details(CDialog& dialog) {
    return static_cast<CConversionDetailsDialog&>(dialog);
}

class ConversionTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        kqtest::GuiFixture::SetUp();
        // The name carries the running test's place in the source, which gives each test here its
        // own folder. The closing slash lets file names be appended directly.
        folder = TempPath("conv-" + std::to_string(::testing::UnitTest::GetInstance()
                                                       ->current_test_info()
                                                       ->line()) +
                          "/");
        mkdir(folder.c_str(), 0700);
        // The folder may remain from an earlier run, in which case mkdir changes nothing. Old
        // files are removed because many tests end by expecting it to be empty.
        for (const std::string& name : FilesIn(folder))
            std::remove((folder + name).c_str());
        settings = std::make_unique<FolderSettings>(folder);
    }
    void TearDown() override {
        settings.reset();
        kqtest::GuiFixture::TearDown();
    }
    std::unique_ptr<CGKQDocument> OpenTwoIntervals() {
        // The file's name matters: the display settings file expected in the request is named
        // after it.
        const std::string path = Write(TwoIntervalFile(), "twointervals.kqd");
        return Open(path);
    }
    // Runs the command once with the dialog scripted by `action` and OK.
    void Convert(CGKQDocument& doc, int kind, std::function<void(CDialog&)> action,
                 int second = -1) {
        kq::ScriptedModals script;
        script.Dialog(IDD_CONVERSION_DETAILS, std::move(action), IDOK);
        // A second dialog is scripted only where a case expects the command to open it again; it
        // gets no action, just the given button.
        if (second >= 0) script.Dialog(IDD_CONVERSION_DETAILS, {}, second);
        doc.OnConvert(kind);
        // The count is taken while the script still exists, so that tests can check it after this
        // returns.
        dialogsShown = script.Shown().size();
    }
    std::string folder;
    std::unique_ptr<FolderSettings> settings;
    size_t dialogsShown = 0;
};

// ---- the dialog ---------------------------------------------------------------

TEST_F(ConversionTest, SetUpTakesTheCurrentGroupsIntervalAndTheCursorRange) {
    auto doc = OpenTwoIntervals();
    ASSERT_TRUE(doc);
    doc->m_currentGroup = 5; // channels 160..191, all on the 1000 ms FIFO
    const struct {
        bool cursors;
        int start, end;
    } cases[] = {{true, 10, 20}, {false, 0, kScans - 1}};
    for (const auto& c : cases) {
        if (c.cursors) {
            // The first cursor is deliberately the later one, so the range has to be put in order.
            // At 1000 ms a scan, 10 s and 20 s after the start become scans 10 and 20; the 100 ms
            // FIFO would have given 100 and 200.
            doc->m_cursorA = KQTime{kStartSeconds + 20, 0};
            doc->m_cursorB = KQTime{kStartSeconds + 10, 0};
        } else {
            // A time of {0, -1} stands for a cursor that is not set, and the range then covers
            // every scan, 0 to 999.
            doc->m_cursorA = doc->m_cursorB = KQTime{0, -1};
        }
        int checked = 0;
        std::string start, end, caption, firstButton;
        RecordingServices services;
        ReadingRunner runner;
        kq::ScriptedModals script;
        script.Dialog(
            IDD_CONVERSION_DETAILS,
            [&](CDialog& dlg) {
                checked = dlg.GetCheckedRadioButton(IDC_CONV_INTERVAL_1, IDC_CONV_INTERVAL_4);
                start = Text(dlg, IDC_CONV_START).str();
                end = Text(dlg, IDC_CONV_END).str();
                CString text;
                dlg.GetWindowText(text);
                caption = text.str();
                firstButton = Text(dlg, IDC_CONV_FIRST_CHANNEL).str();
            },
            IDCANCEL);
        doc->OnConvert(1);
        // The second button belongs to the 1000 ms interval. It is chosen because the current
        // group's channels are on that FIFO, although the first channel button still names
        // CH00001.
        EXPECT_EQ(checked, IDC_CONV_INTERVAL_2);
        EXPECT_EQ(start, std::to_string(c.start));
        EXPECT_EQ(end, std::to_string(c.end));
        EXPECT_EQ(caption, "Lotus Conversion Details");
        EXPECT_EQ(firstButton, "CH00001");
        // Cancelling ends the command quietly, with neither a run nor a message.
        EXPECT_EQ(runner.runs, 0);
        EXPECT_TRUE(services.rows.empty());
    }
}

// With 1000 scans the end stops at 999, the last index, but the step may go up to 1000, the number
// of scans. Groups are shown counting from 1 and stop at 50, even though 300 channels fill fewer.
TEST_F(ConversionTest, FieldsAreClampedWhenTheyLoseFocus) {
    auto doc = Open(Write(ChannelsFile(300, kScans, 1), "fields.kqd"));
    ASSERT_TRUE(doc);
    const struct {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {IDC_CONV_END, "999999", "999"}, {IDC_CONV_START, "-5", "0"},
        {IDC_CONV_STEP, "0", "1"},       {IDC_CONV_STEP, "5000", "1000"},
        {IDC_CONV_FIRST_GROUP, "0", "1"}, {IDC_CONV_LAST_GROUP, "77", "50"},
    };
    // Each case opens a dialog of its own and cancels it, so one correction is looked at without
    // the others.
    for (const auto& c : cases) {
        std::string shown;
        kq::ScriptedModals script;
        script.Dialog(
            IDD_CONVERSION_DETAILS,
            [&](CDialog& dlg) {
                KillFocus(dlg, c.id, c.typed);
                shown = Text(dlg, c.id).str();
            },
            IDCANCEL);
        doc->OnConvert(0);
        EXPECT_EQ(shown, c.shown) << c.id << " " << c.typed;
    }
}

TEST_F(ConversionTest, OutputPathTakesTheKindsExtensionAndFoldsForShow) {
    // The dialog is never shown here; SetOutputPath and ShortenPath are called on it without a
    // window.
    CConversionDetailsDialog dialog;
    // The extension is added to the given name and does not replace one of another kind:
    // "data.csv" becomes "data.csv.wrk". A name that already has the kind's extension stays as it
    // is, in capitals too, as "DATA.XLS" shows.
    const struct {
        int kind;
        bool japanese;
        const char* path;
        const char* full;
    } kinds[] = {
        {1, false, "/d/data.csv", "/d/data.csv.wrk"},
        {1, true, "/d/data.csv", "/d/data.csv.wj2"},
        {2, false, "/d/DATA.XLS", "/d/DATA.XLS"},
        {0, false, "/d/data.kqd", "/d/data.kqd.txt"},
    };
    for (const auto& c : kinds) {
        // Held by a pointer so that the Japanese flavour lasts for one table row and is gone
        // before the next.
        std::unique_ptr<JapaneseBuild> japanese;
        if (c.japanese) japanese = std::make_unique<JapaneseBuild>();
        dialog.m_kind = c.kind;
        dialog.SetOutputPath(c.path);
        EXPECT_EQ(dialog.m_outputPath.str(), c.full);
    }
    // Whole folders are kept from the front while the result fits, then "..." and the file name.
    // The first path folds to 40 characters within 41. With "measurementsXY" the same form takes
    // 42, so it loses that folder at 41 and keeps it at 43. The "C:" path folds to exactly 30 and
    // passes a limit of 30. A name without folders is not cut, however long.
    const struct {
        const char* path;
        size_t limit;
        const char* shown;
    } folds[] = {
        {"/home/user/measurements/2026/december/data.kqd.txt", 41,
         "/home/user/measurements/.../data.kqd.txt"},
        {"/home/user/measurementsXY/2026/dec/data.kqd.txt", 41, "/home/user/.../data.kqd.txt"},
        {"/home/user/measurementsXY/2026/dec/data.kqd.txt", 43,
         "/home/user/measurementsXY/.../data.kqd.txt"},
        {"C:\\Data\\Plant\\Line7\\Building\\data.kqd.txt", 30,
         "C:\\Data\\Plant\\...\\data.kqd.txt"},
        {"/short/data.txt", 41, "/short/data.txt"},
        {"/a-very-long-single-folder-name-here/data.kqd.txt", 41,
         "/.../data.kqd.txt"},
        {"nofolder-at-all-and-a-very-long-name-beyond.txt", 41,
         "nofolder-at-all-and-a-very-long-name-beyond.txt"},
    };
    for (const auto& c : folds)
        EXPECT_EQ(CConversionDetailsDialog::ShortenPath(c.path, c.limit), c.shown) << c.path;
}

// A reversed range is swapped (30 and 10 become 10 and 30) and then held to the scans: -4 and 5000
// become 0 and 999. The step stays between 1 and the count. With no scans at all the range is 0 to
// 0 and the step 1, so neither -1 nor a zero step remains.
TEST_F(ConversionTest, NormalizeOrdersTheRangeAndKeepsTheStepAtLeastOne) {
    CConversionDetailsDialog dialog;
    const struct {
        int count, start, end, step;
        int wantStart, wantEnd, wantStep;
    } cases[] = {
        {1000, 30, 10, 0, 10, 30, 1}, {1000, -4, 5000, 2000, 0, 999, 1000},
        {0, 0, -1, 0, 0, 0, 1},       {0, 3, 9, 7, 0, 0, 1},
    };
    for (const auto& c : cases) {
        dialog.m_timeBase.count = c.count;
        dialog.m_start = c.start;
        dialog.m_end = c.end;
        dialog.m_step = c.step;
        dialog.Normalize();
        EXPECT_EQ(dialog.m_start, c.wantStart);
        EXPECT_EQ(dialog.m_end, c.wantEnd);
        EXPECT_EQ(dialog.m_step, c.wantStep);
    }
}

TEST_F(ConversionTest, CollectEntriesHoldsChannelIndicesToTheChannels) {
    auto doc = Open(Write(ChannelsFile(300, 10, 1), "collect.kqd"));
    ASSERT_TRUE(doc);
    CConversionDetailsDialog dialog;
    dialog.Setup(doc.get(), 0);
    // Mode 1 selects by channel, so the two channel indices below decide what is collected and not
    // the groups.
    dialog.m_mode = 1;
    // 2500 is beyond the 300 channels and is cut to 299. That leaves 299 and 298, which are then
    // put in order, so the fields end as 298 and 299 and two entries come out.
    dialog.m_firstChannel = 2500;
    dialog.m_lastChannel = 298;
    // The caller supplies the room for the pointers, sized for the largest selection the dialog
    // can make.
    std::vector<CGChannel*> entries(CConversionDetailsDialog::kMaxEntries);
    int count = 0;
    dialog.CollectEntries(&count, entries.data());
    EXPECT_EQ(dialog.m_firstChannel, 298);
    EXPECT_EQ(dialog.m_lastChannel, 299);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(entries[0]->GetNumber(), 298);
    EXPECT_EQ(entries[1]->GetNumber(), 299);
}

TEST_F(ConversionTest, ChannelButtonsPickThroughSelectChannelWithCancelAsNoChange) {
    auto doc = Open(Write(ChannelsFile(40, 10, 1), "buttons.kqd"));
    ASSERT_TRUE(doc);
    const struct {
        int pick; // item index, or -1 for the no-channel button
        const char* shown;
        int first;
    } cases[] = {{10, "CH00011", 10}, {-1, "CH00001", 0}};
    // Picking item 10 shows "CH00011", since names count from 1. The no-channel button is labelled
    // "Cancel" in this use and leaves the first channel at index 0.
    for (const auto& c : cases) {
        std::string noneCaption, shown;
        int first = -1;
        kq::ScriptedModals script;
        script
            .Dialog(IDD_CONVERSION_DETAILS,
                    [&](CDialog& dlg) {
                        dlg.SendMessage(WM_COMMAND,
                                        MAKEWPARAM(IDC_CONV_CHANNEL_MODE, BN_CLICKED), 0);
                        // The click opens Select Channel inside this call, and it returns after
                        // that dialog has ended. The text and index read next therefore already
                        // reflect the pick.
                        dlg.SendMessage(WM_COMMAND,
                                        MAKEWPARAM(IDC_CONV_FIRST_CHANNEL, BN_CLICKED), 0);
                        shown = Text(dlg, IDC_CONV_FIRST_CHANNEL).str();
                        first = Details(dlg).m_firstChannel;
                    },
                    IDCANCEL)
            .Dialog(IDD_SELECT_CHANNEL, [&](CDialog& dlg) {
                auto& select = static_cast<CSelectChannelDialog&>(dlg);
                CString caption;
                select.GetRoot()->m_none->GetText(caption);
                noneCaption = caption.str();
                // The pick goes directly to the click handlers by column and row: item 10 is
                // column 2, row 2.
                if (c.pick >= 0)
                    select.OnCellClicked(c.pick % 4, c.pick / 4);
                else
                    select.OnNoneClicked();
            });
        doc->OnConvert(0);
        EXPECT_EQ(noneCaption, "Cancel");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(first, c.first);
    }
}

// ---- the command ----------------------------------------------------------------

TEST_F(ConversionTest, SpreadsheetLimitsAskAndNoReopensTheDialog) {
    auto doc = Open(Write(ChannelsFile(300, kScans, 1), "limits.kqd"));
    ASSERT_TRUE(doc);
    const struct {
        int kind, row;
    } cases[] = {{2, kMsgExcelLimit}, {1, kMsgLotusLimit}};
    for (const auto& c : cases) {
        RecordingServices services;
        // "No" to the limit question brings the details dialog back, and the second scripted
        // dialog cancels it. Hence two dialogs, one message and no run.
        services.answers = {IDNO};
        ReadingRunner runner;
        Convert(
            *doc, c.kind,
            [&](CDialog& dlg) {
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_CHANNEL_MODE, BN_CLICKED), 0);
            },
            IDCANCEL);
        EXPECT_EQ(services.rows, std::vector<int>{c.row});
        EXPECT_EQ(dialogsShown, 2u);
        EXPECT_EQ(runner.runs, 0);
        // The document must not keep a reference to the dialog once the command is over.
        EXPECT_EQ(doc->m_conversionDialog, 0);
    }
}

TEST_F(ConversionTest, RefusedSelectionsShowTheirRowAndLeaveNoFiles) {
    auto doc = OpenTwoIntervals();
    ASSERT_TRUE(doc);
    // 309 characters in all, well over the 259 that are allowed.
    const std::string longPath = "/tmp/" + std::string(300, 'x') + ".txt";
    // Each change spoils one thing in an otherwise valid selection. Group index 20 would start at
    // channel 640 (20 * 32), past the 300 there are; the dialog's fields count from 1, hence 21.
    // The trailing blank is written straight to m_outputPath, because SetOutputPath would add an
    // extension after it.
    const struct {
        const char* name;
        std::function<void(CConversionDetailsDialog&)> change;
        int row;
    } cases[] = {
        {"no channel", [](CConversionDetailsDialog& d) { d.m_document->m_currentGroup = 20;
                                                          d.m_firstGroup = d.m_lastGroup = 21; },
         kMsgChannelDataMissing},
        {"empty time base", [](CConversionDetailsDialog& d) { d.m_timeBase.count = 0; },
         kMsgChannelDataMissing},
        {"path over 259", [&](CConversionDetailsDialog& d) { d.SetOutputPath(longPath.c_str()); },
         kMsgPathTooLong},
        {"line break", [](CConversionDetailsDialog& d) { d.SetOutputPath("/tmp/a\nb.txt"); },
         kMsgCantWriteFile},
        {"trailing blank",
         [](CConversionDetailsDialog& d) { d.m_outputPath = CString("/tmp/out.txt "); },
         kMsgCantWriteFile},
    };
    for (const auto& c : cases) {
        // The "no channel" case moves the document's current group, so every case starts again
        // from group 0.
        doc->m_currentGroup = 0;
        RecordingServices services;
        ReadingRunner runner;
        kq::ScriptedModals script;
        script.Dialog(IDD_CONVERSION_DETAILS, [&](CDialog& dlg) {
            // The controls are read into the members first, then the change is made and written
            // back. Without the second UpdateData a later read of the controls would bring the old
            // values back.
            dlg.UpdateData(TRUE);
            c.change(Details(dlg));
            dlg.UpdateData(FALSE);
        });
        doc->OnConvert(0);
        EXPECT_EQ(services.rows, std::vector<int>{c.row}) << c.name;
        EXPECT_EQ(runner.runs, 0) << c.name;
        EXPECT_TRUE(FilesIn(folder).empty()) << c.name;
    }
}

// ---- the request file --------------------------------------------------------------

TEST_F(ConversionTest, TheRequestHoldsEveryKeyInOrderForChannelAndGroupMode) {
    auto doc = OpenTwoIntervals();
    ASSERT_TRUE(doc);
    const std::string input = doc->m_fullPath;
    const std::string out = TempPath("request-out.txt");
    // These lines are the same for both ways of selecting, so they are compared after the part
    // that differs.
    const std::vector<std::string> tail = {
        "Transposition=NO",
        "ShowProgress=YES",
        "Overwrite=NO",
        "DeleteCondition=YES",
        "PackageName=Zorvex Viewer Software",
        "PackageVersion=R3.03.01",
        "SoftwareName=Data Viewer",
        "SoftwareVersion=R3.03.01",
    };
    // Both selections are given in reverse and must arrive in order. Channel indices 20 and 10
    // become numbers 11 and 21, because the request counts channels from 1, while the groups 3 and
    // 1 are already entered that way. Scan numbers stay counted from 0. Both selections lie in the
    // first FIFO, hence FIFONO=0.
    const struct {
        const char* name;
        std::function<void(CDialog&)> action;
        std::vector<std::string> middle;
    } cases[] = {
        {"channel mode",
         [&](CDialog& dlg) {
             dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_CHANNEL_MODE, BN_CLICKED), 0);
             // The indices are set on the dialog's members here; picking them through the buttons
             // has its own test.
             Details(dlg).m_firstChannel = 20;
             Details(dlg).m_lastChannel = 10;
             KillFocus(dlg, IDC_CONV_START, "5");
             KillFocus(dlg, IDC_CONV_END, "50");
             KillFocus(dlg, IDC_CONV_STEP, "3");
         },
         {"GroupOrChannel=CHANNEL", "StartChannelNO=11", "EndChannelNO=21", "UnitNO=0",
          "FIFONO=0", "StartDataNO=5", "EndDataNO=50", "Step=3"}},
        {"group mode",
         [&](CDialog& dlg) {
             // The mode stays as the previous conversion left it.
             dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_GROUP_MODE, BN_CLICKED), 0);
             KillFocus(dlg, IDC_CONV_FIRST_GROUP, "3");
             KillFocus(dlg, IDC_CONV_LAST_GROUP, "1");
         },
         {"GroupOrChannel=GROUP", "StartGroupNO=1", "EndGroupNO=3", "UnitNO=0", "FIFONO=0",
          "StartDataNO=0", "EndDataNO=999", "Step=1"}},
    };
    for (const auto& c : cases) {
        RecordingServices services;
        ReadingRunner runner;
        Convert(*doc, 0, [&](CDialog& dlg) {
            c.action(dlg);
            Details(dlg).SetOutputPath(out.c_str());
        });
        ASSERT_EQ(runner.runs, 1) << c.name;
        EXPECT_TRUE(services.rows.empty()) << c.name;
        // The vectors are compared whole, so a missing, additional or moved key shows up as well
        // as a wrong value.
        std::vector<std::string> want = {
            "[KQDataFileConversion]",
            "InputFile=" + input,
            "OutputFile=" + out,
            "DisplaySettingFile=" + folder + "twointervals.kqd.kqv",
            "ConversionType=ASCII",
        };
        want.insert(want.end(), c.middle.begin(), c.middle.end());
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(runner.lines, want) << c.name;
        // The settings file must exist while the convertor runs, yet be gone afterwards, which is
        // why the runner noted it during the call.
        EXPECT_TRUE(runner.displayExisted);
        // rfind with position 0 tests for a beginning: the request lies in the conversion folder
        // under a name starting with "cta".
        EXPECT_EQ(runner.path.rfind(folder + "cta", 0), 0u) << runner.path;
        // Both files belong to the job; nothing stays in the folder.
        EXPECT_TRUE(FilesIn(folder).empty());
    }
}

TEST_F(ConversionTest, AFailedRunShowsCantWriteAndLeavesNoFiles) {
    auto doc = OpenTwoIntervals();
    ASSERT_TRUE(doc);
    // Positive and negative codes alike must give the same single message, and both job files must
    // be removed after a failure too.
    for (int code : {5, 19, -1}) {
        RecordingServices services;
        ReadingRunner runner;
        runner.code = code;
        Convert(*doc, 0, [](CDialog&) {});
        EXPECT_EQ(services.rows, std::vector<int>{kMsgCantWriteFile}) << code;
        EXPECT_TRUE(FilesIn(folder).empty()) << code;
    }
    // No conversion folder: no request can be made.
    FolderSettings none("/nonexistent-folder-for-conversion/");
    RecordingServices services;
    ReadingRunner runner;
    Convert(*doc, 0, [](CDialog&) {});
    EXPECT_EQ(runner.runs, 0);
    EXPECT_EQ(services.rows, std::vector<int>{kMsgCantWriteFile});
}

// ---- the real convertor ------------------------------------------------------------

TEST_F(ConversionTest, TheConvertorWritesTheTextFileAndRemovesTheRequest) {
    EXPECT_STREQ(ConvertorProgramName(), "ConvaroE.EXE");
    {
        JapaneseBuild japanese;
        EXPECT_STREQ(ConvertorProgramName(), "ConvaroJ.EXE");
    }
    // No ReadingRunner is installed in this test, so the command starts the convertor program
    // itself.
    kqfixture::File file = ChannelsFile(4, 20, 1);
    file.units[0].fifos[0].word52 = 4; // the FIFO's channel count, which the convertor reads
    auto doc = Open(Write(file, "real.kqd"));
    ASSERT_TRUE(doc);
    const std::string out = TempPath("real-out.txt");
    // A file left by an earlier run could satisfy the checks below by itself, and the request
    // carries Overwrite=NO.
    std::remove(out.c_str());
    RecordingServices services;
    Convert(*doc, 0, [&](CDialog& dlg) {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_CHANNEL_MODE, BN_CLICKED), 0);
        KillFocus(dlg, IDC_CONV_START, "2");
        KillFocus(dlg, IDC_CONV_END, "5");
        Details(dlg).SetOutputPath(out.c_str());
    });
    EXPECT_TRUE(services.rows.empty());
    std::ifstream in(out);
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    // Scans 2..5 of channel 3: samples 23, 33, 43, 53.
    for (const char* cell : {"23", "33", "43", "53"})
        EXPECT_NE(text.str().find(cell), std::string::npos) << cell << "\n" << text.str();
    // 63 would be channel 3 at scan 6, the first one past the chosen end. No other selected sample
    // contains these digits, as the values run from 20 to 53.
    EXPECT_EQ(text.str().find("63"), std::string::npos) << text.str();
    EXPECT_TRUE(FilesIn(folder).empty());

    // An output folder that does not exist: the convertor fails, row 2.
    RecordingServices failed;
    Convert(*doc, 0, [&](CDialog& dlg) {
        Details(dlg).SetOutputPath("/nonexistent-folder-for-conversion/out.txt");
    });
    EXPECT_EQ(failed.rows, std::vector<int>{kMsgCantWriteFile});
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(ConversionTest, SpreadsheetsFromTheConvertorReadBackWithTheSelectedGroup) {
    kqfixture::File file = ChannelsFile(40, 30, 1);
    // Set to match the 40 channels, as the convertor takes the count from here.
    file.units[0].fifos[0].word52 = 40;
    auto doc = Open(Write(file, "sheets.kqd"));
    ASSERT_TRUE(doc);
    doc->m_currentGroup = 1; // channels 32..39
    const std::string excel = TempPath("sheets-out.xls");
    const std::string lotus = TempPath("sheets-out.wrk");
    // Kind 2 is the Excel sheet and kind 1 the Lotus one; the same selection goes to both.
    for (const auto& [kind, path] : {std::pair{2, excel}, std::pair{1, lotus}}) {
        RecordingServices services;
        const std::string& out = path; // clang 14 cannot capture a structured binding
        Convert(*doc, kind, [&](CDialog& dlg) {
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_GROUP_MODE, BN_CLICKED), 0);
            KillFocus(dlg, IDC_CONV_START, "3");
            KillFocus(dlg, IDC_CONV_END, "4");
            Details(dlg).SetOutputPath(out.c_str());
        });
        EXPECT_TRUE(services.rows.empty()) << kind;
    }
    EXPECT_TRUE(FilesIn(folder).empty());
    // Group 2 holds channels 32..39; scans 3 and 4 give 3 * 10 + c, 4 * 10 + c.
    const auto rows = sheetcvt::test::ReadWithSsconvert(lotus);
    // Fields are compared whole, so "62" is not found inside a longer number.
    auto find = [&](const std::string& cell) {
        for (const auto& row : rows)
            for (const auto& field : row)
                if (field == cell) return true;
        return false;
    };
    // Names count from 1, so group 2 reads CH00033 to CH00040. 62 is the first sample (3 * 10 +
    // 32) and 79 the last (4 * 10 + 39).
    for (const char* cell : {"CH00033", "CH00040", "62", "79"})
        EXPECT_TRUE(find(cell)) << cell;
    // CH00032 is channel 31, the last one of the group before.
    EXPECT_FALSE(find("CH00032"));
    // The script prints the column count and the last filled cell of the last row: 12 columns,
    // eight of them for the channels, and 79.0, since xlrd gives numbers as floats.
    const auto read = sheetcvt::test::RunXlrd(
        excel, "s = xlrd.open_workbook(path).sheet_by_index(0)\n"
               "print(s.ncols, [c for c in s.row_values(s.nrows - 1) if c != ''][-1])\n");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "12 79.0\n");
}

// The Japanese viewer starts the Japanese convertor, whose LOTUS worksheet
// takes the ".wj2" name and reads back like the English one.
TEST_F(ConversionTest, TheJapaneseViewerRunsItsConvertorForAWj2Worksheet) {
    // Declared first so that it is destroyed last: the flavour holds while the document is opened,
    // converted and closed.
    JapaneseBuild japanese;
    kqfixture::File file = ChannelsFile(40, 30, 1);
    file.units[0].fifos[0].word52 = 40;
    auto doc = Open(Write(file, "japanese.kqd"));
    ASSERT_TRUE(doc);
    doc->m_currentGroup = 1; // channels 32..39
    std::string shown;
    const std::string out = TempPath("japanese-out.wj2");
    std::remove(out.c_str());
    RecordingServices services;
    // The offered path has to be read before the action replaces it with the test's own at its
    // end.
    Convert(*doc, 1, [&](CDialog& dlg) {
        // The kind's own extension is offered first.
        shown = Details(dlg).m_outputPath.str();
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_GROUP_MODE, BN_CLICKED), 0);
        KillFocus(dlg, IDC_CONV_START, "3");
        KillFocus(dlg, IDC_CONV_END, "4");
        Details(dlg).SetOutputPath(out.c_str());
    });
    EXPECT_EQ(shown.substr(shown.size() - 4), ".wj2") << shown;
    EXPECT_TRUE(services.rows.empty());
    EXPECT_TRUE(FilesIn(folder).empty());
    // The same group and scans as in the English test, so the same names and the samples 62 and 79
    // must be found.
    const auto rows = sheetcvt::test::ReadWithSsconvert(out);
    auto find = [&](const std::string& cell) {
        for (const auto& row : rows)
            for (const auto& field : row)
                if (field == cell) return true;
        return false;
    };
    for (const char* cell : {"CH00033", "CH00040", "62", "79"})
        EXPECT_TRUE(find(cell)) << cell;
}

} // namespace
