/*
 * Shows the launcher window and starts the set-up programs chosen in it. OnInitDialog reads the
 * settings, and BuildLauncherScreen turns them into a tree of gadgets under m_root, with their
 * bitmaps under m_pictures. Paint, size, mouse and timer messages are passed on to that tree, and
 * a click comes back through a callback that finds the dialog from the gadget. m_root is null
 * until the screen is built and again after FreeScreen, so the message handlers test it first.
 */
#include "install/InstallDialog.h"

#include "install/GBitmapFile.h"
#include "install/GMyButton.h"
#include "install/GMyIconButton.h"
#include "install/GPicGroup.h"
#include "install/InstallIds.h"

#include "gadget/GLabel.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSeparator.h"

#include "platform/Desktop.h"
#include "platform/Frame.h"
#include "platform/GdiImage.h"
#include "platform/Menu.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/WindowDC.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// The menu area is what the window keeps below the title unit.
constexpr int kMenuAreaBase = 440;
// The standard column of buttons.
constexpr int kColumnX = 380, kColumnY = 40, kColumnWidth = 250, kColumnHeight = 310;
// The standard column divides its height among its rows: three programs give 3 + 2 rows of 310 / 5
// = 62 pixels, while a program button inside keeps its 40.
constexpr int kCellWidth = 240, kCellHeight = 40;
constexpr int kIconButtonX = 5, kIconButtonY = 2, kIconButtonHeight = 39, kIconSize = 39;
// Section headings reach to this x; their line lies 21 pixels below them.
constexpr int kSectionRight = 620, kSectionHeight = 16, kSectionLineGap = 21;
// A COLORREF holds blue in bits 16 to 23, so this is a dark blue of 0x6B. It shows when the
// wallpaper file cannot be loaded.
constexpr COLORREF kWallBackground = 0x026B0000;
constexpr COLORREF kTitleShadow = 0x02000000;

// Numbers of the file may be anything an int holds. Positions and sizes are
// limited far outside the window, so that no sum of them overflows; font
// heights to what a glyph can sensibly be drawn at.
constexpr int kGeometryLimit = 100000;
constexpr int kFontLimit = 1000;
// Takes a long long so that a caller can subtract before the limit applies. A title font of
// 2147483647 becomes 100000, and twice that still fits an int.
int Geometry(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kGeometryLimit, kGeometryLimit));
}
// For widths and heights: 440 - 100000 gives 0, and 250000 gives 100000.
int NotBelowZero(long long value) {
    return Geometry(std::max<long long>(value, 0));
}
int FontHeight(int value) {
    return std::clamp(value, -kFontLimit, kFontLimit);
}

// Goes from the gadget to its root and on to the root's window. The result is null for a null
// gadget, for one without a root and for a window of another class, so callers must test it.
CInstallDialog* DialogOf(CGPrimitive* gadget) {
    CGRoot* root = gadget ? gadget->GetRoot() : nullptr;
    return root ? dynamic_cast<CInstallDialog*>(root->GetWindow()) : nullptr;
}

// The data is the int index registered by BuildLauncherScreen. It is checked against the dialog's
// settings before the button table is read.
void OnRunButton(CGPrimitive* gadget, int, void* data) {
    CInstallDialog* dialog = DialogOf(gadget);
    const LauncherSettings* settings = dialog ? dialog->GetSettings() : nullptr;
    int index = *static_cast<int*>(data);
    if (settings && index >= 0 && index < settings->buttonCount)
        dialog->RunSetupProgram(settings->buttons[index].path);
}

// IDOK tells a normal exit from the IDCANCEL of a configuration that could not be read.
void OnExitButton(CGPrimitive* gadget, int, void*) {
    if (CInstallDialog* dialog = DialogOf(gadget)) dialog->EndDialog(IDOK);
}

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? kq::PathFromNative(buffer) : std::string(".");
}

} // namespace

CInstallDialog::CInstallDialog(CWnd* parent) : CDialog(IDD_INSTALL_DIALOG, parent) {
    m_hIcon = kq::LoadIconResource(IDR_MAINFRAME);
}

// OnDestroy may have freed the screen already. FreeScreen leaves null pointers behind, so a second
// call deletes nothing.
CInstallDialog::~CInstallDialog() {
    FreeScreen();
    if (m_hIcon) DestroyIcon(m_hIcon);
}

BOOL CInstallDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    DragAcceptFiles(m_hWnd, FALSE);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Centres the window in the work area: one of 1024 by 768 at the origin gives 192, 144. There
    // is no gadget tree yet, so BuildLauncherScreen sets the size of the root itself.
    SetWindowPos(nullptr, work.left + (work.right - work.left - kWindowWidth) / 2,
                 work.top + (work.bottom - work.top - kWindowHeight) / 2, kWindowWidth,
                 kWindowHeight, SWP_NOZORDER);

    m_settings = std::make_unique<LauncherSettings>();
    m_folder = CurrentFolder();
    // The reader has already told the user what failed. No tree is built in this case, and m_root
    // stays null for messages that still arrive.
    if (ReadInstallWindowIni(*m_settings, m_hWnd) != LAUNCHER_READ_OK) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    BuildLauncherScreen();
    SetWindowText(m_settings->title.c_str());

    CString about;
    about.LoadString(IDS_ABOUTBOX);
    // With FALSE, GetSystemMenu hands out the window's own copy of the menu, which may be changed;
    // TRUE would put the standard menu back.
    if (CMenu* menu = GetSystemMenu(FALSE); menu && !about.IsEmpty()) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    return TRUE;
}

// Needs m_settings. The former screen is freed first, so the method can run again. The order of
// creation matters: the container and the column place their children by it, and the ids count up
// with it.
void CInstallDialog::BuildLauncherScreen() {
    FreeScreen();
    const LauncherSettings& s = *m_settings;
    const bool standard = !s.freeArrangement;
    const int t = Geometry(s.titleFont);
    const int menuFont = FontHeight(s.menuFont);
    const char* face = s.faceName.c_str();
    const int menuHeight = NotBelowZero(static_cast<long long>(kMenuAreaBase) - t);
    m_pictures = new CGCore(nullptr, 0);
    int id = 1;

    m_root = new CGRoot(GetRootMaster(), id++, GS_ACTIVE, this, FALSE);
    CGRowColumn* container = nullptr;
    // With a wallpaper, a picture group lies between the root and the container, and BACKCOLOR is
    // not used, even when the bitmap fails to load.
    if (!s.wallBitmap.empty()) {
        auto* wall = new CGBitmapFile(m_pictures, 0, s.wallBitmap.c_str());
        auto* picture = new CGPicGroup(m_root, id++, GS_ACTIVE, 0, 0, kWindowWidth, kWindowHeight,
                                       0, 0, kWallBackground, wall);
        container = new CGRowColumn(picture, id++, GS_ACTIVE, 0, 0, kWindowWidth, kWindowHeight, 0,
                                    0, 0, 2, 1);
    } else {
        container = new CGRowColumn(m_root, id++, GS_ACTIVE, 0, 0, kWindowWidth, kWindowHeight, 0,
                                    1, s.backColour, 2, 1);
    }

    auto* band = new CGGroup(container, id++, GS_ACTIVE, 0, 0, kWindowWidth, 2 * t, 0, 0, 0);
    // The band is twice the title height, so starting at t / 2 centres the title: for 48 it covers
    // 24 to 72 of 96.
    new CGLabel(band, id++, GS_ACTIVE, 0, t / 2, kWindowWidth, t, 0, 0, GA_CENTRE, s.colour, 0,
                GF_BOLD | GF_ITALIC, s.title.c_str());
    new CGLabel(band, id++, GS_ACTIVE, 2, t / 2 + 2, kWindowWidth, t, 0, 0, GA_CENTRE, kTitleShadow,
                0, GF_BOLD | GF_ITALIC, s.title.c_str());

    auto* menuArea =
        new CGGroup(container, id++, GS_ACTIVE, 0, 0, kWindowWidth, menuHeight, 0, 0, 0);
    CGGroup* buttons = nullptr;
    if (standard) {
        auto* column = new CGRowColumn(menuArea, id++, GS_ACTIVE, kColumnX, kColumnY, kColumnWidth,
                                       kColumnHeight, 0, 0, 0, 1, 1);
        column->m_columns = 1;
        // One row for each program, one for the spacer and one for the exit button.
        column->m_rows = s.buttonCount + 2;
        buttons = column;
    } else {
        // Positions from the file count from the top of the menu area, not of the window: with a
        // title font of 60, Y=60 lies at 120 + 60 = 180.
        buttons = new CGGroup(menuArea, id++, GS_ACTIVE, 0, 0, kWindowWidth, menuHeight, 0, 0, 0);
    }

    const int exitWidth = NotBelowZero(s.exitWidth), exitHeight = NotBelowZero(s.exitHeight);
    for (int i = 0; i < s.buttonCount; ++i) {
        const LauncherButton& b = s.buttons[i];
        CGPrimitive* button = nullptr;
        // The icon button needs both bitmaps. With an icon but no mask a plain button shows the
        // picture; with a mask alone it shows none.
        if (!b.icon.empty() && !b.mask.empty()) {
            auto* icon = new CGBitmapFile(m_pictures, 0, b.icon.c_str());
            auto* mask = new CGBitmapFile(m_pictures, 0, b.mask.c_str());
            int w = standard ? kCellWidth : NotBelowZero(b.width);
            int h = standard ? kCellHeight : NotBelowZero(b.height);
            // In the standard arrangement the position is left at 0, 0 because the column places
            // its cells when the tree is arranged.
            auto* cell = new CGGroup(buttons, id++, GS_ACTIVE, standard ? 0 : Geometry(b.x),
                                     standard ? 0 : Geometry(b.y), w, h, 0, 0, 0);
            button = new CGMyIconButton(cell, id++, GS_ACTIVE, kIconButtonX, kIconButtonY,
                                        standard ? kCellWidth : w, standard ? kIconButtonHeight : h,
                                        menuFont, b.caption.c_str(), b.labelColour, icon, mask,
                                        kIconSize, kIconSize, face);
        } else {
            CGBitmapFile* picture =
                b.icon.empty() ? nullptr : new CGBitmapFile(m_pictures, 0, b.icon.c_str());
            // In the free arrangement a plain program button takes the size of the exit button;
            // its own WIDTH and HEIGHT count only with icon and mask.
            int w = standard ? kCellWidth : exitWidth;
            int h = standard ? kCellHeight : exitHeight;
            auto* cell = new CGGroup(buttons, id++, GS_ACTIVE, standard ? 0 : Geometry(b.x),
                                     standard ? 0 : Geometry(b.y), w, h, 0, 0, 0);
            button = new CGmyButton(cell, id++, GS_ACTIVE, 0, 0, w, h, menuFont, b.caption.c_str(),
                                    picture, face);
        }
        // OnRunButton reads the data back as an int, so the type of i and the cast there must
        // agree.
        button->AddCallback(GEV_CLICKED, OnRunButton, sizeof i, &i);
    }

    // The spacer keeps the row between the programs and the exit button.
    new CGGroup(buttons, id++, standard ? DWORD{GS_ACTIVE} : DWORD{0}, 0, 0, kCellWidth,
                kCellHeight, 0, 0, 0);

    auto* exitCell =
        new CGGroup(buttons, id++, GS_ACTIVE, standard ? 0 : Geometry(s.exitX),
                    standard ? 0 : Geometry(s.exitY), standard ? kCellWidth : exitWidth,
                    standard ? kCellHeight : exitHeight, 0, 0, 0);
    CGPrimitive* exitButton = nullptr;
    if (!s.icon.empty() && !s.mask.empty()) {
        auto* icon = new CGBitmapFile(m_pictures, 0, s.icon.c_str());
        auto* mask = new CGBitmapFile(m_pictures, 0, s.mask.c_str());
        exitButton = new CGMyIconButton(exitCell, id++, GS_ACTIVE, kIconButtonX, kIconButtonY,
                                        standard ? kCellWidth : exitWidth, kIconButtonHeight,
                                        menuFont, s.exitText.c_str(), s.exitColour, icon, mask,
                                        kIconSize, kIconSize, face);
    } else {
        // The plain exit button keeps EXITBTN_WIDTH and EXITBTN_HEIGHT in both arrangements, even
        // inside a standard cell of another size.
        exitButton = new CGmyButton(exitCell, id++, GS_ACTIVE, 0, 0, exitWidth, exitHeight,
                                    menuFont, s.exitText.c_str(), nullptr, face);
    }
    exitButton->AddCallback(GEV_CLICKED, OnExitButton, 0, nullptr);

    // Only the table's sections exist, whatever SECTION_NUM says.
    const int sections = std::clamp(s.sectionCount, 0, kLauncherMaxSections);
    for (int i = 0; i < sections; ++i) {
        const LauncherSection& section = s.sections[i];
        const int x = Geometry(section.x), y = Geometry(section.y);
        // The heading ends at 620 wherever it starts: x = 20 gives a width of 600, and an x past
        // 620 gives 0.
        const int width = NotBelowZero(static_cast<long long>(kSectionRight) - x);
        new CGLabel(buttons, id++, GS_ACTIVE, x, y, width, kSectionHeight, 0, 0, GA_LEFT, s.colour,
                    kSectionHeight, GF_BOLD, section.caption.c_str());
        new CGSeparator(buttons, id++, GS_VISIBLE, x, y + kSectionLineGap, width, 2, 1);
    }

    // The root needs its size before ArrangeTree can lay out the gadgets under it, and the repaint
    // is asked for once they have their places.
    m_root->SetPositionAndSize(0, 0, kWindowWidth, kWindowHeight);
    m_root->ArrangeTree();
    Invalidate(FALSE);
}

// The gadgets hold pointers to bitmaps under m_pictures, so the tree goes first. The null pointers
// tell the message handlers that there is no screen.
void CInstallDialog::FreeScreen() {
    delete m_root;
    m_root = nullptr;
    delete m_pictures;
    m_pictures = nullptr;
}

// Starts the program in the folder that was current when the dialog opened. On failure the user
// gets a message and the launcher stays open.
void CInstallDialog::RunSetupProgram(const std::string& commandLine) {
    PROCESS_INFORMATION info{};
    if (!kq::StartOutsideProgram(commandLine, m_folder, &info)) {
        MessageBox(m_hWnd, kSetupFileNotFound, kInstallCdCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    WaitForInputIdle(info.hProcess, INFINITE);
    WaitForInputIdle(info.hProcess, INFINITE);
    // Closing the handles gives up only the launcher's hold on them; the started program runs on.
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

LRESULT CInstallDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_QUERYDRAGICON) return reinterpret_cast<LRESULT>(m_hIcon);
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CInstallDialog::OnSysCommand(UINT id, LPARAM lParam) {
    // Windows uses the low four bits of a system command itself, so they are masked off.
    // IDM_ABOUTBOX must therefore have those bits zero to match.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CDialog about(IDD_ABOUTBOX, this);
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CInstallDialog::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        const int size = 32;
        dc.DrawIcon((client.Width() - size + 1) / 2, (client.Height() - size + 1) / 2, m_hIcon);
        return;
    }
    if (m_root)
        m_root->OnPaint();
    else
        CDialog::OnPaint();
}

// Size messages can arrive before the tree exists, as from SetWindowPos in OnInitDialog.
void CInstallDialog::OnSize(UINT type, int cx, int cy) {
    if (m_root) m_root->OnSize(type, cx, cy);
    CDialog::OnSize(type, cx, cy);
}

void CInstallDialog::OnLButtonDown(UINT flags, CPoint point) {
    if (m_root) m_root->OnLButtonDown(flags, point.x, point.y);
    CDialog::OnLButtonDown(flags, point);
}

void CInstallDialog::OnLButtonUp(UINT flags, CPoint point) {
    if (m_root) m_root->OnLButtonUp(flags, point.x, point.y);
    CDialog::OnLButtonUp(flags, point);
}

void CInstallDialog::OnLButtonDblClk(UINT flags, CPoint point) {
    if (m_root) m_root->OnLButtonDblClk(flags, point.x, point.y);
    CDialog::OnLButtonDblClk(flags, point);
}

void CInstallDialog::OnMouseMove(UINT flags, CPoint point) {
    if (m_root) m_root->OnMouseDrag(flags, point.x, point.y);
    CDialog::OnMouseMove(flags, point);
}

void CInstallDialog::OnTimer(UINT_PTR id) {
    if (m_root) m_root->OnTimer(id);
    CDialog::OnTimer(id);
}

// The tree hears of the loss only when the capture goes elsewhere; if this window takes it again,
// a press in progress goes on.
void CInstallDialog::OnCaptureChanged(CWnd* newCapture) {
    if (m_root && newCapture != this) m_root->OnCaptureLost();
    CDialog::OnCaptureChanged(newCapture);
}

// The tree goes before the settings whose texts and colours it was built from.
void CInstallDialog::OnDestroy() {
    FreeScreen();
    m_settings.reset();
    CDialog::OnDestroy();
}
