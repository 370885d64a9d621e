// State shared by the window layer's sources: the per-window record behind
// CWnd, the window table, the posted-message queue and the input bookkeeping.
// Windows and their widgets live on the GUI thread; only the table lookup and
// the posted queue are used from other threads.
#pragma once

#include "platform/Cursor.h"
#include "platform/Window.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <string>
#include <vector>

class QEvent;

namespace kq {

struct WindowState {
    CWnd* wnd = nullptr;
    QPointer<QWidget> widget;
    QImage surface;
    QRegion updateRegion;
    bool erasePending = false;
    // Counts the starts of painting (BeginPaint, CPaintDC) and validations:
    // a WM_PAINT handler that painted leaves what was invalidated during its
    // paint (a resize it caused) for another WM_PAINT.
    unsigned paintStarts = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = 0; // WS_CHILD windows
    HWND owner = 0;  // top-level windows
    std::string text;
    HFONT font = nullptr;
    CFont* fontObject = nullptr;
    HCURSOR classCursor = nullptr;
    QSize clientSize;
    bool destroying = false;
    int wheelRemainder = 0;
    int dcCount = 0;
    // The class name the window was created with (FindWindow by class).
    std::string className;
    // The widget is a whole window that Qt made (the file dialog): input to
    // it and to the widgets inside it stays with Qt.
    bool qtOwnsInput = false;
    // A top-level window placed before the window system knew its frame:
    // the frame rectangle asked for (position, size or both), applied again
    // once the window is mapped and its frame extents are known.
    QPoint pendingFramePos;
    QSize pendingFrameSize;
    bool framePosPending = false;
    bool frameSizePending = false;

    // The client size changed (resize by code or by the user): grows or
    // shrinks the surface, sends WM_SIZE and invalidates the window.
    void SyncClientSize();
    static WindowState* Of(CWnd* wnd) { return wnd ? wnd->m_state.get() : nullptr; }
};

// Window tokens: unique among the user's programs, from blocks of tokens a
// process reserves in the runtime folder.
constexpr HWND kFirstWindowToken = 0x40000000;
// The first token of a newly reserved block.
HWND ReserveTokenBlock();
// The last token of the block that starts with first.
HWND TokenBlockEnd(HWND first);
// Whether the token lies in a block of this process (a window of this
// process, alive or gone).
bool IsTokenOfThisProcess(HWND hwnd);

// Window table.
HWND RegisterWindow(CWnd* wnd);
void UnregisterWindow(HWND hwnd);
void MapWidget(const QObject* widget, HWND hwnd);
void UnmapWidget(const QObject* widget);
// The window a Qt object belongs to (walking up its parents, never past a
// top-level window that Qt made, such as a message box).
CWnd* WindowOfObject(const QObject* object);
// The window that takes the input sent to a Qt object as messages; null
// when the input belongs to a window Qt made and stays with Qt.
CWnd* InputWindowOfObject(const QObject* object);
HWND HandleOf(const CWnd* wnd);
// The child windows (children true) or the owned top-level windows of a
// window, in creation order.
std::vector<HWND> RelatedWindows(HWND hwnd, bool children);

// Queue and paints.
// Posted messages that are waiting are delivered now (before input).
void DrainPosted();
// Queues a message that another program posted over the bus; while it is
// handled, CurrentMessageSenderPid names that program.
BOOL PostFromOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD senderPid);
// Sets the sending process that handlers see (0: this process) and
// returns the one it replaces.
DWORD ExchangeMessageSender(DWORD senderPid);
// Schedules WM_PAINT for a window with a non-empty update region.
void SchedulePaint(HWND hwnd);
// Sends WM_PAINT now when the window has something to paint.
void PaintNow(CWnd* wnd);
void KillWindowTimers(HWND hwnd);
// Drawing through a context outside WM_PAINT (a progress display inside
// long work, an animation that waits between frames) reaches the screen
// when its last context is released, without a return to the event loop.
void ShowDrawing(WindowState* st);
// Holds posted messages, timers and idle work back while it lives (a paint
// pump inside a call); what came meanwhile follows once the last one ends.
class HoldMessages {
public:
    HoldMessages();
    ~HoldMessages();
    HoldMessages(const HoldMessages&) = delete;
    HoldMessages& operator=(const HoldMessages&) = delete;
};
// Whether the caller is the GUI thread and the message pump runs.
bool OnGuiThreadWithPump();
// A context on a window's surface outside WM_PAINT drew: the window is
// brought up to date on the screen at the next flush (release of a context,
// UpdateWindow, a paint pump) or event-loop turn.
void NoteSurfaceDrawn(HWND hwnd);
// Shows on the screen what was drawn through contexts since the last flush.
void FlushDrawing();
// Puts the window's surface (and its children's) on the screen before it
// returns: a top-level window that the window system has not yet mapped
// and exposed is waited for (bounded, taking no input), then the window is
// repainted from its surface and the display server has the picture.
void PresentNow(CWnd* wnd);
// The thread's message filter (Loop.h); true when it took the message.
bool FilterMessage(MSG* msg);
// A message was handled: idle processing follows once the queue is empty.
void MessageHandled();

// Windows of other programs, reached through the window bus: what the plain
// calls do with a token that is not a window of this process.
LRESULT SendToOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostToOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool IsOtherProgramsWindow(HWND hwnd);
HWND ParentOfOtherProgramsWindow(HWND hwnd);
BOOL SetOtherProgramsWindowForeground(HWND hwnd);
// Publishes this process's top-level windows on the bus now (GUI thread).
void PublishWindowsNow();

// Input.
void InstallInputRouter();
// Gives the input event now being routed to the window's widget when the
// window is the event's target for msg (DefWindowProc of controls).
bool DeliverCurrentInputToQt(CWnd* wnd, UINT msg);
void ForgetWindowInput(HWND hwnd);
// Focus and activation bookkeeping (the window layer's own view, kept in
// step with Qt where Qt reports changes).
void NoteFocus(HWND newFocus);
void NoteActive(HWND newActive);
HWND CurrentFocus();
HWND CurrentActive();
// The window that received the last mouse input.
HWND MouseWindow();
// Lock keys: the toggle bit of a key in the key state, and the toggles of
// Caps, Num and Scroll Lock read from the system where it tells them.
void SetKeyToggled(int vk, bool on);
void SyncLockKeys();

// Cursors.
QCursor CursorOf(HCURSOR cursor);
void ApplyClassCursor(CWnd* wnd);

// The surface colour before anything is drawn and the default erase colour.
constexpr QRgb kWindowBackground = 0xFFFFFFFF;

// A modal window's owner: the owner's top-level window is disabled while the
// object lives (unless it already was), so that no mouse, key or
// accelerator reaches it; Release enables it again, before the modal window
// goes, so that the activation can return to it. Nested modal windows
// unwind in order because each one enables only what it disabled.
class ModalOwner {
public:
    explicit ModalOwner(HWND owner);
    ~ModalOwner();
    ModalOwner(const ModalOwner&) = delete;
    ModalOwner& operator=(const ModalOwner&) = delete;
    // The top-level window (0 without an owner).
    HWND Window() const { return m_window; }
    void Release();
    // Releases, then activates the owner when it is shown.
    void ReleaseAndActivate();

private:
    HWND m_window = 0;
    bool m_disabled = false;
};

// Frames: the title-bar buttons that the style bits ask for (base: the
// window's kind of Qt window), and a frame the user cannot resize without
// WS_THICKFRAME; a size change by the program keeps a fixed frame fixed.
void ApplyFrameStyle(QWidget* widget, DWORD style, Qt::WindowFlags base);
void ResizeFrame(QWidget* widget, DWORD style, QSize size);
// The program's icon, shown by all its windows (Qt's own dialogs and MDI
// children too): the main frame's icon resource, else a plain picture of a
// window. The first frame with an icon of its own sets it.
void InstallProgramIcon();
void SetProgramIcon(const QImage& image);

void InstallMessageBoxBackend();
// Creates the object that delivers posted messages on the GUI thread.
void StartPump();
} // namespace kq

using kq::WindowState;
