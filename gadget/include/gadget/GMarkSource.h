// What a time column asks of the marks of its file and of the sheet it
// lies in. The viewer's mark manager answers the marks at a data index and
// its scan-group sheets tell their pane; a time column with neither draws
// no mark flags.
#pragma once

class CGMarkSource {
public:
    virtual ~CGMarkSource() = default;
    // The number of marks of the group (negative: all groups) that fall on
    // data index index of the pane, for samples interval ms apart.
    virtual int CountMarksAt(int group, long long index, int interval, int pane) = 0;
    // The colours of those marks in list order, at most count of them;
    // answers the number written.
    virtual int GetMarksAt(int group, long long index, int count, int* colours, int interval,
                           int pane) = 0;
};

// A sheet that shows one pane (scan group, 0 to 3) of a display group.
class CGSheetPane {
public:
    virtual ~CGSheetPane() = default;
    virtual int GetPaneIndex() = 0;
};
