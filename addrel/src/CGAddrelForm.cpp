// The settings form of the address-setting window: the selected unit's
// network settings, read-only until Edit, and the Apply, Release and Cancel
// that end an edit.
#include "addrel/CGAddrelRoot.h"

#include "AddrelRootLook.h"
#include "Errdeck.h"
#include "addrel/AddrelIds.h"
#include "addrel/CGAddrelDocument.h"
#include "addrel/CGZrUdp.h"
#include "addrel/FormFilters.h"
#include "addrel/UnitListGadgets.h"
#include "addrel/UnitTexts.h"
#include "calgadget/GIcon.h"

#include "gadget/GGroup.h"
#include "gadget/GLabel.h"
#include "gadget/GPushButton.h"
#include "gadget/GSLabels.h"
#include "gadget/GSheet.h"
#include "gadget/GTextEdit.h"
#include "gadget/GTogIconButton.h"

#include "platform/App.h"
#include "platform/Window.h"

#include <cstring>

using namespace addrel_look;

namespace {
constexpr COLORREF kFieldColour = 0x02FFFFFF;
// The fields end at 158 + 121 = 279, which leaves a margin of 7 in the form's width of 286. The
// Cancel button ends at the same edge.
constexpr int kFieldX = 158;
constexpr int kFieldWidth = 121;
constexpr int kFieldHeight = 20;
constexpr int kNameLimit = 63;
constexpr int kAddressLimit = 15;
// The toggles' strip: off, on, disabled off, disabled on.
constexpr int kToggleStyle = 0x14;
constexpr int kToggleCell = 13;

// The form's callbacks are registered with the address of a root pointer, so data points to a
// pointer and not to the root itself.
CGAddrelRoot* RootIn(void* data) {
    return data ? *static_cast<CGAddrelRoot**>(data) : nullptr;
}

void OnEditClicked(CGPrimitive*, int, void* data) {
    if (CGAddrelRoot* root = RootIn(data)) root->OnEdit();
}
void OnApplyClicked(CGPrimitive*, int, void* data) {
    if (CGAddrelRoot* root = RootIn(data)) root->OnApply();
}
void OnReleaseClicked(CGPrimitive*, int, void* data) {
    if (CGAddrelRoot* root = RootIn(data)) root->OnRelease();
}
void OnCancelClicked(CGPrimitive*, int, void* data) {
    if (CGAddrelRoot* root = RootIn(data)) root->OnCancel();
}
void OnDhcpChanged(CGPrimitive*, int, void* data) {
    if (CGAddrelRoot* root = RootIn(data)) root->OnDhcpToggled();
}
void OnDnsChanged(CGPrimitive*, int, void* data) {
    if (CGAddrelRoot* root = RootIn(data)) root->OnDnsToggled();
}
// The cast holds because this callback is registered only on the CGText fields made in
// BuildFormFields.
void OnFieldEdited(CGPrimitive* gadget, int, void* data) {
    if (CGAddrelRoot* root = RootIn(data)) root->FilterField(static_cast<CGText*>(gadget));
}

bool IsOn(CGTogIconButton* toggle) {
    int value = 0;
    if (toggle) toggle->GetCheck(value);
    return value != 0;
}

void SetOn(CGTogIconButton* toggle, bool on) {
    if (toggle) toggle->SetCheck(on ? 1 : 0);
}

// A field that does not exist reads as empty text, so the form can be read without testing each
// member.
std::string FieldText(CGText* field) {
    CString text;
    if (field) field->GetValueText(text);
    return text.GetString();
}

void SetFieldText(CGText* field, const char* text) {
    if (field) field->SetValueText(text);
}

void SetGadgetState(CGPrimitive* gadget, int state) {
    if (gadget) gadget->SetState(static_cast<DWORD>(state));
}

// The field's address text as a word; 0 when it does not parse.
DWORD AddressOf(CGText* field) {
    DWORD word = 0;
    ParseAddressText(FieldText(field).c_str(), &word);
    return word;
}

// Leaves room for the terminator and cuts only between whole characters, so a double-byte name
// that is too long never ends in half a character.
void CopyName(char* target, CGText* field) {
    std::string text = FieldText(field);
    CopyCutText(target, kSettingsTextSize, text.c_str(), kSettingsTextSize - 1);
}

// The error line's text for a local check code 2 to 6; 0 for any other.
UINT CheckMessage(int code) {
    switch (code) {
    case kCheckBadAddress: return IDS_BAD_ADDRESS;
    case kCheckBadMask: return IDS_BAD_MASK;
    case kCheckBadGateway: return IDS_BAD_GATEWAY;
    case kCheckBadDns1: return IDS_BAD_DNS1;
    case kCheckBadDns2: return IDS_BAD_DNS2;
    default: return 0;
    }
}

// Results that finish an edit, whether the unit accepted the settings or not. A failed local check
// is not among them, so the user keeps the typed values and can correct them.
bool EndsTheEdit(int code) {
    return code == kUdpDone || code == kUdpLocalFailure || code == kUdpNoAnswer ||
           code == kUdpRefused;
}

// Results reported in a message box. kCheckNotClassABC is the one that shows the box yet leaves
// the edit open; the checks known to CheckMessage use the error line instead.
bool ShowsFailure(int code) {
    return code == kCheckNotClassABC || code == kUdpLocalFailure || code == kUdpNoAnswer ||
           code == kUdpRefused;
}
} // namespace

// Fills the form's group with its buttons, labels, fields and toggles. All inputs start as
// GS_VISIBLE, shown but not usable, and become active only through SetFormState once Edit is
// clicked.
void CGAddrelRoot::BuildFormFields() {
    CGAddrelRoot* self = this;
    // The three buttons share one line and size. Their x positions 115, 172 and 229 are 57 apart:
    // a width of 50 and a gap of 7.
    auto button = [&](int id, int x, UINT caption, UINT help, GCallbackFn callback) {
        auto* b = new CGPushButton(m_form, id, GS_VISIBLE, x, 395, 50, 20, kFontHeight,
                                   LoadText(caption));
        b->SetHelpTextFromResource(help);
        b->AddCallback(GEV_CLICKED, callback, sizeof self, &self);
        return b;
    };
    auto label = [&](int x, int y, int width, UINT text) {
        new CGLabel(m_form, 0, GS_ACTIVE, x, y, width, 20, 0, kPanelColour, GA_LEFT, kLabelColour,
                    kFontHeight, 0, text);
    };
    // Every field gets the same update callback, and FilterField later tells names from addresses
    // by comparing the gadget with the members.
    auto field = [&](int id, int y, int limit) {
        auto* f = new CGText(m_form, id, GS_VISIBLE, kFieldX, y, kFieldWidth, kFieldHeight, 2,
                             kLabelColour, kFieldColour, GA_LEFT, kFontHeight, "", limit);
        f->AddCallback(GEV_UPDATED, OnFieldEdited, sizeof self, &self);
        return f;
    };
    auto toggle = [&](int id, int y, int width, UINT caption) {
        return new CGTogIconButton(m_form, id, GS_VISIBLE, 7, y, width, 20, 0, kLabelColour,
                                   kFontHeight, LoadText(caption), kToggleStyle, kToggleCell,
                                   kToggleCell, IDB_TOGGLE_CHECKS, 0);
    };

    // BuildForm has to create m_form and m_edit before this runs, since neither is tested here.
    m_edit->AddCallback(GEV_CLICKED, OnEditClicked, sizeof self, &self);
    m_apply = button(IDG_APPLY, 115, IDS_APPLY, IDS_HELP_APPLY, OnApplyClicked);
    m_release = button(IDG_RELEASE, 172, IDS_RELEASE, IDS_HELP_RELEASE, OnReleaseClicked);
    m_cancel = button(IDG_CANCEL, 229, IDS_CANCEL, IDS_HELP_CANCEL, OnCancelClicked);

    label(7, 60, 100, IDS_LABEL_HOST_NAME);
    m_hostName = field(IDG_HOST_NAME, 60, kNameLimit);
    m_dhcp = toggle(IDG_DHCP, 92, 200, IDS_LABEL_DHCP);
    m_dhcp->AddCallback(GEV_CHANGED, OnDhcpChanged, sizeof self, &self);
    // Labels set in at x 27 belong to fields that the toggle above them can lock: address, mask
    // and gateway under DHCP, the DNS servers and domain under automatic DNS. Labels at x 7 have
    // fields that follow the form's state alone.
    label(27, 115, 100, IDS_LABEL_ADDRESS);
    m_address = field(IDG_ADDRESS, 115, kAddressLimit);
    label(27, 140, 100, IDS_LABEL_MASK);
    m_mask = field(IDG_MASK, 140, kAddressLimit);
    label(27, 165, 100, IDS_LABEL_GATEWAY);
    m_gateway = field(IDG_GATEWAY, 165, kAddressLimit);
    m_dnsAutomatic = toggle(IDG_DNS_AUTOMATIC, 197, 200, IDS_LABEL_DNS_AUTOMATIC);
    m_dnsAutomatic->AddCallback(GEV_CHANGED, OnDnsChanged, sizeof self, &self);
    label(27, 220, 125, IDS_LABEL_DNS1);
    m_dnsServers[0] = field(IDG_DNS1, 220, kAddressLimit);
    label(27, 245, 125, IDS_LABEL_DNS2);
    m_dnsServers[1] = field(IDG_DNS2, 245, kAddressLimit);
    label(27, 270, 125, IDS_LABEL_DOMAIN);
    m_domain = field(IDG_DOMAIN, 270, kNameLimit);
    label(7, 300, 145, IDS_LABEL_SUFFIX1);
    m_suffixes[0] = field(IDG_SUFFIX1, 300, kNameLimit);
    label(7, 325, 145, IDS_LABEL_SUFFIX2);
    m_suffixes[1] = field(IDG_SUFFIX2, 325, kNameLimit);
    m_registerHostName = toggle(IDG_REGISTER, 357, 210, IDS_LABEL_REGISTER);
}

// Loads the form from the document's row, not from the unit record, and leaves it read-only. Edit
// becomes active only if the row exists.
void CGAddrelRoot::ShowUnitSettings(int row) {
    CGAddrelDocument* document = GetDocument();
    bool exists = document && row >= 0 && row < document->GetRowCount();
    if (m_edit) m_edit->SetState(exists ? DWORD(GS_ACTIVE) : DWORD(GS_VISIBLE));
    if (!exists) {
        // A row outside the list has no settings to show.
        ClearForm();
        return;
    }
    const UnitRow& unit = document->GetRow(row);
    SetFieldText(m_hostName, unit.hostName);
    SetOn(m_dhcp, unit.dhcp != 0);
    SetFieldText(m_address, unit.addressText);
    SetFieldText(m_mask, unit.maskText);
    SetFieldText(m_gateway, unit.gatewayText);
    SetOn(m_dnsAutomatic, unit.dnsAutomatic != 0);
    for (int i = 0; i < 2; ++i) {
        SetFieldText(m_dnsServers[i], unit.dnsServerTexts[i]);
        SetFieldText(m_suffixes[i], unit.suffixes[i]);
    }
    SetFieldText(m_domain, unit.domain);
    SetOn(m_registerHostName, unit.registerHostName != 0);
    // With GS_VISIBLE every branch of SetFormState gives the same state, so the whole form is
    // locked whatever the toggles say.
    SetFormState(GS_VISIBLE);
}

// Empties the form, locks it and disables Edit. The pointers are tested along the way, so a search
// may call this before the form is built.
void CGAddrelRoot::ClearForm() {
    if (m_edit) m_edit->SetState(GS_VISIBLE);
    for (CGText* f : {m_hostName, m_address, m_mask, m_gateway, m_dnsServers[0], m_dnsServers[1],
                      m_domain, m_suffixes[0], m_suffixes[1]})
        SetFieldText(f, "");
    for (CGTogIconButton* t : {m_dhcp, m_dnsAutomatic, m_registerHostName})
        SetOn(t, false);
    SetFormState(GS_VISIBLE);
}

// Applies one state to the form, then holds back what the toggles rule out. With GS_ACTIVE, DHCP
// on and automatic DNS on, the addresses, DNS servers and domain stay locked. With DHCP off they
// are all open and the automatic DNS toggle is locked instead. The toggles must therefore hold
// their values before this is called.
void CGAddrelRoot::SetFormState(int state) {
    // The host name field stands for the whole form: without it the fields have not been built.
    if (!m_hostName) return;
    for (CGPrimitive* g : std::initializer_list<CGPrimitive*>{m_apply, m_release, m_cancel,
                                                              m_hostName, m_dhcp})
        SetGadgetState(g, state);
    bool dhcp = IsOn(m_dhcp);
    for (CGText* f : {m_address, m_mask, m_gateway})
        SetGadgetState(f, dhcp ? int(GS_VISIBLE) : state);
    SetGadgetState(m_dnsAutomatic, dhcp ? state : int(GS_VISIBLE));
    // Automatic DNS counts only together with DHCP. A unit that reports it with DHCP off still
    // gets editable DNS fields.
    int dnsState = dhcp && IsOn(m_dnsAutomatic) ? int(GS_VISIBLE) : state;
    for (CGText* f : {m_dnsServers[0], m_dnsServers[1], m_domain})
        SetGadgetState(f, dnsState);
    for (CGText* f : m_suffixes)
        SetGadgetState(f, state);
    SetGadgetState(m_registerHostName, state);
}

// Rebuilds m_settings from the gadgets each time. The block is zeroed first so that nothing of an
// earlier read remains, and its length stays 0 until ApplySettings sets it.
void CGAddrelRoot::ReadForm() {
    std::memset(&m_settings, 0, sizeof m_settings);
    CopyName(m_settings.hostName, m_hostName);
    m_settings.dhcp = IsOn(m_dhcp) ? 1 : 0;
    m_settings.address = AddressOf(m_address);
    m_settings.mask = AddressOf(m_mask);
    m_settings.gateway = AddressOf(m_gateway);
    m_settings.dnsAutomatic = IsOn(m_dnsAutomatic) ? 1 : 0;
    // Both server entries are always counted, also when a field is empty.
    m_settings.dnsServerCount = 2;
    for (int i = 0; i < 2; ++i)
        m_settings.dnsServers[i] = AddressOf(m_dnsServers[i]);
    CopyName(m_settings.domain, m_domain);
    m_settings.suffixCount = 2;
    for (int i = 0; i < 2; ++i)
        CopyName(m_settings.suffixes[i], m_suffixes[i]);
    m_settings.registerHostName = IsOn(m_registerHostName) ? 1 : 0;
}

// Sends the form's values to the selected unit. A result that concerns a single field is shown
// here on the error line; message boxes and the end of the edit are left to OnApply, which judges
// by code.
BOOL CGAddrelRoot::ApplyForm(int* code) {
    ReadForm();
    int result = -1;
    CGAddrelDocument* document = GetDocument();
    BOOL stored = document && document->ApplySettings(m_selectedRow, &m_settings, &result);
    if (code) *code = result;
    if (stored) return TRUE;
    if (UINT message = CheckMessage(result)) ShowError(message);
    return FALSE;
}

BOOL CGAddrelRoot::ReleaseSelected() {
    CGAddrelDocument* document = GetDocument();
    return document && document->ReleaseUnit(m_selectedRow);
}

void CGAddrelRoot::HideError() {
    if (m_errorLine) m_errorLine->SetState(0);
    if (m_errorMark) m_errorMark->SetState(0);
}

// The line stays only while a row is selected, because the root's Draw hides it otherwise. An edit
// always has a selected row, so its messages remain visible.
void CGAddrelRoot::ShowError(UINT stringId) {
    if (!m_errorLine) return;
    m_errorLine->SetTextFromResource(stringId);
    m_errorLine->SetState(GS_ACTIVE);
    if (m_errorMark) m_errorMark->SetState(GS_ACTIVE);
    Refresh();
}

// Locks or frees the whole list side at once: search, check buttons, row numbers and sortable
// titles. Locking it during an edit keeps m_selectedRow on the unit whose values are in the form.
void CGAddrelRoot::SetListState(DWORD state) {
    if (m_search) m_search->SetState(state);
    if (m_checks) m_checks->SetState(state);
    if (m_numbers) m_numbers->SetState(state);
    for (CGSLabels* column : m_columns)
        if (column) column->SetTitleButton(state == GS_ACTIVE ? 1 : 0);
}

// Needs a selected row within the list and otherwise does nothing. Setting Edit back to GS_VISIBLE
// also tells Draw that the hint beside the list is no longer needed.
void CGAddrelRoot::OnEdit() {
    CGAddrelDocument* document = GetDocument();
    if (!document || m_selectedRow < 0 || m_selectedRow >= document->GetRowCount()) return;
    m_editing = TRUE;
    m_edit->SetState(GS_VISIBLE);
    if (m_unitPicture) m_unitPicture->SetPictures(IDB_UNIT_EDITING, IDB_UNIT_MASK);
    SetListState(GS_VISIBLE);
    SetFormState(GS_ACTIVE);
    Refresh();
}

// Returns the window to its state without a selection. With search the list is read again, so that
// it shows what the units now report; SearchAndList does its own refresh, and only the other path
// needs one here.
void CGAddrelRoot::EndEdit(bool search) {
    m_editing = FALSE;
    if (m_unitPicture) m_unitPicture->SetPictures(IDB_UNIT, IDB_UNIT_MASK);
    ClearForm();
    SetListState(GS_ACTIVE);
    ClearSelection();
    CGAddrelDocument* document = GetDocument();
    if (search && document)
        document->SearchAndList(FALSE);
    else
        Refresh();
}

// The one message of a failed Apply or Release, owned by the main window.
static void ShowFailedToStore(CWnd* window) {
    CWnd* owner = AfxGetMainWnd();
    // Without a main window the box falls back to the top-level parent, then to the window itself,
    // and at last to no owner.
    if (!owner && window) owner = window->GetTopLevelParent();
    if (!owner) owner = window;
    ShowMessageBox(owner ? owner->GetSafeHwnd() : HWND(0), MSG_FAILED_TO_STORE,
                   MESSAGE_KIND_WARNING, LoadText(IDS_FAILED_TO_STORE), 0);
}

// A finished exchange ends the edit and searches again. A failed local check leaves the form open,
// and so does -1, the code when nothing could be sent.
void CGAddrelRoot::OnApply() {
    if (!m_editing) return;
    // Removes the message of the previous attempt, which would otherwise stand beside the new
    // result.
    HideError();
    Refresh();
    int code = -1;
    ApplyForm(&code);
    // The box comes before EndEdit, so the form still holds the entered values while the message
    // is read.
    if (ShowsFailure(code)) ShowFailedToStore(m_window);
    if (EndsTheEdit(code)) EndEdit(true);
}

// Unlike Apply, this ends the edit on failure too: there are no entered values to correct.
void CGAddrelRoot::OnRelease() {
    if (!m_editing) return;
    HideError();
    Refresh();
    if (!ReleaseSelected()) ShowFailedToStore(m_window);
    EndEdit(true);
}

// Drops the typed values by loading the row again from the document. Nothing is sent and no search
// runs, and the unit stays selected.
void CGAddrelRoot::OnCancel() {
    if (!m_editing) return;
    m_editing = FALSE;
    m_edit->SetState(GS_ACTIVE);
    int row = m_sheet ? m_sheet->m_currentRow : -1;
    if (CGAddrelDocument* document = GetDocument())
        document->ShowRow(row);
    else
        ClearForm();
    SetListState(GS_ACTIVE);
    if (m_unitPicture) m_unitPicture->SetPictures(IDB_UNIT, IDB_UNIT_MASK);
    HideError();
    Refresh();
}

// Automatic DNS is switched off in both directions: without DHCP it has no use, and with DHCP it
// starts as a fresh choice.
void CGAddrelRoot::OnDhcpToggled() {
    bool on = IsOn(m_dhcp);
    SetOn(m_dnsAutomatic, false);
    SetGadgetState(m_dnsAutomatic, on ? GS_ACTIVE : GS_VISIBLE);
    for (CGText* f : {m_address, m_mask, m_gateway})
        SetGadgetState(f, on ? GS_VISIBLE : GS_ACTIVE);
    // Automatic DNS may have locked these fields while DHCP was on, so they are opened again.
    // Switching DHCP on needs no such step, as they were already open.
    if (!on)
        for (CGText* f : {m_dnsServers[0], m_dnsServers[1], m_domain})
            SetGadgetState(f, GS_ACTIVE);
    Refresh();
}

void CGAddrelRoot::OnDnsToggled() {
    int state = IsOn(m_dnsAutomatic) ? GS_VISIBLE : GS_ACTIVE;
    for (CGText* f : {m_dnsServers[0], m_dnsServers[1], m_domain})
        SetGadgetState(f, state);
    Refresh();
}

// Runs after each update of a field and writes the filtered text back. Host name, domain and
// suffixes pass the name filter; the five remaining fields hold addresses.
void CGAddrelRoot::FilterField(CGText* field) {
    if (!field) return;
    std::string text = FieldText(field);
    if (field == m_hostName || field == m_domain || field == m_suffixes[0] ||
        field == m_suffixes[1])
        text = FilterNameText(text);
    else
        text = FilterAddressFieldText(text);
    field->SetValueText(text.c_str());
    field->Redraw();
    field->ShowOnScreen();
}
