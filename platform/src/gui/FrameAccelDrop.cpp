// Accelerator tables of frames and files dropped on windows.
#include "FrameInternal.h"

#include "platform/Input.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Text.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <string>
#include <vector>

// ---- accelerators ------------------------------------------------------------

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
    // The name is either a real string or a number packed into the pointer. The handle returned is
    // the address of the table itself; the const_cast only fits the handle type, and
    // TranslateAccelerator reads it as const again.
    const kq::AcceleratorTemplate* table =
        IS_INTRESOURCE(name)
            ? kq::FindAccelerators(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)))
            : kq::FindAccelerators(name);
    return reinterpret_cast<HACCEL>(const_cast<kq::AcceleratorTemplate*>(table));
}

namespace {
bool Down(int vk) {
    // The high bit of the key state means held down, which makes the value negative.
    return GetKeyState(vk) < 0;
}
} // namespace

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    auto* t = reinterpret_cast<const kq::AcceleratorTemplate*>(table);
    if (!t || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
    // A disabled window (the owner of a modal window) runs no commands.
    CWnd* target = kq::LookupWindow(hwnd);
    CWnd* top = target ? target->GetTopLevelParent() : nullptr;
    if (!top || !top->IsWindowEnabled()) return 0;
    UINT vk = static_cast<UINT>(msg->wParam);
    bool shift = Down(VK_SHIFT), control = Down(VK_CONTROL), alt = Down(VK_MENU);
    for (UINT i = 0; i < t->count; ++i) {
        const kq::AcceleratorEntry& e = t->entries[i];
        bool wantShift = e.flags & kq::accel_flag::Shift;
        bool wantControl = e.flags & kq::accel_flag::Control;
        bool wantAlt = e.flags & kq::accel_flag::Alt;
        UINT key = e.key;
        if (!(e.flags & kq::accel_flag::VirtKey)) {
            // A character entry: "^C" is a control character, letters match
            // their key with or without shift as written.
            if (key >= 1 && key <= 26) {
                // Code 3 becomes 'A' + 3 - 1, which is 'C', and needs Control.
                key = 'A' + key - 1;
                wantControl = true;
            } else if (key >= 'a' && key <= 'z') {
                // Virtual keys of letters are the capitals, so 'a' is compared as 'A'. Shift must
                // then be up unless the entry's flags ask for it.
                key = key - 'a' + 'A';
            } else if (key >= 'A' && key <= 'Z') {
                wantShift = true;
            }
        }
        // Modifiers must match exactly: Ctrl+Shift+S does not trigger an entry for Ctrl+S. The
        // first match wins.
        if (key != vk || wantShift != shift || wantControl != control || wantAlt != alt) continue;
        ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(e.command, 1), 0);
        // The command was sent, not posted, so it has already run; 1 tells the caller to drop the
        // key message.
        return 1;
    }
    return 0;
}

// ---- dropped files -----------------------------------------------------------

struct HDROP__ {
    std::vector<std::string> paths;
};

namespace {

class DropFilter : public QObject {
public:
    // The widget is the parent and deletes the filter with itself. The object name is how
    // DragAcceptFiles finds it again.
    DropFilter(QWidget* widget, HWND hwnd) : QObject(widget), m_hwnd(hwnd) {
        setObjectName(QStringLiteral("kqDropFilter"));
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Qt's enter and move events both derive from QDropEvent, so one cast serves both.
            // Returning true keeps the event from the widget's own handlers.
            auto* e = static_cast<QDropEvent*>(event);
            if (HasFiles(e->mimeData())) {
                e->acceptProposedAction();
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::Drop) return false;
        auto* e = static_cast<QDropEvent*>(event);
        std::vector<std::string> paths;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(kq::PathFromNative(url.toLocalFile().toStdString()));
        // A drop with no local file is left to the widget.
        if (paths.empty()) return false;
        // The message is posted, so the drop event ends before the program handles the files. The
        // list then belongs to the receiver, who frees it with DragFinish.
        e->acceptProposedAction();
        ::PostMessage(m_hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(kq::MakeDrop(paths)), 0);
        return true;
    }

private:
    static bool HasFiles(const QMimeData* data) {
        if (!data || !data->hasUrls()) return false;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) return true;
        return false;
    }
    HWND m_hwnd;
};

} // namespace

namespace kq {
HDROP MakeDrop(const std::vector<std::string>& paths) {
    return new HDROP__{paths};
}
} // namespace kq

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget) return;
    // Only direct children are searched, so a filter on a nested widget is not taken for this one.
    // Finding it prevents a second filter, which would post each drop twice.
    QObject* filter =
        widget->findChild<QObject*>(QStringLiteral("kqDropFilter"), Qt::FindDirectChildrenOnly);
    if (accept && !filter) widget->installEventFilter(new DropFilter(widget, hwnd));
    if (!accept && filter) delete filter;
    widget->setAcceptDrops(accept);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    if (!drop) return 0;
    // This index asks for the number of files.
    if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->paths.size());
    if (index >= drop->paths.size()) return 0;
    const std::string& path = drop->paths[index];
    // The length leaves out the terminator, so a caller needs one byte more.
    if (!buffer) return static_cast<UINT>(path.size());
    if (size == 0) return 0;
    // One byte is kept for the terminator: a path of 8 bytes and a size of 5 copy 4 bytes and
    // return 4.
    size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) {
    delete drop;
}
