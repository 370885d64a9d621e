// The calibration step pages on the calibrator's real root: the values,
// pictures and arrows each point is shown with, the texts formatted only
// when their conversions match, and "Calibrate" and the output module's
// counter against the simulated unit, driven by clicks.
#include "CalibScreensFixture.h"
#include "ModuleScreens.h"
#include "StepScreens.h"

#include "calgadget/GIcon.h"
#include "calgadget/GIntValue.h"
#include "calgadget/GPolyLineArrow.h"
#include "calgadget/GSValIconButtons.h"
#include "calgadget/GSelector.h"
#include "gadget/GLabel.h"
#include "gadget/GRootMaster.h"

#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>

namespace {

using calibtest::CalibScreensTest;
using unitsim::TcpFault;

// Shares its point with kNextButton, so a click at (567, 400) means "Calibrate" on a step page and
// ">>" on a module screen. The page in front decides which one is pressed, which is why Current()
// is worth checking before a click.
const CPoint kCalibrateButton(567, 400);
const CPoint kBackButton(140, 400);
const CPoint kFirstStepButton(230, 400);
const CPoint kUpButton(559, 356);
const CPoint kDownButton(580, 356);
const CPoint kNextButton(567, 400); // ">>" of a module screen

// The helpers look gadgets up through the selector by page number, so a page can be examined
// without being the one in front. Clicks, in contrast, are given as positions or gadget centres
// and need the right page to be open.
class StepScreensTest : public CalibScreensTest {
protected:
    // Gives null both when the page has no gadget with this id and when the gadget is not a T. The
    // page number itself must exist, as the child is used without a check.
    template <typename T = CGPrimitive> T* PageGadget(int page, int id) {
        return dynamic_cast<T*>(calib->GetSelector()->GetChild(page)->FindDescendantById(id));
    }
    // Null when the page is of another class. The tests ask for CGModuleScreen on pages 1 and 5
    // and for CGRangeScreen on the step pages.
    template <typename T> T* Page(int page) {
        return dynamic_cast<T*>(calib->GetSelector()->GetChild(page));
    }
    // Starts from -1, which is no page number, so a selector that writes nothing cannot be
    // mistaken for page 0.
    int Current() {
        int page = -1;
        calib->GetSelector()->GetIntValue(page);
        return page;
    }
    // The text is copied into the returned string while the CString is still alive. The gadget
    // must exist on that page.
    std::string PageText(int page, int id) {
        CString text;
        PageGadget(page, id)->GetText(text);
        return static_cast<const char*>(text);
    }
    // Reads the gadget's own visible state, whether or not its page is in front. A missing gadget
    // counts as not shown, so a false result alone does not prove that the gadget exists.
    bool Shown(int page, int id) {
        CGPrimitive* g = PageGadget(page, id);
        return g && g->HasState(GS_VISIBLE);
    }
    // Arrow ids run on from kFirstArrowId, and eight is the longest row in the arrow tables (kind
    // 2). On a page with fewer arrows the missing ids simply add 0.
    int ShownArrows(int page) {
        int shown = 0;
        for (int i = 0; i < 8; ++i)
            shown += Shown(page, kFirstArrowId + i) ? 1 : 0;
        return shown;
    }
    CGPolyLineArrow* Arrow(int page, int i) {
        return PageGadget<CGPolyLineArrow>(page, kFirstArrowId + i);
    }
    // The head sits on the last point in use, m_count - 1, and not on the last slot of the array.
    // The arrow therefore needs at least one point.
    POINT Tip(int page, int i) {
        CGPolyLineArrow* arrow = Arrow(page, i);
        return arrow->m_points[arrow->m_count - 1];
    }
    CPoint LabelPlace(int page, int i) {
        const CRect& r = PageGadget(page, kFirstValueLabelId + i)->GetRect();
        return {r.left, r.top};
    }
    // Drawing has to be requested from the root and then carried out by Paint() before pixels are
    // read back; otherwise they could still show the state before the last change.
    void Redraw() {
        root->Redraw();
        Paint();
    }
    // Writes a picture to /tmp only when the environment variable SHOTS is set, so an ordinary run
    // neither redraws here nor leaves files behind.
    void Shot(const char* name) {
        if (std::getenv("SHOTS")) {
            Redraw();
            Surface(host).save((std::string("/tmp/") + name).c_str());
        }
    }
    // Connects to a unit, opens the module in the slot and goes on with ">>"
    // from the point the chooser values name (-1: as shown).
    void OpenStep(int slot, int channel, int range) {
        // The module buttons have consecutive ids, so the slot number is the offset from the
        // first. The click brings up the module's own screen, which is then found as the current
        // page.
        Click(CentreOf(kFirstModuleButtonId + slot));
        auto* module = dynamic_cast<CGModuleScreen*>(calib->GetSelector()->GetChild(Current()));
        // A failed assertion leaves only this helper and not the test that called it, so callers
        // check Current() afterwards.
        ASSERT_NE(module, nullptr);
        // The channel is chosen before the range. A chooser that the module lacks, or a value of
        // -1, is passed over and keeps what the screen already shows.
        for (const auto& [id, value] : {std::pair{1226, channel}, std::pair{1227, range}}) {
            auto* chooser = dynamic_cast<CGPrimitive*>(module->FindDescendantById(id));
            if (chooser && value >= 0) {
                chooser->SetIntValue(value);
                // SetIntValue is followed by the change event by hand, as a user's choice would
                // raise it. The value must be set first so that whoever handles the event reads
                // the new one.
                chooser->FireCallback(GEV_CHANGED);
            }
        }
        Click(kNextButton);
    }
    // Reads the text on display and not m_value, so it checks what the user sees.
    std::string CounterText(int page) {
        CString text;
        PageGadget(page, kCounterId)->GetValueText(text);
        return static_cast<const char*>(text);
    }
    // Both lists hold what simulated unit 0 has recorded so far, oldest first. They are returned
    // by value, so call again after a click: an earlier result does not grow.
    std::vector<unitsim::CalibratedPoint> Calibrated() { return m_sim.State(0).calibrated; }
    std::vector<unitsim::CalibratedPoint> Adjusted() { return m_sim.State(0).adjusted; }
};

// ---- Kind 0 through the simulated unit --------------------------------------------------------

TEST_F(StepScreensTest, AKind0RangeTakesTwoStepsAndReturnsToTheNextPoint) {
    Start({calibtest::ThreeModuleUnit()});
    Connect(Address(0));
    // Channel and range are counted from 0 here, while the texts count channels from 1: channel 2
    // appears below as "3 ch".
    OpenStep(0, 2, 9);
    ASSERT_EQ(Current(), 6);
    Shot("steps_kind0_page6.png");
    EXPECT_EQ(PageText(6, kStepTitleId), "KQ410-GLX-R21 (RTD(1 mA)600 mV Range #01)");
    EXPECT_EQ(PageText(6, kFirstValueLabelId), "0 ohm (short)");
    EXPECT_EQ(ShownArrows(6), 3);
    // The arrows are drawn over the picture, up to the terminals.
    Redraw();
    // Samples 130 pixels into the picture, one row above the tip. Red there shows that the arrow's
    // line was painted after the picture and not hidden beneath it.
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(BackPixel(kPictureX + 130, Tip(6, a).y - 1), RGB(255, 0, 0)) << a;
    EXPECT_EQ(PageText(6, kStepExplanationId),
              "Lets' start calibrating 3 ch\nRTD(1 mA)600 mV Range of module No.0.\nThis range "
              "requires two steps.\nFirst, input 0 ohm (short) to 3 ch.\nThen select the "
              "Calibrate button.\nCalibration is started.");

    Click(kCalibrateButton);
    ASSERT_EQ(Current(), 7);
    // Exactly one request reached the unit: the first step is sent when "Calibrate" is clicked,
    // not when its page opens. Index 9 plus one for the unused code gives the low digit 0xA.
    ASSERT_EQ(Calibrated().size(), 1u);
    // Range 9 is the tenth code of the row, 0x1000008 being unused.
    EXPECT_EQ(Calibrated()[0].rangeCode, 0x100000Au);
    EXPECT_EQ(Calibrated()[0].channel, 2);
    // The first step alone leaves the mark at 0. A point counts as pending only when its second
    // step has succeeded too.
    EXPECT_EQ(doc->GetUnitInfo().modules[0].pending[2][9], 0);
    EXPECT_EQ(PageText(7, kFirstValueLabelId), "300 ohm");
    EXPECT_EQ(PageText(7, kStepTitleId), "KQ410-GLX-R21 (RTD(1 mA)600 mV Range #02)");

    // "<<" goes back to the first step, "Calibrate" there on again.
    Click(kFirstStepButton);
    EXPECT_EQ(Current(), 6);
    // Repeating the first step is allowed and sends its request once more, which the count of
    // three below includes.
    Click(kCalibrateButton);
    ASSERT_EQ(Current(), 7);

    Click(kCalibrateButton);
    ASSERT_EQ(Current(), 1);
    // The three requests are the first step, its repetition and the second step, so index 2 is the
    // second step. Its code 0x101000A is the first step's 0x100000A plus 0x10000.
    ASSERT_EQ(Calibrated().size(), 3u);
    EXPECT_EQ(Calibrated()[2].rangeCode, 0x101000Au);
    // Indexed by channel, then range. The module screen must show the same mark, which is read
    // from row 9 of column 2 below.
    EXPECT_EQ(doc->GetUnitInfo().modules[0].pending[2][9], 1);
    auto* module = Page<CGModuleScreen>(1);
    int value = 0;
    module->Column(2)->GetRowInt(9, value);
    EXPECT_EQ(value, 1);
    // After a finished range the screen proposes the next one on the same channel: channel 2 stays
    // and range 9 becomes 10.
    ASSERT_TRUE(module->GetPoint().has_value());
    EXPECT_EQ(module->GetPoint()->channel, 2);
    EXPECT_EQ(module->GetPoint()->range, 10);
}

TEST_F(StepScreensTest, AFailedSecondStepStaysAndMarksNothing) {
    // A refusal is a complete answer and keeps the connection, while silence and a reply of the
    // wrong length end it. The expectations below split along that line.
    const std::pair<const char*, TcpFault> faults[] = {{"refused", TcpFault::Refuse},
                                                       {"silent", TcpFault::Silence},
                                                       {"short", TcpFault::ShortLength}};
    for (const auto& [what, fault] : faults) {
        SCOPED_TRACE(what);
        // Each round starts its own unit and connection, because two of the three faults leave the
        // document disconnected.
        Start({calibtest::ThreeModuleUnit()});
        Connect(Address(0));
        OpenStep(0, 1, 3);
        Click(kCalibrateButton);
        ASSERT_EQ(Current(), 7);
        // Set only after the first step has succeeded, so the failure falls on the second step
        // alone.
        m_sim.SetTcpFault(0, 23, fault);
        // Must be in place before the click, since the message boxes to be recorded appear while
        // the click is handled.
        kq::RecordingMessageBoxes boxes;
        Click(kCalibrateButton);
        EXPECT_EQ(Current(), 7);
        // A reply that did not come whole also closed the connection, which
        // is told with the unit's name after the failed step.
        const bool closed = fault != TcpFault::Refuse;
        ASSERT_EQ(boxes.Shown().size(), closed ? 2u : 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "W4702\nFailed to calibrate.");
        if (closed) {
            // rfind with start 0 can match only at the beginning, so this compares the prefix and
            // leaves the unit's name after it open.
            EXPECT_EQ(boxes.Shown()[1].text.rfind("W4705\nThe connection to ", 0), 0u);
        }
        EXPECT_EQ(doc->IsConnected(), closed ? 0 : 1);
        // Channel 1, range 3 is the point whose first step went through. Neither it nor the
        // document's overall pending state may change when the second step fails.
        EXPECT_EQ(doc->GetUnitInfo().modules[0].pending[1][3], 0);
        EXPECT_EQ(doc->GetPending(), 0);
        // The status box must be hidden again and no dialog left open, so that the page can be
        // used after the failure.
        EXPECT_FALSE(Gadget(kStatusBoxId)->HasState(GS_VISIBLE));
        EXPECT_EQ(calib->GetOpenDialog(), nullptr);
        // A back button changes nothing in the document either.
        Click(kBackButton);
        EXPECT_EQ(Current(), 1);
        EXPECT_EQ(doc->GetPending(), 0);
        // The disconnect button is on page 0. It is needed only after a refusal, as the other two
        // faults have already closed the connection, and every round must end disconnected before
        // the unit is stopped.
        calib->ShowPage(0);
        if (!closed) Click(CentreOf(kDisconnectButtonId));
        ASSERT_EQ(doc->IsConnected(), 0);
        m_sim.Stop();
    }
}

// ---- What each point is shown with ------------------------------------------------------------

TEST_F(StepScreensTest, EachPointShowsItsInputsChannelsAndFigure) {
    // In the point's initialiser the second to fifth numbers are kind, channel, range and variant:
    // {0, 1, 0, 8, 0} is kind 1, channel 0, range 8, variant 0.
    struct Case {
        const char* what;
        int page;
        CalibPoint point;
        std::vector<std::string> labels;
        int arrows;
        UINT picture;
        // The terminals (picture, group) the first and the second input's
        // first arrow reach.
        std::pair<int, int> groups;
    };
    // Ranges 0 to 7 are voltages with four arrows, and ranges from 8 up are resistances with six.
    // Kind 2 has six resistance ranges whose second input moves between terminal groups 3, 4 and
    // 5.
    const Case cases[] = {
        {"kind 1 range 8 variant 0",
         8,
         {0, 1, 0, 8, 0},
         {"0 ohm (short)", "60 ohm"},
         6,
         143,
         {2, 5}},
        {"kind 1 range 9 variant 1",
         8,
         {0, 1, 0, 9, 1},
         {"0 ohm (short)", "200 ohm"},
         6,
         139,
         {2, 3}},
        {"kind 1 range 3", 8, {0, 1, 0, 3, 1}, {"0V(Short)", "1 V"}, 4, 139, {0, 1}},
        {"kind 2 range 0", 9, {0, 2, 0, 0, 0}, {"0V(Short)", "20 mV"}, 4, 139, {0, 1}},
        {"kind 2 range 8", 9, {0, 2, 0, 8, 0}, {"0 ohm (short)", "20 ohm"}, 6, 139, {2, 3}},
        {"kind 2 range 9", 9, {0, 2, 0, 9, 0}, {"0 ohm (short)", "60 ohm"}, 6, 139, {2, 4}},
        {"kind 2 range 10", 9, {0, 2, 0, 10, 0}, {"0 ohm (short)", "200 ohm"}, 6, 139, {2, 5}},
        {"kind 2 range 11", 9, {0, 2, 0, 11, 0}, {"0 ohm (short)", "300 ohm"}, 6, 139, {2, 3}},
        {"kind 2 range 12", 9, {0, 2, 0, 12, 0}, {"0 ohm (short)", "2400 ohm"}, 6, 139, {2, 4}},
        {"kind 2 range 13", 9, {0, 2, 0, 13, 0}, {"0 ohm (short)", "3000 ohm"}, 6, 139, {2, 5}},
        {"kind 7 range 7 variant 1", 15, {0, 7, 0, 7, 1}, {"0V(Short)", "100 V"}, 4, 179, {0, 1}},
        {"kind 7 range 0 variant 0", 15, {0, 7, 0, 0, 0}, {"0V(Short)", "20 mV"}, 4, 177, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the page up directly, without a unit or a click. The same page serves many cases in
        // a row, so anything left over from the previous point would show up here.
        Page<CGRangeScreen>(c.page)->SetUpStep(c.point);
        EXPECT_EQ(PageText(c.page, kFirstValueLabelId), c.labels[0]);
        EXPECT_EQ(PageText(c.page, kFirstValueLabelId + 1), c.labels[1]);
        EXPECT_EQ(ShownArrows(c.page), c.arrows);
        EXPECT_EQ(PageGadget<CGIcon>(c.page, kStepPictureId)->m_image,
                  GetBitmapResource(c.picture));
        const POINT first = Tip(c.page, 0);
        // On page 9 the second input's arrows start at index 3, on the other pages at index 2.
        const POINT second = Tip(c.page, c.page == 9 ? 3 : 2);
        // Only the height is compared, which is enough to tell which group an arrow points to.
        // That the tip lies on a terminal is checked for the whole tables in
        // EveryArrowEndsOnATerminalOfItsPicture.
        EXPECT_EQ(first.y, TerminalOf(c.picture, c.groups.first, 0).y);
        EXPECT_EQ(second.y, TerminalOf(c.picture, c.groups.second, 0).y);
    }

    // Kind 2 puts its labels where its figure wants them.
    const std::pair<int, std::pair<int, int>> kind2Places[] = {
        {0, {173, 213}},  {8, {240, 114}},  {9, {240, 177}}, {10, {240, 177}},
        {11, {240, 114}}, {12, {240, 177}}, {13, {240, 177}}};
    // The pairs give the tops of the two labels; the left edge stays at 220. Voltages use 173 and
    // 213; among the resistances only ranges 8 and 11 put the second label at 114, the others at
    // 177.
    for (const auto& [range, ys] : kind2Places) {
        SCOPED_TRACE(range);
        Page<CGRangeScreen>(9)->SetUpStep({0, 2, 0, range, 0});
        EXPECT_EQ(LabelPlace(9, 0), CPoint(220, ys.first));
        EXPECT_EQ(LabelPlace(9, 1), CPoint(220, ys.second));
    }

    // Kind 7 never shows more than four arrows.
    for (int variant : {0, 1})
        for (int range = 0; range < 8; ++range)
            EXPECT_LE(
                (Page<CGRangeScreen>(15)->SetUpStep({0, 7, 0, range, variant}), ShownArrows(15)),
                4);
}

// Page 10 is the first step and page 11 the second for all strain kinds. Kind 3 adds the bridge
// picture and has seven arrows in place of four.
TEST_F(StepScreensTest, StrainKindsShowTheBridgeBoxOnlyForKind3) {
    struct Case {
        int kind, range, page;
        bool bridge;
        int arrows;
        UINT picture;
        std::string title, input;
        int alignment;
        CPoint inputPlace;
    };
    // The order matters: page 10 goes from kind 3 to kind 4 and must hide the bridge again, while
    // page 11 goes from kind 5 to kind 3 and must bring it out.
    const Case cases[] = {
        {3,
         0,
         10,
         true,
         7,
         148,
         "KQ412-WFO-T19 (2000uSTR Range #01)",
         "120 ohm",
         GA_RIGHT,
         {115, 220}},
        {4,
         1,
         10,
         false,
         4,
         147,
         "KQ412-J58-T19 (20000uSTR Range #01)",
         "120 ohm",
         GA_LEFT,
         {180, 164}},
        {5,
         2,
         11,
         false,
         4,
         147,
         "KQ412-J27-T19 (200000uSTR Range #02)",
         "80 ohm",
         GA_LEFT,
         {180, 164}},
        {3,
         1,
         11,
         true,
         7,
         148,
         "KQ412-WFO-T19 (20000uSTR Range #02)",
         "113.010 ohm",
         GA_RIGHT,
         {115, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Page<CGRangeScreen>(c.page)->SetUpStep({0, c.kind, 0, c.range, 0});
        EXPECT_EQ(Shown(c.page, kBridgePictureId), c.bridge);
        EXPECT_EQ(ShownArrows(c.page), c.arrows);
        // The count alone would not say which arrows are visible. This pins the shown ones to the
        // lowest indexes, for example 0 to 3 for kind 4.
        for (int a = c.arrows; a < 7; ++a)
            EXPECT_FALSE(Shown(c.page, kFirstArrowId + a));
        EXPECT_EQ(PageGadget<CGIcon>(c.page, kStepPictureId)->m_image,
                  GetBitmapResource(c.picture));
        EXPECT_EQ(PageText(c.page, kStepTitleId), c.title);
        // Label 3 is the input that changes with the step, while label 0 stays at 120 ohm.
        // Alignment and place go with the picture: right-aligned at (115, 220) beside the bridge
        // box, else left-aligned at (180, 164).
        EXPECT_EQ(PageText(c.page, kFirstValueLabelId + 3), c.input);
        EXPECT_EQ(PageGadget<CGLabel>(c.page, kFirstValueLabelId + 3)->GetAlignment(), c.alignment);
        EXPECT_EQ(LabelPlace(c.page, 3), c.inputPlace);
        EXPECT_EQ(PageText(c.page, kFirstValueLabelId), "120 ohm");
    }
}

// Every value label of every step page reads the reference value of its
// point and is wide enough to show all of it.
TEST_F(StepScreensTest, EveryReferenceLabelShowsItsWholeValue) {
    // Only the listed labels are checked, each with its index counted from kFirstValueLabelId.
    struct Case {
        int page;
        CalibPoint point;
        std::vector<std::pair<int, std::string>> labels; // label index, text
    };
    // The loops below collect 97 cases: 30 for kind 0, 19 for kinds 1 and 7, 14 for kind 2, 18 for
    // the strain kinds and 16 for the outputs.
    std::vector<Case> cases;
    const char* const fullScale[] = {"20 mV", "60 mV", "200 mV", "1 V",
                                     "2 V",   "6 V",   "20 V",   "100 V"};
    // Indexed by range: eight voltages as in fullScale, then seven resistances. Range 9 gives "300
    // ohm", as the run through the unit also shows.
    const char* const kind0Second[] = {"20 mV",   "60 mV",   "200 mV",  "1 V",     "2 V",
                                       "6 V",     "20 V",    "100 V",   "200 ohm", "300 ohm",
                                       "500 ohm", "30 ohm",  "100 ohm", "300 ohm", "250 ohm"};
    for (int range = 0; range < 15; ++range) {
        // Kind 0 shows one input per page: the short on page 6 and the reference value on page 7.
        // From range 8 on, the short is worded in ohms.
        cases.push_back({6, {0, 0, 1, range, 0}, {{0, range < 8 ? "0V(Short)" : "0 ohm (short)"}}});
        cases.push_back({7, {0, 0, 1, range, 0}, {{0, kind0Second[range]}}});
    }
    const char* const kind1Ohm[] = {"60 ohm", "200 ohm", "300 ohm"};
    for (int range = 0; range < 11; ++range)
        for (int page : {8, 15}) {
            // Kind 7 on page 15 has the eight voltage ranges only, whereas kind 1 on page 8 goes
            // on to range 10. Its resistances are found at range - 8, so range 10 reads "300 ohm".
            if (page == 15 && range >= 8) continue;
            cases.push_back({page, {0, page == 8 ? 1 : 7, 0, range, 1},
                             range < 8 ? std::vector<std::pair<int, std::string>>{
                                             {0, "0V(Short)"}, {1, fullScale[range]}}
                                       : std::vector<std::pair<int, std::string>>{
                                             {0, "0 ohm (short)"}, {1, kind1Ohm[range - 8]}}});
        }
    const char* const kind2Ohm[] = {"20 ohm", "60 ohm", "200 ohm", "300 ohm", "2400 ohm",
                                    "3000 ohm"};
    for (int range = 0; range < 14; ++range)
        cases.push_back({9, {0, 2, 0, range, 0},
                         range < 8 ? std::vector<std::pair<int, std::string>>{
                                         {0, "0V(Short)"}, {1, fullScale[range]}}
                                   : std::vector<std::pair<int, std::string>>{
                                         {0, "0 ohm (short)"}, {1, kind2Ohm[range - 8]}}});
    const char* const strainSecond[] = {"117.154 ohm", "113.010 ohm", "80 ohm"};
    for (int kind = 3; kind <= 5; ++kind)
        for (int range = 0; range < 3; ++range) {
            std::vector<std::pair<int, std::string>> arms = {
                {0, "120 ohm"}, {1, "120 ohm"}, {2, "120 ohm"}};
            // Both steps share the three fixed arms. The copies are taken before label 3 is added,
            // which is 120 ohm in the first step and the value of the range in the second.
            auto first = arms, second = arms;
            first.push_back({3, "120 ohm"});
            second.push_back({3, strainSecond[range]});
            cases.push_back({10, {0, kind, 0, range, 0}, first});
            cases.push_back({11, {0, kind, 0, range, 0}, second});
        }
    // The label depends on the step and not on the channel, so all eight channels must read the
    // same, whatever counter the point carries.
    for (int channel = 0; channel < 8; ++channel) {
        cases.push_back({12, {0, 6, channel, 0, 0, 30000}, {{0, "0V"}}});
        cases.push_back({13, {0, 6, channel, 0, 0, 50000}, {{0, "10V"}}});
    }

    // A memory device context is enough for measuring text; nothing is drawn with it.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    for (const Case& c : cases) {
        Page<CGRangeScreen>(c.page)->SetUpStep(c.point);
        for (const auto& [index, text] : c.labels) {
            SCOPED_TRACE(testing::Message() << "page " << c.page << " kind " << c.point.kind
                                            << " range " << c.point.range << " label " << index);
            auto* label = PageGadget<CGLabel>(c.page, kFirstValueLabelId + index);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(PageText(c.page, kFirstValueLabelId + index), text);
            EXPECT_TRUE(label->HasState(GS_VISIBLE));
            // Text extents depend on the selected font, so the label's own font has to be selected
            // before measuring. The old one is put back afterwards so that the context does not
            // keep hold of a font it does not own.
            CFont* old = dc.SelectObject(CGFont::GetFontHandle(label->GetFont(0)));
            const int needed = static_cast<int>(dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx);
            if (old) dc.SelectObject(old);
            // A text exactly as wide as its label still passes.
            EXPECT_LE(needed, label->GetWidth()) << text;
        }
    }
}

// Every arrow of every table ends on a terminal of the picture it is drawn
// over, entering it from the right.
TEST(StepTablesTest, EveryArrowEndsOnATerminalOfItsPicture) {
    // Each picture is loaded once and kept by id. Handing out references is fine because inserting
    // into a std::map does not move the entries already there.
    std::map<UINT, QImage> pictures;
    const auto picture = [&](UINT id) -> const QImage& {
        auto it = pictures.find(id);
        if (it == pictures.end())
            it = pictures.emplace(id, QImage(QString(TRIMLO_RESOURCE_DIR "/step%1.png").arg(id)))
                     .first;
        return it->second;
    };
    // The assertions inside return from this lambda only, so one bad path does not keep the
    // remaining arrows from being checked.
    const auto check = [&](UINT id, const ArrowPath& path, const std::string& what) {
        SCOPED_TRACE(what);
        // A path without points means that the combination has no such arrow, which is allowed.
        if (path.count == 0) return;
        ASSERT_GE(path.count, 2);
        ASSERT_LE(path.count, kMaxArrowPoints);
        const POINT tip = path.points[static_cast<size_t>(path.count - 1)];
        const POINT before = path.points[static_cast<size_t>(path.count - 2)];
        // Together with the equal heights below, this makes the last segment horizontal and at
        // least 8 pixels long: a tip at x = 300 needs its previous point at 308 or beyond.
        EXPECT_GE(before.x, tip.x + 8) << "the head needs 8 pixels of line";
        EXPECT_EQ(before.y, tip.y);
        const QImage& image = picture(id);
        // A file that cannot be loaded gives a null image, which must be caught before a pixel is
        // read from it.
        ASSERT_FALSE(image.isNull());
        // Arrow points are page coordinates, so the picture's corner is subtracted to get the
        // pixel within the image. Alpha is left out of the comparison with the terminal colour.
        const QRgb pixel = image.pixel(tip.x - kPictureX, tip.y - kPictureY);
        EXPECT_EQ(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)), qRgb(230, 190, 60))
            << "tip " << tip.x << "," << tip.y;
    };
    for (int c = 0; c < 4; ++c)
        for (int a = 0; a < 3; ++a)
            check(135, Kind0Arrow(c, a), "kind 0 " + std::to_string(c) + "/" + std::to_string(a));
    // The numbers in the trace are digits side by side: variant 1, figure 2, arrow 3 is reported
    // as "kind 1 123".
    for (int v = 0; v < 2; ++v)
        for (int f = 0; f < 4; ++f)
            for (int a = 0; a < 6; ++a)
                check(v ? 139 : 143, Kind1Arrow(v, f, a),
                      "kind 1 " + std::to_string(v * 100 + f * 10 + a));
    for (int f = 0; f < 4; ++f)
        for (int a = 0; a < 8; ++a)
            check(139, Kind2Arrow(f, a), "kind 2 " + std::to_string(f * 10 + a));
    // The strain kinds take their picture from StrainOf, so the arrows are held against the very
    // image that belongs to the kind.
    for (int k = 3; k <= 5; ++k)
        for (int a = 0; a < 7; ++a)
            check(StrainOf(k).image, StrainArrow(k, a), "strain " + std::to_string(k * 10 + a));
    for (int c = 0; c < 8; ++c)
        for (int a = 0; a < 2; ++a)
            check(151, OutputArrow(c, a), "output " + std::to_string(c * 10 + a));
    for (int v = 0; v < 2; ++v)
        for (int a = 0; a < 4; ++a)
            check(v ? 179 : 177, Kind7Arrow(v, a), "kind 7 " + std::to_string(v * 10 + a));
}

// ---- Texts ------------------------------------------------------------------------------------

TEST_F(StepScreensTest, EveryTitleAndExplanationFormatsWithItsOwnArguments) {
    // Every fact gets a value of its own, so two arguments in the wrong order give a visibly wrong
    // text.
    StepFacts facts;
    facts.rangeName = "RANGE";
    facts.input = "IN";
    facts.input1 = "FIRST";
    facts.input2 = "SECOND";
    // Counted from 0 and shown one higher: 6 appears as "7 ch". The slot, in contrast, is shown
    // unchanged as "No.4".
    facts.channel = 6;
    facts.slot = 4;
    // Unlike the single channel above, these two are already the numbers to be shown: 3 and 5
    // appear as "3 ch" and "5 ch".
    facts.channel1 = 3;
    facts.channel2 = 5;
    const std::string twoInputs =
        "Let's start calibrating\nRANGE of module No.4.\nInput FIRST to 3 ch,\nand SECOND to 5 "
        "ch.\nThen select the Calibrate button, when the\ninput of all channels is "
        "completed.\nCalibration is started.";
    const std::string gauge =
        "Let's start calibrating\nRANGE of module No.4.\nThis range requires two steps.\nFirst, "
        "sets the Dip switch to 4-GAGE method (only Dip switch 5 ON). Next, input 120 ohm into a "
        "2 ch. as shown in a figure.\nThen select the Calibrate button.\nCalibration is started.";
    const std::map<UINT, std::string> expected = {
        {400, "KQ410-GLX-R21 (RANGE #01)"},
        {401, "KQ410-GLX-R21 (RANGE #02)"},
        {402, "KQ410-GLX-T37 (RANGE)"},
        {403, "KQ410-T3K-T52 (RANGE)"},
        {404, "KQ412-WFO-T19 (RANGE #01)"},
        {405, "KQ412-WFO-T19 (RANGE #02)"},
        {406, "KQ412-J58-T19 (RANGE #01)"},
        {407, "KQ412-J58-T19 (RANGE #02)"},
        {408, "KQ412-J27-T19 (RANGE #01)"},
        {409, "KQ412-J27-T19 (RANGE #02)"},
        {410, "KQ420-RZC-T63 (10 V Output Range#01)"},
        {411, "KQ420-RZC-T63 (10 V Output Range#02)"},
        {412, "KQ410-FNE-P85 (RANGE)"},
        {470,
         "Next, input IN to 7 ch.\nThen select the Calibrate button.\nCalibration is started."},
        {471, "Lets' start calibrating 7 ch\nRANGE of module No.4.\nThis range requires two "
              "steps.\nFirst, input IN to 7 ch.\nThen select the Calibrate button.\nCalibration "
              "is started."},
        {472, twoInputs},
        {474, twoInputs},
        {483, twoInputs},
        {477, gauge},
        {478, "Next, input IN only between\nL and -V of 2 ch.\nThen select the Calibrate "
              "button.\nCalibration is started."},
        {479, "Let's start calibrating 7 ch.\n10 V Output Range of module No.4.\nThis range "
              "requires two steps.\nIn order for 0 V to be output from 7 ch.,\n adjust counter "
              "value.\nWhen it can output 0V, select the Calibrate\n button.\nCalibration is "
              "started."},
        {480,
         "Next, output 10V from 7 ch.\nThen select the Calibrate button.\nCalibration is started."},
        {481, "Lets' start calibrating RANGE\n of module No.4.\nThis range requires two "
              "steps.\nFirst, connect the bridge box to channel 2,\n120 ohm input between "
              "terminal 7, 8.\nThen select the Calibrate button.\nCalibration is started."},
        {482, "Next, only between of terminal 7, 8\ninput IN.\nThen select the Calibrate "
              "button.\nCalibration is started."},
    };
    // Sorted to match the ascending order of the map's keys. Comparing the two lists finds a text
    // without an expectation as well as an expectation without a text.
    std::vector<UINT> ids = StepTextIds();
    std::sort(ids.begin(), ids.end());
    std::vector<UINT> expectedIds;
    for (const auto& [id, text] : expected)
        expectedIds.push_back(id);
    EXPECT_EQ(ids, expectedIds);
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        const std::string format = kq::LoadStringText(id);
        // Checked apart from the comparison below because FormatStepText falls back to the bare
        // format on a mismatch. has_value() shows that the conversions really fit the argument
        // list.
        EXPECT_TRUE(
            FormatChecked(format, ValuesOf(FactsOfText(id, kq::BuildFlavour::English), facts))
                .has_value());
        // at() throws for an id without an expectation, which ends the test as a failure instead
        // of comparing with an empty text.
        EXPECT_EQ(FormatStepText(id, facts), expected.at(id));
    }
    // A text whose conversions its argument list does not match is shown as
    // it stands.
    EXPECT_EQ(FormatStepText(220, facts), "(Sp. %d)");
}

// The values must match the conversions in number and type, since a printf-style call with wrong
// arguments is undefined. Anything outside the accepted forms gives no result at all, not a partly
// filled text.
TEST(StepTextTest, AFormatIsUsedOnlyWhenItsConversionsMatch) {
    using V = std::vector<StepValue>;
    struct Case {
        const char* format;
        V values;
        std::optional<std::string> result;
    };
    // Width, flags and precision work as in printf: "%5s" turns "ab" into three blanks and "ab",
    // "%-3d" gives "7" and two blanks, "%03i" gives "009". Refused are a star, which would take an
    // argument of its own, "%n", which writes through a pointer, a lone "%" at the end and a width
    // of 9999.
    const Case cases[] = {
        {"%s ch %d", V{std::string("A"), 3}, "A ch 3"},
        {"100%% %5s|%-3d|%03i", V{std::string("ab"), 7, 9}, "100%    ab|7  |009"},
        {"%.2s", V{std::string("abc")}, "ab"},
        {"no conversions", V{}, "no conversions"},
        {"%d", V{std::string("text")}, std::nullopt},
        {"%s", V{5}, std::nullopt},
        {"%s %s", V{std::string("one")}, std::nullopt},
        {"%s", V{std::string("a"), std::string("b")}, std::nullopt},
        {"%ld", V{5}, std::nullopt},
        {"%*d", V{5}, std::nullopt},
        {"%n", V{5}, std::nullopt},
        {"%x", V{5}, std::nullopt},
        {"50%", V{}, std::nullopt},
        {"%9999d", V{5}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatChecked(c.format, c.values), c.result);
    }
    // A build without a row of its own for a text uses the English order.
    EXPECT_EQ(FactsOfText(478, kq::BuildFlavour::Japanese),
              FactsOfText(478, kq::BuildFlavour::English));
    // An unknown id gives an empty list and not an error.
    EXPECT_TRUE(FactsOfText(1, kq::BuildFlavour::English).empty());
}

// ---- The output module's counter --------------------------------------------------------------

TEST_F(StepScreensTest, TheOutputModuleAdjustsWithTheCounterShown) {
    Start({calibtest::ThreeModuleUnit()});
    Connect(Address(0));
    // The never-calibrated channel 0 (stored counter 0) opens at 28000, and
    // the unit is asked to output with 28000.
    OpenStep(2, 0, -1);
    ASSERT_EQ(Current(), 12);
    auto* counter = PageGadget<CGIntValue>(12, kCounterId);
    EXPECT_EQ(CounterText(12), "28000");
    // Opening the page already sends one adjust request, before any button is pressed, so that the
    // output matches the counter on display.
    ASSERT_EQ(Adjusted().size(), 1u);
    EXPECT_EQ(Adjusted()[0].counter, 28000);
    EXPECT_EQ(Adjusted()[0].rangeCode, 0x80000000u);
    EXPECT_EQ(Adjusted()[0].adjust, 1);
    EXPECT_EQ(PageText(12, kFirstValueLabelId), "0V");
    EXPECT_EQ(LabelPlace(12, 0), CPoint(218, 102));

    // A typed value is taken within the limits; the up button at the top
    // stays there and still asks; the down button steps.
    counter->SetValueText("99999999999");
    counter->FireCallback(GEV_CHANGED);
    Click(kUpButton);
    Shot("steps_kind6_page12.png");
    EXPECT_EQ(CounterText(12), "32000");
    // One request came from opening the page, one from the typed value and one from the up button,
    // which asks again although the counter could not rise.
    ASSERT_EQ(Adjusted().size(), 3u);
    EXPECT_EQ(Adjusted()[1].counter, 32000);
    EXPECT_EQ(Adjusted()[2].counter, 32000);
    Click(kDownButton);
    ASSERT_EQ(Adjusted().size(), 4u);
    EXPECT_EQ(Adjusted()[3].counter, 31999);

    // A refused adjust shows nothing and records nothing.
    {
        // The fault must be used up by this one click, because the "Calibrate" further down has to
        // succeed on the same unit.
        m_sim.SetTcpFault(0, 23, TcpFault::Refuse, 1);
        kq::RecordingMessageBoxes boxes;
        Click(kDownButton);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(doc->GetPending(), 0);
    }
    // The counter keeps its step even though the unit refused: 31999 went down to 31998, and this
    // is the value the next calibration sends.
    EXPECT_EQ(CounterText(12), "31998");

    // The 0 V step stores the counter and leads to the 10 V step, whose
    // stored counter 0 is shown and sent as 48000.
    Click(kCalibrateButton);
    ASSERT_EQ(Current(), 13);
    ASSERT_EQ(Calibrated().size(), 1u);
    EXPECT_EQ(Calibrated()[0].rangeCode, 0x80000000u);
    EXPECT_EQ(Calibrated()[0].counter, 31998);
    // Indexed by channel, then step: [0][0] is the 0 V counter and [0][1] the 10 V one. As with
    // the input modules, the pending mark waits for the second step.
    EXPECT_EQ(doc->GetUnitInfo().modules[2].counters[0][0], 31998);
    EXPECT_EQ(doc->GetUnitInfo().modules[2].pending[0][0], 0);
    EXPECT_EQ(CounterText(13), "48000");
    // Entering the 10 V page sends an adjust by itself, so the newest record carries the starting
    // value. Its code is that of the 0 V step plus 0x10000.
    EXPECT_EQ(Adjusted().back().counter, 48000);
    EXPECT_EQ(Adjusted().back().rangeCode, 0x80010000u);
    EXPECT_EQ(PageText(13, kFirstValueLabelId), "10V");

    // "<<" goes back to the 0 V step with the counter just stored.
    Click(kFirstStepButton);
    ASSERT_EQ(Current(), 12);
    // The stored 31998 is not 0, so it is taken as it is and the starting value of 28000 does not
    // return. Going back also sends it to the unit under the 0 V code.
    EXPECT_EQ(PageGadget<CGIntValue>(12, kCounterId)->m_value, 31998);
    EXPECT_EQ(Adjusted().back().counter, 31998);
    EXPECT_EQ(Adjusted().back().rangeCode, 0x80000000u);
    // The 0 V step has to be passed again to get back to the 10 V page.
    Click(kCalibrateButton);
    ASSERT_EQ(Current(), 13);

    // The 10 V step stores its counter and marks channel 0, range 0.
    Click(kCalibrateButton);
    // Page 5 is the output module's own screen, to which the finished second step returns.
    ASSERT_EQ(Current(), 5);
    EXPECT_EQ(Calibrated().back().rangeCode, 0x80010000u);
    EXPECT_EQ(Calibrated().back().counter, 48000);
    EXPECT_EQ(doc->GetUnitInfo().modules[2].counters[0][1], 48000);
    EXPECT_EQ(doc->GetUnitInfo().modules[2].pending[0][0], 1);
    // The module screen moved on to channel 1.
    EXPECT_EQ(Page<CGModuleScreen>(5)->GetPoint()->channel, 1);
}

} // namespace
