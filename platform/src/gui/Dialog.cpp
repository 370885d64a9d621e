// Dialogs from resource templates: building the window and its controls in
// dialog units, the keyboard interface, the modal loop and the modal script.
#include "DialogInternal.h"
#include "WindowInternal.h"

#include "platform/DDX.h"
#include "platform/GdiDC.h"
#include "platform/GdiImage.h"
#include "platform/Input.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace {

// Face and point size for a template that names no font; the two are used together.
const char* const kDefaultFace = "MS Shell Dlg";
constexpr int kDefaultPoints = 8;

LOGFONT DialogLogFont(int pointSize, const std::string& face, int weight, bool italic) {
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    int dpi = screen.GetDeviceCaps(LOGPIXELSY);
    // Without a usable resolution 96 dpi is assumed, since zero would give a font height of zero.
    if (dpi <= 0) dpi = 96;
    LOGFONT lf{};
    // Points become pixels at 72 points to the inch: 8 points at 96 dpi is 8 * 96 / 72, about 10.7
    // before rounding. The minus sign asks for a character height rather than a cell height.
    lf.lfHeight = -kq::RoundDiv(pointSize, dpi, 72);
    lf.lfWeight = weight ? weight : FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    kq::CopyText(lf.lfFaceName, sizeof lf.lfFaceName, face);
    return lf;
}

// Measures the average character width and the height of the font, the two factors behind dialog
// units. The width is the extent of 52 letters, halved with rounding: 338 / 26 is 13, and (13 + 1)
// / 2 is 7. Both are kept at 1 or more, since a zero would collapse the controls to nothing.
CSize BaseUnitsOf(CFont& font) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    CSize extent = dc.GetTextExtent(letters, 52);
    // The font belongs to the caller, so it is taken out of the device context before that context
    // goes away.
    dc.SelectObject(old);
    return CSize(std::max(1, static_cast<int>((extent.cx / 26 + 1) / 2)),
                 std::max(1, static_cast<int>(tm.tmHeight)));
}

// The control object for a template class.
std::unique_ptr<CWnd> MakeControlObject(const char* className) {
    std::string name = className ? className : "";
    auto is = [&name](const char* c) { return _stricmp(name.c_str(), c) == 0; };
    if (is("Button")) return std::make_unique<CButton>();
    if (is("Edit")) return std::make_unique<CEdit>();
    if (is("Static")) return std::make_unique<CStatic>();
    if (is("ComboBox")) return std::make_unique<CComboBox>();
    if (is("ListBox")) return std::make_unique<CListBox>();
    if (is("SysTabControl32")) return std::make_unique<CTabCtrl>();
    // A class without its own type gets a plain CWnd; MakeControl still passes the class name on
    // to CreateEx.
    return std::make_unique<CWnd>();
}

bool IsPushButton(CWnd* wnd) {
    // The type bits mean something else in other controls, so the object type is tested before the
    // style.
    if (!dynamic_cast<CButton*>(wnd)) return false;
    UINT kind = wnd->GetStyle() & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

bool WantsReturn(CWnd* wnd) {
    return dynamic_cast<CEdit*>(wnd) && (wnd->GetStyle() & ES_MULTILINE) &&
           (wnd->GetStyle() & ES_WANTRETURN);
}

} // namespace

namespace kq {

CSize DialogBaseUnits(int pointSize, const char* face, int weight, bool italic) {
    CFont font;
    // Without a face the given point size is ignored as well, and the default pair is used.
    LOGFONT lf = DialogLogFont(face ? pointSize : kDefaultPoints, face ? face : kDefaultFace,
                               weight, italic);
    font.CreateFontIndirect(&lf);
    return BaseUnitsOf(font);
}

std::vector<CWnd*> ChildrenInOrder(CWnd* parent) {
    if (!parent) return {};
    // A dialog knows the order of its template, which also decides the Tab order; other parents
    // use the order of RelatedWindows.
    if (auto* dialog = dynamic_cast<CDialog*>(parent)) return dialog->ControlsInOrder();
    std::vector<CWnd*> out;
    for (HWND h : RelatedWindows(parent->m_hWnd, true))
        if (CWnd* w = LookupWindow(h)) out.push_back(w);
    return out;
}

} // namespace kq

// ---- construction ----------------------------------------------------------------

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {
    m_nIDHelp = templateId;
}

CDialog::CDialog(LPCTSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent) {
    // An integer id passed as a pointer moves to m_nIDTemplate. The name must then be null,
    // because CreateFromTemplate prefers a name over an id.
    if (IS_INTRESOURCE(templateName)) {
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
        m_lpszTemplateName = nullptr;
    }
}

CDialog::~CDialog() {
    // Closes the window while the controls and the font are still alive. In a destructor this call
    // runs the version of CDialog, not an override in a derived class.
    DestroyWindow();
}

// Gives the name under which DoModal asks the modal script for an answer. A template already found
// decides it; an integer id such as 129 becomes "#129".
std::string CDialog::TemplateName() const {
    if (m_template && m_template->name.IsString()) return m_template->name.text;
    if (m_template) return "#" + std::to_string(m_template->name.id);
    if (m_lpszTemplateName) return m_lpszTemplateName;
    return "#" + std::to_string(m_nIDTemplate);
}

void CDialog::SetupFont() {
    const kq::DialogTemplate& t = *m_template;
    std::string face = t.fontFace ? kq::ResourceText(t.fontFace) : kDefaultFace;
    int points = t.fontFace ? t.fontSize : kDefaultPoints;
    LOGFONT lf = DialogLogFont(points, face, t.fontWeight, t.fontItalic != 0);
    // The same object can be created again after its window is gone, so an earlier font is deleted
    // first.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    m_baseUnits = BaseUnitsOf(m_font);
}

// Four horizontal units make one average character width and eight vertical units one character
// height. With base units of 7 by 16, a size of 40 by 14 becomes 70 by 28 pixels. SetupFont must
// have run, as it sets m_baseUnits.
void CDialog::MapDialogRect(LPRECT rect) const {
    rect->left = kq::RoundDiv(rect->left, m_baseUnits.cx, 4);
    rect->right = kq::RoundDiv(rect->right, m_baseUnits.cx, 4);
    rect->top = kq::RoundDiv(rect->top, m_baseUnits.cy, 8);
    rect->bottom = kq::RoundDiv(rect->bottom, m_baseUnits.cy, 8);
}

// Makes just the window of the dialog; the controls follow in CreateControls. It fails if a window
// already exists, the template is not found or the window cannot be created.
BOOL CDialog::CreateFromTemplate(CWnd* parentWnd, bool child) {
    if (m_hWnd) return FALSE;
    m_template =
        m_lpszTemplateName ? kq::FindDialog(m_lpszTemplateName) : kq::FindDialog(m_nIDTemplate);
    if (!m_template) return FALSE;
    kq::StartGui();
    const kq::DialogTemplate& t = *m_template;
    SetupFont();
    RECT size{0, 0, t.cx, t.cy};
    MapDialogRect(&size);
    int width = size.right, height = size.bottom;
    // The window stays hidden while the controls are built and OnInitDialog runs; Create and
    // DoModal show it afterwards.
    DWORD style = t.style & ~WS_VISIBLE;
    int x = 0, y = 0;
    if (child) {
        style = (style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD;
    } else {
        style &= ~WS_CHILD;
        // A top-level dialog with neither caption nor popup style is made a popup.
        if (!(style & WS_CAPTION) && !(style & WS_POPUP)) style |= WS_POPUP;
        QRect area(0, 0, 800, 600);
        if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
        RECT origin{0, 0, 0, 0};
        CWnd* owner = parentWnd ? parentWnd->GetTopLevelParent() : nullptr;
        // A template position counts from the client area of the owner. The position 0, 0 and the
        // DS_CENTER style both lead to centring instead.
        if (owner && !(t.style & DS_CENTER) && (t.x || t.y)) {
            RECT at{t.x, t.y, 0, 0};
            MapDialogRect(&at);
            POINT p{at.left, at.top};
            owner->ClientToScreen(&p);
            x = p.x;
            y = p.y;
        } else if (owner) {
            owner->GetWindowRect(&origin);
            // Centres on the owner: edges at 100 and 900 with a width of 300 give x = (100 + 900 -
            // 300) / 2 = 350.
            x = (origin.left + origin.right - width) / 2;
            y = (origin.top + origin.bottom - height) / 2;
        } else {
            x = area.x() + (area.width() - width) / 2;
            y = area.y() + (area.height() - height) / 2;
        }
    }
    std::string caption = kq::ResourceText(t.caption ? t.caption : "");
    // A child belongs to the given window itself, a popup to the top-level window above it.
    HWND parent =
        parentWnd ? (child ? parentWnd->m_hWnd : parentWnd->GetTopLevelParent()->m_hWnd) : 0;
    if (!CWnd::CreateEx(t.exStyle, nullptr, caption.c_str(), style, x, y, width, height, parent, 0))
        return FALSE;
    if (QWidget* w = GetWidget()) w->setFont(kq::QFontOf(static_cast<HFONT>(m_font.m_hObject)));
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), FALSE);
    return TRUE;
}

// Creates the controls in template order. A placeholder, if given, is not created, and what starts
// at or below its bottom edge moves up by that distance: with a bottom at 40 pixels, a control at
// 50 lands at 10 and one at 20 stays.
void CDialog::CreateControls(int placeholderId) {
    const kq::DialogTemplate& t = *m_template;
    int shift = 0;
    for (UINT i = 0; i < t.controlCount; ++i) {
        const kq::DialogControlTemplate& c = t.controls[i];
        if (placeholderId && c.id == placeholderId) {
            RECT r{0, 0, 0, c.y + c.cy};
            MapDialogRect(&r);
            shift = r.bottom;
        }
    }
    for (UINT i = 0; i < t.controlCount; ++i) {
        const kq::DialogControlTemplate& c = t.controls[i];
        if (placeholderId && c.id == placeholderId) continue;
        ControlSlot slot{c.id, &c, nullptr, MakeControlObject(c.className), 0};
        RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
        MapDialogRect(&r);
        slot.yShift = r.top >= shift ? shift : 0;
        // The slot is stored before its window is made, so that MakeControl fills in the stored
        // copy. Later growth of the vector moves the slots but not the control objects, which live
        // on the heap.
        m_controls.push_back(std::move(slot));
        MakeControl(m_controls.back(), m_controls.back().owned.get());
    }
    // Labels are linked once the controls they may refer to exist.
    kq::LinkMnemonicLabels(this);
}

// Creates the window of one slot for the given object, which is either owned by the slot or
// supplied through SubclassDlgItem. On failure slot.wnd is not set, and the other methods skip a
// slot without a window.
BOOL CDialog::MakeControl(ControlSlot& slot, CWnd* object) {
    const kq::DialogControlTemplate& c = *slot.tmpl;
    RECT r{c.x, c.y, c.x + c.cx, c.y + c.cy};
    MapDialogRect(&r);
    std::string text;
    if (c.text.IsString())
        text = kq::ResourceText(c.text.text);
    else if (c.text.id)
        text = "#" + std::to_string(c.text.id);
    DWORD style = (c.style | WS_CHILD) & ~WS_POPUP;
    // Ids are cut to 16 bits, so -2 becomes 65534. The id -1 is the exception and keeps its 32
    // bits.
    UINT_PTR id = static_cast<UINT_PTR>(static_cast<UINT>(static_cast<WORD>(c.id)));
    if (c.id == -1) id = static_cast<UINT_PTR>(static_cast<UINT>(-1));
    if (!object->CreateEx(c.exStyle, c.className, text.c_str(), style, r.left, r.top - slot.yShift,
                          r.right - r.left, r.bottom - r.top, m_hWnd, id))
        return FALSE;
    slot.wnd = object;
    object->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), FALSE);
    return TRUE;
}

// Binds an object of the caller to a control by replacing the window: the old one is destroyed and
// a new one is made from the same template entry. Text, visibility, enabled state, check state,
// focus and stacking are carried over, and the slot keeps its vertical shift.
BOOL CDialog::SubclassDlgItem(UINT id, CWnd* control) {
    for (size_t i = 0; i < m_controls.size(); ++i) {
        ControlSlot& slot = m_controls[i];
        if (slot.id != static_cast<int>(id) || !slot.wnd) continue;
        // Binding the same object again succeeds without any change, while an object that already
        // has some other window is refused.
        if (slot.wnd == control) return TRUE;
        if (control->m_hWnd) return FALSE;
        // Focus, text, style and check state must be read before the old window is destroyed.
        bool hadFocus = CWnd::GetFocus() == slot.wnd;
        CString text;
        slot.wnd->GetWindowText(text);
        DWORD style = slot.wnd->GetStyle();
        LRESULT check = dynamic_cast<CButton*>(slot.wnd) ? slot.wnd->SendMessage(BM_GETCHECK) : 0;
        slot.wnd->DestroyWindow();
        // Deletes the object made by CreateControls. If the slot held an object of the caller,
        // owned is already empty and that object lives on.
        slot.owned.reset();
        slot.wnd = nullptr;
        if (!MakeControl(slot, control)) return FALSE;
        // The state the old window had (text, shown, enabled).
        control->SetWindowText(text);
        if (!(style & WS_VISIBLE)) control->ShowWindow(SW_HIDE);
        if (style & WS_DISABLED) control->EnableWindow(FALSE);
        if (check) control->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
        // Keep the stacking order of the template.
        for (size_t j = i + 1; j < m_controls.size(); ++j) {
            if (m_controls[j].wnd && m_controls[j].wnd->GetWidget() && control->GetWidget()) {
                // The new window would otherwise lie on top of its siblings. Placing it under the
                // next control that has a widget restores its position.
                control->GetWidget()->stackUnder(m_controls[j].wnd->GetWidget());
                break;
            }
        }
        // The links are made again because the control now has a different window.
        kq::LinkMnemonicLabels(this);
        if (hadFocus) control->SetFocus();
        return TRUE;
    }
    return FALSE;
}

// Template controls come first, in template order, followed by child windows created later by
// other code. Tab movement and the search for the default button both follow this order.
std::vector<CWnd*> CDialog::ControlsInOrder() const {
    std::vector<CWnd*> out;
    for (const ControlSlot& slot : m_controls)
        if (slot.wnd && slot.wnd->m_hWnd) out.push_back(slot.wnd);
    for (HWND h : kq::RelatedWindows(m_hWnd, true)) {
        CWnd* w = kq::LookupWindow(h);
        if (w && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    }
    return out;
}

void CDialog::InitDialog() {
    CWnd* first = GetNextDlgTabItem(nullptr);
    // The handler receives the first tab stop. A nonzero answer lets the dialog set the focus;
    // zero means the handler has placed it itself.
    LRESULT setFocus = SendMessage(WM_INITDIALOG, first ? first->m_hWnd : 0, 0);
    // OnInitDialog may already have ended or destroyed the dialog, and then no focus is set.
    if (!m_hWnd || m_ended) return;
    if (setFocus) {
        if (first)
            GotoDlgCtrl(first);
        else
            SetFocus();
    }
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_lpszTemplateName = nullptr;
    // The cast selects the overload taking a name; null there means that the id stored above is
    // used.
    return Create(static_cast<LPCTSTR>(nullptr), parent);
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
    if (templateName) {
        if (IS_INTRESOURCE(templateName)) {
            m_nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
            m_lpszTemplateName = nullptr;
        } else {
            m_lpszTemplateName = templateName;
        }
    }
    // A null parent keeps the one given to the constructor.
    if (parent) m_pParentWnd = parent;
    m_modal = false;
    m_ended = false;
    bool child = m_template ? (m_template->style & WS_CHILD) != 0 : false;
    const kq::DialogTemplate* t =
        m_lpszTemplateName ? kq::FindDialog(m_lpszTemplateName) : kq::FindDialog(m_nIDTemplate);
    // The child style is needed before CreateFromTemplate sets m_template, so the template is
    // looked up here as well.
    if (t) child = (t->style & WS_CHILD) != 0;
    // A child template without a parent window is created as a top-level dialog.
    if (!CreateFromTemplate(m_pParentWnd, child && m_pParentWnd)) return FALSE;
    CreateControls();
    InitDialog();
    // InitDialog can destroy the window, so the handle is tested again here and in the return
    // value.
    if (m_hWnd && (m_template->style & WS_VISIBLE)) ShowWindow(SW_SHOW);
    return m_hWnd != 0;
}

// ---- modal -----------------------------------------------------------------------

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    m_modal = true;
    m_ended = false;
    // The result stays -1 unless EndDialog sets it, for example when the window is destroyed
    // directly.
    m_nModalResult = -1;
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : CWnd::GetActiveWindow();
    if (!CreateFromTemplate(owner, false)) {
        m_modal = false;
        return -1;
    }
    CreateControls();
    // The owner takes no input until the dialog ends.
    kq::ModalOwner disabledOwner(owner ? owner->m_hWnd : 0);
    CString caption;
    GetWindowText(caption);

    kq::ScriptedModals* script = kq::CurrentModalScript();
    // With a script, or without a user, the dialog runs through the same initialization and button
    // handling but enters no event loop, so nothing waits for input.
    if (script || kq::NonInteractive()) {
        kq::ScriptedModals::Answer* answer =
            script ? script->Take(kq::ModalKind::Dialog, TemplateName()) : nullptr;
        if (!script) kq::ReportNonInteractive("dialog", caption.str());
        InitDialog();
        if (answer && answer->dialogAction && m_hWnd && !m_ended) answer->dialogAction(*this);
        if (m_hWnd && !m_ended) {
            CWnd* def = DefaultButton();
            // The button comes from the script's answer, else from the default button, else it is
            // IDOK.
            PressButton(answer ? answer->button : def ? def->GetDlgCtrlID() : IDOK);
        }
        // A refused value in OnOK leaves the dialog open, and no user is there to correct it, so
        // it is cancelled.
        if (m_hWnd && !m_ended) EndDialog(IDCANCEL);
        if (script) {
            kq::ModalShown shown;
            shown.kind = kq::ModalKind::Dialog;
            shown.name = TemplateName();
            shown.caption = caption.str();
            shown.result = m_nModalResult;
            script->Record(shown);
        }
    } else {
        // Qt applies a modality when a window is shown, so it is set before ShowWindow.
        if (QWidget* w = GetWidget()) w->setWindowModality(Qt::ApplicationModal);
        InitDialog();
        if (m_hWnd && !m_ended) {
            ShowWindow(SW_SHOW);
            RunModalLoop();
        }
    }
    INT_PTR result = m_nModalResult;
    // The owner is enabled before the dialog goes, so that it takes the
    // activation back.
    disabledOwner.Release();
    // EndDialog only hides the window; it is destroyed here, once the loop has returned.
    DestroyWindow();
    m_modal = false;
    disabledOwner.ReleaseAndActivate();
    return result;
}

void CDialog::RunModalLoop() {
    QEventLoop loop;
    m_loop = &loop;
    // Showing the window may already have ended the dialog. An exit request made before exec has
    // no effect, so the loop must not start in that case.
    if (!m_ended && m_hWnd) loop.exec();
    m_loop = nullptr;
}

// Stores the result, stops the modal loop if one runs and hides the window without destroying it.
// A handler can therefore go on using the dialog after this call, and a modeless dialog keeps its
// hidden window.
void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_ended = true;
    if (m_loop) static_cast<QEventLoop*>(m_loop)->exit(0);
    if (m_hWnd) ShowWindow(SW_HIDE);
}

BOOL CDialog::DestroyWindow() {
    // Destroying the window during a modal loop must also stop that loop, or DoModal would not
    // return.
    if (m_loop) {
        m_ended = true;
        static_cast<QEventLoop*>(m_loop)->exit(0);
    }
    BOOL done = m_hWnd ? CWnd::DestroyWindow() : FALSE;
    // The slots go after the window, which deletes the control objects made from the template.
    // Objects bound through SubclassDlgItem are not owned and remain with the caller.
    m_controls.clear();
    return done;
}

// ---- messages --------------------------------------------------------------------

BOOL CDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_INITDIALOG:
        *result = OnInitDialog();
        return TRUE;
    case WM_NOTIFY: {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            *result = r;
            return TRUE;
        }
        *result = 0;
        // A notification that OnNotify leaves alone still counts as handled, with the result 0.
        return TRUE;
    }
    case DM_GETDEFID: {
        CWnd* def = DefaultButton();
        *result = def ? MAKELRESULT(def->GetDlgCtrlID(), DC_HASDEFID) : 0;
        return TRUE;
    }
    case DM_SETDEFID:
        SetDefID(static_cast<UINT>(wParam));
        *result = TRUE;
        return TRUE;
    default:
        return CWnd::OnWndMsg(msg, wParam, lParam, result);
    }
}

BOOL CDialog::OnNotify(WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    // PressButton sends the same message even if no such button exists, so OK and Cancel work in
    // dialogs without these buttons.
    if (code == BN_CLICKED) {
        if (id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CDialog::OnClose() {
    // Closing takes the path of the Cancel button, so a disabled Cancel button also blocks
    // closing.
    PressButton(IDCANCEL);
}

BOOL CDialog::OnEraseBkgnd(CDC* dc) {
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    // Loads the variables into the controls. An override that skips this base version has to do so
    // itself.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // If a value is refused the dialog stays open, with the focus on the control at fault.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        // The first refusal ends the exchange: fields handled before it have already stored their
        // values, and later ones keep their old values.
        return FALSE;
    }
    return TRUE;
}

// The keyboard interface: Enter, Esc and Tab.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // A key pressed together with Alt is tried as a mnemonic. Child dialogs leave this and the
    // keys below alone.
    if (msg->message == WM_SYSKEYDOWN && !(GetStyle() & WS_CHILD) && m_hWnd)
        return kq::PressMnemonic(this, static_cast<UINT>(msg->wParam));
    if (msg->message != WM_KEYDOWN || (GetStyle() & WS_CHILD) || !m_hWnd) return FALSE;
    CWnd* focus = CWnd::GetFocus();
    switch (msg->wParam) {
    case VK_ESCAPE:
        PressButton(IDCANCEL);
        return TRUE;
    case VK_RETURN: {
        // A multi-line edit that wants Enter receives it as a line break.
        if (WantsReturn(focus)) return FALSE;
        // A focused push button takes precedence over the default button.
        if (focus && focus != this && IsPushButton(focus) && focus->GetParent() == this) {
            PressButton(focus->GetDlgCtrlID());
            return TRUE;
        }
        CWnd* def = DefaultButton();
        PressButton(def ? def->GetDlgCtrlID() : IDOK);
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        // Arrows move among the buttons of a group; an auto radio button
        // that gets the focus this way is checked.
        if (!dynamic_cast<CButton*>(focus) || focus->GetParent() != this) return FALSE;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        std::vector<CWnd*> group = kq::GroupOf(focus);
        size_t n = group.size();
        size_t at =
            static_cast<size_t>(std::find(group.begin(), group.end(), focus) - group.begin());
        for (size_t k = 1; k < n; ++k) {
            // The index wraps around the group: from position 0 of 4, going back gives (0 + 4 - 1)
            // % 4 = 3. As k stops before n, the search does not come back to the focused button.
            CWnd* next = group[back ? (at + n - k) % n : (at + k) % n];
            if (!dynamic_cast<CButton*>(next) || !next->IsWindowVisible() ||
                !next->IsWindowEnabled() || (next->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX)
                continue;
            GotoDlgCtrl(next);
            if ((next->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) next->SendMessage(BM_CLICK);
            break;
        }
        return TRUE;
    }
    case VK_TAB:
        // A negative key state means that the key is down. Ctrl+Tab is left for others to handle.
        if (GetKeyState(VK_CONTROL) < 0) return FALSE;
        if (GetKeyState(VK_SHIFT) < 0)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return TRUE;
    default:
        return FALSE;
    }
}

CWnd* CDialog::DefaultButton() const {
    // An id set through SetDefID overrides the button styles; if no control has that id, there is
    // no default button.
    if (m_defId) return GetDlgItem(m_defId);
    for (CWnd* w : ControlsInOrder())
        if (dynamic_cast<CButton*>(w) && (w->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return w;
    return nullptr;
}

// Sends the command as if the button had been clicked. A disabled control blocks it, while a
// missing one does not and gives a zero lParam.
void CDialog::PressButton(int id) {
    CWnd* control = GetDlgItem(id);
    if (control && !control->IsWindowEnabled()) return;
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                control ? static_cast<LPARAM>(control->m_hWnd) : 0);
}

void CDialog::SetDefID(UINT id) {
    // The old default must be found before m_defId changes, since DefaultButton reads it. It loses
    // the default look before the new button gets it.
    if (CWnd* old = DefaultButton(); old && IsPushButton(old))
        old->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    m_defId = static_cast<int>(id);
    if (CWnd* now = GetDlgItem(static_cast<int>(id)); now && IsPushButton(now))
        now->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

DWORD CDialog::GetDefID() const {
    CWnd* def = DefaultButton();
    return def ? MAKELONG(def->GetDlgCtrlID(), DC_HASDEFID) : 0;
}

// ---- focus -----------------------------------------------------------------------

CWnd* CDialog::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    std::vector<CWnd*> order = ControlsInOrder();
    auto eligible = [](CWnd* w) {
        return (w->GetStyle() & WS_TABSTOP) && w->IsWindowVisible() && w->IsWindowEnabled();
    };
    // The control's child of the dialog (the focus may be inside a control).
    while (control && control->GetParent() && control->GetParent() != this)
        control = control->GetParent();
    size_t n = order.size();
    // The value n stands for no starting control; the search then begins at the first item, or at
    // the last when going back.
    size_t at = n;
    for (size_t i = 0; i < n; ++i)
        if (order[i] == control) at = i;
    // Running up to n includes the starting control as the last candidate, so a lone tab stop is
    // returned again. Among 5 items, going forward from 4 gives (4 + 1) % 5 = 0.
    for (size_t k = 1; k <= n; ++k) {
        size_t i;
        if (at == n)
            i = previous ? n - k : k - 1;
        else
            i = previous ? (at + n - k) % n : (at + k) % n;
        if (eligible(order[i])) return order[i];
    }
    return nullptr;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (!control) return;
    control->SetFocus();
    // Selects the whole text of an edit, so that typing replaces it. CDataExchange::Fail relies on
    // this method too.
    if (dynamic_cast<CEdit*>(control)) control->SendMessage(EM_SETSEL, 0, -1);
}

void CDialog::NextDlgCtrl() {
    GotoDlgCtrl(GetNextDlgTabItem(CWnd::GetFocus(), FALSE));
}

void CDialog::PrevDlgCtrl() {
    GotoDlgCtrl(GetNextDlgTabItem(CWnd::GetFocus(), TRUE));
}

// ---- controls by id --------------------------------------------------------------

void CDialog::SetDlgItemText(int id, LPCTSTR text) {
    ::SetDlgItemText(m_hWnd, id, text);
}
int CDialog::GetDlgItemText(int id, LPTSTR buffer, int maxCount) const {
    return static_cast<int>(::GetDlgItemText(m_hWnd, id, buffer, maxCount));
}
int CDialog::GetDlgItemText(int id, CString& text) const {
    CWnd* control = GetDlgItem(id);
    if (!control) {
        text.Empty();
        return 0;
    }
    control->GetWindowText(text);
    return text.GetLength();
}
void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}
UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}
void CDialog::CheckDlgButton(int id, UINT check) {
    ::CheckDlgButton(m_hWnd, id, check);
}
UINT CDialog::IsDlgButtonChecked(int id) const {
    return ::IsDlgButtonChecked(m_hWnd, id);
}
void CDialog::CheckRadioButton(int firstId, int lastId, int idCheck) {
    ::CheckRadioButton(m_hWnd, firstId, lastId, idCheck);
}
// Returns the first checked id in the range, or 0 if none is checked; both ends are included.
int CDialog::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    return 0;
}
LRESULT CDialog::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendDlgItemMessage(m_hWnd, id, msg, wParam, lParam);
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    return ::SetWindowText(::GetDlgItem(dialog, id), text);
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
    HWND control = ::GetDlgItem(dialog, id);
    if (!control) {
        // A missing control gives an empty string rather than leaving the buffer unset.
        if (buffer && maxCount > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(::GetWindowText(control, buffer, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits print differently: 0xFFFFFFFF gives "-1" when signed and "4294967295"
    // otherwise.
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return ::SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // The flag turns TRUE only at the end, so a caller can tell a real 0 from a failure.
    if (translated) *translated = FALSE;
    HWND control = ::GetDlgItem(dialog, id);
    if (!control) return 0;
    int length = ::GetWindowTextLength(control);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ::GetWindowText(control, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    // Without isSigned a minus sign is not consumed, so "-5" has no leading digits and fails.
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    size_t digits = i;
    unsigned long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Checking after each digit keeps value within 32 bits before the next multiplication, so
        // long input cannot wrap the 64-bit variable.
        if (value > 0xFFFFFFFFull) return 0;
        ++i;
    }
    if (i == digits) return 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i != text.size()) return 0;
    // The negative side reaches one further: -2147483648 is accepted, while 2147483648 is not.
    if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
    if (translated) *translated = TRUE;
    // A negative number returns as its two's complement: "-5" gives 4294967291, which is -5 again
    // when cast to int.
    return negative ? static_cast<UINT>(0u - static_cast<UINT>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = ::GetDlgItem(dialog, id);
    if (!control) return FALSE;
    ::SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(::SendMessage(control, BM_GETCHECK)) : 0;
}

// Checks one button and clears the others in the range. Ids without a control are skipped, and an
// idCheck outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int idCheck) {
    for (int id = firstId; id <= lastId; ++id)
        if (HWND control = ::GetDlgItem(dialog, id))
            ::SendMessage(control, BM_SETCHECK, id == idCheck ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(::GetDlgItem(dialog, id), msg, wParam, lParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    // A handle that does not belong to a dialog gives FALSE.
    auto* d = dynamic_cast<CDialog*>(kq::LookupWindow(dialog));
    if (!d) return FALSE;
    d->EndDialog(static_cast<int>(result));
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    auto* d = dynamic_cast<CDialog*>(kq::LookupWindow(dialog));
    if (!d) return FALSE;
    d->MapDialogRect(rect);
    return TRUE;
}
