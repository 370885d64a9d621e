// The module screens: one calibratable module's slot, serial number and
// calibration times, and a grid of its calibration points (a column per
// channel, a row per range) in which a point calibrated but not yet written
// carries a mark. ">>" goes on to the step screen of the chosen point, "<<"
// back to the unit information screen.
#pragma once

#include "CalibScreens.h"
#include "StepPages.h"

#include <optional>
#include <vector>

class CGComboBox;
class CGSValIconButtons;

// "%04d/%02d/%02d %02d:%02d:%02d" in local time; dashes when negative.
std::string FormatCalibrationTime(int32_t seconds);

struct ModuleScreenLayout {
    int firstKind;
    int lastKind;
    int page;
    UINT titleId;
    int channels;
    std::vector<UINT> rangeIds;
    CRect grid; // x, y, right, bottom
    CPoint channelChooser; // x < 0: none
    CPoint rangeChooser;   // x < 0: none
    int nextPage;          // the step page ">>" selects
};

class CGModuleScreen : public CGGroup, public CModulePage, public CStepModule {
    GADGET_DECLARE_CLASS()

public:
    CGModuleScreen(CGCore* parent, const ModuleScreenLayout& layout);

    void Draw(CDC* dc) override;

    void ShowModule(int slot, const ModuleEntry& entry) override;
    UINT RangeNameId(int range) const override;
    void ReturnFromStep(int slot, int kind, int channel, int range) override;
    void ShowPending(const ModuleEntry& entry);
    // The next free (enabled and not pending) point from the given one.
    std::pair<int, int> FindNextPoint(int channel, int range);
    void SetPoint(int slot, int kind, int channel, int range);
    // Empty when a chooser has no current item.
    std::optional<CalibPoint> GetPoint();

    void OnRangeChosen();
    void OnChannelChosen();
    void OnColumnClicked(int channel);
    void OnNext();

    CGSValIconButtons* Column(int channel);
    const ModuleScreenLayout& Layout() const { return m_layout; }

protected:
    CGCalibDocument* Document();
    void SelectOnly(int channel, int row);

    ModuleScreenLayout m_layout;
    int m_kind;
};

// The screens of the kind groups: 0, 1, 2, 3-5, 6 and 7.
class CGKQ410R21Screen : public CGModuleScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410R21Screen(CGCore* parent);
};

class CGKQ410T37Screen : public CGModuleScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410T37Screen(CGCore* parent);
};

class CGKQ410T3KT52Screen : public CGModuleScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410T3KT52Screen(CGCore* parent);
};

class CGKQ412T19Screen : public CGModuleScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ412T19Screen(CGCore* parent);
};

class CGKQ420RZCScreen : public CGModuleScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ420RZCScreen(CGCore* parent);
};

class CGKQ410P85Screen : public CGModuleScreen {
    GADGET_DECLARE_CLASS()

public:
    explicit CGKQ410P85Screen(CGCore* parent);
};
