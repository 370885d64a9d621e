// The root in a real (offscreen) window: painting through the back buffer,
// the shared window context, the popup editors' edit cycle, tooltips on
// their timers, the repeat timer, and what a root forgets when gadgets or
// buffers go away.
#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "platform/Clipboard.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace gtest_gadget;

namespace {

// Both records are at file scope because the callbacks below are plain functions with no fixture
// to write to. SetUp resets them; without that, events from an earlier test in the same process
// would be counted in the next one.
int g_arranged = 0;
std::vector<std::string> g_events;
void CountArrange(CGPrimitive*, int, void*) {
    ++g_arranged;
}
// Writes "id/event", so "10/7" is event 7 fired by gadget 10. Entries stay in firing order, which
// the edit and combo tests compare as a whole list.
void RecordEvent(CGPrimitive* g, int event, void*) {
    g_events.push_back(std::to_string(g->GetId()) + "/" + std::to_string(event));
}

// A gadget that holds the repeat timer while its button is down.
struct Repeater : Probe {
    using Probe::Probe;
    // The press is handled by Probe before the timer starts, and the release stops the timer
    // before Probe sees it. RepeatTimerStopsWhenItsButtonUpCannotArrive cuts the press short, so
    // there the timer must end without the help of OnLButtonUp.
    void OnLButtonDown(UINT f, int x, int y) override {
        Probe::OnLButtonDown(f, x, y);
        StartRepeatTimer(GRT_REPEAT, 50);
    }
    void OnLButtonUp(UINT f, int x, int y) override {
        StopRepeatTimer();
        Probe::OnLButtonUp(f, x, y);
    }
};

class RootTest : public kqtest::GuiFixture {
protected:
    // The master and the host window come first because the root is given pointers to both. The
    // client area is 200 x 150; a covers (10,10) to (60,40) and b (100,10) to (150,40), so a point
    // such as (20,20) hits a and (110,20) hits b. If the ASSERT fails, root stays null and the
    // test body is skipped, but TearDown still runs.
    void SetUp() override {
        GuiFixture::SetUp();
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Root", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40, 200,
                                  150, 0, 0));
        root = new CGRoot(master.get(), 1, 3, &host, TRUE);
        host.root = root;
        a = new Probe(root, 10, 3, 10, 10, 50, 30, &log);
        b = new Probe(root, 11, 3, 100, 10, 50, 30, &log);
        a->m_fill = 0x0000FF;
        g_arranged = 0;
        g_events.clear();
    }
    // The host loses its root pointer first, so messages sent while things are torn down cannot
    // reach a deleted root. The root goes before the window and the master it was built on. The
    // repeat timer is program-wide, so one left running by a test must be stopped here or it would
    // carry over into the next.
    void TearDown() override {
        host.root = nullptr;
        delete root;
        host.DestroyWindow();
        master.reset();
        StopProgramRepeatTimer();
        GuiFixture::TearDown();
    }
    // Paints the host now, as a WM_PAINT would.
    void Paint() {
        // Invalidating the whole client area gives UpdateWindow something to paint; without an
        // invalid region it sends no WM_PAINT. Pump then handles whatever was queued along the
        // way.
        host.Invalidate(FALSE);
        host.UpdateWindow();
        Pump();
    }
    // The value is set before BeginEdit because the editor opens showing m_value.
    void Edit(Probe* g, const char* value) {
        g->m_value = value;
        g->BeginEdit();
    }

    std::unique_ptr<CGRootMaster> master;
    RootHost host;
    CGRoot* root = nullptr;
    // TearDown deletes only the root and leaves these two to it. A test that deletes one itself
    // also sets the pointer to null.
    Probe* a = nullptr;
    Probe* b = nullptr;
    Log log;
};

} // namespace

TEST_F(RootTest, FirstPaintMakesTheBufferSizesAndArrangesLaterPaintsOnlyCopy) {
    root->AddCallback(GEV_ARRANGE, CountArrange, 0, nullptr);
    EXPECT_EQ(root->GetBackContext(), nullptr);
    Paint();
    ASSERT_NE(root->GetBackContext(), nullptr);
    EXPECT_EQ(root->GetRect(), CRect(0, 0, 200, 150));
    EXPECT_EQ(g_arranged, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "10:draw"), 1);
    // The fill 0x0000FF is a COLORREF with red in the low byte, while the image pixel has red in
    // the third byte, hence 0xFF0000. The mask drops the alpha byte.
    EXPECT_EQ(Surface(host).pixel(20, 20) & 0xFFFFFF, 0xFF0000u) << "a's red reached the window";

    Paint();
    EXPECT_EQ(std::count(log.begin(), log.end(), "10:draw"), 1) << "a later paint only copies";
    EXPECT_EQ(g_arranged, 1);

    // The size is the same as before, yet OnSize still drops the back buffer. The next paint must
    // therefore allocate, arrange and draw again, which takes both counts from 1 to 2.
    root->OnSize(SIZE_RESTORED, 200, 150);
    EXPECT_EQ(a->GetBackDC(), nullptr);
    Paint();
    EXPECT_EQ(std::count(log.begin(), log.end(), "10:draw"), 2);
    EXPECT_EQ(g_arranged, 2);
}

// Comparing the whole log shows that b was not redrawn. The pixel is read from the window and not
// from the back buffer, so it also proves that Refresh copied the result without waiting for a
// paint.
TEST_F(RootTest, RefreshDrawsOnlyTheGadgetAndCopiesItsRect) {
    Paint();
    log.clear();
    a->m_fill = 0x00FF00;
    a->Refresh();
    EXPECT_EQ(log, (Log{"10:draw"}));
    EXPECT_EQ(Surface(host).pixel(20, 20) & 0xFFFFFF, 0x00FF00u);
}

// The use count runs 1, 2, 1, 0, stays at 0 on the extra release, then goes 1, 0. The context
// pointer is the same while the count is above zero and null once it reaches zero.
TEST_F(RootTest, WindowContextIsSharedByUseCount) {
    CDC* first = root->AcquireDC();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(root->AcquireDC(), first);
    root->ReleaseDC();
    EXPECT_EQ(a->GetWindowDC(), first);
    root->ReleaseDC();
    EXPECT_EQ(a->GetWindowDC(), nullptr);
    root->ReleaseDC(); // one too many: the count stays at zero
    root->AcquireDC();
    root->ReleaseDC();
    EXPECT_EQ(a->GetWindowDC(), nullptr) << "one acquire is balanced by one release";
}

// The first pair of calls goes straight to the root and leaves no trace, as there is no back
// buffer yet. After a paint the same point reaches a, this time through the host window. Other
// tests that send mouse input paint first for this reason.
TEST_F(RootTest, InputIsNotDispatchedBeforeTheFirstPaint) {
    root->OnLButtonDown(0, 20, 20);
    root->OnLButtonUp(0, 20, 20);
    EXPECT_TRUE(log.empty());
    Paint();
    log.clear();
    Press(host, CPoint(20, 20));
    Release(host, CPoint(20, 20));
    EXPECT_EQ(log, (Log{"10:down@20,20", "10:up@20,20"}));
}

// Follows one edit from opening to update. Gadget 10 fires 12 on opening, 7 before the commit, 1
// once the value has changed and 11 after the update. The end code is posted to the host, and the
// update passes the same code to the gadget, seen as "10:update1".
TEST_F(RootTest, EditCycleFiresEventsPostsTheEndCodeAndUpdates) {
    Paint();
    for (int event : {GEV_EDIT_BEGIN, GEV_BEFORE_COMMIT, GEV_CHANGED, GEV_UPDATED})
        a->AddCallback(event, RecordEvent, 0, nullptr);
    Edit(a, "old");
    CTextEdit* editor = root->GetTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_TRUE(editor->IsEditing());
    CRect r;
    editor->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
    // compared with the gadget's client rectangle, 10 + 50 = 60 wide and 10 + 30 = 40 high at the
    // far corner.
    host.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(10, 10, 60, 40)) << "over the gadget";
    CString text;
    editor->GetWindowText(text);
    EXPECT_EQ(text, "old");

    Type(*editor, "new"); // replaces the selected text
    log.clear();
    Key(*editor, Qt::Key_Return, Qt::NoModifier, "\r");
    // The end of the edit arrives as a posted message, so the host's codes and the gadget's update
    // can be checked only after the queue has been pumped.
    Pump();
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(a->m_value, "new");
    EXPECT_EQ(g_events, (std::vector<std::string>{"10/12", "10/7", "10/1", "10/11"}));
    EXPECT_EQ(host.editEnds, (std::vector<LPARAM>{GEE_ENTER}));
    EXPECT_EQ(log, (Log{"10:value=new", "10:update1", "10:draw"}));
    EXPECT_FALSE(root->IsAnyEditorEditing());
}

TEST_F(RootTest, EndCodesOfTheEditorKeys) {
    Paint();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        LPARAM code;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, GEE_TAB},
        {Qt::Key_Backtab, Qt::ShiftModifier, GEE_SHIFT_TAB},
        {Qt::Key_Return, Qt::ShiftModifier, GEE_SHIFT_ENTER},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the comparison also catches a key that posts two codes.
        host.editEnds.clear();
        Edit(a, "x");
        Key(*root->GetTextEditor(), c.key, c.mods);
        Pump();
        // Two cases use Shift. Resetting the key state keeps a modifier from one case out of the
        // next, where it could change the end code.
        kq::ResetKeyState();
        EXPECT_EQ(host.editEnds, (std::vector<LPARAM>{c.code})) << c.code;
    }
}

// The commit is immediate but the update is posted. The log therefore starts with a's value and
// b's press in fixed order, while "10:update5" is looked for only after Pump and at no fixed
// place.
TEST_F(RootTest, PressWhileEditingCommitsWithCodeFiveFirst) {
    Paint();
    Edit(a, "typed");
    log.clear();
    Press(host, CPoint(110, 20));
    Release(host, CPoint(110, 20));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "10:value=typed") << "the editor commits before the press is dispatched";
    EXPECT_EQ(log[1], "11:down@110,20");
    Pump();
    EXPECT_EQ(host.editEnds, (std::vector<LPARAM>{GEE_BY_ROOT}));
    EXPECT_NE(std::find(log.begin(), log.end(), "10:update5"), log.end());
}

TEST_F(RootTest, KeysAreIgnoredByTheTreeWhileEditing) {
    Paint();
    Edit(a, "");
    log.clear();
    root->OnKeyDown('A', 1, 0);
    EXPECT_TRUE(log.empty());
    // While an editor is open, the root's Copy is handed to it, so both calls must return the same
    // result. Once the editor is closed, Copy returns 0 and key 65 ('A') reaches both gadgets
    // again.
    EXPECT_EQ(root->Copy(), root->GetTextEditor()->SendMessage(WM_COPY));
    root->CloseEditors();
    Pump();
    EXPECT_EQ(root->Copy(), 0) << "no editor open";
    log.clear();
    root->OnKeyDown('A', 1, 0);
    EXPECT_EQ(log, (Log{"10:key65", "11:key65"}));
}

// The posted end outlives the gadget it was meant for. The host still receives its code, but
// nothing may be called on the deleted gadget; the log belongs to the fixture, so it can still be
// checked after the delete.
TEST_F(RootTest, GadgetDestroyedWhileItsEditEndIsPendingIsNotCalled) {
    Paint();
    Edit(a, "v");
    Key(*root->GetTextEditor(), Qt::Key_Return, Qt::NoModifier, "\r");
    delete a; // before the posted end is handled
    a = nullptr;
    log.clear();
    Pump();
    EXPECT_EQ(host.editEnds, (std::vector<LPARAM>{GEE_ENTER}));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(root->IsAnyEditorEditing());

    // Released into the pool while the editor is open: the editor lets go.
    Edit(b, "w");
    b->Release();
    EXPECT_FALSE(root->IsAnyEditorEditing());
    EXPECT_FALSE(root->GetTextEditor()->IsWindowVisible());
}

// The root keeps plain references to the captured gadget and the scroll target. Deleting c, which
// is neither, must leave both on b; deleting b must clear both, or the button-up at the end would
// go through a dangling pointer.
TEST_F(RootTest, DestroyingAGadgetClearsOnlyItsOwnReferences) {
    Paint();
    root->OnLButtonDown(0, 110, 20); // b captured
    root->OnMouseDrag(0, 20, 20);
    Probe* c = new Probe(root, 12, 3, 0, 100, 10, 10);
    root->ExchangeScrollTarget(b);
    delete c;
    EXPECT_EQ(root->GetCaptured(), b);
    EXPECT_EQ(root->GetScrollTarget(), b);
    delete b;
    b = nullptr;
    EXPECT_EQ(root->GetCaptured(), nullptr);
    EXPECT_EQ(root->GetScrollTarget(), nullptr);
    root->OnLButtonUp(0, 110, 20); // reaches nobody
}

// Each interruption ends the press without a button-up. In all three cases the window timer, the
// program's timer id and the capture must be gone together, since a timer left behind would keep
// ticking for a gadget that is no longer held.
TEST_F(RootTest, RepeatTimerStopsWhenItsButtonUpCannotArrive) {
    Paint();
    auto* held = new Repeater(root, 20, 3, 0, 100, 40, 40, &log);
    struct Case {
        const char* name;
        std::function<void()> interrupt;
    } cases[] = {
        {"capture lost", [&] { ReleaseCapture(); }},
        {"back buffer freed", [&] { root->OnSize(SIZE_RESTORED, 200, 150); }},
        {"held gadget released", [&] { held->Release(); }},
    };
    for (const Case& c : cases) {
        // The second case frees the back buffer, and input is not dispatched without one, so every
        // round paints before it presses.
        Paint();
        // Only the last case releases the gadget, so this matters when cases are added or
        // reordered. The lambdas capture held by reference and so act on the replacement too.
        if (!held->GetParent() || held->GetParent() != root)
            held = new Repeater(root, 20, 3, 0, 100, 40, 40, &log);
        Press(host, CPoint(10, 110));
        ASSERT_TRUE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT)) << c.name;
        EXPECT_NE(GetRepeatTimerId(), 0u);
        log.clear();
        Tick(host, GRT_REPEAT);
        EXPECT_EQ(log, (Log{"20:timer1"})) << c.name;
        c.interrupt();
        EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT)) << c.name;
        EXPECT_EQ(GetRepeatTimerId(), 0u) << c.name;
        EXPECT_EQ(root->GetCaptured(), nullptr) << c.name;
        // No release is sent in this loop, so the key state is reset before the next case presses
        // again.
        kq::ResetKeyState();
    }
}

// Only one repeat timer can run at a time. The second start, with another id and period, neither
// replaces the first nor runs beside it.
TEST_F(RootTest, SecondRepeatTimerStartIsIgnored) {
    a->StartRepeatTimer(GRT_REPEAT, 50);
    a->StartRepeatTimer(7, 100);
    EXPECT_TRUE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, 7));
    a->StopRepeatTimer();
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
}

TEST_F(RootTest, ToolTipShowsOnTimerThreeAndHidesOnTimerFour) {
    Paint();
    // The text before the line break is not part of the tip; only "Tip text" reaches the tooltip.
    a->SetHelpText("Status\nTip text");
    host.SetActiveWindow();
    Pump();
    HWND hostWnd = host.m_hWnd;
    // The window under the pointer is fixed to the host, so the outcome does not depend on where
    // the real pointer or other windows are.
    kq::OverrideWindowFromPoint([hostWnd](POINT) { return hostWnd; });
    root->OnMouseDrag(0, 20, 20);
    EXPECT_EQ(root->GetToolTipGadget(), a);
    EXPECT_TRUE(kq::IsTimerSet(host.m_hWnd, GRT_TOOLTIP_DELAY));
    ASSERT_NE(master->GetToolTip(), nullptr);
    EXPECT_EQ(master->GetToolTip()->GetText(), "Tip text");
    EXPECT_FALSE(master->GetToolTip()->IsWindowVisible());

    // The first timer is stopped when it fires, shows the tip and starts the second timer, which
    // hides it again. Until then the tip has its text but stays hidden.
    Tick(host, GRT_TOOLTIP_DELAY);
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_TOOLTIP_DELAY));
    EXPECT_TRUE(master->GetToolTip()->IsWindowVisible());
    EXPECT_TRUE(kq::IsTimerSet(host.m_hWnd, GRT_TOOLTIP_SHOW));
    Tick(host, GRT_TOOLTIP_SHOW);
    EXPECT_FALSE(master->GetToolTip()->IsWindowVisible());

    // Leaving the gadget forgets it; a released gadget is forgotten too.
    root->OnMouseDrag(0, 20, 20);
    root->OnMouseDrag(0, 190, 140);
    EXPECT_EQ(root->GetToolTipGadget(), nullptr);
    root->OnMouseDrag(0, 20, 20);
    // The delay timer started by the last drag is still pending here, so the delete must stop it
    // as well as forget the gadget.
    delete a;
    a = nullptr;
    EXPECT_EQ(root->GetToolTipGadget(), nullptr);
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_TOOLTIP_DELAY));
}

TEST_F(RootTest, ComboEditorSelectsAtOnceAndCommitsWithoutRepeatingTheChange) {
    Paint();
    a->AddCallback(GEV_BEFORE_COMMIT, RecordEvent, 0, nullptr);
    a->AddCallback(GEV_CHANGED, RecordEvent, 0, nullptr);
    const char* texts[10] = {"0", "1", "2", "3", "4", "five", "6", "seven", "8", "nine"};
    const int map[3] = {5, 7, 9};
    // The map picks entries 5, 7 and 9 out of the ten texts, so the list reads "five", "seven",
    // "nine" and the value 7 is at index 1. An index past the end gives -1.
    a->ShowComboEditor(10, 10, 60, 30, 60, nullptr, 3, texts, map, 7, FALSE);
    CCombo* combo = root->GetComboEditor();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCurSel(), 1);
    CString entry;
    combo->GetLBText(2, entry);
    EXPECT_EQ(entry, "nine");
    EXPECT_EQ(combo->ValueOfIndex(3), -1);
    EXPECT_EQ(combo->IndexOfValue(4), 0) << "a value not in the map shows the first entry";

    log.clear();
    // Moving from 7 to 9 sends the value and both events at once. Enter then has no change left to
    // report, but it still ends the edit with its code and update.
    Key(*combo, Qt::Key_Down);
    EXPECT_EQ(log, (Log{"10:select9"}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"10/7", "10/1"}));
    Key(*combo, Qt::Key_Return, Qt::NoModifier, "\r");
    Pump();
    EXPECT_EQ(g_events.size(), 2u) << "no second change event";
    EXPECT_EQ(host.editEnds, (std::vector<LPARAM>{GEE_ENTER}));
    EXPECT_NE(std::find(log.begin(), log.end(), "10:update1"), log.end());
}

// The inner root sits in a child window, yet its state and text act on the parent, host. State 0
// hides that frame, while 2 and 3 both show it.
TEST_F(RootTest, StateOfARootShowsOrHidesItsFrame) {
    RootHost child;
    ASSERT_TRUE(
        child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host, 5));
    CGRoot inner(nullptr, 2, 3, &child, FALSE);
    inner.SetState(2);
    EXPECT_TRUE(host.IsWindowVisible());
    inner.SetState(0);
    EXPECT_FALSE(host.IsWindowVisible());
    inner.SetState(3);
    EXPECT_TRUE(host.IsWindowVisible());
    inner.SetText("Title");
    CString title;
    host.GetWindowText(title);
    EXPECT_EQ(title, "Title");
}

TEST_F(RootTest, CopyToClipboardPutsTheBackBufferThere) {
    EXPECT_FALSE(root->CopyToClipboard()) << "nothing before the first paint";
    Paint();
    ASSERT_TRUE(root->CopyToClipboard());
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_NE(GetClipboardData(CF_BITMAP), nullptr);
    CloseClipboard();
}

// The first failure shows a box and the second stays silent. The small allocation succeeds and
// makes the report available again, so the next failure brings the total to two.
TEST_F(RootTest, FailedBackBufferIsReportedOnceUntilAnAllocationSucceeds) {
    kq::RecordingMessageBoxes boxes;
    CClientDC dc(&host);
    const CRect huge(0, 0, 70000000, 1);
    EXPECT_FALSE(root->AllocateBackDC(&dc, huge));
    EXPECT_FALSE(root->AllocateBackDC(&dc, huge));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Out of memory.AllocateBackDC()");
    EXPECT_EQ(root->GetBackContext(), nullptr);
    EXPECT_TRUE(root->AllocateBackDC(&dc, CRect(0, 0, 20, 20)));
    root->FreeBackDC();
    EXPECT_FALSE(root->AllocateBackDC(&dc, huge));
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

namespace {
// Returns its running call count, so a result of 1 means the request arrived here for the first
// time, and 0 can only mean that it did not arrive.
struct FakeScrollManager : Probe {
    GADGET_DECLARE_CLASS()
public:
    using Probe::Probe;
    int requests = 0;
    BOOL CanScrollBy(int, int, int, int) override { return TRUE; }
    int RequestScroll(int, int, int, int) override { return ++requests; }
};
GADGET_IMPLEMENT_CLASS(FakeScrollManager, CGPrimitive);
} // namespace

TEST_F(RootTest, ScrollRequestsReachOnlyATargetInsideThisRoot) {
    // The record is shared by the whole program and is set back to null at the end. The checks in
    // between are EXPECTs, which do not leave the test early and skip that reset.
    SetScrollManagerRecord(GRECORD(FakeScrollManager));
    Paint();
    auto* area = new FakeScrollManager(root, 30, 3, 0, 60, 80, 80);
    EXPECT_EQ(root->RequestScroll(0, 120, 5, 5), 0) << "no target";
    area->SetScrollTarget(area);
    Edit(a, "x");
    EXPECT_EQ(root->RequestScroll(0, 120, 5, 5), 1);
    EXPECT_FALSE(root->GetTextEditor()->IsWindowVisible()) << "an open edit ends first";
    CGRoot other(master.get(), 3, 3, nullptr, FALSE);
    // The area is still the scroll target but now lives under another root. A request that reached
    // it would return 2, so 0 shows that the root turned it down.
    area->Reparent(&other);
    EXPECT_EQ(root->RequestScroll(0, 120, 5, 5), 0);
    SetScrollManagerRecord(nullptr);
}

// Key texts: the modifiers in a fixed order before the key's name; keys
// without a name and modifier keys alone give no text.
TEST(RootKeyText, ModifiersAndKeyNames) {
    struct Case {
        UINT key;
        bool ctrl, shift, alt;
        const char* text;
    } cases[] = {
        {'C', true, false, false, "Ctrl+C"},
        {'C', false, false, false, "C"},
        {'7', true, true, true, "Ctrl+Shift+Alt+7"},
        {VK_F5, false, true, false, "Shift+F5"},
        {VK_F12, false, false, true, "Alt+F12"},
        {VK_DELETE, true, false, false, "Ctrl+Del"},
        {VK_NUMPAD0 + 3, false, false, false, "Num 3"},
        {VK_CONTROL, true, false, false, ""},
        {VK_SHIFT, false, true, false, ""},
        {0xE5, true, false, false, ""},
    };
    // With all three modifiers the order is Ctrl, Shift, Alt. A modifier pressed alone gives an
    // empty text and not a dangling "Ctrl+".
    for (const Case& c : cases)
        EXPECT_EQ(CGRoot::BuildKeyText(c.key, c.ctrl, c.shift, c.alt), CString(c.text)) << c.text;
}

// Without explicit states the keyboard's are read.
TEST(RootKeyText, ReadsTheKeyboardState) {
    // A modifier left down by an earlier test would turn "C" into something like "Ctrl+C".
    kq::ResetKeyState();
    EXPECT_EQ(CGRoot::BuildKeyText('C'), CString("C"));
}
