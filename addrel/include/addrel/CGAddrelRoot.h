// The address-setting window's gadget root. The left half is the unit list:
// a top bar (Search button, message line and hints) over a sheet of the
// units that answered the last search, with a row-number strip that selects
// one unit, a Check button per row and six text columns whose titles sort.
// The settings form sits on the right behind a pull tab; this root keeps the
// block being edited and the form's Edit button, whose state the root's
// drawing reads. A busy box covers the window while a search blocks.
//
// The root is a child of the CGAddrelDocument (which it calls for search,
// sort and check) and is 680 x 420 pixels; Build makes the gadgets once.
#pragma once

#include "addrel/UnitDatagrams.h"
#include "calgadget/GDialogRoot.h"

class CGAddrelDocument;
class CGGroup;
class CGIcon;
class CGLabel;
class CGMessageBox;
class CGOneSelectSLine;
class CGPullLeftButton;
class CGPushButton;
class CGRowColumn;
class CGSLabels;
class CGSPushIconButtons;
class CGSheet;
class CGText;
class CGTogIconButton;
struct UnitRow;

class CGAddrelRoot : public CGDialogRoot {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 420;

    CGAddrelRoot(CGAddrelDocument* document, int id, CWnd* window);
    ~CGAddrelRoot() override;

    // Makes the list panel and the form's group, sets the program-wide
    // button and sheet colours and hooks up the callbacks.
    void Build();

    void Draw(CDC* dc) override;
    // The row-column takes the whole root.
    void ArrangeChildren() override;
    // While a gadget dialog is open and nothing is being dragged, only the
    // dialog takes part in hover tracking.
    void OnMouseDrag(UINT flags, int x, int y) override;
    // Brings the window's client area to the root's size (once per client
    // size, so a window manager that refuses cannot make it loop), then
    // paints.
    void OnPaint() override;
    void SetStatusText(const char* text) override;

    // The list side.
    void FillList(const UnitRow* rows);
    void SelectRow(int row);
    int GetSelectedRow() const { return m_selectedRow; }
    void ClearSelection();
    void ToggleSort(int column);
    void ShowBusyBox(UINT stringId);
    void HideBusyBox();
    void FitColumnWidths();

    // The form side that the list drives.
    // Shows the row's settings read-only; Edit is enabled for a listed row.
    void ShowUnitSettings(int row);
    // Empties every field, switches every toggle off and disables Edit.
    void ClearForm();
    // Gives Apply, Release, Cancel, the host name, the DHCP toggle, the
    // suffixes and the register toggle the state (GS_VISIBLE or GS_ACTIVE);
    // the address fields, the DNS toggle, the DNS servers and the domain
    // follow the DHCP and DNS toggles.
    void SetFormState(int state);
    // Zeroes the settings block and fills it from the fields; an address
    // text that does not parse leaves its word 0.
    void ReadForm();
    // Sends the form to the selected unit; FALSE with the result code in
    // *code when it was not stored. A local check failure shows its text
    // in the error line.
    BOOL ApplyForm(int* code);
    // Releases the selected unit's address setting; FALSE when it failed.
    BOOL ReleaseSelected();

    // The form's buttons and toggles, as a click runs them.
    void OnEdit();
    void OnApply();
    void OnRelease();
    void OnCancel();
    void OnDhcpToggled();
    void OnDnsToggled();
    // Cleans a field's text when its edit ends.
    void FilterField(CGText* field);
    BOOL IsEditing() const { return m_editing; }

    CGAddrelDocument* GetDocument() const;
    const CString& GetStatusText() const { return m_statusText; }

    // The gadgets, for the form and the tests.
    CGRowColumn* m_rowColumn = nullptr;
    CGGroup* m_form = nullptr;
    CGPullLeftButton* m_pull = nullptr;
    CGPushButton* m_search = nullptr;
    CGLabel* m_message = nullptr;
    CGIcon* m_messageIcon = nullptr;
    CGLabel* m_hint = nullptr;
    CGIcon* m_hintIcon = nullptr;
    CGSheet* m_sheet = nullptr;
    CGOneSelectSLine* m_numbers = nullptr;
    CGSPushIconButtons* m_checks = nullptr;
    CGSLabels* m_columns[6] = {};
    CGMessageBox* m_busy = nullptr;
    CGPushButton* m_edit = nullptr;
    CGLabel* m_errorLine = nullptr;
    CGIcon* m_errorMark = nullptr;
    CGIcon* m_unitPicture = nullptr;
    CGPushButton* m_apply = nullptr;
    CGPushButton* m_release = nullptr;
    CGPushButton* m_cancel = nullptr;
    CGText* m_hostName = nullptr;
    CGText* m_address = nullptr;
    CGText* m_mask = nullptr;
    CGText* m_gateway = nullptr;
    CGText* m_dnsServers[2] = {};
    CGText* m_domain = nullptr;
    CGText* m_suffixes[2] = {};
    CGTogIconButton* m_dhcp = nullptr;
    CGTogIconButton* m_dnsAutomatic = nullptr;
    CGTogIconButton* m_registerHostName = nullptr;

    NetworkSettingsBlock m_settings;
    int m_sortDirection[6];
    int m_selectedRow = -1;

private:
    void BuildListPanel(CGRowColumn* parent);
    void BuildForm(CGRowColumn* parent);
    void BuildFormFields();
    // Ends an edit: the list side is enabled again and the form cleared;
    // with search, the units are searched again.
    void EndEdit(bool search);
    // The list side's gadgets that an edit disables (GS_VISIBLE) or enables.
    void SetListState(DWORD state);
    void HideError();
    void ShowError(UINT stringId);

    BOOL m_editing = FALSE;

    CString m_statusText;
    // The client size the frame was last resized for; (-1, -1) for none.
    CSize m_resizedFor{-1, -1};
};
