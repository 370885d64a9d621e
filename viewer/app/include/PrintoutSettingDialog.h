// The Printout Setting dialog, which edits how the graph and the sheet of a
// data document are printed (a tab per print kind: range, colour, the groups
// printed and a print comment), and its Select Groups dialog with a check
// box per display group. The alarm/mark list kind has no tab: its values
// pass through unchanged.
#pragma once

#include "GKQDocument.h"

#include "platform/Dialog.h"

#include <memory>

class CButton;

// The group choice of one print kind: mode 0 the group on display, 1 all
// groups, 2 the selected groups, -1 none chosen; then a flag per group.
struct KQPrintGroupBlock {
    LONG mode = -1;
    BYTE selected[KQPrintSettings::kGroupFlags];
    KQPrintGroupBlock() { std::fill(std::begin(selected), std::end(selected), BYTE(1)); }
};

class CSelectGroupsDialog : public CDialog {
public:
    static constexpr int kGroups = KQPrintSettings::kGroupFlags;

    explicit CSelectGroupsDialog(CWnd* parent = nullptr);

    // Shortens text with "..." until it fits the button's width less 20
    // pixels in the button's font; never splits a double-byte character.
    static void FitTextToButton(CButton* button, CString& text);

    int m_selected[kGroups];

protected:
    // Each check box names its group of the active data document and is
    // enabled only when the group shows a channel.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CButton* m_boxes[kGroups] = {};
};

class CPrintoutSettingDialog : public CDialog {
public:
    static constexpr int kKinds = 3; // graph, sheet, alarm/mark list
    static constexpr int kTabs = 2;  // the kinds with a tab
    static constexpr int kMaxComment = 127;

    explicit CPrintoutSettingDialog(CWnd* parent = nullptr);
    ~CPrintoutSettingDialog() override;

    // Shows the controls of a print kind, set from its values; a kind
    // without a tab hides and clears them all.
    void ShowTab(int kind);
    // The shown controls into the current tab's values; a hidden or empty
    // group gives -1.
    void SaveTab();
    // The Select Groups dialog for the current tab's group flags.
    void OnSelectGroups();

    CString m_comment;
    LONG m_range[kKinds];
    LONG m_colour[kKinds];
    KQPrintGroupBlock m_groups[kKinds];
    LONG m_firstTab = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int CurrentTab();

    std::unique_ptr<CSelectGroupsDialog> m_selectGroups;
};

// Runs the dialog on a data document's print settings: the first tab shown,
// the graph, sheet and list kinds and the graph's comment. Ranges and
// colours go in as 0 or 1 (any other value as 1); after OK every value comes
// back, after Cancel none does. True on OK.
bool RunPrintoutSettingDialog(CPrintoutSettingDialog& dialog, int firstTab, KQPrintSettings& graph,
                              KQPrintSettings& sheet, KQPrintSettings& list, CString& comment);

// Who runs the Printout Setting dialog for the data document: the main
// frame, which keeps one dialog for its life. With none registered a dialog
// kept here is used.
class CPrintoutSettingHost {
public:
    virtual ~CPrintoutSettingHost() = default;
    virtual bool DoPrintoutSettingDialog(int firstTab, KQPrintSettings& graph,
                                         KQPrintSettings& sheet, KQPrintSettings& list,
                                         CString& comment) = 0;
};
// Returns the previous one; null restores the default.
CPrintoutSettingHost* SetPrintoutSettingHost(CPrintoutSettingHost* host);
CPrintoutSettingHost& PrintoutSettingHost();
