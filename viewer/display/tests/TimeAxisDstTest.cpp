// The time axis with a tick of one day in Berlin over the change to summer
// time (2026-03-29): the English build puts its day lines and day labels at
// local midnight, the Japanese build draws the plain grid with its labels at
// base + D x 86400. The lines are read back from the painted pixels.
#include "StandardFixture.h"

#include "GTrendAxis.h"

#include "platform/GdiRecording.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using namespace gtest_gadget;

namespace {

constexpr COLORREF kLine = 0x000000FF; // red
constexpr int kLeft = 40, kTop = 20, kWidth = 1001, kHeight = 30;

struct FakeHost : CGTimeAxisHost {
    CRect graph{kLeft, 0, kLeft + kWidth, 200};
    int GetTimeScrollX() override { return 0; }
    void GetGraphRectInRoot(CRect& rect) override { rect = graph; }
    int GetAxisBackgroundBottom() override { return graph.bottom; }
    void GetCursorIndexes(long long& a, long long& b) override { a = b = -1; }
    long long GetCursorSampleCount() override { return 0; }
};

class TimeAxisDstTest : public StandardFixture {
protected:
    CSize HostSize() const override { return CSize(1120, 120); }
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        savedTz = tz ? tz : "";
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        // Without the zone database the same rules written out.
        if (LocalTime(30, 0) - LocalTime(29, 0) != 23 * 3600) {
            setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
            tzset();
        }
        StandardFixture::SetUp();
        axis = new CGTrendAxis(root, 5, GS_ACTIVE, kLeft, kTop, kWidth, kHeight, 0x02000000 | kLine,
                               151, 152);
        axis->SetHost(&host);
        axis->SetZoom(1000); // 1000 one-second samples a pixel: about 11.6 days
        // The first sample at 2026-03-24 01:00 local time.
        axis->SetStartTime(LocalTime(24, 1), 0);
    }
    void TearDown() override {
        StandardFixture::TearDown();
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // March 2026, local time.
    static time_t LocalTime(int day, int hour) {
        struct tm lt {};
        lt.tm_year = 126, lt.tm_mon = 2, lt.tm_mday = day, lt.tm_hour = hour, lt.tm_isdst = -1;
        return mktime(&lt);
    }
    int Pixel(double v) const {
        const double left = axis->GetLeftValue(), right = axis->GetRightValue();
        return kLeft +
               static_cast<int>(std::floor((v - left) / (right - left) * (kWidth - 1) + 0.5));
    }
    // The columns of the painted tick band that carry the line colour.
    std::vector<int> PaintedLines() {
        root->Redraw(); // the back buffer is redrawn, not only copied
        Paint();
        std::vector<int> xs;
        for (int x = kLeft; x < kLeft + kWidth; ++x)
            if (BackPixel(x, kTop + kHeight / 2) == kLine) xs.push_back(x);
        return xs;
    }
    // The day labels with the pixel they are centred on.
    std::map<int, std::string> DayLabels() {
        kq::CRecordingDC dc;
        axis->Draw(&dc);
        std::map<int, std::string> labels;
        for (auto& c : dc.CallsOf("TextOut"))
            if (c.text.size() == 10 && c.text[4] == '/' && c.args[1] == kTop + kHeight)
                labels[c.args[0]] = c.text;
        return labels;
    }

    FakeHost host;
    CGTrendAxis* axis = nullptr;
    std::string savedTz;
    bool hadTz = false;
};

} // namespace

TEST_F(TimeAxisDstTest, DayLinesAtLocalMidnightInEnglishThePlainGridInJapanese) {
    const time_t base = LocalTime(24, 0);
    ASSERT_EQ(axis->GetBaseTime(), base);
    ASSERT_DOUBLE_EQ(axis->GetTickInterval(), 86400);
    axis->UpdateRange();
    // Every local midnight and every plain day step from the base, with
    // the date each one is labelled with.
    std::vector<int> midnights, plain;
    std::map<int, std::string> midnightLabels, plainLabels;
    for (int d = 1; d <= 12; ++d) {
        const double local = static_cast<double>(LocalTime(24 + d, 0) - base);
        const double step = d * 86400.0;
        char date[16];
        const time_t at = LocalTime(24 + d, 0);
        std::strftime(date, sizeof date, "%Y/%m/%d", std::localtime(&at));
        if (local >= axis->GetLeftValue() && local <= axis->GetRightValue()) {
            midnights.push_back(Pixel(local));
            midnightLabels[Pixel(local)] = date;
        }
        if (step >= axis->GetLeftValue() && step <= axis->GetRightValue()) {
            plain.push_back(Pixel(step));
            const time_t plainAt = base + d * 86400;
            std::strftime(date, sizeof date, "%Y/%m/%d", std::localtime(&plainAt));
            plainLabels[Pixel(step)] = date;
        }
    }
    ASSERT_GE(midnights.size(), 10u);
    // After the change the plain steps are an hour (about 3.6 pixels) late.
    ASSERT_NE(midnights, plain);

    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_EQ(PaintedLines(), midnights);
    EXPECT_EQ(DayLabels(), midnightLabels);

    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    EXPECT_EQ(PaintedLines(), plain);
    EXPECT_EQ(DayLabels(), plainLabels);
    // The Japanese labels after the change stand an hour into the local day
    // and still name it.
    EXPECT_EQ(plainLabels.rbegin()->second, midnightLabels.rbegin()->second);
}
