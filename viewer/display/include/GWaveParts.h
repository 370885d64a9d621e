// The parts of a trend pane of the Graph window that sit on the graph
// library: the trend graph (CGWaveform, CGKQWaveform), the control strip on
// its left (CGWaveControl, CGKQWaveControl) with the axis box and the channel
// check boxes, and the alarm strip of one alarm level (CGKQVWAlarm).
//
// Each part follows the record of its pane in the current display group of
// the data document: the "refresh" operations read that record and the
// channel display settings of its group slots.
#pragma once

#include "GAlarm.h"
#include "GAxisSelector.h"
#include "GTrendGraph.h"

#include "GKQGroupData.h"
#include "GKQRootRecords.h"

#include "gadget/GGroup.h"

class CGChannelBox;
class CGKQChannelDispSetting;
class CGKQDocument;
class CGRightSpreader;
class CGScale;

// The class record of the trend pane (CGWave), kept here so that the pane's
// parts find their pane by kind without depending on the pane's header. The
// pane class answers it with GADGET_CLASS_WITH_RECORD(g_waveRecord)
// (GKQRootRecords.h); its base record is CGRowColumn's.
extern const GClassRecord g_waveRecord;

// What the parts ask of the trend pane they sit in. The pane that binds to a
// record of the current display group implements it.
class CGPaneRecordSource {
public:
    // Which of the current group's four pane records the pane shows.
    virtual int GetPaneIndex() const = 0;

protected:
    ~CGPaneRecordSource() = default;
};

// The display words of a pane record, after the words the data model's
// pane namespace names.
namespace paneword {
constexpr int kClip = pane::kDisplay1, kShowAlarm = pane::kDisplay1 + 1,
              kZone = pane::kDisplay1 + 2, kZoom = pane::kSelected + 1,
              kCurtain = pane::kColour2 + 1, kStripWidth = pane::kColour2 + 2,
              kGridPattern = pane::kDisplay10;
} // namespace paneword

// The Graph window's font height (labels, tool bar buttons, trend graph,
// trips): 14, and 12 in the Japanese build.
int GraphFontHeight();
// The height of a trend graph's mark strip: 40, and 35 in the Japanese
// build.
int GraphMarkStripHeight();

// The data document of the window a gadget is in (the parent of its root);
// null elsewhere.
CGKQDocument* DocumentOf(CGPrimitive* gadget);
// The nearest trend pane at or above a gadget; null outside every pane.
CGCore* FindPaneOf(CGCore* gadget);
// The record of the pane a gadget sits in, in the document's current
// display group; null outside a pane or without that group.
LONG* FindPaneRecord(CGCore* gadget, CGKQDocument* document);
// The display setting of pane position i of a record: the group slot the
// record names there, or null when the slot number is out of 0..31 (absent
// channel).
CGKQChannelDispSetting* PaneChannel(CGKQDocument* document, const LONG* record, int i);
// The help text "W%02d\nW%02d" of a group slot number (0-based).
void PaneSlotHelpText(LONG slot, CString& out);

// Zone codes of a trend pane.
enum GPaneZone : int {
    PZ_USER = 1,
    PZ_FULL = 2,
    PZ_SLIDE = 3,
    PZ_MULTI = 4,
    PZ_EDIT = 5,
    PZ_AUTO = 6,
};

// The trend graph of a pane: accepts only the axis buttons of its own pane
// and keeps every notification to itself.
class CGWaveform : public CGTrendGraph {
    GADGET_DECLARE_CLASS()

public:
    CGWaveform(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int margin,
               int barWidth, int fontHeight, int sampleCount);

    BOOL CanAcceptDrop(CGPrimitive* source) override;
    void OnNotify(int code, void* data) override;

    // The zone mode, and the value axes' states for it: Multi-Zone shows
    // the axes on the graph whose buttons are active, Auto Zone every axis
    // whose button is active (not enabled), the other zones the selected
    // axis only. Codes outside 1..6 change the mode only.
    void SetZone(int code);
    // The largest step of the table (in falling order) at which every day
    // line of the time axis stays before 2038-01-01 00:00:00 local time; 1
    // when no step above 1 is tried. The axis keeps its zoom.
    int GetMaxZoomStep(const int* table, int count);
};

class CGKQWaveform : public CGWaveform {
    GADGET_DECLARE_CLASS()

public:
    CGKQWaveform(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int margin, int barWidth, int fontHeight, int sampleCount);

    // Re-reads the pane's record and channels (code 4).
    virtual void RefreshFromDocument(CGKQDocument* document);
    // Captions in the document's label mode (codes 5, 6, 7).
    virtual void UpdateAxisLabels(CGKQDocument* document);
    // Alarm strips on or off (code 11).
    virtual void UpdateAlarmDisplay(CGKQDocument* document);
    // The mark strip made again (code 15).
    virtual void RefreshMarks(CGKQDocument* document);
    // Absolute or relative time (code 16).
    virtual void UpdateTimeMode(CGKQDocument* document);
    // The plot's and cursor's sample count (code 2).
    virtual void UpdateSampleCount(CGKQDocument* document);

    void ArrangeChildren() override;
    void ArrangeTree() override;
    void OnNotify(int code, void* data) override;
    void ArrangeYAxes() override;
};

// The control strip: the grey-level scales for the grid and the background
// at the left, the axis selector area, and the handle that drags its right
// edge.
class CGWaveControl : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    // Natural widths below this fix the strip to them; from this on the
    // strip is dragged between the lower and the upper limit.
    static constexpr int kFixedBelow = 55;
    static constexpr int kMinimumWidth = 54;
    static constexpr int kMaximumWidth = 309;

    CGWaveControl(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    void ArrangeChildren() override;
    void ArrangeTree() override;
    void ArrangePrintTree(int scale) override;
    void ArrangePrintChildren(int scale) override;

    // The descendants with ids 1230 and 1231.
    CGAxisBox* GetAxisBox();
    CGChannelBox* GetChannelBox();
    void SetScaleValues(int gridLevel, int backgroundLevel);
    void ShowHandle(int show);

    void SetAxisStocker(CGAxisStocker* stocker) { m_axisStocker = stocker; }
    void SetGridScale(CGScale* scale) { m_gridScale = scale; }
    void SetBackgroundScale(CGScale* scale) { m_backgroundScale = scale; }
    void SetHandle(CGRightSpreader* handle) { m_handle = handle; }
    CGAxisStocker* GetAxisStocker() const { return m_axisStocker; }
    CGScale* GetGridScale() const { return m_gridScale; }
    CGScale* GetBackgroundScale() const { return m_backgroundScale; }
    CGRightSpreader* GetHandle() const { return m_handle; }

protected:
    // The scales, the axis selector area and the handle at the strip's
    // width and height.
    void PlaceParts();

    CGAxisStocker* m_axisStocker = nullptr;
    CGScale* m_gridScale = nullptr;
    CGScale* m_backgroundScale = nullptr;
    CGRightSpreader* m_handle = nullptr;
};

class CGKQWaveControl : public CGWaveControl {
    GADGET_DECLARE_CLASS()

public:
    CGKQWaveControl(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    // Scales, axis buttons, channel checks, state and width from the pane's
    // record (code 4).
    virtual void RefreshFromDocument(CGKQDocument* document);
    // The record's curtain-open word; 0 outside a pane.
    virtual int IsCurtainOpen();
    // The record's control strip width; the current width outside a pane.
    virtual int GetStoredWidth();

    void OnNotify(int code, void* data) override;
};

// The axis box of a pane: accepts only the value axes of its own pane.
class CGKqAxisBox : public CGAxisBox {
    GADGET_DECLARE_CLASS()

public:
    using CGAxisBox::CGAxisBox;

    BOOL CanAcceptDrop(CGPrimitive* source) override;
};

// The row of channel check boxes, as wide as its visible boxes.
class CGChannelBox : public CGRowColumn {
    GADGET_DECLARE_CLASS()

public:
    CGChannelBox(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    void ArrangeChildren() override;
};

// The strip of one alarm level k of a channel (level mask 1 << k).
class CGKQVWAlarm : public CGAlarm {
    GADGET_DECLARE_CLASS()

public:
    CGKQVWAlarm(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                COLORREF colour, CGXAxis* timeAxis, CGChannel* channel, int alarmLevel);

    int IsAlarmOn(long long index) override;
};
