// Copy of the Sheet window: the time column by time mode, the value fields
// of the shown channels, status names, texts longer than the fixed field
// widths, the enable of Copy and a copy with an unset cursor.
// The data model's headers come before Qt's, whose "slots" would clash.
#include "ModelFixture.h"

#include "GuiFixture.h"

#include "GKQChannel.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"

#include "platform/Clipboard.h"
#include "platform/CmdUI.h"
#include "platform/Flavour.h"
#include "platform/MessageBox.h"

#include <cstring>
#include <memory>
#include <string>

using namespace modeltest;

namespace {

class CopyEnableUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = -1;
};

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(HWND{})) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void PutOnClipboard(const char* text) {
    ASSERT_TRUE(OpenClipboard(HWND{}));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::strlen(text) + 1);
    std::memcpy(GlobalLock(block), text, std::strlen(text));
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// Two float channels with 2 decimals in two FIFOs (one per pane), 1100
// scans 100 ms apart.
class SheetCopyTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
        kqfixture::File f = ChannelsFile(2, 1100, 2, 0x0104);
        for (auto& c : f.channels)
            c.decimals = 2;
        const std::string path = Write(f, "sheetcopy.kqd");
        ASSERT_FALSE(path.empty());
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str()));
        ASSERT_TRUE(document->LoadShownChannels(0));
        group = document->CurrentGroup();
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Pane(0)[pane::kCount], 1);
        channel = document->GetChannelManager()->ChannelAt(0);
        ASSERT_NE(channel, nullptr);
    }
    void TearDown() override {
        document.reset();
        kq::SetMessageBoxHook(nullptr);
        GuiFixture::TearDown();
    }
    // Cursor A at row a and cursor B at row b of pane 0 (-1: unset).
    void SetCursors(LONGLONG a, LONGLONG b) {
        LONG* w = group->Pane(0);
        const LONGLONG interval = static_cast<LONGLONG>(w[pane::kInterval]) * w[pane::kFactor];
        document->m_cursorA = IndexToTime(w[pane::kStartSeconds], w[pane::kStartMs], a, interval);
        document->m_cursorB = IndexToTime(w[pane::kStartSeconds], w[pane::kStartMs], b, interval);
    }

    NotedLink link;
    std::unique_ptr<CGKQDocument> document;
    CGKQGroupData* group = nullptr;
    CGKQChannel* channel = nullptr;
};

TEST_F(SheetCopyTest, LinesHaveTheTimeOfTheModeAndOneFieldPerShownChannel) {
    // 123.456, +OVER, 0.
    SetSamples(*channel, {{0, FloatBits(123.456f)}, {0x0100, 0}, {0, FloatBits(0.0f)}});
    LONG* w = group->Pane(0);
    struct Case {
        DWORD format;
        LONG interval, factor;
        int notation;
        LONGLONG row;
        std::string line;
    } cases[] = {
        // Relative time: the span from the pane's start, its milliseconds
        // not added.
        {0x200FF, 86402500, 1, 0, 1, "001 00:00:02.500\t       +OVER\r\n"},
        {0x200FF, 100, 1, 0, 0, "000 00:00:00.000\t      123.46\r\n"},
        // Notation 1: the exponent form with 4 decimals.
        {0x200FF, 100, 1, 1, 0, "000 00:00:00.000\t  1.2346E+02\r\n"},
        // More than 999 days is longer than the usual 16 characters.
        {0x200FF, 86400000, 500, 0, 2, "1000 00:00:00.000\t        0.00\r\n"},
        // No time mode: no time column.
        {0x000FF, 100, 1, 0, 0, "\t      123.46\r\n"},
    };
    for (const Case& c : cases) {
        document->m_displayFormat = c.format;
        w[pane::kInterval] = c.interval;
        w[pane::kFactor] = c.factor;
        group->SlotAt(0)->SetNotation(c.notation);
        EXPECT_EQ(document->MakeSheetText(*group, 0, c.row, c.row), c.line) << c.line;
    }
    group->SlotAt(0)->SetNotation(0);
    // A hidden slot has no field.
    document->m_displayFormat = 0x000FF;
    group->SlotAt(0)->SetShown(0);
    EXPECT_EQ(document->MakeSheetText(*group, 0, 0, 1), "\r\n\r\n");
}

TEST_F(SheetCopyTest, CopyNeedsBothCursorsFewerThan1000RowsApart) {
    struct Case {
        int currentGroup;
        LONGLONG a, b;
        BOOL enabled;
    } cases[] = {
        {0, 10, 1009, TRUE}, {0, 1009, 10, TRUE}, {0, 10, 1010, FALSE},
        {0, -1, 5, FALSE},   {0, 5, -1, FALSE},   {50, 0, 1, FALSE}, {-1, 0, 1, FALSE},
    };
    for (const Case& c : cases) {
        document->m_currentGroup = c.currentGroup;
        SetCursors(c.a, c.b);
        CopyEnableUI ui;
        document->CanCopySheet(&ui);
        EXPECT_EQ(ui.enabled, c.enabled) << c.currentGroup << " " << c.a << " " << c.b;
    }
}

TEST_F(SheetCopyTest, CopyPutsTheRowsOnTheClipboardAndNothingWithoutACursor) {
    document->m_displayFormat = 0x200FF;
    SetSamples(*channel, {{0, FloatBits(0.0f)},
                          {0, FloatBits(0.1f)},
                          {0, FloatBits(0.2f)},
                          {0, FloatBits(0.3f)}});
    SetCursors(3, 1);
    ASSERT_EQ(document->CopySheetToClipboard(), 1);
    // Rows 1 to 3 in order; the last line end is the text's end.
    EXPECT_EQ(ClipboardText(), "000 00:00:00.100\t        0.10\r\n"
                               "000 00:00:00.200\t        0.20\r\n"
                               "000 00:00:00.300\t        0.30");
    PutOnClipboard("kept");
    SetCursors(-1, 3);
    EXPECT_EQ(document->CopySheetToClipboard(), 0);
    EXPECT_EQ(ClipboardText(), "kept");
    // A current group outside the 50 copies nothing either.
    document->m_currentGroup = 50;
    SetCursors(1, 3);
    EXPECT_EQ(document->CopySheetToClipboard(), 0);
    EXPECT_EQ(ClipboardText(), "kept");
}

} // namespace
