/*
 * Builds the gadget tree of the calibration program and runs its root and its unit page.
 * BuildScreens makes the root, two message boxes and a selector; the order in which pages are
 * added to the selector gives their numbers, which ModulePageOfKind relies on. On the unit page,
 * handlers call the document and copy its UnitInfo into labels and module buttons. A click on a
 * module button leads through OpenModuleScreen to the page for that module's kind. While a dialog
 * is open, the root filters presses, double clicks and drags through PassesDialog.
 */
#include "CalibScreens.h"
#include "ModuleScreens.h"
#include "StepScreens.h"
#include "TrimloIds.h"

#include "calgadget/GDialog.h"
#include "calgadget/GIcon.h"
#include "calgadget/GSelector.h"

#include "gadget/GHelpers.h"
#include "gadget/GLabel.h"
#include "gadget/GPushButton.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSheet.h"
#include "gadget/GTextEdit.h"

#include "Errdeck.h"
#include "platform/App.h"
#include "platform/Frame.h"
#include "platform/Resources.h"

#include <cstdio>
#include <new>

GADGET_IMPLEMENT_CLASS(CGCalibRoot, CGDialogRoot);
GADGET_IMPLEMENT_CLASS(CGMainScreen, CGGroup);
GADGET_IMPLEMENT_CLASS(CGModuleButton, CGButton);

namespace {

// PALETTERGB sets the high byte to 2, so these values differ from a plain RGB of the same colour
// and from a pixel read back.
const COLORREF kPageBackground = PALETTERGB(0xD8, 0xDC, 0xE4);
const COLORREF kCaptionText = PALETTERGB(0x20, 0x20, 0x30);
const COLORREF kValueText = PALETTERGB(0x00, 0x00, 0x00);
const COLORREF kValueBackground = PALETTERGB(0xFF, 0xFF, 0xFF);
const COLORREF kWhite = PALETTERGB(0xFF, 0xFF, 0xFF);
// DrawFace picks one of these four fills for the name box from the module's kind and, for
// calibratable kinds, its enabled state.
const COLORREF kNameBoxCalibratable = PALETTERGB(0x20, 0x50, 0x90);
const COLORREF kNameBoxDisabled = PALETTERGB(0x70, 0x78, 0x88);
const COLORREF kNameBoxOther = PALETTERGB(0x40, 0x70, 0x50);
const COLORREF kNameBoxUnknown = PALETTERGB(0x60, 0x60, 0x60);
const COLORREF kOutlineNormal = PALETTERGB(0x90, 0x90, 0x90);
const COLORREF kOutlineHover = PALETTERGB(0xFF, 0xC0, 0x20);
const COLORREF kOutlinePressed = PALETTERGB(0xFF, 0x60, 0x20);

// String table ids. They must match the resources, and those passed to FormatInt must name a
// format that takes one int.
enum : UINT {
    IDS_HOST_CAPTION = 200,
    IDS_CONNECT = 201,
    IDS_DISCONNECT = 202,
    IDS_UNIT_INFORMATION = 203,
    IDS_SUPPLY_FREQUENCY = 215,
    IDS_MODEL_CAPTION = 218,
    IDS_MODEL_KQ400 = 219,
    IDS_SPECIAL = 220,
    IDS_CHECK = 221,
    IDS_CONNECTING = 223,
    IDS_MAC_CAPTION = 224,
    IDS_VERSION_CAPTION = 208,
    IDS_OPTION_VP = 233,
    IDS_MODEL_ZORVEX = 234,
    IDS_MODEL_UNKNOWN = 235,
    IDS_OPTION_F4 = 236,
    IDS_OPTION_F7 = 237,
    IDS_OPTION_Y2 = 238,
    IDS_OPTION_Y5 = 239,
    IDS_HELP_CONNECT = 431,
    IDS_HELP_DISCONNECT = 432,
    IDS_HELP_CHECK = 433,
    IDS_WIDTH_FORMAT = 484,
};

// Unit pictures.
enum : UINT {
    IDB_UNIT_KQ400 = 130,
    IDB_UNIT_KQ400_MASK = 132,
    IDB_UNIT_NONE = 164,
    IDB_UNIT_ZORVEX = 165,
    IDB_UNIT_MASK = 167,
    IDB_MARK_UNUSABLE = 155,
    IDB_MARK_UNUSABLE_MASK = 156,
    IDB_MARK_BIT16 = 157,
    IDB_MARK_BIT16_MASK = 158,
};

// The upper 16 bits of the model word hold the unit type. The lower 16 bits are a separate number
// that FormatModel appends.
constexpr int32_t kTypeKq400 = 0x10000;
constexpr int32_t kTypeZorvex = 0x100000;

// One row per module kind. Images and masks are paired by column: DrawFace uses column 0 for
// variant 0 and column 1 for any other variant.
struct ModulePictures {
    UINT modelText;
    UINT image[2];
    UINT mask[2];
};

// Indexed by kind, so the order of the rows matters. Kinds 12 to 17 share one text and one
// picture. The two columns differ in image for kinds 1, 7 and 18, and repeat the same ids
// elsewhere.
const ModulePictures kModulePictures[kModuleKinds] = {
    {250, {133, 133}, {134, 134}}, {251, {141, 137}, {142, 138}}, {252, {137, 137}, {138, 138}},
    {253, {150, 150}, {138, 138}}, {254, {149, 149}, {138, 138}}, {255, {149, 149}, {138, 138}},
    {258, {145, 145}, {146, 146}}, {262, {175, 173}, {170, 174}}, {257, {137, 137}, {138, 138}},
    {256, {137, 137}, {138, 138}}, {259, {145, 145}, {146, 146}}, {260, {145, 145}, {146, 146}},
    {261, {169, 169}, {168, 168}}, {261, {169, 169}, {168, 168}}, {261, {169, 169}, {168, 168}},
    {261, {169, 169}, {168, 168}}, {261, {169, 169}, {168, 168}}, {261, {169, 169}, {168, 168}},
    {263, {141, 171}, {142, 172}},
};

// The page each calibratable kind's module screen sits on.
int ModulePageOfKind(int kind) {
    // The results are child indexes of the page selector and must follow the order in which
    // BuildScreens creates the pages. Kinds 3, 4 and 5 share page 4. A kind without a page gives
    // -1, which OpenModuleScreen tests for.
    switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: case 4: case 5: return 4;
    case 6: return 5;
    case 7: return 14;
    default: return -1;
    }
}

std::string Text(UINT id) { return kq::LoadStringText(id); }

// Bounded formatting of one integer into a string resource's format.
std::string FormatInt(UINT formatId, int value) {
    // Output longer than 63 characters is cut. The format comes from the string table, so the
    // compiler cannot check it against the int passed here.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, Text(formatId).c_str(), value);
    return buffer;
}

void DrawStripes(CDC* dc, const CRect& r) {
    // Ten bands of 2 pixels fill the top 20 rows, the height of the title label. Blue runs from
    // 0x30 to 0xC0 and green from 0x20 to 0x68.
    for (int i = 0; i < 10; ++i) {
        const int shade = 0x30 + i * 0x10;
        dc->FillSolidRect(r.left, r.top + 2 * i, r.Width(), 2, PALETTERGB(0x10, 0x20 + i * 8, shade));
    }
}

template <typename Gadget>
Gadget* As(CGCore* g) {
    // Gives null both for a null gadget and for one of another class, so a lookup by id can be
    // passed straight in.
    return dynamic_cast<Gadget*>(g);
}

// The callbacks are registered with the address and size of a screen pointer, so data points to
// that pointer and not to the screen itself.
CGMainScreen* ScreenOf(void* data) { return *static_cast<CGMainScreen**>(data); }

} // namespace

// ---- Texts ------------------------------------------------------------------------------------

std::string FormatModel(int32_t model, int32_t options) {
    // Unsigned, so that masking and comparing the type are not affected by the sign bit. For
    // example, model 0x10005 with options 1 gives the KQ400 name, the VP option and the special
    // number 5.
    const uint32_t code = static_cast<uint32_t>(model);
    std::string text;
    // Below 0x10000 the type bits are zero, so there is no model name to show.
    if (code < 0x10000) {
        text = "-";
    } else {
        const uint32_t type = code & 0xFFFF0000u;
        const uint32_t bits = static_cast<uint32_t>(options);
        if (type == static_cast<uint32_t>(kTypeKq400)) {
            text = Text(IDS_MODEL_KQ400);
            if (bits & 0x1) text += " " + Text(IDS_OPTION_VP);
        } else if (type == static_cast<uint32_t>(kTypeZorvex)) {
            text = Text(IDS_MODEL_ZORVEX);
            // The suffixes appear in the order of this table, not of their bits: options 0x10006
            // give Y2, then F4, then Y5.
            const std::pair<uint32_t, UINT> suffixes[] = {
                {0x2, IDS_OPTION_Y2}, {0x10000, IDS_OPTION_F4}, {0x20000, IDS_OPTION_F7},
                {0x4, IDS_OPTION_Y5}};
            for (const auto& [bit, id] : suffixes)
                if (bits & bit) text += " " + Text(id);
        } else {
            text = Text(IDS_MODEL_UNKNOWN);
        }
    }
    // Applies to each branch above, so a word without a type, such as 7, still shows its number
    // after the dash.
    if (code & 0xFFFF) text += " " + FormatInt(IDS_SPECIAL, static_cast<int>(code & 0xFFFF));
    return text;
}

std::string FormatSerial(int64_t serial) {
    if (serial == 0) return "-";
    // The serial packs nine 7-bit characters into 63 bits. The first is at shift 56 and the last
    // at shift 0, so 0x41 in the lowest bits makes the ninth character an A. Bit 63 is masked
    // away.
    char text[10];
    for (int i = 0; i < 9; ++i)
        text[i] = static_cast<char>((static_cast<uint64_t>(serial) >> (56 - 7 * i)) & 0x7F);
    text[9] = 0;
    return std::string(text, 9);
}

std::string FormatMac(const BYTE mac[6]) {
    char text[32];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    // An address of six zero bytes counts as unknown. The test compares the finished text, so it
    // depends on the format above.
    if (std::string(text) == "00:00:00:00:00:00") return "-";
    return text;
}

std::string FormatVersion(int32_t firmware) {
    if (firmware == 0) return "-";
    // The major number is the top byte and the minor number the next one: 0x020A0000 gives "R
    // 2.10". The low 16 bits are not shown. The unsigned word keeps a top byte of 0x80 or more
    // from turning negative.
    const uint32_t word = static_cast<uint32_t>(firmware);
    char text[32];
    std::snprintf(text, sizeof text, "R %d.%02d", static_cast<int>(word >> 24),
                  static_cast<int>((word >> 16) & 0xFF));
    return text;
}

std::string FormatFrequency(int32_t frequency) {
    if (frequency == 0) return "-";
    // The value is sorted into one of two nominal frequencies, split at 55: 49 shows 50Hz, while
    // 55 and above show 60Hz.
    return frequency < 55 ? "50Hz" : "60Hz";
}

std::string ModuleModelText(int kind) {
    // The kind indexes the table directly, so one outside it must be turned away here and gives an
    // empty text.
    if (kind < 0 || kind >= kModuleKinds) return {};
    return Text(kModulePictures[kind].modelText);
}

// ---- Root -------------------------------------------------------------------------------------

bool CGCalibRoot::PassesDialog(int x, int y) {
    // Without an open dialog input passes and nothing is touched. With one, each call also closes
    // editors, hides the tool tip and ends any hover, even when the point turns out to lie inside
    // the dialog.
    if (!m_openDialog) return true;
    CloseEditors();
    HideToolTip();
    if (m_hovered) {
        CPoint o;
        GetChildOffset(o);
        // The gadget gets its leave call now because later moves may be blocked. Clearing the
        // pointer afterwards keeps it from being told twice.
        m_hovered->OnMouseLeave(x + o.x, y + o.y);
        m_hovered = nullptr;
    }
    CRect r;
    m_openDialog->GetRectInRoot(r);
    CRect own;
    GetRectInRoot(own);
    // x and y are relative to the root, so its own corner is added before they are compared with
    // the dialog's rectangle.
    return r.PtInRect(CPoint(x + own.left, y + own.top)) != FALSE;
}

void CGCalibRoot::OnLButtonDown(UINT flags, int x, int y) {
    if (PassesDialog(x, y)) CGDialogRoot::OnLButtonDown(flags, x, y);
}

void CGCalibRoot::OnLButtonDblClk(UINT flags, int x, int y) {
    if (PassesDialog(x, y)) CGDialogRoot::OnLButtonDblClk(flags, x, y);
}

void CGCalibRoot::OnMouseDrag(UINT flags, int x, int y) {
    // Once a press has captured the left button, the drag goes on even outside the dialog, so the
    // pressed gadget can follow the pointer out of it.
    if (m_openDialog && m_leftCaptured) {
        CGDialogRoot::OnMouseDrag(flags, x, y);
        return;
    }
    if (PassesDialog(x, y)) CGDialogRoot::OnMouseDrag(flags, x, y);
}

void CGCalibRoot::OnTimer(UINT_PTR timerId) {
    // This timer belongs to the root and is not passed on. Other timers go to the base class.
    if (timerId == kKeepAliveTimer) {
        if (CGCalibDocument* document = GetDocument()) document->KeepAlive();
        return;
    }
    CGDialogRoot::OnTimer(timerId);
}

void CGCalibRoot::PaintTo(CDC* dc) {
    if (m_window && dc) {
        CRect client;
        m_window->GetClientRect(&client);
        const CSize size(client.Width(), client.Height());
        // m_resizedFor remembers the client size for which a resize was last requested. If the
        // request had no effect, the next paint finds the same size and draws instead of asking
        // again forever.
        if ((size.cx != kRootWidth || size.cy != kRootHeight) && size != m_resizedFor) {
            // Grow or shrink the frame by the difference once for this client
            // size; a window system that does not grant it still gets a paint.
            m_resizedFor = size;
            CWnd* frame = m_window->GetTopLevelParent();
            if (!frame) frame = m_window;
            CRect outer;
            frame->GetWindowRect(&outer);
            // Adding only the difference keeps borders and menus as they are: a frame 16 wider
            // than its client area ends at kRootWidth + 16.
            frame->SetWindowPos(nullptr, 0, 0, outer.Width() + kRootWidth - size.cx,
                                outer.Height() + kRootHeight - size.cy,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            m_window->GetClientRect(&client);
            // The request took effect, so this paint was prepared for the old size. It is dropped,
            // and a new one is asked for without erasing the background.
            if (client.Width() != size.cx || client.Height() != size.cy) {
                m_window->Invalidate(FALSE);
                return;
            }
        }
    }
    CGDialogRoot::PaintTo(dc);
}

void CGCalibRoot::OnSize(UINT type, int width, int height) {
    // The root keeps its size; the back buffer follows the client area.
    CGDialogRoot::OnSize(type, width, height);
}

void CGCalibRoot::SetStatusText(const char* text) {
    // Does nothing when the main window is not a frame window, or when there is none.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->SetMessageText(text);
}

CGCalibDocument* CGCalibRoot::GetDocument() const {
    // The document is the root's parent in the gadget tree, as BuildScreens passes it to the
    // constructor. Under another kind of parent the result is null.
    return dynamic_cast<CGCalibDocument*>(GetParent());
}

CGSelector* CGCalibRoot::GetSelector() const {
    return As<CGSelector>(FindChildById(kPageSelectorId));
}

void CGCalibRoot::ShowStatus(UINT textId) {
    if (auto* box = As<CGMessageBox>(FindChildById(kStatusBoxId))) {
        // The text is set before the box is shown, so it does not come up with the previous
        // message.
        box->SetTextFromResource(textId);
        box->Show(TRUE);
    }
}

void CGCalibRoot::HideStatus() {
    if (auto* box = As<CGMessageBox>(FindChildById(kStatusBoxId))) box->Show(FALSE);
}

void CGCalibRoot::ShowProgress(UINT textId, int percent) {
    if (auto* box = As<CGProgressBox>(FindChildById(kProgressBoxId))) {
        box->SetTextFromResource(textId);
        box->Show(TRUE);
        box->SetIntValue(percent);
    }
}

// Updates the box without showing it, so ShowProgress has to come first. The refresh lets a long
// operation report each step.
void CGCalibRoot::SetProgress(const char* text, int percent) {
    if (auto* box = As<CGProgressBox>(FindChildById(kProgressBoxId))) {
        box->SetText(text);
        box->SetIntValue(percent);
        box->Refresh();
    }
}

void CGCalibRoot::HideProgress() {
    if (auto* box = As<CGProgressBox>(FindChildById(kProgressBoxId))) box->Show(FALSE);
}

void CGCalibRoot::ShowPage(int page) {
    if (CGSelector* selector = GetSelector()) {
        selector->Select(page);
        selector->Refresh();
    }
}

// ---- Unit information screen ------------------------------------------------------------------

CGMainScreen::CGMainScreen(CGCore* parent)
    : CGGroup(parent, kUnitInfoScreenId, GS_ACTIVE, 0, 0, kRootWidth, kRootHeight, 0, 1,
              kPageBackground) {}

void CGMainScreen::Draw(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    // The background covers the page first and the stripes go on top of it, behind the title.
    dc->FillSolidRect(&r, kPageBackground);
    DrawStripes(dc, r);
}

// Null when the id is unknown or the gadget is not a CGPrimitive. Several callers use the result
// directly, so the ids they pass must have been created in Build.
CGPrimitive* CGMainScreen::Child(int id) const { return As<CGPrimitive>(FindChildById(id)); }

CGCalibRoot* CGMainScreen::Root() { return dynamic_cast<CGCalibRoot*>(GetRoot()); }

// Must run before the other methods that look up children. The document may be null, in which case
// the handlers do nothing with it.
void CGMainScreen::Build(CGCalibDocument* document) {
    m_document = document;
    // A named pointer is needed because the callbacks take the address and size of their data, and
    // the address of this cannot be taken.
    CGMainScreen* self = this;
    // Gadgets with id 0 are fixed captions that no code here looks up. The ones that change get
    // ids of their own.
    new CGLabel(this, 0, GS_ACTIVE, 0, 0, kRootWidth, 20, 0, 0, GA_CENTRE, kWhite, 14, GF_BOLD,
                static_cast<UINT>(IDS_UNIT_INFORMATION));
    // The rows are 25 pixels apart, and the value labels further down repeat the same y positions.
    const std::pair<UINT, int> captions[] = {{IDS_HOST_CAPTION, 33},   {IDS_MODEL_CAPTION, 58},
                                             {IDS_SERIAL_CAPTION, 83}, {IDS_MAC_CAPTION, 108},
                                             {IDS_VERSION_CAPTION, 133},
                                             {IDS_SUPPLY_FREQUENCY, 158}};
    for (const auto& [id, y] : captions)
        new CGLabel(this, 0, GS_ACTIVE, 24, y, 120, 20, 0, 0, GA_LEFT, kCaptionText, 12, 0, id);

    auto* host = new CGText(this, kHostEntryId, GS_ACTIVE, 147, 33, 243, 20, 2, kValueText,
                            kValueBackground, GA_LEFT, 12, "", 64);
    host->AddCallback(GEV_CHANGED, [](CGPrimitive*, int, void* d) { ScreenOf(d)->OnHostEdited(); },
                      sizeof self, &self);

    const struct {
        int id;
        int x;
        UINT caption;
        UINT help;
        GCallbackFn handler;
    } buttons[] = {
        {kConnectButtonId, 399, IDS_CONNECT, IDS_HELP_CONNECT,
         [](CGPrimitive*, int, void* d) { ScreenOf(d)->OnConnect(); }},
        {kDisconnectButtonId, 458, IDS_DISCONNECT, IDS_HELP_DISCONNECT,
         [](CGPrimitive*, int, void* d) { ScreenOf(d)->OnDisconnect(); }},
        {kCheckButtonId, 517, IDS_CHECK, IDS_HELP_CHECK,
         [](CGPrimitive*, int, void* d) {
             if (ScreenOf(d)->m_document) ScreenOf(d)->m_document->CheckSevenSegment();
         }},
    };
    // The three buttons start visible but not active. Connect is enabled once there is a host, the
    // other two once a connection is made.
    for (const auto& b : buttons) {
        auto* button = new CGPushButton(this, b.id, GS_VISIBLE, b.x, 33, 51, 20, 12,
                                        Text(b.caption).c_str());
        button->SetHelpTextFromResource(b.help);
        button->AddCallback(GEV_CLICKED, b.handler, sizeof self, &self);
    }

    // Each label shows a dash until ShowUnitInfo replaces its text by id.
    const std::pair<int, int> values[] = {{kModelLabelId, 58},   {kSerialLabelId, 83},
                                          {kMacLabelId, 108},    {kVersionLabelId, 133},
                                          {kFrequencyLabelId, 158}};
    for (const auto& [id, y] : values)
        new CGLabel(this, id, GS_ACTIVE, 149, y, 200, 20, 0, 0, GA_LEFT, kValueText, 12, 0, "-");

    for (int slot = 0; slot < kModuleSlots; ++slot) {
        // Slots are counted from the right: slot 0 is at x = 390, slot 1 at 317. The ids run on
        // from kFirstModuleButtonId, which is how ShowUnitInfo finds them.
        auto* button = new CGModuleButton(this, kFirstModuleButtonId + slot, slot, 390 - 73 * slot,
                                          187);
        button->AddCallback(
            GEV_CLICKED,
            [](CGPrimitive* g, int, void* d) {
                // The cast is valid because this callback is registered on module buttons alone.
                ScreenOf(d)->OpenModuleScreen(static_cast<CGModuleButton*>(g)->GetSlot());
            },
            sizeof self, &self);
    }

    // Made last, the unit's picture lies under the module buttons that stand
    // in its slots.
    new CGIcon(this, kUnitPictureId, GS_ACTIVE, 24, 237, 568, 164, 0, IDB_UNIT_NONE,
               IDB_UNIT_MASK);

    // Comes after the entry and the buttons have been created, since both are used here. A host
    // the document already knows makes Connect available without typing.
    if (m_document) {
        host->SetValueText(m_document->GetHost().c_str());
        if (!m_document->GetHost().empty()) Child(kConnectButtonId)->SetState(GS_ACTIVE);
    }
}

void CGMainScreen::OnHostEdited() {
    CString text;
    Child(kHostEntryId)->GetValueText(text);
    // The document follows each edit, so ShowConnectionState can later judge by its host whether
    // Connect is possible.
    if (m_document) m_document->SetHost(static_cast<const char*>(text));
    CGPrimitive* connect = Child(kConnectButtonId);
    connect->SetState(text.IsEmpty() ? GS_VISIBLE : GS_ACTIVE);
    connect->Refresh();
}

// Host entry and Connect are active exactly when Disconnect and Check are not. The method does not
// repaint; its callers refresh the page afterwards.
void CGMainScreen::SetConnectedState(bool connected) {
    Child(kHostEntryId)->SetState(connected ? GS_VISIBLE : GS_ACTIVE);
    Child(kConnectButtonId)->SetState(connected ? GS_VISIBLE : GS_ACTIVE);
    Child(kDisconnectButtonId)->SetState(connected ? GS_ACTIVE : GS_VISIBLE);
    Child(kCheckButtonId)->SetState(connected ? GS_ACTIVE : GS_VISIBLE);
}

void CGMainScreen::SetUnitPicture(int32_t model, bool connected) {
    auto* picture = As<CGIcon>(Child(kUnitPictureId));
    if (!picture) return;
    if (!connected) {
        // The placeholder is 568 wide like the Zorvex picture, while the KQ400 picture is 551. The
        // size has to change along with the picture.
        picture->SetSize(568, 164);
        picture->SetPictures(IDB_UNIT_NONE, IDB_UNIT_MASK);
        return;
    }
    // The low 16 bits are dropped so that a special number does not hide the type. A connected
    // unit of another type keeps the picture already shown.
    const int32_t type = static_cast<int32_t>(static_cast<uint32_t>(model) & 0xFFFF0000u);
    if (type == kTypeKq400) {
        picture->SetSize(551, 164);
        picture->SetPictures(IDB_UNIT_KQ400, IDB_UNIT_KQ400_MASK);
    } else if (type == kTypeZorvex) {
        picture->SetSize(568, 164);
        picture->SetPictures(IDB_UNIT_ZORVEX, IDB_UNIT_MASK);
    }
}

void CGMainScreen::OnConnect() {
    if (!m_document) return;
    CString host;
    Child(kHostEntryId)->GetValueText(host);
    CGCalibRoot* root = Root();
    // Shown before the connection attempt, which runs to its end within this handler. HideStatus
    // at the bottom serves success and failure alike.
    if (root) root->ShowStatus(IDS_CONNECTING);
    if (m_document->Connect(static_cast<const char*>(host))) {
        // States, picture and texts are all changed first, so that one refresh shows the finished
        // page.
        SetConnectedState(true);
        SetUnitPicture(m_document->GetUnitInfo().model, true);
        ShowUnitInfo(m_document->GetUnitInfo());
        Refresh();
    } else {
        CGCalibDocument::ShowMessage(kMessageConnectFailed);
    }
    if (root) root->HideStatus();
}

void CGMainScreen::OnDisconnect() {
    if (!m_document) return;
    // Disconnect always ends disconnected. Points that a failed write kept
    // stay pending with the unit's information, which the page goes on
    // showing; otherwise the unit is gone from the page.
    if (m_document->Disconnect()) SetUnitPicture(0, false);
    SetConnectedState(false);
    Refresh();
}

void CGMainScreen::ShowConnectionState(bool connected) {
    SetConnectedState(connected);
    // The host stays as typed; Connect needs one.
    if (!connected && m_document && m_document->GetHost().empty())
        Child(kConnectButtonId)->SetState(GS_VISIBLE);
    Refresh();
}

void CGMainScreen::OpenModuleScreen(int slot) {
    CGCalibRoot* root = Root();
    // The slot indexes the unit's module array, so it is checked before the entry is read.
    if (!root || !m_document || slot < 0 || slot >= kModuleSlots) return;
    const ModuleEntry& entry = m_document->GetUnitInfo().modules[slot];
    const int page = ModulePageOfKind(entry.kind);
    CGSelector* selector = root->GetSelector();
    if (!selector) return;
    // A kind without a screen leaves the unit page selected and merely repaints it.
    if (page < 0) {
        selector->Refresh();
        return;
    }
    // The page is selected and given its module before the refresh, so it is not painted with the
    // module it showed before.
    selector->Select(page);
    if (auto* screen = dynamic_cast<CModulePage*>(selector->GetChild(page)))
        screen->ShowModule(slot, entry);
    selector->Refresh();
}

void CGMainScreen::ShowUnitInfo(const UnitInfo& unit) {
    // The array owns the formatted strings, which keeps each c_str() valid while its label is set.
    const std::pair<int, std::string> texts[] = {
        {kModelLabelId, FormatModel(unit.model, unit.options)},
        {kSerialLabelId, FormatSerial(unit.serial)},
        {kMacLabelId, FormatMac(unit.mac)},
        {kVersionLabelId, FormatVersion(unit.firmware)},
        {kFrequencyLabelId, FormatFrequency(unit.supplyFrequency)},
    };
    for (const auto& [id, text] : texts)
        if (CGPrimitive* label = Child(id)) label->SetText(text.c_str());
    for (int slot = 0; slot < kModuleSlots; ++slot)
        if (auto* button = As<CGModuleButton>(Child(kFirstModuleButtonId + slot)))
            button->SetModule(unit.modules[slot]);
}

// ---- Module buttons ---------------------------------------------------------------------------

CGModuleButton::CGModuleButton(CGCore* parent, int id, int slot, int x, int y)
    : CGButton(parent, id, GS_VISIBLE, x, y, 73, 214, 0), m_slot(slot),
      m_font(GetFontBySize(12, 0, 0)) {}

void CGModuleButton::SetModule(const ModuleEntry& entry) {
    m_kind = entry.kind;
    m_usable = entry.usable;
    m_stateBit16Clear = entry.stateBit16Clear;
    m_variant = entry.variant;
    m_serial = entry.serial;
    m_width = entry.width;
    m_pictureWidth = 73 * m_width;
    // The right edge stays and the left one moves. In slot 0 a width of 2 keeps the right edge at
    // 463 and moves the left from 390 to 317, over the place of slot 1. A second call with another
    // width therefore does not make the button drift.
    const CRect r = GetRect();
    SetRect(r.right - m_pictureWidth, r.top, r.right, r.bottom);
    // An unusable module stays visible but takes no clicks.
    SetState(m_usable ? GS_ACTIVE : GS_VISIBLE);
}

std::vector<std::string> CGModuleButton::NameLines(bool threeLines) const {
    std::vector<std::string> lines;
    if (m_kind < 0 || m_kind >= kModuleKinds) return lines;
    const std::string model = ModuleModelText(m_kind);
    // Calibratable kinds show model and serial, with the calibrate text above them when three
    // lines are asked for.
    if (m_kind < kCalibratableKinds) {
        if (threeLines) lines.push_back(Text(IDS_CALIBRATE));
        lines.push_back(model);
        lines.push_back(FormatSerial(m_serial));
    } else if (m_kind == 12) {
        // Kind 12 puts the width on a second line, while kinds 13 to 17 append it to the model.
        // The number is ten times the slot width, so 3 gives 30.
        lines = {model, FormatInt(IDS_WIDTH_FORMAT, 10 * m_width)};
    } else if (m_kind >= 13 && m_kind <= 17) {
        lines = {model + FormatInt(IDS_WIDTH_FORMAT, 10 * m_width)};
    } else {
        lines = {model};
    }
    return lines;
}

void CGModuleButton::DrawFace(CDC* dc, Face face) {
    // A negative kind means there is no module to show, so the slot is left undrawn and the unit
    // picture behind it stays in view.
    if (!dc || m_kind < 0) return;
    CRect r;
    GetRectInRoot(r);
    // The calibrate line appears under the pointer or when pressed, and just for kinds that can be
    // calibrated.
    const bool threeLines = face != Face::Normal && m_kind < kCalibratableKinds;
    COLORREF fill = kNameBoxUnknown;
    if (m_kind < kCalibratableKinds)
        fill = HasState(GS_ENABLED) ? kNameBoxCalibratable : kNameBoxDisabled;
    else if (m_kind < kModuleKinds)
        fill = kNameBoxOther;
    const COLORREF outline = face == Face::Hover     ? kOutlineHover
                             : face == Face::Pressed ? kOutlinePressed
                                                     : kOutlineNormal;
    const CRect box(r.left, r.top, r.right, r.top + 48);
    DrawRectangle(dc, box.left, box.top, box.right, box.bottom, 1, 1, outline, fill);
    const std::vector<std::string> lines = NameLines(threeLines);
    if (!lines.empty()) {
        // The box is 48 high and loses a pixel to the border at top and bottom, which leaves 46.
        // Three lines get 15 each and end at offset 46, two lines get 23.
        const int lineHeight = 46 / static_cast<int>(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const int top = box.top + 1 + static_cast<int>(i) * lineHeight;
            DrawTextInRect(dc, box.left + 1, top, box.right - 1, top + lineHeight, GA_CENTRE,
                           kWhite, CGFont::GetFontHandle(m_font), lines[i].c_str());
        }
    }
    if (face == Face::Hover) return; // only the name box changes on hover

    // The picture, right-aligned and cut at the left when wider.
    const CRect picture(r.left, r.bottom - m_pictureHeight, r.right, r.bottom);
    // A kind beyond the table still gets its name box in the unknown colour, but no picture and no
    // mark.
    if (m_kind < kModuleKinds) {
        const ModulePictures& p = kModulePictures[m_kind];
        const int column = m_variant == 0 ? 0 : 1;
        CGBitmap* image = GetBitmapResource(p.image[column]);
        CGBitmap* mask = GetBitmapResource(p.mask[column]);
        if (image && mask) {
            BITMAP info{};
            CGBitmap::GetBitmapHandle(image)->GetBitmap(&info);
            const int imageWidth = info.bmWidth;
            // An image 100 wide in a 73 wide button is cut by 27 and fills it. One 60 wide is not
            // cut and starts 60 left of the right edge.
            const int cut = imageWidth > picture.Width() ? imageWidth - picture.Width() : 0;
            const int left = picture.right - (imageWidth - cut);
            BlitMaskedBitmap(dc, CGBitmap::GetBitmapHandle(image), CGBitmap::GetBitmapHandle(mask),
                             cut, 0, left, picture.top, picture.right, picture.bottom);
        }
        UINT markImage = 0, markMask = 0;
        // At most one mark is drawn, and being unusable takes precedence over the state bit.
        if (!m_usable) {
            markImage = IDB_MARK_UNUSABLE;
            markMask = IDB_MARK_UNUSABLE_MASK;
        } else if (!m_stateBit16Clear) {
            markImage = IDB_MARK_BIT16;
            markMask = IDB_MARK_BIT16_MASK;
        }
        if (markImage) {
            CGBitmap* mi = GetBitmapResource(markImage);
            CGBitmap* mm = GetBitmapResource(markMask);
            if (mi && mm) {
                // Centres the 24 by 24 mark on the picture area: at width 73 it starts (73 - 24) /
                // 2 = 24 pixels in.
                const int x = picture.left + (picture.Width() - 24) / 2;
                const int y = picture.top + (picture.Height() - 24) / 2;
                BlitMaskedBitmap(dc, CGBitmap::GetBitmapHandle(mi), CGBitmap::GetBitmapHandle(mm),
                                 0, 0, x, y, x + 24, y + 24);
            }
        }
    }
}

void CGModuleButton::Draw(CDC* dc) {
    // Pressed takes precedence over hover, since the pointer is over the button in both cases.
    if (IsPressedUnderPointer())
        DrawFace(dc, Face::Pressed);
    else
        DrawFace(dc, m_hover ? Face::Hover : Face::Normal);
}

void CGModuleButton::DrawRaisedFace(CDC* dc) { DrawFace(dc, m_hover ? Face::Hover : Face::Normal); }

void CGModuleButton::DrawPressedFace(CDC* dc) { DrawFace(dc, Face::Pressed); }

void CGModuleButton::OnMouseEnter(int x, int y) {
    CGButton::OnMouseEnter(x, y);
    // Hover is reserved for active buttons with a calibratable module. For others m_hover stays
    // false, which lets OnMouseLeave return early.
    if (m_kind < 0 || m_kind >= kCalibratableKinds || !HasEffectiveState(GS_ACTIVE)) return;
    m_hover = true;
    ShowFace(false);
}

void CGModuleButton::OnMouseLeave(int x, int y) {
    CGButton::OnMouseLeave(x, y);
    if (!m_hover) return;
    // Cleared before the repaint because DrawRaisedFace reads this flag to choose the face.
    m_hover = false;
    // A click on the button has shown a module screen over the unit page:
    // the pointer leaving it then must not draw the hidden button there.
    if (HasEffectiveState(GS_VISIBLE)) ShowFace(false);
}

// ---- The tree ---------------------------------------------------------------------------------

CGCalibRoot* BuildScreens(CGCalibDocument* document, CWnd* window) {
    // Declared outside the try block so that the handler can reach it. It is still null if loading
    // the pictures fails.
    CGCalibRoot* root = nullptr;
    try {
        // Requests the pictures before any gadget exists, so that running out of memory on them is
        // caught below. DrawFace asks for them again and skips those it does not get.
        for (const ModulePictures& p : kModulePictures)
            for (int v = 0; v < 2; ++v) {
                GetBitmapResource(p.image[v]);
                GetBitmapResource(p.mask[v]);
            }
        for (UINT id : {IDB_MARK_UNUSABLE, IDB_MARK_UNUSABLE_MASK, IDB_MARK_BIT16,
                        IDB_MARK_BIT16_MASK})
            GetBitmapResource(id);

        root = new CGCalibRoot(document, 0, GS_ACTIVE, 1, kPageBackground, window, TRUE);
        root->SetSize(kRootWidth, kRootHeight);
        // Both boxes start with state 0, hidden until shown. They are made before the selector
        // because gadgets made earlier lie above later ones.
        auto* status = new CGMessageBox(root, kStatusBoxId, 0, 0, 0, 320, 100, 1, 1,
                                        PALETTERGB(0xF0, 0xF0, 0xF0));
        status->CreateContents();
        auto* progress = new CGProgressBox(root, kProgressBoxId, 0, 0, 0, 340, 100, 1, 1,
                                           PALETTERGB(0xF0, 0xF0, 0xF0));
        progress->CreateContents();
        auto* selector =
            new CGSelector(root, kPageSelectorId, GS_ACTIVE, 0, 0, kRootWidth, kRootHeight, TRUE);
        // From here on the order of creation is the page number: the unit page is 0, the first
        // five module screens are 1 to 5 and their range pages 6 to 13. Inserting a page in
        // between would shift the numbers in ModulePageOfKind.
        auto* main = new CGMainScreen(selector);
        main->Build(document);
        new CGKQ410R21Screen(selector);
        new CGKQ410T37Screen(selector);
        new CGKQ410T3KT52Screen(selector);
        new CGKQ412T19Screen(selector);
        new CGKQ420RZCScreen(selector);
        new CGKQ410R21ScnRng00(selector);
        new CGKQ410R21ScnRng01(selector);
        new CGKQ410T37ScnRng(selector);
        new CGKQ410T3KT52ScnRng(selector);
        new CGKQ412T19ScnRng00(selector);
        new CGKQ412T19ScnRng01(selector);
        new CGKQ420RZCScnRng00(selector);
        new CGKQ420RZCScnRng01(selector);
        // This screen is page 14, the number ModulePageOfKind gives for kind 7, and its range page
        // is 15.
        new CGKQ410P85Screen(selector);
        new CGKQ410P85ScnRng(selector);

        // The boxes are centred once the root has its size and the tree is laid out. Selecting
        // page 0 then hides the other pages.
        root->ArrangeTree();
        status->CenterInParent();
        progress->CenterInParent();
        selector->Select(0);
        SetButtonColours(PALETTERGB(0, 0, 0), PALETTERGB(0xE0, 0xE0, 0xE0), PALETTERGB(0xFF, 0xFF, 0xFF),
                         PALETTERGB(0xF0, 0xF0, 0xF0), PALETTERGB(0x40, 0x40, 0x40),
                         PALETTERGB(0x90, 0x90, 0x90), PALETTERGB(0, 0, 0), PALETTERGB(0xC8, 0xC8, 0xC8),
                         PALETTERGB(0x40, 0x40, 0x40), PALETTERGB(0x90, 0x90, 0x90),
                         PALETTERGB(0xFF, 0xFF, 0xFF), PALETTERGB(0xF0, 0xF0, 0xF0));
        SetSheetColours(PALETTERGB(0, 0, 0), PALETTERGB(0xFF, 0xFF, 0xFF), PALETTERGB(0xFF, 0xFF, 0xFF),
                        PALETTERGB(0x20, 0x50, 0x90), PALETTERGB(0x80, 0x80, 0x80),
                        PALETTERGB(0xFF, 0xFF, 0xFF));
        SetSheetHeaderColours(PALETTERGB(0, 0, 0), PALETTERGB(0xD0, 0xD4, 0xDC), PALETTERGB(0, 0, 0),
                              PALETTERGB(0xB0, 0xB4, 0xBC), PALETTERGB(0xFF, 0xFF, 0xFF),
                              PALETTERGB(0x60, 0x60, 0x60));
        return root;
    } catch (const std::bad_alloc&) {
        // Deleting null is harmless if the root was never made. The caller gets null and must
        // check for it.
        delete root;
        DisplayMessage(0, 2, 0);
        return nullptr;
    }
}
