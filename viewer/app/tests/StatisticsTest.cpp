// The Statistics window: the values between the cursors against sums made
// here from the fixture's samples, the rows and labels of the current
// group, the window title, the copied text, progress on long ranges, and
// the window itself (sizes, following documents, Cancel).
#include "GKQCalculate.h"
#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelDispSetting.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "ModelFixture.h"
#include "StatisticsDialog.h"
#include "StatusDisplay.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "GuiFixture.h"

#include "gadget/GRootMaster.h"
#include "gadget/GSDigitals.h"
#include "gadget/GSLabelLine.h"
#include "gadget/GSheet.h"
#include "platform/Clipboard.h"
#include "platform/Flavour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

// Only samples with status kValue enter the reference sums; samples with one of the other three
// are left out, whatever number they carry.
constexpr uint16_t kValue = 0x0000;
constexpr uint16_t kPlusOver = 0x0100;
constexpr uint16_t kMinusOver = 0x0200;
constexpr uint16_t kGap = 0x8600;

// Records the message rows and the Status dialog's calls.
class Services : public CViewerFrameServices, public CStatusDisplay {
public:
    // The object is the frame's services from construction to destruction and then puts the
    // previous ones back, so it must be alive during the call that a test watches. Objects must
    // end in the reverse order of their making.
    Services() { m_previous = SetViewerFrameServices(this); }
    ~Services() override { SetViewerFrameServices(m_previous); }
    int ShowMessage(int row, const char*) override {
        // The answer is given at once, so a failing call under test runs on without a user.
        rows.push_back(row);
        return IDOK;
    }
    CStatusDisplay* GetStatusDisplay() override { return this; }
    void ShowStatusText(const char*) override {}
    void Show(const char* text) override { shown.push_back(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void Close() override { ++closed; }

    std::vector<int> rows;
    std::vector<std::string> shown;
    std::vector<int> progress;
    int closed = 0;

private:
    CViewerFrameServices* m_previous;
};

// The calculate gadget on its own root (no window).
struct Table {
    Table() : root(nullptr, nullptr) { root.ArrangeTree(); }
    CGKQCalculate& calc() { return *root.GetCalculate(); }
    std::string Cell(int column, int row) {
        CString text;
        calc().GetColumn(column)->GetRowValueText(row, text);
        return text.GetString();
    }
    // Reads the stored number rather than the cell's text, so a comparison is not limited by the
    // digits shown.
    double Value(int column, int row) { return calc().GetColumn(column)->m_rows[row].value; }
    int Status(int column, int row) { return calc().GetColumn(column)->m_rows[row].status; }
    std::string Label(int row) {
        CString text;
        calc().GetRowHeader()->GetRowText(row, text);
        return text.GetString();
    }
    CGKQCalculateRoot root;
};

// The time of data index i in pane p of the current group.
KQTime IndexTime(CGKQDocument& doc, int p, LONGLONG i) {
    // The pane is a plain array of LONG, addressed with the pane:: indices.
    LONG* w = doc.CurrentGroup()->Pane(p);
    // Widened before the multiplication, so a long interval times its factor cannot overflow a
    // 32-bit LONG.
    const LONGLONG interval = static_cast<LONGLONG>(w[pane::kInterval]) * w[pane::kFactor];
    const LONGLONG ms =
        static_cast<LONGLONG>(w[pane::kStartSeconds]) * 1000 + w[pane::kStartMs] + i * interval;
    // Splits the total back into seconds and milliseconds. With a start at 100 s 0 ms and a step
    // of 100 ms, index 12 gives 101200 ms, which becomes 101 s and 200 ms.
    return KQTime{static_cast<LONG>(ms / 1000), static_cast<LONG>(ms % 1000)};
}

// The callers use the result without a check, so the number must be that of a channel in the
// document.
CGKQChannel* Channel(CGKQDocument& doc, int number) {
    return doc.GetChannelManager()->FindChannel(number);
}

// Channel 0's samples: values with +OVER, -OVER and gaps among them.
std::vector<RawSample> MixedSamples(int n) {
    std::vector<RawSample> samples;
    for (int i = 0; i < n; ++i) {
        // The first matching test wins: index 24 fits both i % 7 == 3 and i % 5 == 4 and becomes
        // +OVER. Indices 3, 4 and 5 are +OVER, a gap and -OVER.
        const uint16_t status = i % 7 == 3    ? kPlusOver
                                : i % 11 == 5 ? kMinusOver
                                : i % 5 == 4  ? kGap
                                              : kValue;
        // Numbers from -50 to 50 in a scattered order. Samples that are no values carry one too,
        // such as -40 at index 3, so a calculation that ignored the status would give a different
        // result.
        samples.push_back({status, (i * 37) % 101 - 50});
    }
    return samples;
}

// When any stays false the range held no plain value, and the zeros in the other fields are no
// result.
struct Expected {
    bool any = false;
    double min = 0, max = 0, mean = 0, rms = 0;
};

// The statistics of lo..hi made here from the samples (values only).
Expected Reference(const std::vector<RawSample>& samples, LONGLONG lo, LONGLONG hi) {
    // For indices 0..3 the values are -50, -13 and 24, with index 3 skipped: min -50, max 24, mean
    // -39 / 3 = -13, RMS sqrt(3245 / 3), about 32.9. Both ends are included and must lie within
    // the samples; lo above hi gives an empty result.
    Expected e;
    double sum = 0, squares = 0;
    int n = 0;
    for (LONGLONG i = lo; i <= hi; ++i) {
        if (samples[i].status != kValue) continue;
        const double v = static_cast<double>(samples[i].value);
        // The first value seeds min and max. Starting from the zeros in the struct would give a
        // wrong minimum for a range of positive values only.
        e.min = e.any ? std::min(e.min, v) : v;
        e.max = e.any ? std::max(e.max, v) : v;
        // Set after the two lines above, since both use it to recognise the first value.
        e.any = true;
        sum += v;
        squares += v * v;
        ++n;
    }
    // A range without plain values would otherwise divide by zero.
    if (n) {
        e.mean = sum / n;
        e.rms = std::sqrt(squares / n);
    }
    return e;
}

// GoogleTest makes a new fixture object for each test, so a cursor, group or label mode changed in
// one test does not reach the next.
class StatisticsModel : public ::testing::Test {
protected:
    void SetUp() override {
        // Three channels over two scan groups: 0 and 2 in the first pane,
        // 1 in the second.
        m_doc = Open(Write(ChannelsFile(3, kScans, 2), "stats.kqd"));
        ASSERT_TRUE(m_doc);
        // The channels are loaded before channel 0 gets its own samples, so the mixed samples are
        // the last ones written there.
        ASSERT_EQ(m_doc->LoadShownChannels(0), 1);
        m_samples = MixedSamples(kScans);
        SetSamples(*Channel(*m_doc, 0), m_samples);
    }
    static constexpr int kScans = 60;
    std::unique_ptr<CGKQDocument> m_doc;
    // Kept beside the document, so that Reference works on the samples themselves and not on
    // numbers read back through the code under test.
    std::vector<RawSample> m_samples;
};

TEST_F(StatisticsModel, ValuesBetweenTheCursorsMatchTheSamples) {
    struct Case {
        std::optional<LONGLONG> a, b;
        LONGLONG start, end;
    } cases[] = {
        {std::nullopt, std::nullopt, 0, kScans - 1}, // no cursor: everything
        {10, 40, 10, 40},
        {40, 10, 40, 10}, // B left of A: the same range, numbers as set
        {7, 7, 7, 7},
        {std::nullopt, 20, 0, 20},
        {25, std::nullopt, 25, kScans - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        Services services;
        // The milliseconds -1 lie outside 0..999 and mark the cursor as not set. The expected
        // range then reaches to the first sample for A and to the last for B.
        m_doc->m_cursorA = c.a ? IndexTime(*m_doc, 0, *c.a) : KQTime{0, -1};
        m_doc->m_cursorB = c.b ? IndexTime(*m_doc, 0, *c.b) : KQTime{0, -1};
        Table t;
        t.calc().Recompute(m_doc.get());
        ASSERT_EQ(t.calc().GetRowCount(), 3);
        // Row 0 is channel 0 (first pane).
        EXPECT_EQ(t.Value(CGKQCalculate::kStart, 0), c.start);
        EXPECT_EQ(t.Value(CGKQCalculate::kEnd, 0), c.end);
        const Expected e = Reference(m_samples, std::min(c.start, c.end), std::max(c.start, c.end));
        ASSERT_TRUE(e.any);
        EXPECT_DOUBLE_EQ(t.Value(CGKQCalculate::kMin, 0), e.min);
        EXPECT_DOUBLE_EQ(t.Value(CGKQCalculate::kMax, 0), e.max);
        EXPECT_DOUBLE_EQ(t.Value(CGKQCalculate::kPeakToPeak, 0), e.max - e.min);
        // Mean and RMS come from divisions and a root, so a tiny rounding difference is allowed.
        // Min and max are sample values themselves and are compared more tightly.
        EXPECT_NEAR(t.Value(CGKQCalculate::kMean, 0), e.mean, 1e-12);
        EXPECT_NEAR(t.Value(CGKQCalculate::kRms, 0), e.rms, 1e-12);
        for (int col = 0; col < CGKQCalculate::kColumns; ++col)
            EXPECT_EQ(t.Status(col, 0), 0) << col;
        // Channel 2 (same pane, fixture values s * 10 + 2).
        const double lo = static_cast<double>(std::min(c.start, c.end));
        const double hi = static_cast<double>(std::max(c.start, c.end));
        // Channel 2 rises by 10 with each scan, so the ends of the range are its extremes and the
        // mean is its midpoint: 10..40 gives 102, 402 and 252.
        EXPECT_DOUBLE_EQ(t.Value(CGKQCalculate::kMin, 1), lo * 10 + 2);
        EXPECT_DOUBLE_EQ(t.Value(CGKQCalculate::kMax, 1), hi * 10 + 2);
        EXPECT_DOUBLE_EQ(t.Value(CGKQCalculate::kMean, 1), (lo + hi) / 2 * 10 + 2);
    }
}

// ComputeRange collects all four results in one call, and each number and status must equal that
// of the separate query.
TEST_F(StatisticsModel, OnePassAgreesWithTheSingleQueries) {
    CGKQChannelData* data = Channel(*m_doc, 0)->GetChannelData();
    // The ranges are the whole channel, a single +OVER sample, a mix of gaps, -OVER and three
    // values (4..9), and one that reaches past both ends of the data.
    for (auto [lo, hi] :
         {std::pair<LONGLONG, LONGLONG>{0, kScans - 1}, {3, 3}, {4, 9}, {-5, 500}}) {
        kqstat::RangeStatistics s;
        kqstat::ComputeRange(*data, lo, hi, s);
        // Each query below writes its status here, so the comparison with st has to follow its
        // query directly.
        int st = 0;
        EXPECT_DOUBLE_EQ(s.min, data->GetMin(lo, hi, &st));
        EXPECT_EQ(s.minStatus, st);
        EXPECT_DOUBLE_EQ(s.max, data->GetMax(lo, hi, &st));
        EXPECT_EQ(s.maxStatus, st);
        EXPECT_DOUBLE_EQ(s.mean, data->GetMean(lo, hi, &st));
        EXPECT_EQ(s.meanStatus, st);
        EXPECT_DOUBLE_EQ(s.rms, data->GetRms(lo, hi, &st));
        EXPECT_EQ(s.rmsStatus, st);
    }
}

TEST_F(StatisticsModel, ARangeOfOnlyOverSamplesShowsTheStatusInEveryValueCell) {
    // Index 3 is "+OVER".
    m_doc->m_cursorA = IndexTime(*m_doc, 0, 3);
    m_doc->m_cursorB = IndexTime(*m_doc, 0, 3);
    Table t;
    t.calc().Recompute(m_doc.get());
    // The data numbers do not depend on the samples' statuses, so they are shown even when no
    // value in the range is usable.
    EXPECT_EQ(t.Cell(CGKQCalculate::kStart, 0), "3");
    for (int col : {CGKQCalculate::kMin, CGKQCalculate::kMax, CGKQCalculate::kPeakToPeak,
                    CGKQCalculate::kMean, CGKQCalculate::kRms})
        EXPECT_EQ(t.Cell(col, 0), "INVALID") << col;
}

TEST_F(StatisticsModel, RowsFollowTheGroupAndTheLabelMode) {
    // One table serves all the modes, so each Recompute also has to replace the title and labels
    // left by the one before.
    Table t;
    struct Case {
        int mode;
        const char* title;
    } cases[] = {{0, "Channel"}, {1, "Tag Comment"}, {2, "Tag No."}};
    for (const Case& c : cases) {
        m_doc->m_labelMode = c.mode;
        t.calc().Recompute(m_doc.get());
        CString title;
        t.calc().GetRowHeader()->GetText(title);
        EXPECT_EQ(std::string(title.GetString()), c.title);
        // Pane order: channels 0 and 2, then 1.
        const int order[] = {0, 2, 1};
        for (int r = 0; r < 3; ++r) {
            CString label, unit;
            Channel(*m_doc, order[r])->GetLabel(c.mode, label);
            Channel(*m_doc, order[r])->GetUnitText(unit);
            EXPECT_EQ(t.Label(r), std::string(label.GetString()) + "[" + unit.GetString() + "]");
        }
    }
    // The sheet counts the rows in use, while the columns can be read up to kTableRows. The rows
    // past the third must read as empty text.
    EXPECT_EQ(t.calc().GetSheet()->m_rowCount, 3);
    for (int r = 3; r < CGKQCalculate::kTableRows; ++r)
        for (int col = 0; col < CGKQCalculate::kColumns; ++col)
            EXPECT_EQ(t.Cell(col, r), "") << r;
    // A hidden slot leaves the table.
    m_doc->CurrentGroup()->SlotAt(0)->SetShown(0);
    t.calc().Recompute(m_doc.get());
    EXPECT_EQ(t.calc().GetRowCount(), 2);
}

TEST_F(StatisticsModel, APaneWithoutSamplesGivesEmptyCellsAndNoGroupNoRows) {
    Table t;
    // Pane 1 holds channel 1, which is row 2 of the table. With a data count of 0 its row stays,
    // but every cell is empty with status 3.
    m_doc->CurrentGroup()->Pane(1)[pane::kDataCount] = 0;
    t.calc().Recompute(m_doc.get());
    ASSERT_EQ(t.calc().GetRowCount(), 3);
    for (int col = 0; col < CGKQCalculate::kColumns; ++col) {
        EXPECT_EQ(t.Cell(col, 2), "") << col;
        EXPECT_EQ(t.Status(col, 2), 3);
    }
    // The first pane still has its samples, so its rows are not affected.
    EXPECT_EQ(t.Status(CGKQCalculate::kMin, 0), 0);
    // One index beyond the groups and one below zero; both must give an empty table.
    for (int group : {50, -1}) {
        m_doc->m_currentGroup = group;
        t.calc().Recompute(m_doc.get());
        EXPECT_EQ(t.calc().GetRowCount(), 0) << group;
        // Row 0 was filled by the first Recompute, so this shows that old cell texts are cleared
        // and not just the row count.
        EXPECT_EQ(t.Cell(CGKQCalculate::kMin, 0), "");
    }
    // A null document is allowed and gives no rows.
    t.calc().Recompute(nullptr);
    EXPECT_EQ(t.calc().GetRowCount(), 0);
}

TEST_F(StatisticsModel, TitleNamesTheFileAndAShownGroup) {
    EXPECT_EQ(std::string(CStatisticsDialog::BuildTitle(nullptr).GetString()), "Statistics");
    // Taken while the opening group is still the current one, because the lines below change
    // m_currentGroup.
    const std::string group = m_doc->CurrentGroup()->GetName();
    EXPECT_EQ(std::string(CStatisticsDialog::BuildTitle(m_doc.get()).GetString()),
              "Statistics[stats.kqd:" + group + "]");
    // Group 2 has no channel bound.
    m_doc->m_currentGroup = 1;
    EXPECT_EQ(std::string(CStatisticsDialog::BuildTitle(m_doc.get()).GetString()),
              "Statistics[stats.kqd]");
    // An index outside the groups leaves out the group part, just as a group without channels
    // does.
    m_doc->m_currentGroup = 50;
    EXPECT_EQ(std::string(CStatisticsDialog::BuildTitle(m_doc.get()).GetString()),
              "Statistics[stats.kqd]");
}

TEST_F(StatisticsModel, PrintedSizeHoldsEveryRowAtThePrintScale) {
    Table t;
    t.calc().Recompute(m_doc.get());
    int width = 0, height = 0;
    t.calc().GetTableExtent(width, height);
    EXPECT_EQ(width, t.calc().GetWidth());
    // Three rows of 18 with 20 above them make 74, which becomes 296 at print scale 4.
    EXPECT_EQ(height, 20 + 3 * 18);
    // The print scale outlives the test, so it is put back at the end. The checks in between are
    // EXPECTs, which do not leave the function early.
    const int saved = GetPrintScale();
    SetPrintScale(4);
    int printWidth = 0, printHeight = 0;
    t.root.GetPrintExtent(printWidth, printHeight);
    EXPECT_EQ(printWidth, width * 4);
    EXPECT_EQ(printHeight, height * 4);
    // The printed table is as tall as its rows, not the scrolled screen.
    t.calc().ArrangePrintTree(4);
    EXPECT_EQ(t.calc().GetPrintHeight(), height * 4);
    EXPECT_EQ(t.calc().GetSheet()->GetPrintRect().Height(), height * 4);
    EXPECT_EQ(t.calc().GetPrintWidth(), t.calc().GetSheet()->GetPrintWidth());
    SetPrintScale(saved);
}

// The clipboard's text now.
std::string ClipboardText() {
    // The marker tells a clipboard that could not be opened from one without text, which gives an
    // empty string.
    if (!OpenClipboard(HWND{})) return "<closed>";
    std::string text;
    // The handle belongs to the clipboard, so the text is copied while it is open and the handle
    // is not freed here.
    if (HANDLE h = GetClipboardData(CF_TEXT)) text = static_cast<const char*>(GlobalLock(h));
    CloseClipboard();
    return text;
}

// The RMS of 102, 112 and 122 is about 112.3 and is copied as 112: the text carries the digits of
// the cell, not the full number.
TEST_F(StatisticsModel, CopyGivesTabSeparatedRowsUnderAHeaderLine) {
    Table t;
    m_doc->m_cursorA = IndexTime(*m_doc, 0, 10);
    m_doc->m_cursorB = IndexTime(*m_doc, 0, 12);
    t.calc().Recompute(m_doc.get());
    // A cell of 12 characters or more goes in exponent form.
    t.calc().GetColumn(CGKQCalculate::kMean)->SetRowDouble(1, 123456789.125);
    // With 4 decimals the number would read 123456789.1250, which is 14 characters, so it is
    // copied as 1.2346E8.
    t.calc().GetColumn(CGKQCalculate::kMean)->SetRowPrecision(1, 4);
    ASSERT_TRUE(t.calc().CopyToClipboard(nullptr));
    const std::string text = ClipboardText();
    std::vector<std::string> lines;
    // Cuts the text at each CR LF. Anything after the last one would make the search fail, so an
    // unfinished last line ends the test.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Channel\tStart Data No.\tEnd Data No.\tMin.\tMax.\tP-P\tMean\tRMS");
    // Channel 2's values 102, 112, 122.
    EXPECT_EQ(lines[2].substr(lines[2].find('\t')), "\t10\t12\t102\t122\t20\t1.2346E8\t112");
    EXPECT_EQ(lines[2].substr(0, lines[2].find('\t')), t.Label(1));
    // Seven tabs separate eight fields, the label and seven columns, in the header as in the rows.
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 7) << line;
}

TEST_F(StatisticsModel, ATableLargerThanAFixedBlockIsCopiedWhole) {
    Table t;
    t.calc().Recompute(m_doc.get());
    // Long labels make 3 rows far larger than 4096 bytes.
    for (int r = 0; r < 3; ++r)
        t.calc().GetRowHeader()->SetRowText(r, std::string(2000, 'a' + r).c_str());
    ASSERT_TRUE(t.calc().CopyToClipboard(nullptr));
    const std::string text = ClipboardText();
    // The three labels alone take 3 * 2000 characters, so a shorter text would have been cut.
    EXPECT_GT(text.size(), 6000u);
    EXPECT_EQ(text, std::string(t.calc().BuildClipboardText().GetString()));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(StatisticsModel, ClipboardFailuresShowTheirRows) {
    Table t;
    t.calc().Recompute(m_doc.get());
    struct Case {
        kq::ClipboardStep step;
        int row;
    } cases[] = {{kq::ClipboardStep::Open, kMsgClipboardOpen},
                 {kq::ClipboardStep::Empty, kMsgClipboardEmpty},
                 {kq::ClipboardStep::SetData, kMsgClipboardSet}};
    for (const Case& c : cases) {
        // Made anew for each step, so rows holds only the message of this failure.
        Services services;
        kq::FailClipboardStep(c.step);
        EXPECT_FALSE(t.calc().CopyToClipboard(nullptr));
        // Switched off before the checks below, because the test opens the clipboard itself.
        kq::FailClipboardStep(kq::ClipboardStep::None);
        EXPECT_EQ(services.rows, std::vector<int>{c.row});
        EXPECT_EQ(GetOpenClipboardWindow(), HWND{}) << "closed again";
        EXPECT_TRUE(OpenClipboard(HWND{}));
        CloseClipboard();
    }
}

// The limit is tested on both sides: exactly 1,000,000 samples show nothing, and one more shows
// the progress.
TEST(StatisticsProgress, ShownOnlyAboveAMillionSamples) {
    auto doc = Open(Write(ChannelsFile(1, 10), "progress.kqd"));
    ASSERT_TRUE(doc);
    for (int count : {1000000, 1000001}) {
        std::vector<RawSample> samples(count, RawSample{kValue, 1});
        SetSamples(*Channel(*doc, 0), samples);
        // The table takes the end of its range from the pane's count, so the count must be raised
        // together with the samples.
        doc->CurrentGroup()->Pane(0)[pane::kDataCount] = count;
        Services services;
        Table t;
        t.calc().Recompute(doc.get());
        EXPECT_DOUBLE_EQ(t.Value(CGKQCalculate::kEnd, 0), count - 1);
        EXPECT_DOUBLE_EQ(t.Value(CGKQCalculate::kMean, 0), 1);
        // Without a text there must be no percentages either.
        if (count == 1000000) {
            EXPECT_TRUE(services.shown.empty());
            EXPECT_TRUE(services.progress.empty());
            continue;
        }
        EXPECT_EQ(services.shown, std::vector<std::string>{"Calculating..."});
        // Stops the test here if nothing was recorded, because front, back and end() - 1 below
        // need at least one entry.
        ASSERT_FALSE(services.progress.empty());
        EXPECT_EQ(services.progress.front(), 0);
        EXPECT_EQ(services.progress.back(), 100);
        EXPECT_TRUE(std::is_sorted(services.progress.begin(), services.progress.end()));
        // The search leaves out the last entry and returns its own end when no neighbours are
        // equal. So 50, 50, 100 fails, while 99, 100, 100 passes.
        EXPECT_EQ(std::adjacent_find(services.progress.begin(), services.progress.end() - 1),
                  services.progress.end() - 1)
            << "redrawn only on change";
        EXPECT_EQ(services.closed, 1);
    }
}

// ---- The window -----------------------------------------------------------------------

class StatisticsWindow : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        // The base sets up first and is taken down last, so the root master lives entirely within
        // it.
        GuiFixture::SetUp();
        m_master = std::make_unique<CGRootMaster>(nullptr, 0);
        m_master->CreateManagers();
    }
    void TearDown() override {
        // The flavour is shared by the whole program, and a test may have left it at Japanese.
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        m_master.reset();
        GuiFixture::TearDown();
    }
    std::unique_ptr<CGRootMaster> m_master;
};

TEST_F(StatisticsWindow, SizesFollowTheBuild) {
    struct Case {
        kq::BuildFlavour flavour;
        int sheetHeight, rowHeight;
    } cases[] = {{kq::BuildFlavour::English, 166, 18}, {kq::BuildFlavour::Japanese, 150, 16}};
    for (const Case& c : cases) {
        // Set before the dialog is built, so that its gadgets are created with the sizes of this
        // build.
        kq::SetBuildFlavour(c.flavour);
        // The dialog keeps this address and writes 0 to it when it is cancelled, so the variable
        // is declared before the dialog and outlives it.
        LONG shown = 1;
        CStatisticsDialog dlg(&Host(), &shown);
        ASSERT_TRUE(dlg.CreateHidden());
        ASSERT_TRUE(dlg.GetRoot());
        CGKQCalculate& calc = *dlg.GetRoot()->GetCalculate();
        EXPECT_EQ(calc.GetSheet()->GetHeight(), c.sheetHeight);
        EXPECT_EQ(calc.GetSheet()->m_rowHeight, c.rowHeight);
        // The window fits the root at the top-left corner.
        CRect client, outer;
        dlg.GetClientRect(&client);
        dlg.GetWindowRect(&outer);
        // The client area is 11 wider and 12 higher than the sheet: the English height is 166 + 12
        // = 178, the Japanese 150 + 12 = 162.
        EXPECT_EQ(client.Width(), calc.GetSheet()->GetWidth() + 1 + 10);
        EXPECT_EQ(client.Height(), c.sheetHeight + 1 + 1 + 10);
        EXPECT_EQ(outer.TopLeft(), CPoint(0, 0));
        EXPECT_FALSE(dlg.IsWindowVisible());
        dlg.DestroyWindow();
    }
}

TEST_F(StatisticsWindow, FollowsTheDocumentItIsGivenAndCancelHides) {
    auto first = Open(Write(ChannelsFile(3, 20), "first.kqd"));
    auto second = Open(Write(ChannelsFile(5, 20), "second.kqd"));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->LoadShownChannels(0), 1);
    LONG shown = 1;
    CStatisticsDialog dlg(&Host(), &shown);
    ASSERT_TRUE(dlg.CreateHidden());
    dlg.ShowWindow(SW_RESTORE);
    dlg.SetDocument(first.get());
    CGKQCalculate& calc = *dlg.GetRoot()->GetCalculate();
    EXPECT_EQ(calc.GetRowCount(), 3);
    CString title;
    dlg.GetWindowText(title);
    // rfind with position 0 only matches at the start, so the rest of the title, with the group
    // name, is left open.
    EXPECT_TRUE(std::string(title.GetString()).rfind("Statistics[first.kqd", 0) == 0);
    dlg.SetDocument(second.get());
    EXPECT_EQ(calc.GetRowCount(), 5);
    EXPECT_EQ(dlg.GetDocument(), second.get());
    // Following: another document, or a cursor moved, recomputes; the same
    // state does not.
    dlg.Follow(first.get());
    EXPECT_EQ(calc.GetRowCount(), 3);
    // A planted value that no calculation gives. If Follow recomputed, it would be overwritten.
    calc.GetColumn(CGKQCalculate::kEnd)->SetRowDouble(0, -1);
    dlg.Follow(first.get());
    EXPECT_EQ(calc.GetColumn(CGKQCalculate::kEnd)->m_rows[0].value, -1) << "nothing changed";
    // Both cursors go one second past the start. The fixture's scans are 100 ms apart, so that is
    // data number 10.
    first->m_cursorB = first->m_cursorA = KQTime{kStartSeconds + 1, 0};
    dlg.Follow(first.get());
    EXPECT_EQ(calc.GetColumn(CGKQCalculate::kEnd)->m_rows[0].value, 10);
    // Escape reaches the dialog as Cancel, which hides the window and clears the flag but leaves
    // the window to be destroyed below.
    Key(dlg, Qt::Key_Escape);
    Pump();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(shown, 0);
    dlg.DestroyWindow();
}

} // namespace
