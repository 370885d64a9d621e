// The Statistics window's gadgets: a root that holds one calculate gadget,
// and the calculate gadget with its sheet of the shown channels of the
// document's current group and, per channel, the data numbers of the two
// cursors and the minimum, maximum, peak-to-peak, mean and RMS between them.
#pragma once

#include "gadget/GGroup.h"
#include "gadget/GRoot.h"

#include "platform/WinTypes.h"

class CGKQChannelData;
class CGKQDocument;
class CGSDigitals;
class CGSChannelLine;
class CGSheet;
class CWnd;

namespace kqstat {

// The four statistics of one range of a channel's samples, each with its
// status (0 a value, 11 no sample with a value in the range).
struct RangeStatistics {
    double min = 0, max = 0, mean = 0, rms = 0;
    int minStatus = 11, maxStatus = 11, meanStatus = 11, rmsStatus = 11;
};

// Reads first..last (clamped to the buffer) once and gives the answers of
// the channel data's GetMin, GetMax, GetMean and GetRms for that range.
void ComputeRange(CGKQChannelData& data, LONGLONG first, LONGLONG last, RangeStatistics& out);

} // namespace kqstat

class CGKQCalculate : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    // The columns of the table after the row header.
    enum Column { kStart, kEnd, kMin, kMax, kPeakToPeak, kMean, kRms, kColumns };
    static constexpr int kSheetRows = 64;
    // Rows given values; the rest of the sheet's rows are never used.
    static constexpr int kTableRows = 32;
    // Above this many samples between the cursors the Status dialog shows
    // the progress.
    static constexpr LONGLONG kProgressSamples = 1000000;

    CGKQCalculate(CGCore* root, int id, DWORD state);

    // Builds the sheet, its bar, screen, strips and value columns.
    void BuildTable();

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void OnNotify(int code, void* data) override;
    void ArrangePrintChildren(int scale) override;
    void ArrangePrintTree(int scale) override;
    int GetPageCount(CDC*) override { return 1; }

    // The table's rows and values for the document (none: no rows).
    void Recompute(CGKQDocument* document);
    void FillRowLabels(CGKQDocument* document);
    void ComputeStatistics(CGKQDocument* document);
    // Width and height of the whole table, every row shown.
    void GetTableExtent(int& width, int& height);
    // The table as tab-separated text with CR LF line ends, a header line
    // first.
    CString BuildClipboardText();
    // The text to the clipboard (owner: the window); a failure shows its
    // message row. TRUE when copied.
    BOOL CopyToClipboard(CWnd* owner);

    CGSheet* GetSheet() const { return m_sheet; }
    CGSChannelLine* GetRowHeader() const { return m_rowHeader; }
    CGSDigitals* GetColumn(int column) const { return m_columns[column]; }
    int GetLabelMode() const { return m_labelMode; }
    int GetRowCount() const { return m_rowCount; }

private:
    CGSheet* m_sheet = nullptr;
    CGSChannelLine* m_rowHeader = nullptr;
    CGSDigitals* m_columns[kColumns] = {};
    int m_labelMode = -1;
    int m_rowCount = -1;
};

class CGKQCalculateRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    CGKQCalculateRoot(CGCore* master, CWnd* window);

    void ArrangeChildren() override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnNotify(int code, void* data) override;
    int GetPageCount(CDC*) override { return 1; }
    // The table's size at the program's print scale, for the graph
    // print-out to reserve room for it.
    void GetPrintExtent(int& width, int& height);

    CGKQCalculate* GetCalculate() const { return m_calculate; }

private:
    CGKQCalculate* m_calculate = nullptr;
};
