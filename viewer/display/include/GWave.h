// A trend pane of the Graph window: the tool bar area along the top, the
// collapsible control strip at the left, the curtain button that opens and
// closes it, and the trend graph filling the rest. CGWave lays them out and
// forwards the display options; CGKQWave binds the pane to its record of
// the document's current display group, answers the document's
// notifications, keeps the zoom within what the time axis can show and
// follows cursor moves made elsewhere.
#pragma once

#include "GKQRootRecords.h"
#include "GWaveParts.h"

#include "gadget/GGroup.h"

class CGKqToolBarManager;
class CGPullRightButton;
class CGKQDocument;

class CGWave : public CGRowColumn {
    GADGET_CLASS_WITH_RECORD(g_waveRecord)

public:
    CGWave(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void ArrangeTree() override;
    void OnNotify(int code, void* data) override;
    void ArrangePrintTree(int scale) override;
    int GetPageCount(CDC* dc) override;

    virtual void OnRefresh(void* data);
    virtual void OnFormatChanged(void* data);
    virtual void OnSampleCountChanged(void* data);
    virtual void OnNotify3(void* data);
    virtual void OnCursorAChanged(void* data) {}
    virtual void OnCursorBChanged(void* data) {}
    virtual void OnSelectedChannelChanged(void* data);
    virtual void SetGridGrey(int level);
    virtual void SetBackgroundGrey(int level);

    // 1 when the code changed; the zone selector shows the code either way.
    int SetZone(int code);
    void SetShowAlarm(int flag);
    void SetClip(int flag);
    // 0 absolute, 1 relative time.
    void SetTimeMode(int mode);
    void SetSelectedChannel(int position);
    int GetZoom() const;
    void SetZoom(int step);
    int GetMaxZoomStep(const int* table, int count) const;

    void SetToolBarArea(CGKqToolBarManager* area) { m_toolBarArea = area; }
    void SetCurtainButton(CGPullRightButton* button) { m_curtainButton = button; }
    void SetTrendGraph(CGKQWaveform* graph) { m_trendGraph = graph; }
    void SetControlStrip(CGKQWaveControl* strip) { m_controlStrip = strip; }
    CGKqToolBarManager* GetToolBarArea() const { return m_toolBarArea; }
    CGPullRightButton* GetCurtainButton() const { return m_curtainButton; }
    CGKQWaveform* GetTrendGraph() const { return m_trendGraph; }
    CGKQWaveControl* GetControlStrip() const { return m_controlStrip; }
    int GetZone() const { return m_zone; }

    // The selector index of a zone code (-1 for none) and back.
    static int ZoneToButton(int code);
    static int ButtonToZone(int index);

protected:
    CGAxisBox* AxisBox() const;
    // The stored zone code given again to the axis box and the graph.
    void PassZone();
    // The tool bar item of that id, or null.
    CGPrimitive* ToolItem(int id) const;

    CGKqToolBarManager* m_toolBarArea = nullptr;
    CGPullRightButton* m_curtainButton = nullptr;
    CGKQWaveform* m_trendGraph = nullptr;
    CGKQWaveControl* m_controlStrip = nullptr;
    int m_zone = 1;
};

class CGKQWave : public CGWave, public CGPaneRecordSource {
    GADGET_DECLARE_CLASS()

public:
    CGKQWave(CGCore* parent, int id, int paneIndex, DWORD state, int x, int y, int width,
             int height);

    void Draw(CDC* dc) override;
    void ArrangeTree() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnNotify(int code, void* data) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void OnRefresh(void* data) override;
    void OnFormatChanged(void* data) override;
    void OnCursorAChanged(void* data) override;
    void OnCursorBChanged(void* data) override;
    void OnSelectedChannelChanged(void* data) override;

    virtual void UpdateSelectedLook(CGKQDocument* document);

    void SetGrid(int pattern);
    int GetPaneIndex() const override { return m_paneIndex; }
    int GetZoomLimit() const { return m_zoomLimit; }

    // The pane's record in the current group of the document above it, or
    // null without one.
    CGKQDocument* Document();
    LONG* Record();

protected:
    // Centres cursor A (`which` 0) or B (1) when it was moved elsewhere.
    void FollowCursor(CGKQDocument* document, int which);
    void CheckZoom();

    int m_paneIndex;
    int m_zoomLimit = 1;
};

// The data document's notification codes that the Graph window answers.
enum GraphNotification : int {
    GN_SAMPLE_COUNT = 2,
    GN_CODE3 = 3,
    GN_REFRESH = 4,
    GN_LABEL_NUMBER = 5,
    GN_LABEL_COMMENT = 6,
    GN_LABEL_TAG = 7,
    GN_CURSOR_A = 8,
    GN_CURSOR_B = 9,
    GN_CURRENT_GROUP = 10,
    GN_ALARM_DISPLAY = 11,
    GN_SELECTED_CHANNEL = 14,
    GN_MARKS = 15,
    GN_FORMAT = 16,
    GN_SELECTED_PANE = 22,
};

// The tool bar and control strip ids the pane reaches.
enum GraphWindowIds : int {
    IDG_SHOW_ALARM = 1224,
    IDG_ZOOM_IN = 1225,
    IDG_ZOOM_OUT = 1226,
    IDG_ZONE_SELECTOR = 1227,
    IDG_CLIP = 1228,
    IDG_AXIS_BOX = 1230,
    IDG_CHANNEL_BOX = 1231,
    IDG_PANE_CONTAINER = 1232,
    IDG_GRID_SELECTOR = 1233,
    IDG_CURSOR_A_LEFT = 1234,
    IDG_CURSOR_A_RIGHT = 1235,
    IDG_CURSOR_B_LEFT = 1236,
    IDG_CURSOR_B_RIGHT = 1237,
    IDG_GRID_GREY = 1239,
    IDG_BACKGROUND_GREY = 1240,
};
