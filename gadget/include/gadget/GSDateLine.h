// Row-header strips that show the time of each data number: CGSDateLine
// shows, for row i, the start time plus i sample intervals as an absolute
// date and time or as elapsed time, chosen by the display-format word
// (GTimeFormat.h), optionally with milliseconds and the data number;
// CGSMarkDateLine adds a small flag for each mark that falls on a row.
#pragma once

#include "gadget/GSheetStrips.h"

#include <ctime>

class CGMarkSource;

class CGSDateLine : public CGSLine {
    GADGET_DECLARE_CLASS()

public:
    // The captions of the title are string ids; the start is the current
    // time, the interval 1 s, the word GDF_DEFAULT.
    CGSDateLine(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                UINT absoluteCaptionId, UINT relativeCaptionId, UINT numberCaptionId);

    // fraction: eighths of a second.
    void SetStartTime(time_t seconds, int fraction);
    // Stores the word and makes the title from its captions.
    void SetDisplayFormat(int word);
    // Stores FormatInterval's text of the interval (ms) and count.
    void SetIntervalText(int intervalMs, int count);
    const CString& GetIntervalText() const { return m_intervalText; }

    // The text of a time in seconds (rounded to the millisecond) for the
    // display-format word, with the data number.
    static void FormatRowTime(CString& text, int word, double time, long long dataNumber);
    // The same, with the milliseconds given for an absolute time.
    static void FormatRowTimeEx(CString& text, int word, double time, int milliseconds,
                                long long dataNumber);

    // One row header: face, edge and the time text. offset: the row's
    // elapsed seconds from the start.
    virtual void DrawRowCell(CDC* dc, const CRect& cell, int selected, int word,
                             time_t startSeconds, int startFraction, double offset, int row);
    virtual void PrintRowCell(CDC* dc, const CRect& cell, int word, time_t startSeconds,
                              int startFraction, double offset, int row);

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    double m_interval = 1.0;
    time_t m_startSeconds;
    int m_startFraction = 0;
    int m_displayFormat;
    CString m_intervalText;
    UINT m_absoluteCaptionId;
    UINT m_relativeCaptionId;
    UINT m_numberCaptionId;

protected:
    // The row's time text, computed in whole milliseconds from the start
    // and the offset.
    void RowTimeText(CString& text, int word, time_t startSeconds, int startFraction, double offset,
                     int row);
};

class CGSMarkDateLine : public CGSDateLine {
    GADGET_DECLARE_CLASS()

public:
    using CGSDateLine::CGSDateLine;

    // Draws a flag for every mark of the row in the mark's colour, from the
    // mark source, for the display group of the root's first child and the
    // pane of the enclosing sheet; nothing without either.
    void DrawMarks(CDC* dc, const CRect& cell, int scale, int row);

    void DrawRowCell(CDC* dc, const CRect& cell, int selected, int word, time_t startSeconds,
                     int startFraction, double offset, int row) override;
    void PrintRowCell(CDC* dc, const CRect& cell, int word, time_t startSeconds, int startFraction,
                      double offset, int row) override;

    CGMarkSource* m_markSource = nullptr;
};
