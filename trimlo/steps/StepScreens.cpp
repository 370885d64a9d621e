/*
 * Builds the pages on which one calibration point is carried out, and runs the request behind each
 * page. A shared base makes the gadgets and the buttons; the derived screens fill in texts,
 * labels, arrows and pictures for a given point. Set-up has to come first, because it stores the
 * point in m_point, from which SendStep forms its request and GoOn chooses the next page. Kinds 1,
 * 2 and 7 take one page and return to their module screen, while the others pass the point from a
 * first page to a second. The output pages also send requests whenever their counter changes.
 */
#include "StepScreens.h"
#include "TrimloIds.h"

#include "CalibDocument.h"

#include "calgadget/GIcon.h"
#include "calgadget/GIntValue.h"
#include "calgadget/GLabelEx.h"
#include "calgadget/GPolyLineArrow.h"
#include "calgadget/GSelector.h"
#include "calgadget/GUpDownButton.h"

#include "gadget/GLabel.h"
#include "gadget/GPushButton.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"

#include "platform/Resources.h"

#include <algorithm>
#include <string>

GADGET_IMPLEMENT_CLASS(CGRangeScreen, CGGroup);
GADGET_IMPLEMENT_CLASS(CGKind0StepScreen, CGRangeScreen);
GADGET_IMPLEMENT_CLASS(CGKQ410R21ScnRng00, CGKind0StepScreen);
GADGET_IMPLEMENT_CLASS(CGKQ410R21ScnRng01, CGKind0StepScreen);
GADGET_IMPLEMENT_CLASS(CGKQ410T37ScnRng, CGRangeScreen);
GADGET_IMPLEMENT_CLASS(CGKQ410T3KT52ScnRng, CGRangeScreen);
GADGET_IMPLEMENT_CLASS(CGStrainStepScreen, CGRangeScreen);
GADGET_IMPLEMENT_CLASS(CGKQ412T19ScnRng00, CGStrainStepScreen);
GADGET_IMPLEMENT_CLASS(CGKQ412T19ScnRng01, CGStrainStepScreen);
GADGET_IMPLEMENT_CLASS(CGOutputStepScreen, CGRangeScreen);
GADGET_IMPLEMENT_CLASS(CGKQ420RZCScnRng00, CGOutputStepScreen);
GADGET_IMPLEMENT_CLASS(CGKQ420RZCScnRng01, CGOutputStepScreen);
GADGET_IMPLEMENT_CLASS(CGKQ410P85ScnRng, CGRangeScreen);

namespace {

const COLORREF kBackground = PALETTERGB(0xDC, 0xE0, 0xD8);
const COLORREF kText = PALETTERGB(0x20, 0x20, 0x30);
const COLORREF kWhite = PALETTERGB(0xFF, 0xFF, 0xFF);
const COLORREF kLabelFill = PALETTERGB(0xFF, 0xF8, 0xD0);
const COLORREF kFrame = PALETTERGB(0x60, 0x68, 0x78);

constexpr int kPageWidth = 617;
// Room kept free on both sides of a value in its label.
constexpr int kValueTextMargin = 2;
constexpr int kPageHeight = 420;

enum : UINT {
    IDS_CALIBRATING = 222,
    IDS_UNIT_INFORMATION = 230,
    IDS_MODULE = 231,
    IDS_COUNTER_VALUE = 232,
    IDS_HELP_CALIBRATE = 430,
    IDS_EXPLANATION = 473,
};

// Pictures and masks are handed to SetPicture in pairs. IDB_INPUTS, IDB_OUTPUT and the strain
// images all go with IDB_SHARED_MASK, so a change to that mask affects kinds 1 to 6.
enum : UINT {
    IDB_KIND0 = 135,
    IDB_KIND0_MASK = 136,
    IDB_INPUTS = 139,
    IDB_SHARED_MASK = 140,
    IDB_INPUTS_VARIANT0 = 143,
    IDB_INPUTS_VARIANT0_MASK = 144,
    IDB_OUTPUT = 151,
    IDB_BRIDGE = 162,
    IDB_BRIDGE_MASK = 163,
    IDB_KIND7_MASK = 176,
    IDB_KIND7_VARIANT0 = 177,
    IDB_KIND7_VARIANT0_MASK = 178,
    IDB_KIND7 = 179,
};

// The pages the module screens sit on.
constexpr int kKind0ModulePage = 1;
// These numbers are child positions in the root's selector, as are the literal page numbers in the
// layouts and in GoOn. Moving a page in the selector means changing them here too, or the casts
// after SelectPage fail and the next page is not set up.
constexpr int kKind1ModulePage = 2;
constexpr int kKind2ModulePage = 3;
constexpr int kStrainModulePage = 4;
constexpr int kOutputModulePage = 5;
constexpr int kKind7ModulePage = 14;

// The callbacks are registered with the address and size of a pointer variable, so data points to
// a screen pointer and not to the screen itself. T has to be the type of that variable, because
// the cast from void* neither checks nor adjusts anything.
template <typename T> T* ScreenOf(void* data) {
    return *static_cast<T**>(data);
}

// Places a button in the common row at y = 390; only x, caption and help differ. The caller
// attaches the callback to the returned gadget.
CGPushButton* Button(CGCore* parent, int x, UINT caption, UINT help) {
    auto* button = new CGPushButton(parent, 0, GS_ACTIVE, x, 390, 80, 20, 12,
                                    kq::LoadStringText(caption).c_str());
    button->SetHelpTextFromResource(help);
    return button;
}

// The width of a value in the label's font, measured on a memory DC.
int ValueTextWidth(CGPrimitive* label, const std::string& text) {
    CFont* font = CGFont::GetFontHandle(label->GetFont(0));
    CDC dc;
    // Without a font, a text or a DC the width counts as 0, so SetLabel falls back to the width
    // its caller asked for.
    if (!font || text.empty() || !dc.CreateCompatibleDC(nullptr)) return 0;
    CFont* old = dc.SelectObject(font);
    const int width = static_cast<int>(dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx);
    // The label's font has to leave the DC before the DC is deleted, since the font goes on being
    // used by the label.
    if (old) dc.SelectObject(old);
    dc.DeleteDC();
    return width;
}

} // namespace

// ---- The common page --------------------------------------------------------------------------

CGRangeScreen::CGRangeScreen(CGCore* parent, const RangePageLayout& layout)
    : CGGroup(parent, 0, 0, 0, 0, kPageWidth, kPageHeight, 0, 1, kBackground), m_layout(layout) {
    // The callbacks need the address of a pointer variable, which "this" cannot provide.
    CGRangeScreen* self = this;
    new CGLabel(this, kStepTitleId, GS_ACTIVE, 0, 0, kPageWidth, 20, 0, 0, GA_CENTRE, kWhite, 14,
                GF_BOLD, "");
    new CGLabel(this, 0, GS_ACTIVE, 370, 30, 220, 20, 0, 0, GA_LEFT, kText, 12, 0,
                static_cast<UINT>(IDS_EXPLANATION));
    // With a counter the box ends at 50 + 291 = 341 and leaves room for the counter row at y =
    // 346; without one it reaches down to 366.
    new CGLabelEx(this, kStepExplanationId, GS_ACTIVE, 370, 50, 220, layout.counter ? 291 : 316, 1,
                  kWhite, GA_LEFT, kText, 12, 0, "", 1, kFrame, 18);
    // The labels start with state 0 and without a place; SetLabel gives them text and position and
    // makes them active. Their ids run on from kFirstValueLabelId, which is how SetLabel finds
    // them by index.
    for (int i = 0; i < layout.labels; ++i)
        new CGLabel(this, kFirstValueLabelId + i, 0, 0, 0, 130, 20, 1, kLabelFill, GA_LEFT, kText,
                    12, 0, "");
    // Made without points, an arrow stays hidden until SetArrow gives it a path.
    for (int i = 0; i < layout.arrows; ++i)
        new CGPolyLineArrow(this, kFirstArrowId + i, 0, 0, nullptr);

    Button(this, 10, IDS_UNIT_INFORMATION, IDS_HELP_UNIT_INFORMATION)
        ->AddCallback(
            GEV_CLICKED,
            [](CGPrimitive*, int, void* d) {
                CGRangeScreen* screen = ScreenOf<CGRangeScreen>(d);
                screen->SelectPage(0);
                if (CStepHost* host = screen->Host()) host->GetSelector()->Refresh();
            },
            sizeof self, &self);
    // A layout with a first step page belongs to the second step of a point. Its Back button then
    // leads to the first step and sits at x = 190, while the button at x = 100 still leads to the
    // module screen but is captioned as such.
    const bool second = layout.firstStepPage >= 0;
    m_backButton = Button(this, 100, second ? IDS_MODULE : IDS_BACK, layout.backHelp);
    m_backButton->AddCallback(
        GEV_CLICKED,
        [](CGPrimitive*, int, void* d) {
            CGRangeScreen* screen = ScreenOf<CGRangeScreen>(d);
            screen->SelectPage(screen->m_layout.modulePage);
            if (CStepHost* host = screen->Host()) host->GetSelector()->Refresh();
        },
        sizeof self, &self);
    if (second) {
        m_firstStepButton = Button(this, 190, IDS_BACK, layout.firstStepHelp);
        m_firstStepButton->AddCallback(
            GEV_CLICKED,
            [](CGPrimitive*, int, void* d) {
                CGRangeScreen* screen = ScreenOf<CGRangeScreen>(d);
                // Goes through BackToFirstStep instead of selecting the page here, because the
                // output module's second step has to set up the first step again as well.
                screen->BackToFirstStep();
                if (CStepHost* host = screen->Host()) host->GetSelector()->Refresh();
            },
            sizeof self, &self);
    }
    Button(this, 527, IDS_CALIBRATE, IDS_HELP_CALIBRATE)
        ->AddCallback(
            GEV_CLICKED,
            [](CGPrimitive*, int, void* d) { ScreenOf<CGRangeScreen>(d)->OnCalibrate(); },
            sizeof self, &self);
    // Made last, the pictures lie under the value labels and the arrows.
    m_picture = new CGIcon(this, layout.pictureId, GS_ACTIVE, kPictureX, kPictureY,
                           layout.pictureWidth, 326, 0, 0, 0);
    // Hidden at first; the strain set-up shows or hides it according to the kind.
    if (layout.bridge)
        new CGIcon(this, kBridgePictureId, 0, kBridgeX, kBridgeY, kBridgeWidth, kBridgeHeight, 0,
                   IDB_BRIDGE, IDB_BRIDGE_MASK);
}

void CGRangeScreen::Draw(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, kBackground);
    // Ten bands of 2 pixels make a gradient over the 20 pixels of the title. It runs from (0x10,
    // 0x30, 0x30) at i = 0 to (0x34, 0x8A, 0x66) at i = 9. The background fill has to come first,
    // as it covers the whole page.
    for (int i = 0; i < 10; ++i)
        dc->FillSolidRect(r.left, r.top + 2 * i, r.Width(), 2,
                          PALETTERGB(0x10 + i * 4, 0x30 + i * 10, 0x30 + i * 6));
}

// Casts sideways from the root gadget to the interface it may also implement. The result is null
// when the root is no CStepHost, and callers have to allow for that.
CStepHost* CGRangeScreen::Host() {
    return dynamic_cast<CStepHost*>(GetRoot());
}

CGCalibDocument* CGRangeScreen::Document() {
    CStepHost* host = Host();
    return host ? host->GetDocument() : nullptr;
}

CGPrimitive* CGRangeScreen::Child(int id) {
    return dynamic_cast<CGPrimitive*>(FindChildById(id));
}

// Selects a page and returns it, so that the caller can cast it to the screen it expects and set
// it up. It does not call Refresh on the selector; the button callbacks and OnCalibrate do that
// once the page is ready. Null means there is no selector or no such gadget.
CGPrimitive* CGRangeScreen::SelectPage(int page) {
    CStepHost* host = Host();
    CGSelector* selector = host ? host->GetSelector() : nullptr;
    if (!selector) return nullptr;
    selector->Select(page);
    return dynamic_cast<CGPrimitive*>(selector->GetChild(page));
}

// The slot comes from m_point, the rest from the caller. The module page is selected even if the
// cast then fails, in which case its marks are not read again.
void CGRangeScreen::ReturnToModule(int kind, int channel, int range) {
    if (auto* module = dynamic_cast<CStepModule*>(SelectPage(m_layout.modulePage)))
        module->ReturnFromStep(m_point.slot, kind, channel, range);
}

// Asks the module page for the name without selecting it, so the visible page stays as it is. The
// name is empty when the page is not found or the range lies outside the module's ranges.
std::string CGRangeScreen::RangeName(int range) {
    CStepHost* host = Host();
    CGSelector* selector = host ? host->GetSelector() : nullptr;
    auto* module =
        selector ? dynamic_cast<CStepModule*>(selector->GetChild(m_layout.modulePage)) : nullptr;
    const UINT id = module ? module->RangeNameId(range) : 0;
    return id ? kq::LoadStringText(id) : std::string();
}

void CGRangeScreen::BackToFirstStep() {
    if (m_layout.firstStepPage >= 0) SelectPage(m_layout.firstStepPage);
}

// The common course of a calibration: the derived screen's SendStep sends the request and its GoOn
// moves on. On failure the page and m_point stay as they are, so the same step can be sent again.
void CGRangeScreen::OnCalibrate() {
    CStepHost* host = Host();
    CGCalibDocument* document = Document();
    if (!host || !document) return;
    // The status box stays up through the request, the change of page and any failure message;
    // every path from here on reaches HideStatus.
    host->ShowStatus(IDS_CALIBRATING);
    if (SendStep(document))
        GoOn();
    else
        CGCalibDocument::ShowMessage(kMessageCalibrateFailed);
    // Asked after success and failure alike, and before the status box goes.
    document->ReportLostConnection();
    host->HideStatus();
    // Comes last because GoOn may have selected and filled another page, which is painted here.
    if (CGSelector* selector = host->GetSelector()) selector->Refresh();
}

void CGRangeScreen::SetTitle(UINT textId, const StepFacts& facts) {
    Child(kStepTitleId)->SetText(FormatStepText(textId, facts).c_str());
}

void CGRangeScreen::SetExplanation(UINT textId, const StepFacts& facts) {
    Child(kStepExplanationId)->SetText(FormatStepText(textId, facts).c_str());
}

// One icon serves every point of a page; only its picture and mask are exchanged, so its place
// above or below the other gadgets does not change.
void CGRangeScreen::SetPicture(UINT imageId, UINT maskId) {
    m_picture->SetPictures(imageId, maskId);
}

void CGRangeScreen::SetLabel(int index, UINT textId, POINT place, int alignment, int width,
                             int height) {
    CGPrimitive* label = Child(kFirstValueLabelId + index);
    // An index beyond the labels the layout asked for is ignored.
    if (!label) return;
    const std::string text = kq::LoadStringText(textId);
    label->SetText(text.c_str());
    // The label stays at its place and grows to the right until the whole
    // value fits: a right-aligned text wider than its box would lose its
    // first digits ("117.154 ohm" read "7.154 ohm").
    const int fitted = std::max(width, ValueTextWidth(label, text) + 2 * kValueTextMargin);
    // For a requested width of 125, a text 130 wide gives 130 + 2 * 2 = 134, while a text 90 wide
    // leaves the box at 125.
    label->SetPositionAndSize(place.x, place.y, fitted, height);
    label->SetAlignment(alignment);
    label->SetState(GS_ACTIVE);
}

// An empty path clears the arrow and hides it, which is how a set-up removes an arrow left from
// the previous point. Fewer than two points make no line, so they hide it too.
void CGRangeScreen::SetArrow(int index, const ArrowPath& path) {
    auto* arrow = dynamic_cast<CGPolyLineArrow*>(Child(kFirstArrowId + index));
    if (!arrow) return;
    arrow->SetPoints(path.count, path.count ? path.points.data() : nullptr);
    arrow->ArrangeChildren();
    arrow->SetState(path.count >= 2 ? DWORD{GS_VISIBLE} : DWORD{0});
}

// An id of 0 leaves the help text as it is. The second button exists only on the pages of a second
// step.
void CGRangeScreen::SetBackHelp(UINT backHelp, UINT firstStepHelp) {
    if (m_backButton && backHelp) m_backButton->SetHelpTextFromResource(backHelp);
    if (m_firstStepButton && firstStepHelp)
        m_firstStepButton->SetHelpTextFromResource(firstStepHelp);
}

// ---- Kind 0 -----------------------------------------------------------------------------------

CGKind0StepScreen::CGKind0StepScreen(CGCore* parent, const RangePageLayout& layout, int step)
    : CGRangeScreen(parent, layout), m_step(step) {}

// Fills the page for either step; m_step picks the title, the explanation and the input value.
// m_point takes slot, kind, channel, range, variant and counter in that order, and SendStep and
// GoOn read it later.
void CGKind0StepScreen::SetupStep(int slot, int channel, int range) {
    m_point = {slot, 0, channel, range, 0, 0};
    StepFacts facts;
    facts.rangeName = RangeName(range);
    facts.slot = slot;
    facts.channel = channel;
    facts.input = kq::LoadStringText(Kind0Input(m_step, range));
    SetTitle(m_step == 0 ? 400 : 401, facts);
    SetExplanation(m_step == 0 ? 471 : 470, facts);
    SetLabel(0, Kind0Input(m_step, range), Kind0Label(channel));
    // The third wire only for the resistance ranges.
    for (int a = 0; a < 3; ++a)
        SetArrow(a, a < 2 || range >= 8 ? Kind0Arrow(channel, a) : ArrowPath{});
    SetPicture(IDB_KIND0, IDB_KIND0_MASK);
}

// The last three arguments are the counter, the adjust flag and the step. This kind has no counter
// and sends 0 for the first two.
int CGKind0StepScreen::SendStep(CGCalibDocument* document) {
    return document->Calibrate(m_point.slot, m_point.channel, m_point.range, 0, 0, m_step);
}

CGKQ410R21ScnRng00::CGKQ410R21ScnRng00(CGCore* parent)
    : CGKind0StepScreen(parent, {6, kKind0ModulePage, -1, 0, 145, 1, 3, false, false, 436, 0}, 0) {}

// Hands the same point to the second page, whose own m_step of 1 makes the difference in texts and
// request. The module screen is told only after that second step.
void CGKQ410R21ScnRng00::GoOn() {
    if (auto* next = dynamic_cast<CGKQ410R21ScnRng01*>(SelectPage(7)))
        next->SetupStep(m_point.slot, m_point.channel, m_point.range);
}

CGKQ410R21ScnRng01::CGKQ410R21ScnRng01(CGCore* parent)
    : CGKind0StepScreen(parent, {7, kKind0ModulePage, 6, 0, 145, 1, 3, false, false, 436, 437}, 1) {
}

void CGKQ410R21ScnRng01::GoOn() {
    ReturnToModule(0, m_point.channel, m_point.range);
}

// ---- Kinds 1, 2 and 7 -------------------------------------------------------------------------

namespace {

// Turns the two input text ids into strings and keeps the channel numbers, so that one text
// template can name both inputs and where each is connected.
StepFacts TwoInputFacts(std::string rangeName, int slot, const TwoInputs& inputs) {
    StepFacts facts;
    facts.rangeName = std::move(rangeName);
    facts.slot = slot;
    facts.input1 = kq::LoadStringText(inputs.input1);
    facts.channel1 = inputs.channel1;
    facts.input2 = kq::LoadStringText(inputs.input2);
    facts.channel2 = inputs.channel2;
    return facts;
}

} // namespace

CGKQ410T37ScnRng::CGKQ410T37ScnRng(CGCore* parent)
    : CGRangeScreen(parent,
                    {8, kKind1ModulePage, -1, kStepPictureId, 145, 2, 6, false, false, 438, 0}) {}

// The range decides the two inputs and the figure; the variant decides the picture and, together
// with the figure, where labels and arrows lie. The variant affects the display only and is not
// part of the request.
void CGKQ410T37ScnRng::SetupStep(int slot, int variant, int range) {
    m_point = {slot, 1, 0, range, variant, 0};
    const TwoInputs inputs = Kind1Inputs(range);
    const StepFacts facts = TwoInputFacts(RangeName(range), slot, inputs);
    SetTitle(402, facts);
    SetExplanation(472, facts);
    const std::array<POINT, 2> labels = Kind1Labels(variant, inputs.figure);
    SetLabel(0, inputs.input1, labels[0]);
    SetLabel(1, inputs.input2, labels[1]);
    for (int a = 0; a < 6; ++a)
        SetArrow(a, Kind1Arrow(variant, inputs.figure, a));
    if (variant != 0)
        SetPicture(IDB_INPUTS, IDB_SHARED_MASK);
    else
        SetPicture(IDB_INPUTS_VARIANT0, IDB_INPUTS_VARIANT0_MASK);
}

// The request names slot and range and leaves the channel at 0; the two channels on the page only
// tell the user where to connect the inputs.
int CGKQ410T37ScnRng::SendStep(CGCalibDocument* document) {
    return document->Calibrate(m_point.slot, 0, m_point.range, 0, 0, 0);
}

void CGKQ410T37ScnRng::GoOn() {
    ReturnToModule(1, 0, m_point.range);
}

CGKQ410T3KT52ScnRng::CGKQ410T3KT52ScnRng(CGCore* parent)
    : CGRangeScreen(parent,
                    {9, kKind2ModulePage, -1, kStepPictureId, 145, 2, 8, false, false, 439, 0}) {}

// Works as for kind 1 but without variants, so the picture is fixed and the figure alone places
// the two labels and eight arrows.
void CGKQ410T3KT52ScnRng::SetupStep(int slot, int range) {
    m_point = {slot, 2, 0, range, 0, 0};
    const TwoInputs inputs = Kind2Inputs(range);
    const StepFacts facts = TwoInputFacts(RangeName(range), slot, inputs);
    SetTitle(403, facts);
    SetExplanation(474, facts);
    const std::array<POINT, 2> labels = Kind2Labels(inputs.figure);
    SetLabel(0, inputs.input1, labels[0]);
    SetLabel(1, inputs.input2, labels[1]);
    for (int a = 0; a < 8; ++a)
        SetArrow(a, Kind2Arrow(inputs.figure, a));
    SetPicture(IDB_INPUTS, IDB_SHARED_MASK);
}

int CGKQ410T3KT52ScnRng::SendStep(CGCalibDocument* document) {
    return document->Calibrate(m_point.slot, 0, m_point.range, 0, 0, 0);
}

void CGKQ410T3KT52ScnRng::GoOn() {
    ReturnToModule(2, 0, m_point.range);
}

CGKQ410P85ScnRng::CGKQ410P85ScnRng(CGCore* parent)
    : CGRangeScreen(parent,
                    {15, kKind7ModulePage, -1, kStepPictureId, 215, 2, 6, false, false, 448, 0}) {}

void CGKQ410P85ScnRng::SetupStep(int slot, int variant, int range) {
    // A range outside 0 to 7 is pulled to the nearer end, 9 becoming 7, before it is stored. The
    // request and the return to the module screen therefore use the same range as the page shows.
    range = std::clamp(range, 0, 7);
    m_point = {slot, 7, 0, range, variant, 0};
    // This kind shares its input values with kind 1, so a change to Kind1Inputs changes both. Its
    // labels and arrows depend on the variant alone and ignore the figure.
    const TwoInputs inputs = Kind1Inputs(range);
    const StepFacts facts = TwoInputFacts(RangeName(range), slot, inputs);
    SetTitle(412, facts);
    SetExplanation(483, facts);
    const std::array<POINT, 2> labels = Kind7Labels(variant);
    SetLabel(0, inputs.input1, labels[0], GA_LEFT, 125);
    SetLabel(1, inputs.input2, labels[1], GA_LEFT, 125);
    // The layout makes six arrows, but only 0 to 3 have a path here; 4 and 5 are given an empty
    // one and stay hidden.
    for (int a = 0; a < 6; ++a)
        SetArrow(a, a < 4 ? Kind7Arrow(variant, a) : ArrowPath{});
    if (variant != 0)
        SetPicture(IDB_KIND7, IDB_KIND7_MASK);
    else
        SetPicture(IDB_KIND7_VARIANT0, IDB_KIND7_VARIANT0_MASK);
}

int CGKQ410P85ScnRng::SendStep(CGCalibDocument* document) {
    return document->Calibrate(m_point.slot, 0, m_point.range, 0, 0, 0);
}

void CGKQ410P85ScnRng::GoOn() {
    ReturnToModule(7, 0, m_point.range);
}

// ---- Kinds 3-5 --------------------------------------------------------------------------------

CGStrainStepScreen::CGStrainStepScreen(CGCore* parent, const RangePageLayout& layout, int step)
    : CGRangeScreen(parent, layout), m_step(step) {}

// One pair of pages serves kinds 3, 4 and 5, and what differs between them comes from StrainOf.
void CGStrainStepScreen::SetupStep(int slot, int kind, int range) {
    // Clamped before the table is read and before m_point is filled, so the second step and the
    // return to the module screen get the same kind.
    kind = std::clamp(kind, 3, 5);
    m_point = {slot, kind, 0, range, 0, 0};
    const StrainKind& s = StrainOf(kind);
    StepFacts facts;
    facts.rangeName = RangeName(range);
    facts.slot = slot;
    facts.input = kq::LoadStringText(StrainInput(m_step, range));
    SetTitle(s.title[m_step], facts);
    SetExplanation(s.text[m_step], facts);
    // The three 120 ohm arms, then the input.
    for (int i = 0; i < 3; ++i)
        SetLabel(i, IDS_INPUT_120_OHM, s.labels[i], GA_LEFT, 48, 13);
    SetLabel(3, StrainInput(m_step, range), s.labels[3], s.inputAlignment, 48, 13);
    for (int a = 0; a < 7; ++a)
        SetArrow(a, StrainArrow(kind, a));
    // Set on every set-up in both directions, because the page may have shown another kind before.
    Child(kBridgePictureId)->SetState(s.bridge ? DWORD{GS_VISIBLE} : DWORD{0});
    SetPicture(s.image, IDB_SHARED_MASK);
    // The help texts depend on the kind, so they are replaced at each set-up. The first step has
    // no button back to a first step and passes 0 for it.
    SetBackHelp(s.backHelp[0], m_step == 0 ? 0 : s.backHelp[1]);
}

// The kind is not sent; the request holds slot, range and step.
int CGStrainStepScreen::SendStep(CGCalibDocument* document) {
    return document->Calibrate(m_point.slot, 0, m_point.range, 0, 0, m_step);
}

CGKQ412T19ScnRng00::CGKQ412T19ScnRng00(CGCore* parent)
    : CGStrainStepScreen(
          parent, {10, kStrainModulePage, -1, kStepPictureId, 145, 4, 7, false, true, 440, 0}, 0) {}

void CGKQ412T19ScnRng00::GoOn() {
    if (auto* next = dynamic_cast<CGKQ412T19ScnRng01*>(SelectPage(11)))
        next->SetupStep(m_point.slot, m_point.kind, m_point.range);
}

CGKQ412T19ScnRng01::CGKQ412T19ScnRng01(CGCore* parent)
    : CGStrainStepScreen(
          parent, {11, kStrainModulePage, 10, kStepPictureId, 145, 4, 7, false, true, 440, 441},
          1) {}

void CGKQ412T19ScnRng01::GoOn() {
    ReturnToModule(m_point.kind, 0, m_point.range);
}

// ---- Kind 6 -----------------------------------------------------------------------------------

CGOutputStepScreen::CGOutputStepScreen(CGCore* parent, const RangePageLayout& layout, int step,
                                       int minimum, int maximum, int initial)
    : CGRangeScreen(parent, layout), m_step(step) {
    CGOutputStepScreen* self = this;
    new CGLabel(this, 0, GS_ACTIVE, 370, 346, 95, 20, 0, 0, GA_LEFT, kText, 12, 0,
                static_cast<UINT>(IDS_COUNTER_VALUE));
    auto* counter = new CGIntValue(this, kCounterId, GS_ACTIVE, 468, 346, 80, 20, 2, kText, kWhite,
                                   GA_RIGHT, 12, 5, minimum, maximum, initial);
    // Every change reported by the counter gadget moves the unit's output at once. The two arrow
    // buttons below end up here as well, since OnStepCounter fires the same event.
    counter->AddCallback(
        GEV_CHANGED,
        [](CGPrimitive*, int, void* d) { ScreenOf<CGOutputStepScreen>(d)->OnCounterChanged(); },
        sizeof self, &self);
    (new CGUpButton(this, 0, GS_ACTIVE, 549, 346, 20, 20))
        ->AddCallback(
            GEV_CLICKED,
            [](CGPrimitive*, int, void* d) { ScreenOf<CGOutputStepScreen>(d)->OnStepCounter(1); },
            sizeof self, &self);
    (new CGDownButton(this, 0, GS_ACTIVE, 570, 346, 20, 20))
        ->AddCallback(
            GEV_CLICKED,
            [](CGPrimitive*, int, void* d) { ScreenOf<CGOutputStepScreen>(d)->OnStepCounter(-1); },
            sizeof self, &self);
}

CGIntValue* CGOutputStepScreen::CounterGadget() {
    return dynamic_cast<CGIntValue*>(FindChildById(kCounterId));
}

int CGOutputStepScreen::Counter() {
    int value = 0;
    CounterGadget()->GetIntValue(value);
    return value;
}

// The counter in m_point is left at 0 by the set-up, so the current value is taken from the
// gadget.
CalibPoint CGOutputStepScreen::GetStep() {
    CalibPoint point = m_point;
    point.counter = Counter();
    return point;
}

// Fills the page only and sends nothing. The counter goes into the gadget and not into m_point, so
// later requests read what the gadget then shows.
void CGOutputStepScreen::SetupStep(int slot, int channel, int counter) {
    channel = std::clamp(channel, 0, kModuleChannels - 1);
    m_point = {slot, kOutputModuleKind, channel, 0, 0, 0};
    CounterGadget()->SetIntValue(counter);
    StepFacts facts;
    facts.slot = slot;
    facts.channel = channel;
    SetTitle(m_step == 0 ? 410 : 411, facts);
    SetExplanation(m_step == 0 ? 479 : 480, facts);
    SetLabel(0, m_step == 0 ? IDS_INPUT_0V : IDS_INPUT_10V, OutputLabel(channel));
    for (int a = 0; a < 2; ++a)
        SetArrow(a, OutputArrow(channel, a));
    SetPicture(IDB_OUTPUT, IDB_SHARED_MASK);
}

// Starts the step from the counter the document holds for this slot, channel and step; the counter
// inside the given point is ignored.
void CGOutputStepScreen::SetUpStep(const CalibPoint& p) {
    const CGCalibDocument* document = Document();
    int stored = 0;
    // Slot and channel are checked here because they index the stored counters before SetupStep
    // clamps the channel. Outside the limits the starting value is 0.
    if (document && p.slot >= 0 && p.slot < kModuleSlots && p.channel >= 0 &&
        p.channel < kModuleChannels)
        stored = document->GetUnitInfo().modules[p.slot].counters[p.channel][m_step];
    SetupStep(p.slot, p.channel, stored);
    // Has to follow SetupStep, as it reads m_point and the gadget. It brings the unit's output to
    // the counter now shown.
    Adjust();
}

void CGOutputStepScreen::Adjust() {
    // An adjust request only moves the unit's output; a refusal is not
    // reported and changes nothing.
    if (CGCalibDocument* document = Document())
        document->Calibrate(m_point.slot, m_point.channel, 0, Counter(), 1, m_step);
}

void CGOutputStepScreen::OnCounterChanged() {
    Adjust();
}

// The new value is put into the gadget first and the change event is fired last, because Adjust
// reads the counter back from the gadget. At 30000, a delta of 1 asks the gadget for 30001.
void CGOutputStepScreen::OnStepCounter(int delta) {
    CGIntValue* counter = CounterGadget();
    counter->SetIntValue(Counter() + delta);
    counter->Refresh();
    counter->FireCallback(GEV_CHANGED);
}

// Differs from Adjust only in the flag, 0 instead of 1, and in that OnCalibrate acts on the
// result.
int CGOutputStepScreen::SendStep(CGCalibDocument* document) {
    return document->Calibrate(m_point.slot, m_point.channel, 0, Counter(), 0, m_step);
}

CGKQ420RZCScnRng00::CGKQ420RZCScnRng00(CGCore* parent)
    : CGOutputStepScreen(parent, {12, kOutputModulePage, -1, 0, 145, 1, 2, true, false, 446, 0}, 0,
                         28000, 32000, 30000) {}

void CGKQ420RZCScnRng00::GoOn() {
    // The 10 V step starts from the channel's stored 10 V counter.
    if (auto* next = dynamic_cast<CGKQ420RZCScnRng01*>(SelectPage(13))) next->SetUpStep(m_point);
}

CGKQ420RZCScnRng01::CGKQ420RZCScnRng01(CGCore* parent)
    : CGOutputStepScreen(parent, {13, kOutputModulePage, 12, 0, 145, 1, 2, true, false, 446, 447},
                         1, 48000, 52000, 50000) {}

void CGKQ420RZCScnRng01::GoOn() {
    ReturnToModule(kOutputModuleKind, m_point.channel, 0);
}

// Selecting the page is not enough here: this step's adjust requests have moved the unit's output.
// Setting the first step up again reloads its stored counter and sends an adjust request for it.
void CGKQ420RZCScnRng01::BackToFirstStep() {
    if (auto* first = dynamic_cast<CGKQ420RZCScnRng00*>(SelectPage(12))) first->SetUpStep(m_point);
}
