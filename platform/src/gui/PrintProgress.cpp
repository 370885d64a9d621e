// The box a print job shows while it runs: which document prints, which
// page, and a Cancel button.
#include "PrintInternal.h"
#include "WindowInternal.h"

#include "platform/CmdUI.h"
#include "platform/DialogControls.h"
#include "platform/Loop.h"
#include "platform/MessageBox.h"
#include "platform/Print.h"
#include "platform/Resources.h"
#include "platform/View.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

#include <string>

namespace kq {
namespace {

constexpr int kBoxWidth = 300;
constexpr int kBoxHeight = 120;
constexpr int kPageId = 0x101;
constexpr int kDocumentId = 0x102;

HWND g_showing = 0;

// A text of the program's string table in its code page, else the English
// one.
std::string BoxText(UINT id, const char* english) {
    std::string text = LoadStringText(id);
    return text.empty() ? std::string(english) : text;
}

// The page line: the table's text with its "%u" replaced by the number (the
// text is never used as a format, so a stray directive prints as it is).
std::string PageLine(unsigned page) {
    std::string text = BoxText(AFX_IDS_PRINTPAGENUM, "Page %u");
    const size_t at = text.find("%u");
    const std::string number = std::to_string(page);
    if (at == std::string::npos) return text + " " + number;
    return text.replace(at, 2, number);
}

// While installed, user input reaches only the widgets of one window (and
// no other window is closed by the window system).
class InputOnlyFor : public QObject {
public:
    explicit InputOnlyFor(QWidget* window) : m_window(window) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close: {
            auto* widget = qobject_cast<QWidget*>(target);
            if (widget && widget->window() == m_window) return false;
            // Events for the window system's windows themselves come to
            // QWindow objects; their widget receives them again after.
            if (!widget && target->isWindowType()) return false;
            return true;
        }
        default:
            return false;
        }
    }

private:
    QWidget* m_window;
};

} // namespace

// The box's window: a captioned pop-up owned by the view's top-level
// window, with the document's name, the page line and Cancel.
struct PrintingBox::Window : public CWnd {
    CStatic document, page;
    CButton cancel;
    bool cancelled = false;

    void Cancel() {
        if (cancelled) return;
        cancelled = true;
        cancel.EnableWindow(FALSE);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDCANCEL) {
            Cancel();
            return TRUE;
        }
        return CWnd::OnCommand(wParam, lParam);
    }
    // Closing the box by the window system cancels the job; the box stays
    // until the job has ended.
    void OnClose() override { Cancel(); }
};

PrintingBox::PrintingBox() = default;

PrintingBox::~PrintingBox() {
    Close();
}

bool PrintingBox::Open(CView* view, const std::string& title) {
    Close();
    if (!view || !view->GetSafeHwnd() || !OnGuiThreadWithPump()) return false;
    CWnd* owner = view->GetTopLevelParent();
    if (!owner) owner = view;
    CRect over;
    owner->GetWindowRect(&over);
    const int x = over.left + (over.Width() - kBoxWidth) / 2;
    const int y = over.top + (over.Height() - kBoxHeight) / 2;
    auto window = std::make_unique<Window>();
    const std::string caption = BoxText(AFX_IDS_PRINTING_TITLE, "Printing");
    if (!window->CreateEx(0, nullptr, caption.c_str(), WS_POPUP | WS_CAPTION, x, y, kBoxWidth,
                          kBoxHeight, owner->GetSafeHwnd(), 0))
        return false;
    CRect client;
    window->GetClientRect(&client);
    const int w = client.Width();
    const std::string name = title.empty() ? std::string("Untitled") : title;
    window->document.Create(name.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                            CRect(8, 10, w - 8, 30), window.get(), kDocumentId);
    window->page.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
                        CRect(8, 34, w - 8, 54), window.get(), kPageId);
    const std::string cancel = BoxText(AFX_IDS_PRINTING_CANCEL, "Cancel");
    const int bottom = client.Height() - 10;
    window->cancel.Create(cancel.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                          CRect(w / 2 - 45, bottom - 26, w / 2 + 45, bottom), window.get(),
                          IDCANCEL);
    window->ShowWindow(SW_SHOW);
    window->cancel.SetFocus();
    m_window = std::move(window);
    g_showing = m_window->GetSafeHwnd();
    PumpPaintMessages();
    PresentNow(m_window.get());
    return true;
}

void PrintingBox::ShowPage(unsigned page) {
    if (!m_window) return;
    m_window->page.SetWindowText(PageLine(page).c_str());
    PumpPaintMessages();
    PresentNow(m_window.get());
}

bool PrintingBox::Poll() {
    if (!m_window) return false;
    if (OnGuiThreadWithPump() && !m_window->cancelled) {
        // The program's posted messages and timer ticks wait; the box's
        // clicks and keys are handled now.
        HoldMessages hold;
        InputOnlyFor filter(m_window->GetWidget()->window());
        QCoreApplication::instance()->installEventFilter(&filter);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&filter);
    }
    return m_window->cancelled;
}

bool PrintingBox::Cancelled() const {
    return m_window && m_window->cancelled;
}

void PrintingBox::Close() {
    if (!m_window) return;
    if (g_showing == m_window->GetSafeHwnd()) g_showing = 0;
    m_window->DestroyWindow();
    m_window.reset();
}

HWND PrintingBoxWindow() {
    return g_showing;
}

} // namespace kq
