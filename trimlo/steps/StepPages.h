// What the calibration step pages and the screens around them offer each
// other: the point a module screen hands on with ">>", the step page's
// set-up, the root's status box and page selector, and the module screen's
// range names and return after the last step of a point.
#pragma once

#include "platform/WinTypes.h"

class CGSelector;
class CGCalibDocument;

// A calibration point as the step screens take it.
struct CalibPoint {
    int slot = 0;
    int kind = 0;
    int channel = 0;
    int range = 0;
    int variant = 0;
    int counter = 0; // the output module's steps: the counter shown
};

// A step screen's set-up, reached by ">>".
class CStepPage {
public:
    virtual ~CStepPage() = default;
    virtual void SetUpStep(const CalibPoint& point) = 0;
};

// The root the step pages live in.
class CStepHost {
public:
    virtual ~CStepHost() = default;
    virtual void ShowStatus(UINT textId) = 0;
    virtual void HideStatus() = 0;
    virtual CGSelector* GetSelector() const = 0;
    virtual CGCalibDocument* GetDocument() const = 0;
};

// A module screen as its step pages see it: the names of its ranges, and
// the return after a point's last step, where its marks are read again and
// the selection moves on to the next point still to calibrate from the one
// just done.
class CStepModule {
public:
    virtual ~CStepModule() = default;
    // 0 outside the screen's ranges.
    virtual UINT RangeNameId(int range) const = 0;
    virtual void ReturnFromStep(int slot, int kind, int channel, int range) = 0;
};
