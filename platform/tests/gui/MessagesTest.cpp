// Sending, posting, timers and the message loop.
#include "GuiFixture.h"

#include <thread>

using kqtest::GuiFixture;
using kqtest::LoggingWnd;

namespace {

// Checks how messages travel: posted, sent, from timers, through the loop, a filter and the idle
// handler. PostingWnd writes its handling into a list of strings, so tests compare the exact order
// of events. Posted messages wait until the fixture pumps or later input drains them. Timers are
// fired by hand through Tick, except in two tests that switch to real timers and back.
constexpr UINT kPing = WM_USER + 5;

// Posts kPing from its button-down handler and logs what it handles.
class PostingWnd : public CWnd {
public:
    std::vector<std::string> events;
    // Tests turn this off when a further press should not add another ping to the queue.
    bool postOnPress = true;

protected:
    void OnLButtonDown(UINT, CPoint) override {
        // The two entries frame the post, so a ping handled inside PostMessage would land between
        // them.
        events.push_back("down");
        if (postOnPress) PostMessage(kPing, 7, 9);
        events.push_back("down-end");
    }
    // No handler exists for kPing, so it falls through to here; the entry shows both parameters,
    // as in "ping 7,9".
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kPing) {
            events.push_back("ping " + std::to_string(wParam) + "," + std::to_string(lParam));
            return 0;
        }
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
};

class MessagesTest : public GuiFixture {};

TEST_F(MessagesTest, PostedMessageArrivesAfterTheHandlerAndBeforeLaterInput) {
    PostingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &Host(), 1));
    Press(wnd, CPoint(10, 10));
    // The press returns with the ping still queued; it must be handled before the second press.
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"down", "down-end"}));
    wnd.postOnPress = false;
    Release(wnd, CPoint(10, 10));
    Press(wnd, CPoint(11, 11));
    EXPECT_EQ(wnd.events,
              (std::vector<std::string>{"down", "down-end", "ping 7,9", "down", "down-end"}));
}

TEST_F(MessagesTest, PostFromAnotherThreadIsDeliveredOnThePump) {
    PostingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &Host(), 1));
    // The worker gets just the handle, so it never touches the window object from its thread.
    HWND target = wnd.m_hWnd;
    std::thread worker([target] {
        for (int i = 0; i < 3; ++i)
            PostMessage(target, kPing, static_cast<WPARAM>(i), 0);
    });
    // All three posts are done before events is read, and the list is still empty because delivery
    // waits for the pump on this thread.
    worker.join();
    EXPECT_TRUE(wnd.events.empty());
    Pump();
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"ping 0,0", "ping 1,0", "ping 2,0"}));
}

TEST_F(MessagesTest, SendAndPostToAWindowThatIsGone) {
    LoggingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &Host(), 1));
    HWND gone = wnd.m_hWnd;
    EXPECT_TRUE(PostMessage(gone, kPing, 0, 0));
    wnd.DestroyWindow();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(PostMessage(gone, kPing, 0, 0));
    // Sending to a dead handle returns 0, where posting reports failure with FALSE.
    EXPECT_EQ(SendMessage(gone, kPing, 0, 0), 0);
    // Taken after the destruction, which logs messages too, so that growth from here on could come
    // from the pump alone.
    size_t logged = wnd.log.size();
    Pump(); // the message posted before the window went is dropped
    EXPECT_EQ(wnd.log.size(), logged);
}

TEST_F(MessagesTest, TimerReachesItsWindowAndStopsAfterKillTimer) {
    LoggingWnd a, b;
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &Host(), 1));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_VISIBLE, CRect(20, 0, 30, 10), &Host(), 2));
    EXPECT_EQ(a.SetTimer(3, 300), 3u);
    EXPECT_EQ(b.SetTimer(4, 3000), 4u);
    // Tick tells whether that window has such a timer: a owns 3, while 4 is set on b and so fails
    // for a.
    EXPECT_TRUE(Tick(a, 3));
    EXPECT_FALSE(Tick(a, 4)) << "timer ids belong to their window";
    ASSERT_EQ(a.Count(WM_TIMER), 1);
    EXPECT_EQ(a.Messages(WM_TIMER)[0].wParam, 3u);
    EXPECT_EQ(b.Count(WM_TIMER), 0);

    EXPECT_TRUE(a.KillTimer(3));
    EXPECT_FALSE(Tick(a, 3));
    EXPECT_FALSE(a.KillTimer(3));
    EXPECT_EQ(a.Count(WM_TIMER), 1);

    // Saved first, since the timer is looked up by handle after the window is gone.
    HWND bh = b.m_hWnd;
    b.DestroyWindow();
    EXPECT_FALSE(kq::IsTimerSet(bh, 4)) << "a window's timers end with it";
}

TEST_F(MessagesTest, RealTimerFiresFromTheEventLoop) {
    kq::SetManualTimers(false);
    LoggingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &Host(), 1));
    wnd.SetTimer(1, 10);
    // Waits for two ticks to show that the timer repeats. The bound of 400 rounds of 5 ms gives up
    // after about two seconds instead of hanging.
    for (int i = 0; i < 400 && wnd.Count(WM_TIMER) < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Pump();
    }
    EXPECT_GE(wnd.Count(WM_TIMER), 2);
    wnd.KillTimer(1);
    kq::SetManualTimers(true);
}

TEST_F(MessagesTest, MessageLoopEndsWithTheQuitCode) {
    class Quitter : public CWnd {
    protected:
        // Ends the loop from inside a message it dispatched; the code 42 must come back from
        // RunMessageLoop.
        void OnTimer(UINT_PTR) override { PostQuitMessage(42); }
    } wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &Host(), 1));
    kq::SetManualTimers(false);
    wnd.SetTimer(1, 10);
    EXPECT_EQ(kq::RunMessageLoop(), 42);
    wnd.KillTimer(1);
    kq::SetManualTimers(true);

    // A quit posted before the loop starts ends it at once.
    PostQuitMessage(5);
    // Returning 5 also shows that the earlier quit with 42 was used up by the first loop.
    EXPECT_EQ(kq::RunMessageLoop(), 5);
}

TEST_F(MessagesTest, CommandFromAControlIsOfferedToTheControlFirst) {
    class Control : public CWnd {
    public:
        bool take = false;
        int offered = 0;
        // Runs before the parent's OnCommand; returning TRUE keeps the command from it.
        BOOL OnChildNotify(UINT, WPARAM, LPARAM, LRESULT* result) override {
            ++offered;
            if (take) *result = 0;
            return take;
        }
    } control;
    ASSERT_TRUE(control.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &Host(), 77));
    struct Parent : LoggingWnd {
        int commands = 0;
        BOOL OnCommand(WPARAM, LPARAM) override { return ++commands, TRUE; }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_OVERLAPPED, 0, 0, 50, 50, 0, 0));
    control.SetParent(&parent);
    // A command names its control by the handle in lParam, which is how the parent finds whom to
    // ask first.
    LPARAM from = static_cast<LPARAM>(control.m_hWnd);
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(77, 1), from);
    control.take = true;
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(77, 1), from);
    EXPECT_EQ(control.offered, 2);
    // Both commands were offered to the control, but the parent handled just the first, sent while
    // take was false.
    EXPECT_EQ(parent.commands, 1);
}

TEST_F(MessagesTest, ThreadFilterSeesMessagesAfterTheWindowWalk) {
    PostingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &Host(), 1));
    std::vector<UINT> filtered;
    kq::SetMessageFilter([&filtered](MSG* msg) {
        filtered.push_back(msg->message);
        // Returning true swallows the message, so the ping is filtered out while the button press
        // passes.
        return msg->message == kPing;
    });
    wnd.postOnPress = false;
    Press(wnd, CPoint(1, 1));
    wnd.PostMessage(kPing);
    Pump();
    // Removed while filtered, which the lambda refers to, is still alive.
    kq::SetMessageFilter(nullptr);
    EXPECT_EQ(filtered, (std::vector<UINT>{WM_LBUTTONDOWN, kPing}));
    EXPECT_EQ(wnd.events, (std::vector<std::string>{"down", "down-end"}))
        << "the filter took the ping";
}

TEST_F(MessagesTest, IdleHandlerRunsOnceTheQueueIsEmpty) {
    PostingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &Host(), 1));
    std::vector<long> counts;
    size_t eventsAtIdle = 0;
    kq::SetIdleHandler([&](long count) {
        counts.push_back(count);
        eventsAtIdle = wnd.events.size();
        // True asks for another idle call: counts 0 and 1 do, 2 ends the round, making three
        // calls.
        return count < 2;
    });
    wnd.PostMessage(kPing, 1, 0);
    wnd.PostMessage(kPing, 2, 0);
    Pump();
    Pump();
    EXPECT_EQ(counts, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(eventsAtIdle, 2u) << "idle comes after the queued messages";
    Pump();
    EXPECT_EQ(counts.size(), 3u) << "no idle calls without new messages";
    wnd.PostMessage(kPing, 3, 0);
    Pump();
    Pump();
    kq::SetIdleHandler(nullptr);
    // The third ping starts a second round of three calls, 3 + 3 = 6, beginning again at 0.
    EXPECT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts[3], 0) << "a new message starts the count again";
}

} // namespace
