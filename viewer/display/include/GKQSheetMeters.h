// The value column of the Sheet window's tables: a meter column bound to a
// channel slot of the current display group that also shows, per row, one
// small box per alarm level (red while that alarm is on) when the pane's
// show-alarm word is set, and whose header is tinted while its table shows
// the document's selected pane.
#pragma once

#include "gadget/GSMeters.h"
#include "gadget/GSampleSource.h"

class CGKQChannelDispSetting;
class CGKQDocument;

class CGSAlarmMeters : public CGSMeters, public CGSampleSource {
    GADGET_DECLARE_CLASS()

public:
    CGSAlarmMeters(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                   int fontHeight, const char* title, const char* unit, int precision,
                   COLORREF colour, CGKQChannelDispSetting* setting, int showAlarm,
                   int alarmLevelCount);

    // Binds the column to the slot's display setting (state, precision,
    // notation, label, unit, colour), then reads the alarm flag.
    virtual void AttachChannel(CGKQDocument* document);
    // The show-alarm word of this column's pane in the current group.
    virtual void ReadAlarmFlag(CGKQDocument* document);

    void SetSetting(CGKQChannelDispSetting* setting) { m_setting = setting; }
    CGKQChannelDispSetting* GetSetting() const { return m_setting; }

    // The samples of the bound slot (status 3 without one).
    void GetValue(long long index, double& value, int& status) override;
    // The alarm byte of a row (0 without a channel).
    int GetAlarms(long long index);

    // 4 attaches the channel, 11 reads the alarm flag again.
    void OnNotify(int code, void* data) override;
    // The alarm boxes of a row (nothing while the flag is off).
    void DrawCellExtras(CDC* dc, const CRect& cell, int row) override;
    void PrintCellExtras(CDC* dc, const CRect& cell, int row) override;
    // Tinted while the column's table shows the selected pane.
    COLORREF GetTitleFace() override;

    // The pane index of the table that holds the column (0 outside one).
    int PaneIndex();
    // Whether that table shows the document's selected pane.
    bool ShowsSelectedPane();

    int m_showAlarm;
    int m_alarmLevels;
    CGKQChannelDispSetting* m_setting;
};
