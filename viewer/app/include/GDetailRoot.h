// The gadget tree of the General Display Settings dialog: one tab page per
// display group with the group's name field and a 32-row sheet of its
// channel slots, the tool buttons under the columns, the copy flags, and
// the OK, Cancel, Scale Calc., Copy and Paste buttons. The tree holds the
// user's edits until they are stored back into the document.
#pragma once

#include "ChannelSelectItem.h"

#include "gadget/GRoot.h"

#include <functional>
#include <memory>
#include <string>

class CGButtonSheet;
class CGFrameText;
class CGKQDocument;
class CGKQChannelManager;
class CGPageController;
class CGPushButton;
class CGSChannels;
class CGSheetArray;
class CGSheetScreen;
class CGTabPage;
class CStatusDisplay;

// One channel slot of one group as the sheet shows it.
struct KQDetailRow {
    int channel = -1;
    int shown = 0;
    int yAxis = 0;
    int scaleForm = 0;
    int notation = 0;
    double scaleLower = 0.0;
    double scaleUpper = 0.0;
    int zoneLower = 0;
    int zoneUpper = 100;
    int trip1On = 0;
    double trip1 = 0.0;
    int trip2On = 0;
    double trip2 = 0.0;
    COLORREF colour = 0;
};

class CGDetailRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kGroups = 50;
    static constexpr int kRows = 32;
    static constexpr int kMaskFlags = 13;
    static constexpr int kNameBytes = 30;
    static constexpr double kValueLimit = 1e16;
    // Above this many records Scale Calc. shows its progress.
    static constexpr long long kProgressRecords = 1000000;

    // Copy-mask flags: which columns Copy and Paste carry (2 is unused).
    enum MaskFlag {
        kMaskShown = 0,
        kMaskChannel = 1,
        kMaskScaleLower = 3,
        kMaskScaleUpper = 4,
        kMaskZoneLower = 5,
        kMaskZoneUpper = 6,
        kMaskTrip1 = 7,
        kMaskTrip2 = 8,
        kMaskColour = 9,
        kMaskYAxis = 10,
        kMaskScaleForm = 11,
        kMaskNotation = 12,
    };

    enum Id {
        kChannelId = 1024,
        kYAxisId = 1025,
        kScaleFormId = 1026,
        kNotationId = 1027,
        kScaleLowerId = 1028,
        kScaleUpperId = 1029,
        kZoneLowerId = 1030,
        kZoneUpperId = 1031,
        kColourId = 1034,
        kOkId = 1035,
        kCancelId = 1036,
        kCopyId = 1037,
        kPasteId = 1038,
        kScaleCalcId = 1039,
        kTrip1Id = 1047,
        kTrip2Id = 1049,
        kNameId = 1274,
        kSheetId = 1275,
    };

    explicit CGDetailRoot(CGCore* parent);

    void Draw(CDC* dc) override;
    // Every group's selection cleared, as the tree goes back to the stock.
    void Reset();
    void Release() override;

    // The document's groups into the tree; the tree's groups back into the
    // document (nothing is lost when the data file cannot be read: every
    // group takes its edits, the panes stay reset and one message shows).
    void Load(CGKQDocument* document);
    void Store(CGKQDocument* document);

    // One row between a group's sheet and a record; with a mask only the
    // columns whose flag is set take part (null: all).
    void ReadRow(int group, int row, KQDetailRow& record, const int* mask);
    void WriteRow(int group, int row, const KQDetailRow& record, const int* mask);

    int GetSelectedGroup();
    CGButtonSheet* GetGroupSheet(int group);
    CGTabPage* GetGroupPage(int group);
    CGSheetScreen* GetGroupScreen(int group);
    CGSheetArray* GetGroupColumn(int group, int id);
    // The sheet's selection, ordered; -1 and -1 without one.
    void GetGroupSelection(int group, int& first, int& last);

    void SetLabelMode(int mode);
    void SetChannelCount(int count);
    void SetChannelManager(CGKQChannelManager* manager) { m_channelManager = manager; }
    void RefreshPrecision(int group);
    void RefreshAllPrecision();
    void SetGroupName(int group, const char* name);
    void GetGroupName(int group, CString& name);
    // The page shown changed: its sheet takes the wheel.
    void OnPageChanged();

    // The editing buttons; each acts on the selected group.
    void OnCopy();
    void OnPaste();
    void OnScaleCalc();
    // A tool button under a column (by the column's id; 0 for the row
    // check, value 1 for the trips' value parts).
    void OnShowHide(int id);
    void OnIncrement();
    void OnCopyFirst(int id);
    void OnDefault(int id, int valuePart);

    // Shows Scale Calc.'s progress; the dialog's Status window unless a
    // test puts its own.
    static std::function<std::unique_ptr<CStatusDisplay>(CWnd*)> s_makeProgress;

    CChannelItem m_items[kChannelItemCapacity];
    int m_channelCount = 0;
    CGKQChannelManager* m_channelManager = nullptr;
    CGKQDocument* m_document = nullptr;
    int m_labelMode = 0;
    int m_copyMask[kMaskFlags];
    int m_clipboardCount = 0;
    KQDetailRow m_clipboard[kRows];
    CGPageController* m_pages = nullptr;
    CGPushButton* m_pasteButton = nullptr;
    // The button the dialog ends with (IDOK / IDCANCEL), read by the dialog.
    std::function<void(int)> m_endDialog;

private:
    void Build();
    void RangeOf(int group, int& first, int& last);
    void RedrawSheet(int group);
};

class CGKQChannelData;
// Scale Calc.'s range of one channel over its first `records` records: the
// smallest and largest values, -10 and 10 without any, the upper end equal
// to the lower below 1e-6 apart, both held to +-1e16.
void ComputeScaleRange(const CGKQChannelData* data, long long records, double& min, double& max);

// Default colour of row i (0..31) of the colour column's Default button.
COLORREF DetailDefaultColour(int row);

// The name cut to at most `bytes` bytes without splitting a double-byte
// character of the Japanese build.
std::string CutGroupName(const char* name, int bytes, bool doubleByte);
