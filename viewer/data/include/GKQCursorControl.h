// The gadget tree of the Control window: the root, the list of scan-group
// panels and one panel per scan group (FIFO) with the data numbers, times
// and channel values under cursors A and B of the active data document.
#pragma once

#include "GKQVWControlGadgets.h"

#include "gadget/GFifoController.h"
#include "gadget/GGroup.h"
#include "gadget/GRoot.h"

#include <array>

class CGKQDocument;
class CGKQGroupData;
class CGSheet;
class CGSChannelLine;

namespace kqcontrol {
constexpr COLORREF kPanelBackground = 0x02F4FAFC;
constexpr int kListId = 1264;
constexpr int kPanelId = 1265;
constexpr int kSheetId = 1266;
constexpr int kCursorAHeaderId = 1267;
constexpr int kCursorBHeaderId = 1268;
constexpr int kDifferenceHeaderId = 1269;
constexpr int kDataNoHeaderId = 1270;
constexpr int kTimeHeaderId = 1271;
constexpr int kFifos = 4;
// The display-format word's time mode.
constexpr DWORD kTimeModeMask = 0x30000, kAbsoluteTime = 0x10000, kRelativeTime = 0x20000;

// The status of "Value B - Value A" from the statuses at A and at B.
int DifferenceStatus(int statusA, int statusB);
// The panel font height: 14, 12 in the Japanese build.
int ControlFontHeight();
} // namespace kqcontrol

// One scan group's panel.
class CGKQCursorControl : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    CGKQCursorControl(CGCore* parent, int fifo);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnNotify(int code, void* data) override;
    void ArrangePrintChildren(int scale) override;

    // The panel's height as printed before scaling: the rows that carry
    // numbers and the sheet's shown rows.
    int PrintPanelHeight();

    int GetFifo() const { return m_fifo; }
    CGKQDocument* GetDocument() const { return m_document; }
    CGSheet* GetSheet() const { return m_sheet; }
    CGSChannelLine* GetChannelLine() const { return m_line; }
    CGKQVWSAlarmDigitals* GetValueA() const { return m_valueA; }
    CGKQVWSAlarmDigitals* GetValueB() const { return m_valueB; }
    CGKQVWSDigitals* GetDifference() const { return m_difference; }
    CGKQVWDigitalVolume* GetNumberA() const { return m_numberA; }
    CGKQVWDigitalVolume* GetNumberB() const { return m_numberB; }
    CGKQVWIntDigital* GetNumberDifference() const { return m_numberDifference; }
    CGTimeLabelManager* GetTimeA() const { return m_timeA; }
    CGTimeLabelManager* GetTimeB() const { return m_timeB; }
    CGKQVWSpanLabel* GetTimeDifference() const { return m_timeDifference; }

    // The current display group of a document when its index names one of
    // the 50 groups; null otherwise.
    static CGKQGroupData* CurrentGroupOf(CGKQDocument* document);

private:
    std::array<CGSDigitals*, 3> ValueColumns() const;
    void Build();
    void RefreshAll();
    void RefreshNumbers();
    // The group slots of this panel's pane that show a channel, in slot
    // order.
    int CollectShownSlots(CGKQGroupData* group, const LONG* record, int* slots);
    static void OnNumberChanged(CGPrimitive* gadget, int eventId, void* data);

    CGSheet* m_sheet = nullptr;
    CGSChannelLine* m_line = nullptr;
    CGKQVWSAlarmDigitals* m_valueA = nullptr;
    CGKQVWSAlarmDigitals* m_valueB = nullptr;
    CGKQVWSDigitals* m_difference = nullptr;
    CGTimeLabelManager* m_timeA = nullptr;
    CGTimeLabelManager* m_timeB = nullptr;
    CGKQVWSpanLabel* m_timeDifference = nullptr;
    CGKQVWDigitalVolume* m_numberA = nullptr;
    CGKQVWDigitalVolume* m_numberB = nullptr;
    CGKQVWIntDigital* m_numberDifference = nullptr;
    CGKQVWButtonLabel* m_timeHeader = nullptr;
    CGKQVWButtonLabel* m_cursorAHeader = nullptr;
    CGKQVWButtonLabel* m_differenceHeader = nullptr;
    CGKQDocument* m_document = nullptr;
    int m_fontHeight;
    int m_fifo;
};

// The list of the four panels: at most two columns of the shown ones.
class CGCDlgFifoController : public CGFifoController {
    GADGET_DECLARE_CLASS()

public:
    explicit CGCDlgFifoController(CGCore* parent);

    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;
    void ScaleChildrenPrintSize(int scale) override;
    void GetPrintExtent(int& width, int& height);
    CGKQCursorControl* Panel(int fifo) const;
};

// The Control window's root: its caption, size and back buffer follow the
// data document's notifications.
class CGKQCursorRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    CGKQCursorRoot(CGCore* parent, CWnd* window);

    // The value list with its four hidden panels, arranged.
    void BuildTree();
    void OnNotify(int code, void* data) override;
    // The value list's print size after the print arrangement; 0 and 0
    // without the list.
    void GetPanelExtent(int& width, int& height);
    CGCDlgFifoController* GetList() const;
    // The client size of the window when no panel is shown.
    static CSize EmptyClientSize();
};
