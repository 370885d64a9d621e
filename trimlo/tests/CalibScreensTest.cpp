// The calibrator's root and unit information screen against the simulated
// unit: the texts of the unit's facts, the module buttons, the connect and
// disconnect flow, the root's mouse filtering while a box is open and its
// paint when the window keeps a wrong size.
#include "CalibScreens.h"
#include "ModuleScreens.h"
#include "calgadget/GComboBox.h"
#include "calgadget/GSValIconButtons.h"

#include "CalibScreensFixture.h"
#include "StandardFixture.h"

#include "calgadget/GDialog.h"
#include "calgadget/GIcon.h"
#include "calgadget/GSelector.h"
#include "gadget/GRootMaster.h"
#include "unitsim/UnitSim.h"

#include "Sockwell.h"
#include "platform/App.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"
#include "platform/Winsock.h"

#include "gadget/GLabel.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using unitsim::TcpFault;
using calibtest::CalibScreensTest;
using calibtest::ThreeModuleUnit;

// ---- Texts ------------------------------------------------------------------------------------

TEST_F(CalibScreensTest, TheUnitsFactsAreShownAsTheUnitReportsThem) {
    // A row holds raw numbers as the unit reports them and the four texts the page must make of
    // them. The serial number is not part of a row, because every row keeps the one that
    // ThreeModuleUnit sets.
    struct Case {
        std::uint32_t model, options, firmware;
        int frequency;
        std::array<std::uint8_t, 6> mac;
        const char *modelText, *version, *frequencyText, *macText;
    };
    // The upper half of the model word picks the name and a non-zero lower half becomes the "(Sp.
    // n)" suffix. The top two firmware bytes are major and minor, the minor with two digits:
    // 0x03120000 gives 3 and 0x12 = 18, so "R 3.18", and 0x0A050000 gives "R 10.05". The measured
    // frequency is shown as the nominal one: 54 still reads 50Hz, 55 reads 60Hz. Zero firmware,
    // frequency or MAC reads "-".
    const Case cases[] = {
        {0x00100005, 0x10002, 0x03120000, 54, {0, 0x80, 0x4C, 0x10, 0, 1},
         "Zorvex /Y2 /F4 (Sp. 5)", "R 3.18", "50Hz", "00:80:4c:10:00:01"},
        {0x00020000, 0, 0x01000000, 55, {}, "Unknown", "R 1.00", "60Hz", "-"},
        {0x00000007, 0, 0, 0, {}, "- (Sp. 7)", "-", "-", "-"},
        {0x00010000, 1, 0x0A050000, 50, {}, "KQ400 /VP", "R 10.05", "50Hz", "-"},
        {0x00100000, 0x20004, 0x02000000, 60, {}, "Zorvex /F7 /Y5", "R 2.00", "60Hz", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelText);
        unitsim::UnitDescription unit = ThreeModuleUnit();
        unit.model = c.model;
        unit.options = c.options;
        unit.firmware = c.firmware;
        unit.supplyFrequency = c.frequency;
        unit.mac = c.mac;
        Start({unit});
        Connect(Address(0));
        ASSERT_EQ(doc->IsConnected(), 1);
        EXPECT_EQ(TextOf(kModelLabelId), c.modelText);
        EXPECT_EQ(TextOf(kVersionLabelId), c.version);
        EXPECT_EQ(TextOf(kFrequencyLabelId), c.frequencyText);
        EXPECT_EQ(TextOf(kMacLabelId), c.macText);
        EXPECT_EQ(TextOf(kSerialLabelId), "KQS000042");
        // Each round ends with a disconnect and a stopped simulator, since the next one starts a
        // unit with other facts and must connect through the enabled Connect button again.
        Click(CentreOf(kDisconnectButtonId));
        m_sim.Stop();
    }
    // Serial 0 is tried on the formatter directly, as the unit used above has a serial number in
    // every row.
    EXPECT_EQ(FormatSerial(0), "-");
}

// ---- Module buttons ---------------------------------------------------------------------------

ModuleEntry Entry(int kind, int width, std::uint32_t state) {
    // Starts from zeros, so no point is pending. The two flags come from separate parts of the
    // state word: 0x00010000 leaves the module usable but clears stateBit16Clear, while 0x00000002
    // makes it not usable and leaves stateBit16Clear set.
    ModuleEntry e{};
    e.kind = kind;
    e.width = width;
    e.stateWord = state;
    e.usable = (state & 0xFFFF) == 0;
    e.stateBit16Clear = (state & 0x10000) == 0;
    e.serial = 0;
    return e;
}

TEST_F(CalibScreensTest, ModuleButtonsTakeTheModulesWidthStateAndLines) {
    // The button is filled by hand, so no unit has to run. Width 2 covers 317 to 463, which is 146
    // pixels; width 1 starts at 390, which is 463 less one slot of 73.
    CGModuleButton* b = Button(0);
    b->SetModule(Entry(0, 2, 0));
    EXPECT_EQ(b->GetRect().left, 317);
    EXPECT_EQ(b->GetRect().right, 463);
    b->SetModule(Entry(0, 1, 0));
    EXPECT_EQ(b->GetRect().left, 390);

    struct Case {
        int kind, width;
        std::uint32_t state;
        bool enabled;
        std::vector<std::string> lines;
    };
    // State bit 16 alone leaves the button enabled, a non-zero lower half disables it. Kind 6 has
    // a second line for its serial number, "-" for 0. The suffix of kind 12 goes to a line of its
    // own in a one-slot button, while kind 14 keeps name and suffix on one line at width 3. Kind
    // -1 is an empty slot without lines.
    const Case cases[] = {
        {6, 1, 0x00010000, true, {"KQ420-RZC-T63", "-"}},
        {6, 1, 0x00000002, false, {"KQ420-RZC-T63", "-"}},
        {12, 1, 0, true, {"KQ418-XLU-T85", "(10)"}},
        {14, 3, 0, true, {"KQ418-XLU-T85(30)"}},
        {18, 1, 0, true, {"KQ414-OKW-T37"}},
        {-1, 1, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The same button takes all rows in turn, so each SetModule must replace everything the
        // previous one left: the third row has to enable again what the second disabled.
        b->SetModule(Entry(c.kind, c.width, c.state));
        EXPECT_EQ(b->HasState(GS_ENABLED) != 0, c.enabled);
        EXPECT_EQ(b->NameLines(false), c.lines);
    }
}

TEST_F(CalibScreensTest, ModuleButtonsShowTheirMarkAndTheHoverLines) {
    // Slot 1 holds a module with state bit 16, slot 2 one that is not usable.
    Button(1)->SetModule(Entry(6, 1, 0x00010000));
    Button(2)->SetModule(Entry(6, 1, 0x00000002));
    Button(3)->SetModule(Entry(0, 1, 0));
    root->Redraw();
    Paint();
    // The marks' centres: amber triangle, red disc.
    const auto markCentre = [&](int slot) {
        // The mark is 24 pixels wide, centred across the button and within its lowest 164 pixels.
        // For a 73-pixel button the x offset is (73 - 24) / 2 + 12 = 36, and y is bottom - 164 +
        // 70 + 16 = bottom - 78, a little below the middle of the mark.
        CRect r;
        Button(slot)->GetRectInRoot(r);
        return CPoint(r.left + (r.Width() - 24) / 2 + 12, r.bottom - 164 + (164 - 24) / 2 + 16);
    };
    const COLORREF bit16 = BackPixel(markCentre(1).x + 4, markCentre(1).y);
    const COLORREF unusable = BackPixel(markCentre(2).x + 6, markCentre(2).y - 6);
    // Slot 3 is the control: a button without a mark must show neither colour at the same place.
    const COLORREF none = BackPixel(markCentre(3).x, markCentre(3).y);
    EXPECT_EQ(bit16, RGB(240, 180, 20));
    EXPECT_EQ(unusable, RGB(200, 30, 30));
    EXPECT_NE(none, bit16);
    EXPECT_NE(none, unusable);

    // Moving the pointer over the kind-0 button shows "Calibrate" first;
    // leaving brings the two lines back. The not-usable one does not react.
    CRect r;
    Button(3)->GetRectInRoot(r);
    // The cursor is placed where the move is reported, so that the simulated cursor and the
    // coordinates passed to the root agree.
    CursorAt(CPoint(r.left + 10, r.top + 10));
    root->OnMouseDrag(0, r.left + 10, r.top + 10);
    EXPECT_TRUE(Button(3)->IsHovered());
    EXPECT_EQ(Button(3)->NameLines(true).front(), "Calibrate");
    Button(2)->GetRectInRoot(r);
    CursorAt(CPoint(r.left + 10, r.top + 10));
    root->OnMouseDrag(0, r.left + 10, r.top + 10);
    // Entering the button that is not usable still ends the hover of the one left behind, although
    // it takes no hover itself.
    EXPECT_FALSE(Button(3)->IsHovered());
    EXPECT_FALSE(Button(2)->IsHovered());
}

// A click on a module button shows its module screen; the pointer then
// leaving the hidden button leaves the module screen as it was drawn.
TEST_F(CalibScreensTest, AHiddenModuleButtonDoesNotDrawWhenThePointerLeavesIt) {
    Start({ThreeModuleUnit()});
    Connect(Address(0));
    CRect r;
    Button(0)->GetRectInRoot(r);
    const CPoint inside(r.left + 10, r.top + 10);
    CursorAt(inside);
    Move(host, inside);
    Pump();
    // The rest of the test has a meaning only if the button is hovered when it gets hidden, hence
    // the assertion before the click.
    ASSERT_TRUE(Button(0)->IsHovered());
    Click(inside);
    ASSERT_FALSE(Main()->HasState(GS_VISIBLE));
    Paint();
    // copy() takes the pixels out of the surface. An image that still shared them could change
    // along with a later paint, and the comparison would then find no difference whatever was
    // drawn.
    const QImage before = Surface(host).copy();
    const CPoint away(r.left + 10, 15);
    CursorAt(away);
    Move(host, away);
    Pump();
    // The hidden button must still lose its hover, otherwise it would come back highlighted; only
    // its drawing has to be left out.
    EXPECT_FALSE(Button(0)->IsHovered());
    const QImage after = Surface(host);
    int changed = 0;
    // Compares just the rectangle the button had on the hidden page, so drawing elsewhere in the
    // window does not count.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_EQ(changed, 0);
}

// ---- Connect and disconnect -------------------------------------------------------------------

TEST_F(CalibScreensTest, AnEmptyHostKeepsConnectDisabledUntilTextIsEntered) {
    // No unit is started here: the state of Connect depends on the entry's text alone, before
    // anything is sent.
    EXPECT_EQ(ValueTextOf(kHostEntryId), "");
    EXPECT_FALSE(Enabled(kConnectButtonId));
    EXPECT_FALSE(Enabled(kDisconnectButtonId));
    EXPECT_FALSE(Enabled(kCheckButtonId));
    EnterHost("127.0.0.1");
    EXPECT_TRUE(Enabled(kConnectButtonId));
    EXPECT_EQ(doc->GetHost(), "127.0.0.1");
    EnterHost("");
    EXPECT_FALSE(Enabled(kConnectButtonId));
}

TEST_F(CalibScreensTest, ConnectShowsTheStatusBoxAndSwapsThePage) {
    Start({ThreeModuleUnit()});
    auto* status = dynamic_cast<CGMessageBox*>(Gadget(kStatusBoxId));
    // Serves as an optional bool: it stays empty if nothing was ever sent, and otherwise holds
    // whether the box was visible and registered as the open dialog at the first send. Later sends
    // find it filled and leave it alone.
    std::vector<bool> statusShown;
    kq::SetSocketFaultHook([&](const char* call, SOCKET, int*) {
        if (std::string(call) == "send" && statusShown.empty())
            statusShown.push_back(status->HasState(GS_VISIBLE) && calib->GetOpenDialog() == status);
        return 0;
    });
    Connect(Address(0));
    // The hook refers to local variables, so it has to be removed before they go out of scope.
    kq::SetSocketFaultHook(nullptr);
    // With SHOTS set in the environment the page is also saved as a picture to look at; no check
    // depends on it.
    if (std::getenv("SHOTS")) { root->Redraw(); Paint(); Surface(host).save("/tmp/cs_page0.png"); }
    ASSERT_EQ(statusShown, std::vector<bool>{true});
    EXPECT_FALSE(status->HasState(GS_VISIBLE));
    EXPECT_EQ(calib->GetOpenDialog(), nullptr);

    EXPECT_FALSE(Enabled(kConnectButtonId));
    EXPECT_FALSE(Enabled(kHostEntryId));
    EXPECT_TRUE(Enabled(kDisconnectButtonId));
    EXPECT_TRUE(Enabled(kCheckButtonId));
    auto* picture = dynamic_cast<CGIcon*>(Gadget(kUnitPictureId));
    EXPECT_EQ(picture->m_image, GetBitmapResource(165));
    EXPECT_EQ(picture->GetWidth(), 568);
    // The page takes its buttons from the unit's slots: slot 2 holds a kind-6 module, and slot 3,
    // which has no module, gets kind -1.
    EXPECT_EQ(Button(0)->GetKind(), 0);
    EXPECT_EQ(Button(2)->GetKind(), 6);
    EXPECT_EQ(Button(3)->GetKind(), -1);

    // A clear host does not keep Disconnect from enabling Connect again.
    Gadget(kHostEntryId)->SetValueText("");
    // The entry was cleared directly, not through EnterHost. Emptying it while disconnected
    // disables Connect, but after Disconnect the button must be enabled even so.
    Click(CentreOf(kDisconnectButtonId));
    EXPECT_EQ(doc->IsConnected(), 0);
    EXPECT_TRUE(Enabled(kConnectButtonId));
    EXPECT_TRUE(Enabled(kHostEntryId));
    EXPECT_FALSE(Enabled(kDisconnectButtonId));
    EXPECT_FALSE(Enabled(kCheckButtonId));
    // Disconnecting puts back the picture and mask for no unit and empties the slots, so nothing
    // of the old unit stays on the page.
    EXPECT_EQ(picture->m_image, GetBitmapResource(164));
    EXPECT_EQ(picture->m_mask, GetBitmapResource(167));
    EXPECT_EQ(Button(0)->GetKind(), -1);
}

// A unit that does not answer: while the window waits for it, what it
// shows is the status box, already on the window's surface at the first
// slice of the wait, over the page; the window goes on being painted.
TEST_F(CalibScreensTest, TheStatusBoxIsOnTheScreenWhileAUnitIsAwaited) {
    Start({ThreeModuleUnit()});
    CRect box;
    Gadget(kStatusBoxId)->GetRectInRoot(box);
    const QRgb boxColour = QColor(0xF0, 0xF0, 0xF0).rgb();
    struct Seen {
        int slices = 0;
        int boxPixels = 0;
    };
    Seen connecting, calibrating;
    // One hook serves both waits; moving this pointer decides which record it fills.
    Seen* now = &connecting;
    const CPoint probe(box.left + 8, box.top + box.Height() / 2);
    // Only the first slice reads the probe pixel, which proves that the box was painted before the
    // waiting began and not some time during it. The later slices are merely counted.
    CUnitConnection::SetWaitSlice([&] {
        if (now->slices++ == 0)
            now->boxPixels = Surface(host).pixel(probe.x, probe.y) == boxColour;
    });
    // The delay has to be long enough for several slices: the checks at the end want at least five
    // for each of the two waits.
    m_sim.SetTcpFault(0, 4, TcpFault::Delay, 1, 150);
    Connect(Address(0));
    ASSERT_EQ(doc->IsConnected(), 1);
    // The page beneath is not the box's colour there.
    Paint();
    // The counter-check for the probe: if the page had the box's colour at this point, the pixel
    // test would pass without a box.
    EXPECT_NE(Surface(host).pixel(probe.x, probe.y), boxColour);

    // The second wait is that of a calibration, reached from the module page and its step page, so
    // the box is checked over a page other than page 0.
    now = &calibrating;
    m_sim.SetTcpFault(0, 23, TcpFault::Delay, 1, 150);
    Click(CentreOf(kFirstModuleButtonId + 1));
    Click(CPoint(567, 400)); // ">>"
    Click(CPoint(567, 400)); // "Calibrate"
    // Removed before the records it writes to go out of scope.
    CUnitConnection::SetWaitSlice({});
    for (const Seen* seen : {&connecting, &calibrating}) {
        EXPECT_GE(seen->slices, 5);
        EXPECT_EQ(seen->boxPixels, 1);
    }
}

TEST_F(CalibScreensTest, AKq400UnitGetsItsOwnPicture) {
    unitsim::UnitDescription unit = ThreeModuleUnit();
    // An upper half of 1 in the model word is the KQ400, which has a picture, a mask and a width
    // of its own.
    unit.model = 0x00010000;
    Start({unit});
    Connect(Address(0));
    auto* picture = dynamic_cast<CGIcon*>(Gadget(kUnitPictureId));
    EXPECT_EQ(picture->m_image, GetBitmapResource(130));
    EXPECT_EQ(picture->m_mask, GetBitmapResource(132));
    EXPECT_EQ(picture->GetWidth(), 551);
}

TEST_F(CalibScreensTest, AFailingUnitGivesTheConnectMessageAndStaysDisconnected) {
    Start({ThreeModuleUnit()});
    m_sim.SetTcpFault(0, 4, TcpFault::Refuse);
    kq::RecordingMessageBoxes boxes;
    Connect(Address(0));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "W4700\nConnection failure.\nCheck the IP Address/Host Name or Calibration mode.");
    EXPECT_EQ(doc->IsConnected(), 0);
    EXPECT_TRUE(Enabled(kConnectButtonId));
    EXPECT_FALSE(Enabled(kDisconnectButtonId));
    // The box opened for the attempt must be closed on the failure path too, or the root would go
    // on filtering presses outside it.
    EXPECT_FALSE(Gadget(kStatusBoxId)->HasState(GS_VISIBLE));
}

TEST_F(CalibScreensTest, ADisconnectWhoseWriteFailsDisconnectsAndKeepsThePoints) {
    Start({ThreeModuleUnit()});
    Connect(Address(0));
    // Slot 1, channel 0, range 5, step 0. The result is not yet written to the unit, which is what
    // makes Disconnect ask first.
    ASSERT_EQ(doc->CalibrateStep(1, 0, 5, 0), 1);
    m_sim.SetTcpFault(0, 24, TcpFault::Refuse);
    {
        kq::ScriptedModals modals;
        // The question about unwritten points is answered with OK, so Disconnect tries to write
        // them and meets the refusal; the one message recorded below reports it.
        modals.Dialog(101, {}, IDOK);
        kq::RecordingMessageBoxes boxes;
        Click(CentreOf(kDisconnectButtonId));
        EXPECT_EQ(boxes.Shown().size(), 1u);
    }
    EXPECT_EQ(doc->IsConnected(), 0);
    EXPECT_FALSE(Enabled(kDisconnectButtonId));
    EXPECT_TRUE(Enabled(kConnectButtonId));
    // The module and its point are still there, to be written after Connect.
    EXPECT_EQ(Button(1)->GetKind(), 1);
    EXPECT_EQ(doc->IsChannelPending(1, 0), 1);
    // The refusal was set without a count, so it is cleared here before the write is tried again.
    m_sim.ClearFaults();
    Connect(Address(0));
    EXPECT_EQ(doc->WriteAndReport(), 1);
    // The refused write was not carried out; this one was.
    EXPECT_EQ(m_sim.State(0).written.size(), 1u);
}

// A keep-alive answered with a wrong sequence number closes the connection:
// the page shows it at once and names the unit; Write then connects again.
TEST_F(CalibScreensTest, ALostConnectionShowsOnThePageAndWriteConnectsAgain) {
    Start({ThreeModuleUnit()});
    Connect(Address(0));
    ASSERT_EQ(doc->CalibrateStep(1, 0, 5, 0), 1);
    // Only one answer gets the wrong number, so the handshake that Write makes later is answered
    // properly without clearing anything.
    m_sim.SetTcpFault(0, 1, TcpFault::WrongSequence, 1);
    {
        kq::RecordingMessageBoxes boxes;
        // The timer's handler is called directly, which spares the test the wait for a real timer.
        calib->OnTimer(kKeepAliveTimer);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find(Address(0)), std::string::npos);
    }
    EXPECT_EQ(doc->IsConnected(), 0);
    EXPECT_TRUE(Enabled(kConnectButtonId));
    EXPECT_FALSE(Enabled(kDisconnectButtonId));
    EXPECT_FALSE(Enabled(kCheckButtonId));

    // Emptied so that the first entry read below is the first request of the new connection.
    m_sim.ClearLog();
    kq::RecordingMessageBoxes boxes;
    EXPECT_EQ(doc->WriteAndReport(), 1);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(m_sim.Log()[0].command, 1u); // a new handshake
    EXPECT_FALSE(Enabled(kConnectButtonId));
    EXPECT_TRUE(Enabled(kDisconnectButtonId));
    EXPECT_TRUE(Enabled(kCheckButtonId));
}

// ---- Module screens ---------------------------------------------------------------------------

class ModuleScreensTest : public CalibScreensTest {
protected:
    // Gives null for a page that is not a module screen, such as page 0.
    CGModuleScreen* Page(int page) {
        return dynamic_cast<CGModuleScreen*>(calib->GetSelector()->GetChild(page));
    }
    // The -1 remains if the selector gives no value, so it cannot be taken for page 0.
    int Current() {
        int page = -1;
        calib->GetSelector()->GetIntValue(page);
        return page;
    }
    // A usable one-slot module whose listed (channel, range) pairs are marked as calibrated but
    // not yet written.
    static ModuleEntry Pending(int kind, std::initializer_list<std::pair<int, int>> points) {
        ModuleEntry e = Entry(kind, 1, 0);
        for (const auto& [c, r] : points)
            e.pending[c][r] = 1;
        return e;
    }
    // Reads a chooser's value by its id, which must belong to a primitive below the given screen.
    int Chosen(CGModuleScreen* screen, int id) {
        int value = -1;
        dynamic_cast<CGPrimitive*>(screen->FindDescendantById(id))->GetIntValue(value);
        return value;
    }
    // The selected row of each channel's column, -1 for none. With the one-column rule kept, at
    // most one entry differs from -1.
    std::vector<int> Selections(CGModuleScreen* screen) {
        std::vector<int> rows;
        for (int c = 0; c < screen->Layout().channels; ++c)
            rows.push_back(screen->Column(c)->m_selectedRow);
        return rows;
    }
};

TEST_F(ModuleScreensTest, OpeningAModuleSelectsTheNextPointStillToCalibrate) {
    std::vector<std::pair<int, int>> kind0Full;
    struct Case {
        const char* what;
        int page;
        ModuleEntry entry;
        std::pair<int, int> from, expected;
    };
    // Channel 0 has all its 15 ranges pending and channel 1 its first. The search from (0, 0)
    // therefore has to pass over the whole of channel 0 and range 0 of channel 1, and ends at (1,
    // 1).
    ModuleEntry channel0Full = Pending(0, {{1, 0}});
    for (int r = 0; r < 15; ++r)
        channel0Full.pending[0][r] = 1;
    // With all 11 ranges pending there is nothing left to find; the search must still end, and it
    // returns the point it started from.
    ModuleEntry kind1All = Pending(1, {});
    for (int r = 0; r < 11; ++r)
        kind1All.pending[0][r] = 1;
    // The search runs through the ranges first, then the channels, and wraps at the end: from
    // range 9 with 9 and 10 pending it comes to 0. Kind 6 has one range, so it moves by channel:
    // from 3, with 4 pending too, to 5.
    const Case cases[] = {
        {"kind 0, channel 0 full", 1, channel0Full, {0, 0}, {1, 1}},
        {"kind 1, all pending", 2, kind1All, {0, 0}, {0, 0}},
        {"kind 1 wraps after the last range", 2, Pending(1, {{0, 9}, {0, 10}}), {0, 9}, {0, 0}},
        {"kind 2 from a middle range", 3, Pending(2, {{0, 4}}), {0, 4}, {0, 5}},
        {"kind 6 channel search", 5, Pending(6, {{3, 0}, {4, 0}}), {3, 0}, {5, 0}},
        {"kind 6 wraps", 5, Pending(6, {{6, 0}, {7, 0}}), {6, 0}, {0, 0}},
        {"kind 0 wraps to lower channels", 1, Pending(0, {{3, 14}}), {3, 14}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGModuleScreen* screen = Page(c.page);
        ASSERT_NE(screen, nullptr);
        // The search works on the marks the screen holds, so they have to be shown first.
        screen->ShowPending(c.entry);
        EXPECT_EQ(screen->FindNextPoint(c.from.first, c.from.second), c.expected);
    }
}

// The choosers' captions: "Channel" beside the kind-0 channel chooser and
// "Range" beside each range chooser, at the page's left edge; the output
// module's channel chooser has none.
TEST_F(ModuleScreensTest, TheChoosersHaveTheirCaptions) {
    // Finds a label among the page's direct children by its position, left edge 10 and the given
    // top, and returns its text. No label there gives an empty text.
    const auto captionAt = [&](int page, int y) {
        std::string text;
        CGModuleScreen* screen = Page(page);
        for (int i = 0, n = screen->GetChildCount(); i < n; ++i) {
            auto* label = dynamic_cast<CGLabel*>(screen->GetChild(i));
            if (!label || label->GetRect().left != 10 || label->GetRect().top != y) continue;
            CString t;
            label->GetText(t);
            text = static_cast<const char*>(t);
        }
        return text;
    };
    EXPECT_EQ(captionAt(1, 180), "Channel");
    EXPECT_EQ(captionAt(1, 205), "Range");
    EXPECT_EQ(captionAt(5, 280), "");
}

TEST_F(ModuleScreensTest, GridClicksAndChoosersKeepOneColumnSelected) {
    CGModuleScreen* kind0 = Page(1);
    // The page has to be shown and painted before the click, which goes through the window like a
    // user's and needs a visible column.
    calib->ShowPage(1);
    kind0->ShowModule(0, Pending(0, {}));
    root->Redraw();
    Paint();
    // A real click in column "Ch.3", row 4.
    CRect cell;
    kind0->Column(2)->GetRectInRoot(cell);
    // Rows are 20 pixels high, so 4 * 20 + 10 = 90 pixels below the column's top is the middle of
    // row 4. Columns count from 0, which makes "Ch.3" Column(2).
    Click(CPoint(cell.CenterPoint().x, cell.top + 4 * 20 + 10));
    if (std::getenv("SHOTS")) { root->Redraw(); Paint(); Surface(host).save("/tmp/cs_module0.png"); }
    EXPECT_EQ(Chosen(kind0, 1226), 2);
    EXPECT_EQ(Chosen(kind0, 1227), 4);
    EXPECT_EQ(Selections(kind0), (std::vector<int>{-1, -1, 4, -1}));

    CGModuleScreen* kind6 = Page(5);
    calib->ShowPage(5);
    kind6->ShowModule(2, Pending(6, {}));
    auto* chooser = dynamic_cast<CGPrimitive*>(kind6->FindDescendantById(1226));
    // The opposite direction: setting the value and firing GEV_CHANGED plays a user's choice in
    // the channel chooser, and the grid has to follow with row 0 of that channel's column.
    chooser->SetIntValue(4);
    chooser->FireCallback(GEV_CHANGED);
    EXPECT_EQ(Selections(kind6), (std::vector<int>{-1, -1, -1, -1, 0, -1, -1, -1}));
}

TEST_F(ModuleScreensTest, PendingMarksComeFromARealCalibrationAndNextGoesToTheStepPage) {
    Start({ThreeModuleUnit()});
    Connect(Address(0));
    // Calibrates ranges 0 and 1, so the page must mark these two rows and offer range 2.
    ASSERT_EQ(doc->CalibrateStep(1, 0, 0, 0), 1);
    ASSERT_EQ(doc->CalibrateStep(1, 0, 1, 0), 1);
    // The kind-1 module's button opens page 2 on the first free range.
    Click(CentreOf(kFirstModuleButtonId + 1));
    ASSERT_EQ(Current(), 2);
    if (std::getenv("SHOTS")) { root->Redraw(); Paint(); Surface(host).save("/tmp/cs_module.png"); }
    CGModuleScreen* screen = Page(2);
    int value = 0;
    screen->Column(0)->GetRowInt(0, value);
    EXPECT_EQ(value, 1);
    screen->Column(0)->GetRowInt(2, value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Chosen(screen, 1227), 2);
    EXPECT_EQ(Chosen(screen, 1225), 1);
    ASSERT_TRUE(screen->GetPoint().has_value());
    EXPECT_EQ(screen->GetPoint()->range, 2);
    EXPECT_EQ(screen->GetPoint()->kind, 1);

    // A range chooser without a current item gives no point, and ">>" stays.
    auto* range = dynamic_cast<CGComboBox*>(screen->FindDescendantById(1227));
    range->SetSelection(-1);
    EXPECT_FALSE(screen->GetPoint().has_value());
    screen->OnNext();
    EXPECT_EQ(Current(), 2);
    // With the range chosen again the same call moves on, so the missing point alone was what held
    // it back.
    range->SetSelection(2);
    screen->OnNext();
    EXPECT_EQ(Current(), 8);
    // "<<" on a module screen returns to page 0.
    calib->ShowPage(2);
    Click(CPoint(50, 400));
    EXPECT_EQ(Current(), 0);
    // The two points are still unwritten, so Disconnect asks through dialog 101; the answer has to
    // be scripted before the click.
    kq::ScriptedModals drop;
    drop.Dialog(101, {}, IDCANCEL);
    Click(CentreOf(kDisconnectButtonId));
}

// ---- Root -------------------------------------------------------------------------------------

TEST_F(CalibScreensTest, WithABoxOpenOnlyPressesInsideItGoOn) {
    // Text in the entry enables Connect. Without it the click below would fire nothing even with
    // no box open, and would prove nothing.
    EnterHost("127.0.0.1");
    gtest_gadget::ListenTo(Gadget(kConnectButtonId));
    calib->ShowStatus(223);
    ASSERT_NE(calib->GetOpenDialog(), nullptr);
    Click(CentreOf(kConnectButtonId));
    EXPECT_TRUE(gtest_gadget::FiredEvents().empty());
    // The press itself must be dropped, not just its event: a captured button would act on the
    // next release.
    EXPECT_EQ(root->GetCaptured(), nullptr);
    const CPoint inside = CentreOf(kStatusBoxId);
    CursorAt(inside);
    root->OnLButtonDown(MK_LBUTTON, inside.x, inside.y);
    EXPECT_EQ(root->GetCaptured(), Gadget(kStatusBoxId));
    root->OnLButtonUp(0, inside.x, inside.y);

    // A release is not filtered: a press begun before the box opened ends
    // in a click.
    calib->HideStatus();
    const CPoint connect = CentreOf(kConnectButtonId);
    CursorAt(connect);
    // This press captures the button while no box is open. The box then opens between press and
    // release, and the release still reaches the button; the single event expected below is from
    // this click, the earlier one left none.
    root->OnLButtonDown(MK_LBUTTON, connect.x, connect.y);
    calib->ShowStatus(223);
    root->OnLButtonUp(0, connect.x, connect.y);
    calib->HideStatus();
    EXPECT_EQ(gtest_gadget::FiredEvents(), std::vector<std::string>{"1126/2"});
}

TEST_F(CalibScreensTest, TheKeepAliveTimerAsksTheConnectedUnitForItsState) {
    Start({ThreeModuleUnit()});
    Connect(Address(0));
    // Drops the requests made by connecting, so that the log holds just what the timer sends: one
    // request, with the same command as the handshake.
    m_sim.ClearLog();
    calib->OnTimer(kKeepAliveTimer);
    ASSERT_EQ(m_sim.Log().size(), 1u);
    EXPECT_EQ(m_sim.Log()[0].command, 1u);
}

TEST_F(CalibScreensTest, AClientAreaThatStaysWrongIsStillPainted) {
    // The root's window is a child of fixed size in a frame: resizing the
    // frame does not change the client area.
    gtest_gadget::RootHost frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 500,
                               400, 0, 0));
    gtest_gadget::RootHost child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                               frame.GetSafeHwnd(), 0));
    // The root is shown by one window at a time, so the fixture's window lets go of it before the
    // child takes it.
    host.root = nullptr;
    child.root = root;
    root->AttachWindow(&child);
    CRect before;
    frame.GetWindowRect(&before);
    // Each paint finds the client area still at 400 by 300. If the root asked for a new size every
    // time, the frame would grow three times.
    for (int i = 0; i < 3; ++i) {
        child.Invalidate(FALSE);
        child.UpdateWindow();
        Pump();
    }
    CRect after;
    frame.GetWindowRect(&after);
    // One resize by the difference, not one per paint.
    EXPECT_EQ(after.Width() - before.Width(), kRootWidth - 400);
    EXPECT_EQ(after.Height() - before.Height(), kRootHeight - 300);
    // The band of stripes at the top of page 0 reached the window.
    const QImage surface = Surface(child);
    EXPECT_NE(surface.pixel(5, 1), surface.pixel(5, 30));

    // The frame and child end with this function while the root lives on, so it goes back to the
    // fixture's window first.
    child.root = nullptr;
    root->AttachWindow(&host);
    host.root = root;
}

} // namespace
