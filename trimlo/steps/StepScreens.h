// The calibration step screens: one page per step of a calibration point.
// Each tells the user which value to connect to which channel, shows the
// connection picture with the value labels and arrows, and sends the step
// to the unit on "Calibrate": after a good step the next step's page, or
// after the last one the module screen with the point marked; after a
// failed one message 4702 and the page stays. The output module's pages
// let the user move the unit's output with a counter until it reads 0 V,
// then 10 V.
#pragma once

#include "StepPages.h"
#include "StepTables.h"
#include "StepText.h"

#include "gadget/GGroup.h"

class CGIntValue;
class CGIcon;

// Gadget ids of a step page.
constexpr int kStepTitleId = 1224;
constexpr int kStepExplanationId = 1324;
constexpr int kStepPictureId = 1237;
constexpr int kBridgePictureId = 1238;
constexpr int kFirstValueLabelId = 1254;
constexpr int kCounterId = 1263;
constexpr int kFirstArrowId = 1325;

struct RangePageLayout {
    int page;
    int modulePage;
    int firstStepPage; // -1 on first and only steps
    UINT pictureId;    // kStepPictureId or 0
    int pictureWidth;
    int labels;
    int arrows;
    bool counter;       // the output module's counter, up and down
    bool bridge;        // the bridge box picture
    UINT backHelp;      // the module screen's back button
    UINT firstStepHelp; // "<<" to the first step
};

class CGRangeScreen : public CGGroup, public CStepPage {
    GADGET_DECLARE_CLASS()

public:
    CGRangeScreen(CGCore* parent, const RangePageLayout& layout);

    void Draw(CDC* dc) override;

    // "Calibrate": the status box, the step sent, then on success the next
    // page and on failure message 4702.
    void OnCalibrate();
    // The point the page was last set up for.
    const CalibPoint& GetStep() const { return m_point; }
    const RangePageLayout& Layout() const { return m_layout; }

protected:
    // The step as the document's Calibrate; 1 when the unit accepted it.
    virtual int SendStep(CGCalibDocument* document) = 0;
    // After an accepted step.
    virtual void GoOn() = 0;
    // "<<" on a second step.
    virtual void BackToFirstStep();

    CStepHost* Host();
    CGCalibDocument* Document();
    CGPrimitive* Child(int id);
    // The page after the selector has selected it.
    CGPrimitive* SelectPage(int page);
    // The module screen after the last step: marks read again, the next point.
    void ReturnToModule(int kind, int channel, int range);
    std::string RangeName(int range);

    void SetTitle(UINT textId, const StepFacts& facts);
    void SetExplanation(UINT textId, const StepFacts& facts);
    void SetPicture(UINT imageId, UINT maskId);
    // Label i shows the string at the place (130 x 20 unless a size is given).
    void SetLabel(int index, UINT textId, POINT place, int alignment = 1, int width = 130,
                  int height = 20);
    void SetArrow(int index, const ArrowPath& path);
    void SetBackHelp(UINT backHelp, UINT firstStepHelp);

    RangePageLayout m_layout;
    CalibPoint m_point;
    CGIcon* m_picture = nullptr;
    CGPrimitive* m_backButton = nullptr;
    CGPrimitive* m_firstStepButton = nullptr;
};

// Kind 0: a range in two steps on one channel, the first (page 6) and the
// second (page 7).
class CGKind0StepScreen : public CGRangeScreen {
    GADGET_DECLARE_CLASS()

public:
    CGKind0StepScreen(CGCore* parent, const RangePageLayout& layout, int step);
    void SetupStep(int slot, int channel, int range);
    void SetUpStep(const CalibPoint& p) override { SetupStep(p.slot, p.channel, p.range); }

protected:
    int SendStep(CGCalibDocument* document) override;
    int m_step;
};

class CGKQ410R21ScnRng00 : public CGKind0StepScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410R21ScnRng00(CGCore* parent);

protected:
    void GoOn() override;
};

class CGKQ410R21ScnRng01 : public CGKind0StepScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410R21ScnRng01(CGCore* parent);

protected:
    void GoOn() override;
};

// Kind 1 (page 8): two values at once.
class CGKQ410T37ScnRng : public CGRangeScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410T37ScnRng(CGCore* parent);
    void SetupStep(int slot, int variant, int range);
    void SetUpStep(const CalibPoint& p) override { SetupStep(p.slot, p.variant, p.range); }

protected:
    int SendStep(CGCalibDocument* document) override;
    void GoOn() override;
};

// Kind 2 (page 9): two values at once.
class CGKQ410T3KT52ScnRng : public CGRangeScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410T3KT52ScnRng(CGCore* parent);
    void SetupStep(int slot, int range);
    void SetUpStep(const CalibPoint& p) override { SetupStep(p.slot, p.range); }

protected:
    int SendStep(CGCalibDocument* document) override;
    void GoOn() override;
};

// Kinds 3-5: a strain range in two steps, the first (page 10) and the
// second (page 11).
class CGStrainStepScreen : public CGRangeScreen {
    GADGET_DECLARE_CLASS()

public:
    CGStrainStepScreen(CGCore* parent, const RangePageLayout& layout, int step);
    void SetupStep(int slot, int kind, int range);
    void SetUpStep(const CalibPoint& p) override { SetupStep(p.slot, p.kind, p.range); }

protected:
    int SendStep(CGCalibDocument* document) override;
    int m_step;
};

class CGKQ412T19ScnRng00 : public CGStrainStepScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ412T19ScnRng00(CGCore* parent);

protected:
    void GoOn() override;
};

class CGKQ412T19ScnRng01 : public CGStrainStepScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ412T19ScnRng01(CGCore* parent);

protected:
    void GoOn() override;
};

// Kind 6, the 0 V step (page 12) and the 10 V step (page 13): the counter
// the unit outputs with, typed or stepped with the up and down buttons.
// Every adjust request carries the counter the page shows, that is, within
// the counter's limits.
class CGOutputStepScreen : public CGRangeScreen {
    GADGET_DECLARE_CLASS()

public:
    CGOutputStepScreen(CGCore* parent, const RangePageLayout& layout, int step, int minimum,
                       int maximum, int initial);
    // The counter is taken within the page's limits.
    void SetupStep(int slot, int channel, int counter);
    // From the module screen: the channel's stored 0 V counter, then the
    // unit is asked to output with the counter shown.
    void SetUpStep(const CalibPoint& p) override;
    // The unit outputs with the counter shown; the result is not reported.
    void Adjust();
    void OnCounterChanged();
    void OnStepCounter(int delta);
    int Counter();
    CGIntValue* CounterGadget();
    CalibPoint GetStep();

protected:
    int SendStep(CGCalibDocument* document) override;
    int m_step;
};

class CGKQ420RZCScnRng00 : public CGOutputStepScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ420RZCScnRng00(CGCore* parent);

protected:
    void GoOn() override;
};

class CGKQ420RZCScnRng01 : public CGOutputStepScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ420RZCScnRng01(CGCore* parent);

protected:
    void GoOn() override;
    void BackToFirstStep() override;
};

// Kind 7 (page 15): two values at once.
class CGKQ410P85ScnRng : public CGRangeScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410P85ScnRng(CGCore* parent);
    void SetupStep(int slot, int variant, int range);
    void SetUpStep(const CalibPoint& p) override { SetupStep(p.slot, p.variant, p.range); }

protected:
    int SendStep(CGCalibDocument* document) override;
    void GoOn() override;
};
