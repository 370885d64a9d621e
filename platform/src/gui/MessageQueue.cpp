// Sending and posting, timers, pending paints and the message loop. All windows live on the GUI
// thread (the thread of the Qt application); other threads only look tokens up and post.
#include "WindowInternal.h"

#include "platform/Loop.h"
#include "platform/PostSeam.h"
#include "platform/WaitPump.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace kq {
namespace {

// ---- posted queue and paints --------------------------------------------------

const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class Pump : public QObject {
public:
    bool event(QEvent* e) override;
};

// A posted message with the process that posted it (0: this one).
struct Posted {
    MSG msg;
    DWORD sender;
};

struct Queue {
    std::mutex mutex;
    std::deque<Posted> posted;
    bool scheduled = false;
    Pump* pump = nullptr; // lives on the GUI thread
    std::set<HWND> needPaint;
    std::vector<QEventLoop*> loops;
    bool quitPending = false;
    int quitCode = 0;
};

Queue& TheQueue() {
    static Queue* queue = new Queue;
    return *queue;
}

void Schedule(Queue& q) {
    // Called with q.mutex held.
    if (q.scheduled || !q.pump) return;
    q.scheduled = true;
    QCoreApplication::postEvent(q.pump, new QEvent(kDrainEvent));
}

bool HoldingMessages();
void NoteDrainHeld();

void RunPaints() {
    Queue& q = TheQueue();
    while (!q.needPaint.empty()) {
        HWND h = *q.needPaint.begin();
        q.needPaint.erase(q.needPaint.begin());
        if (CWnd* w = LookupWindow(h)) PaintNow(w);
    }
}

bool Pump::event(QEvent* e) {
    if (e->type() != kDrainEvent) return QObject::event(e);
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        q.scheduled = false;
    }
    if (HoldingMessages()) {
        NoteDrainHeld();
        return true;
    }
    DrainPosted();
    RunPaints();
    return true;
}

// ---- timers ------------------------------------------------------------------------

struct TimerKey {
    HWND hwnd;
    UINT_PTR id;
    bool operator<(const TimerKey& o) const { return hwnd != o.hwnd ? hwnd < o.hwnd : id < o.id; }
};
std::map<TimerKey, QTimer*> g_timers;
bool g_manualTimers = false;

MessageFilter g_filter;
IdleHandler g_idle;
bool g_idleArmed = false;
long g_idleCount = 0;

// While a paint pump runs (a wait that keeps the windows painted, the wait
// for a shown window to be exposed), posted messages, timers and idle work
// are held back: the program is inside a call and must not see them before
// it returns. What came meanwhile is delivered when the last pump ends.
int g_holdDepth = 0;
int g_paintDepth = 0;
bool g_drainHeld = false;
bool g_idleHeld = false;
std::set<TimerKey> g_heldTimers;

void RunIdle() {
    g_idleArmed = false;
    if (!g_idle) return;
    if (g_holdDepth > 0) {
        g_idleHeld = true;
        return;
    }
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        if (!q.posted.empty()) return; // messages first; they arm idle again
    }
    // The lock-key indicators show what the system holds now.
    if (g_idleCount == 0) SyncLockKeys();
    if (g_idle(g_idleCount++)) {
        g_idleArmed = true;
        QTimer::singleShot(0, TheQueue().pump, RunIdle);
    }
}

void DeliverTimer(HWND hwnd, UINT_PTR id) {
    if (g_holdDepth > 0) {
        // One tick per timer waits, as the system keeps one WM_TIMER.
        g_heldTimers.insert({hwnd, id});
        return;
    }
    MSG m{hwnd, WM_TIMER, id, 0, 0, {0, 0}};
    DispatchMessage(&m);
}

void DeliverHeldTimers() {
    std::set<TimerKey> due = std::move(g_heldTimers);
    g_heldTimers.clear();
    for (const TimerKey& key : due)
        if (g_timers.count(key)) DeliverTimer(key.hwnd, key.id);
}

bool OnGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool HoldingMessages() {
    return g_holdDepth > 0;
}

void NoteDrainHeld() {
    g_drainHeld = true;
}

} // namespace

HoldMessages::HoldMessages() {
    ++g_holdDepth;
}

HoldMessages::~HoldMessages() {
    if (--g_holdDepth > 0) return;
    Queue& q = TheQueue();
    if (g_drainHeld) {
        g_drainHeld = false;
        std::lock_guard lock(q.mutex);
        Schedule(q);
    }
    if (!g_heldTimers.empty() && q.pump) QTimer::singleShot(0, q.pump, DeliverHeldTimers);
    if (g_idleHeld) {
        g_idleHeld = false;
        if (g_idle && !g_idleArmed && q.pump) {
            g_idleArmed = true;
            QTimer::singleShot(0, q.pump, RunIdle);
        }
    }
}

bool OnGuiThreadWithPump() {
    return OnGuiThread() && TheQueue().pump;
}

void DrainPosted() {
    Queue& q = TheQueue();
    size_t count;
    {
        std::lock_guard lock(q.mutex);
        count = q.posted.size();
    }
    // Only what was queued when the drain began: a handler that posts again
    // gets its message in the next round, after input that came meanwhile.
    for (size_t i = 0; i < count; ++i) {
        MSG m;
        DWORD sender;
        {
            std::lock_guard lock(q.mutex);
            if (q.posted.empty()) break;
            m = q.posted.front().msg;
            sender = q.posted.front().sender;
            q.posted.pop_front();
        }
        if (m.message == WM_QUIT) {
            q.quitPending = true;
            q.quitCode = static_cast<int>(m.wParam);
            if (!q.loops.empty()) q.loops.back()->exit(q.quitCode);
            continue;
        }
        if (!LookupWindow(m.hwnd)) continue;
        DWORD outer = ExchangeMessageSender(sender);
        DispatchMessage(&m);
        ExchangeMessageSender(outer);
    }
    std::lock_guard lock(q.mutex);
    if (!q.posted.empty()) Schedule(q);
}

void SchedulePaint(HWND hwnd) {
    Queue& q = TheQueue();
    q.needPaint.insert(hwnd);
    std::lock_guard lock(q.mutex);
    Schedule(q);
}

void PaintNow(CWnd* wnd) {
    WindowState* st = WindowState::Of(wnd);
    if (!st || st->updateRegion.isEmpty()) return;
    TheQueue().needPaint.erase(wnd->m_hWnd);
    HWND h = wnd->m_hWnd;
    const unsigned starts = st->paintStarts;
    ++g_paintDepth;
    wnd->SendMessage(WM_PAINT);
    --g_paintDepth;
    // A handler that does not validate is not asked again and again. One
    // that painted keeps what was invalidated during its paint: it gets
    // another WM_PAINT, as it was scheduled.
    if (LookupWindow(h) == wnd && !st->updateRegion.isEmpty() && st->paintStarts == starts) {
        if (st->widget) st->widget->update(st->updateRegion);
        st->updateRegion = QRegion();
        st->erasePending = false;
    }
}

void KillWindowTimers(HWND hwnd) {
    for (auto it = g_timers.begin(); it != g_timers.end();) {
        if (it->first.hwnd == hwnd) {
            it->second->stop();
            it->second->deleteLater();
            it = g_timers.erase(it);
        } else {
            ++it;
        }
    }
    TheQueue().needPaint.erase(hwnd);
}

} // namespace kq

namespace kq {
namespace {
bool PumpForWait();
} // namespace

void StartPump() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    if (q.pump) return;
    q.pump = new Pump;
    SetWaitPump(PumpForWait, OnGuiThreadWithPump);
    if (!q.posted.empty()) Schedule(q);
}

void SetManualTimers(bool manual) {
    g_manualTimers = manual;
}

void SetMessageFilter(MessageFilter filter) {
    g_filter = std::move(filter);
}
void SetIdleHandler(IdleHandler handler) {
    g_idle = std::move(handler);
}

bool FilterMessage(MSG* msg) {
    return g_filter && g_filter(msg);
}

void MessageHandled() {
    g_idleCount = 0;
    if (!g_idle || g_idleArmed || !TheQueue().pump) return;
    g_idleArmed = true;
    QTimer::singleShot(0, TheQueue().pump, RunIdle);
}

bool FireTimer(HWND hwnd, UINT_PTR id) {
    if (!g_timers.count({hwnd, id})) return false;
    DeliverTimer(hwnd, id);
    return true;
}

bool IsTimerSet(HWND hwnd, UINT_PTR id) {
    return g_timers.count({hwnd, id}) != 0;
}

void PumpPaintMessages() {
    static bool inside = false;
    if (inside || !OnGuiThreadWithPump()) return;
    inside = true;
    {
        HoldMessages hold;
        // A paint handler that pumps does not paint its own window again.
        if (g_paintDepth == 0) RunPaints();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FlushDrawing();
    }
    inside = false;
}

namespace {
// The pump of the core's waits: the window system's expose and repaint
// from the drawn surfaces, without WM_PAINT (the program is inside a call
// that did not expect its handlers to run).
bool PumpForWait() {
    if (!OnGuiThreadWithPump()) return false;
    static bool inside = false;
    if (inside) return true;
    inside = true;
    {
        HoldMessages hold;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FlushDrawing();
    }
    inside = false;
    return true;
}
} // namespace

void PumpMessages() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Widgets of destroyed windows go now rather than at the next loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DrainPosted();
    RunPaints();
}

int RunMessageLoop() {
    StartGui();
    Queue& q = TheQueue();
    if (!q.quitPending) {
        QEventLoop loop;
        q.loops.push_back(&loop);
        // Idle work runs as the loop starts too, so that tool bars, menus
        // and status-bar indicators are right before the first input.
        MessageHandled();
        loop.exec();
        q.loops.pop_back();
    }
    q.quitPending = false;
    return q.quitCode;
}

} // namespace kq

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    if (!wnd) return kq::SendToOtherProgram(hwnd, msg, wParam, lParam);
    if (kq::OnGuiThread() || !QCoreApplication::instance())
        return wnd->WindowProc(msg, wParam, lParam);
    // From another thread: the window's thread runs the procedure while this
    // thread waits.
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        kq::TheQueue().pump,
        [&] {
            if (CWnd* w = kq::LookupWindow(hwnd)) result = w->WindowProc(msg, wParam, lParam);
        },
        Qt::BlockingQueuedConnection);
    return result;
}

namespace kq {
BOOL PostFromOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD senderPid) {
    if (!LookupWindow(hwnd)) return FALSE;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.posted.push_back({MSG{hwnd, msg, wParam, lParam, 0, {0, 0}}, senderPid});
    Schedule(q);
    return TRUE;
}
} // namespace kq

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!kq::LookupWindow(hwnd)) return kq::PostToOtherProgram(hwnd, msg, wParam, lParam);
    return kq::PostFromOtherProgram(hwnd, msg, wParam, lParam, 0);
}

namespace {
// Libraries without a window layer post through the core's seam; a process
// that loads the window layer has its PostMessage behind it from the start.
const bool g_postBackendInstalled = [] {
    kq::SetPostMessageBackend([](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        return PostMessage(hwnd, msg, wParam, lParam);
    });
    return true;
}();
} // namespace

void PostQuitMessage(int exitCode) {
    kq::Queue& q = kq::TheQueue();
    std::lock_guard lock(q.mutex);
    q.posted.push_back({MSG{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0, 0, {0, 0}}, 0});
    kq::Schedule(q);
}

LRESULT DispatchMessage(const MSG* msg) {
    CWnd* target = kq::LookupWindow(msg->hwnd);
    if (!target) return 0;
    MSG copy = *msg;
    kq::MessageHandled();
    for (CWnd* w = target; w; w = (w->GetStyle() & WS_CHILD) ? w->GetParent() : nullptr) {
        if (w->PreTranslateMessage(&copy)) return 0;
    }
    if (kq::FilterMessage(&copy)) return 0;
    if (!kq::LookupWindow(copy.hwnd)) return 0;
    return target->WindowProc(copy.message, copy.wParam, copy.lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, void*) {
    if (!kq::LookupWindow(hwnd)) return 0;
    QTimer*& timer = kq::g_timers[{hwnd, id}];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [hwnd, id] { kq::DeliverTimer(hwnd, id); });
    }
    timer->stop();
    timer->setInterval(static_cast<int>(std::max<UINT>(elapse, 10)));
    if (!kq::g_manualTimers) timer->start();
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto it = kq::g_timers.find({hwnd, id});
    if (it == kq::g_timers.end()) return FALSE;
    it->second->deleteLater();
    it->second->stop();
    kq::g_timers.erase(it);
    return TRUE;
}
