// The calibrator's application shell, headless and in-process: the start-up
// password (stored hashed, asked for, refused), the fixed frame with its
// menu and status bar, the close with values not yet written, the
// keep-alive timer, the "&Write" command, and a whole session against the
// simulated unit.
#include "CalibAppFixture.h"

#include "StoredPassword.h"

#include "platform/Flavour.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"
#include "platform/Resources.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace calibapptest;

// ---- Start-up password ------------------------------------------------------------------------

TEST_F(CalibAppTest, WithoutAPasswordItStartsToAFixedFrameWithMenuAndStatusBar) {
    // The script is in place before Start, so a password prompt would be recorded in it; the empty
    // list afterwards shows that none was opened.
    kq::ScriptedModals modals;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(modals.Shown().empty());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Calibrator");

    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 3);
    for (UINT id : {UINT(ID_FILE_WRITE), UINT(ID_FILE_NEW_PASSWORD), UINT(ID_APP_EXIT)})
        EXPECT_NE(menu->GetSubMenu(0)->FindCommand(id), nullptr) << id;
    EXPECT_NE(menu->GetSubMenu(1)->FindCommand(ID_VIEW_STATUS_BAR), nullptr);
    EXPECT_NE(menu->GetSubMenu(2)->FindCommand(ID_APP_ABOUT), nullptr);

    // No sizing: neither the window system nor a maximize button may
    // change the size.
    QMainWindow* window = frame->GetMainWindowWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QSize size = window->size();
    EXPECT_EQ(window->minimumSize(), size);
    EXPECT_EQ(window->maximumSize(), size);
    // With the minimum and the maximum equal, Qt clamps this request for 200 x 100 more back to
    // the old size.
    window->resize(size.width() + 200, size.height() + 100);
    Pump();
    EXPECT_EQ(window->size(), size);

    // The screens fill the view: the unit information page, 617 x 420.
    ASSERT_NE(View()->GetRoot(), nullptr);
    CRect client;
    View()->GetClientRect(&client);
    EXPECT_EQ(client.Width(), kRootWidth);
    EXPECT_EQ(client.Height(), kRootHeight);
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "Ready");

    // The About box.
    modals.Dialog(IDD_ABOUTBOX);
    // The list of shown dialogs was empty after Start, so the count of 1 below is the About box
    // alone.
    frame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    ASSERT_EQ(modals.Shown().size(), 1u);
    EXPECT_EQ(modals.Shown()[0].caption, "About");
}

// Goes through the real New Password dialog at the full work factor, then makes three fresh
// starts: a wrong entry, a cancel and the right entry.
TEST_F(CalibAppTest, ANewPasswordIsStoredHashedAndAskedForAtTheNextStart) {
    ASSERT_TRUE(Start());
    SetPassword("Secret-1", "Secret-1");
    const std::string stored = ReadProfile("Calibrator", "Password");
    // rfind from position 0 can match at the start only, so this fixes the scheme and the
    // iteration count and leaves the rest of the value open.
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$600000$", 0), 0u) << stored;
    // Searches the whole profile rather than the one key, so the clear text would be found under
    // another key too.
    EXPECT_EQ(FileText(ProfilePath()).find("Secret-1"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(ProfilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::vector<int> messages;
    size_t prompts = 0;
    // StartTyping calls Start, which stops the application before it; each try is a new
    // application object that reads the profile again.
    EXPECT_FALSE(StartTyping("Secret-2", &messages, IDOK, &prompts));
    EXPECT_EQ(prompts, 1u);
    EXPECT_TRUE(hiddenWhileAsking);
    EXPECT_EQ(messages, std::vector<int>{kMessagePasswordWrong});
    // A refused start still leaves the application object, which lives until the next Start or
    // Stop, so it can be asked for its frame.
    EXPECT_EQ(app->MainFrame(), nullptr);
    // A cancel ends the start without a word.
    EXPECT_FALSE(StartTyping("Secret-1", &messages, IDCANCEL));
    // StartTyping overwrites the list with what this start showed, so the message of the wrong
    // entry before cannot linger here.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(StartTyping("Secret-1", &messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(frame->IsWindowVisible());
    // The refused starts left the stored value as it was.
    Close();
    // Read after the close because closing is what stores the password; a rewrite with a different
    // value would show here.
    EXPECT_EQ(ReadProfile("Calibrator", "Password"), stored);
}

// An entry counts up to byte 30: 31 characters stored are matched by the first 30. In the Japanese
// build a two-byte character that starts at byte 30 would be halved by the cut, so it is dropped
// whole and the 29 bytes before it match. The two New Password entries are compared before the
// cut: a difference in byte 31 is a mismatch.
TEST_F(CalibAppTest, EntriesAreComparedAndStoredAsTheirFirstThirtyBytes) {
    struct Case {
        const char* name;
        kq::BuildFlavour flavour;
        std::string first, again; // the New Password entries
        std::string typed;        // at the next start
        std::vector<int> changeMessages;
        // False where the change was refused: nothing was stored, so the next start asks nothing.
        bool prompted;
    };
    const std::string a30(30, 'a');
    const std::string a29(29, 'a');
    const Case cases[] = {
        {"31 characters", kq::BuildFlavour::English, a30 + "b", a30 + "b", a30 + "b", {}, true},
        {"31 stored, 30 typed", kq::BuildFlavour::English, a30 + "b", a30 + "b", a30, {}, true},
        {"lead byte at byte 30",
         kq::BuildFlavour::Japanese,
         a29 + "\x82\xA0",
         a29 + "\x82\xA0",
         a29,
         {},
         true},
        {"differ after byte 30",
         kq::BuildFlavour::English,
         a30 + "b",
         a30 + "c",
         "",
         {kMessagePasswordMismatch},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a start without a password; the value stored by the round before would
        // bring up a prompt that no script answers.
        std::remove(ProfilePath().c_str());
        // Set before Start, which picks the program's name by the flavour. TearDown puts the
        // English one back.
        kq::SetBuildFlavour(c.flavour);
        ASSERT_TRUE(Start());
        // The full work factor is the business of the test above.
        app->Document()->SetPasswordWorkFactor(1000);
        {
            // The recorder ends with this block, before StartTyping sets up one of its own.
            kq::RecordingMessageBoxes boxes;
            SetPassword(c.first, c.again);
            EXPECT_EQ(Numbers(boxes.Shown()), c.changeMessages);
        }
        std::vector<int> messages;
        size_t prompts = 0;
        EXPECT_TRUE(StartTyping(c.typed, &messages, IDOK, &prompts));
        EXPECT_EQ(prompts, c.prompted ? 1u : 0u);
        EXPECT_TRUE(messages.empty());
        // Ends this round's application before the next round removes the profile and changes the
        // flavour under it.
        Stop();
    }
}

// Two empty entries are equal, so they pass the comparison and leave an empty value, which the
// next start takes as no password.
TEST_F(CalibAppTest, TwoEmptyEntriesRemoveThePassword) {
    std::string stored;
    ASSERT_TRUE(MakeStoredPassword("pw", stored, 1000));
    StorePassword(stored);
    ASSERT_TRUE(StartTyping("pw"));
    SetPassword("", "");
    EXPECT_EQ(ReadProfile("Calibrator", "Password"), "");
    // Starts at 1 so that the 0 expected below must have been written by StartTyping.
    size_t prompts = 1;
    EXPECT_TRUE(StartTyping("", nullptr, IDOK, &prompts));
    EXPECT_EQ(prompts, 0u);
}

// The values are cut from a good one for "pw". It begins "pbkdf2-sha256$1000$": the first '$' is
// at index 13, and the search from 15 finds the second at 18. The text after it starts at 19,
// where four characters are overwritten with '%'.
TEST_F(CalibAppTest, AStoredValueThatDoesNotReadMatchesNothing) {
    std::string good;
    ASSERT_TRUE(MakeStoredPassword("pw", good, 1000));
    const std::string corrupt[] = {
        good.substr(0, good.size() - 10),                    // truncated
        "sha256$1000" + good.substr(good.find('$', 15)),     // unknown scheme
        good.substr(0, 19) + "%%%%" + good.substr(23),       // bad base64
        "pbkdf2-sha256$0" + good.substr(good.find('$', 15)), // no iterations
        "pw",                                                // a password in the clear
    };
    for (const std::string& value : corrupt) {
        SCOPED_TRACE(value);
        StorePassword(value);
        // "pw" must not pass by plain comparison with a value in the clear, and the empty entry
        // must not pass as if no password were set.
        for (const char* typed : {"pw", ""}) {
            std::vector<int> messages;
            EXPECT_FALSE(StartTyping(typed, &messages));
            EXPECT_EQ(messages, std::vector<int>{kMessagePasswordWrong});
        }
        // A refused start must neither repair nor erase the value, or the next start would behave
        // differently.
        EXPECT_EQ(ReadProfile("Calibrator", "Password"), value);
    }
}

// ---- Close, Write and the keep-alive ----------------------------------------------------------

TEST_F(CalibAppTest, ClosingWithPendingPointsOffersToWriteThemFirst) {
    // IDOK stands for the prompt's YES and IDCANCEL for its NO. A refused write must keep the
    // window open, since closing would lose the points.
    struct Case {
        const char* name;
        int button;
        bool refuseWrite;
        bool closes;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"YES, written", IDOK, false, true, {}},
        {"YES, refused", IDOK, true, false, {kMessageWriteFailed}},
        {"NO", IDCANCEL, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartUnit();
        ASSERT_TRUE(Start());
        Connect();
        CalibrateOnePoint();
        if (c.refuseWrite) m_sim.SetTcpFault(0, 24, unitsim::TcpFault::Refuse);
        // Drops the requests of Connect and of the calibration, so the search below sees what the
        // close itself sent.
        m_sim.ClearLog();

        kq::ScriptedModals modals;
        modals.Dialog(IDD_WRITE_CONFIRM, {}, c.button);
        kq::RecordingMessageBoxes boxes;
        Close();
        EXPECT_EQ(modals.Unused(), 0u);
        EXPECT_EQ(Numbers(boxes.Shown()), c.messages);
        EXPECT_EQ(IsOpen(), !c.closes);
        const std::vector<std::uint32_t> commands = Commands();
        // The simulator logs a request even when it refuses it, so this tells that a write was
        // tried, not that it succeeded.
        const bool wrote = std::find(commands.begin(), commands.end(), 24u) != commands.end();
        EXPECT_EQ(wrote, c.button == IDOK);
        if (!c.closes) {
            // The values wait for another try.
            EXPECT_EQ(Calib()->GetPending(), 1);
            EXPECT_EQ(Calib()->IsChannelPending(0, 1), 1);
            EXPECT_TRUE(WriteEnabled());
        } else {
            EXPECT_EQ(app->MainFrame(), nullptr);
        }
        // In the refused round the window is still open, and Stop takes it down through
        // DestroyWindow instead of WM_CLOSE.
        Stop();
        m_sim.Stop();
    }
}

// The tick is handled in all three states, before, during and after a connection; whether a
// request goes out depends on the connection, not on the timer.
TEST_F(CalibAppTest, TheKeepAliveTimerSendsCommandOneOnlyWhileConnected) {
    StartUnit();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Tick(*View(), kKeepAliveTimer));
    EXPECT_TRUE(Commands().empty());
    Connect();
    m_sim.ClearLog();
    EXPECT_TRUE(Tick(*View(), kKeepAliveTimer));
    EXPECT_EQ(Commands(), std::vector<std::uint32_t>{1});
    Click(CentreOf(kDisconnectButtonId));
    ASSERT_EQ(Calib()->IsConnected(), 0);
    m_sim.ClearLog();
    EXPECT_TRUE(Tick(*View(), kKeepAliveTimer));
    EXPECT_TRUE(Commands().empty());
}

// WriteEnabled opens the menu anew each time, so the item's state is worked out afresh. In the
// last check the point is still pending and only the page has changed.
TEST_F(CalibAppTest, WriteIsEnabledOnlyWithPendingPointsOnTheUnitPage) {
    StartUnit();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(WriteEnabled());
    Connect();
    EXPECT_FALSE(WriteEnabled());
    CalibrateOnePoint();
    EXPECT_TRUE(WriteEnabled());
    Click(CentreOf(kFirstModuleButtonId));
    ASSERT_NE(Root()->GetSelector()->m_currentPage, 0);
    EXPECT_FALSE(WriteEnabled());
}

TEST_F(CalibAppTest, TheStatusBarShowsTheHelpOfTheGadgetUnderTheMouse) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "Ready");
    Move(*View(), CentreOf(kConnectButtonId));
    Pump();
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), kq::LoadStringText(kConnectHelpText));
    // A spot near the bottom left corner of the screen, where no help text applies, so the pane
    // must fall back to its idle text.
    Move(*View(), CPoint(5, kRootHeight - 5));
    Pump();
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "Ready");
}

// ---- A whole session --------------------------------------------------------------------------

TEST_F(CalibAppTest, ASessionCalibratesARangeInTwoStepsAndWritesIt) {
    // Everything up to the write goes through clicks and chooser callbacks, unlike
    // CalibrateOnePoint, which calls the document directly.
    StartUnit();
    ASSERT_TRUE(Start());
    Connect();
    Click(CentreOf(kFirstModuleButtonId));
    ASSERT_EQ(Root()->GetSelector()->m_currentPage, 1);
    m_sim.ClearLog();
    // Channel 1, range 8 chosen on the module page; ">>" and "Calibrate"
    // twice through the two step pages; then "<<" back to the unit.
    for (const auto& [id, value] :
         {std::pair{kChannelChooserId, 1}, std::pair{kRangeChooserId, 8}}) {
        // Setting the value is followed by the callback that a user's choice would fire, so the
        // screen learns of it.
        Gadget(id)->SetIntValue(value);
        Gadget(id)->FireCallback(GEV_CHANGED);
    }
    // The two buttons share one position, so the page decides what a click there does. That is why
    // the page is checked between the clicks.
    Click(kNextButton);
    const int firstStepPage = Root()->GetSelector()->m_currentPage;
    EXPECT_NE(firstStepPage, 1);
    Click(kCalibrateButton);
    EXPECT_NE(Root()->GetSelector()->m_currentPage, firstStepPage);
    Click(kCalibrateButton);
    ASSERT_EQ(Root()->GetSelector()->m_currentPage, 1);
    ASSERT_EQ(Calib()->GetPending(), 1);
    EXPECT_FALSE(WriteEnabled());
    Click(kBackButton);
    ASSERT_EQ(Root()->GetSelector()->m_currentPage, 0);
    ASSERT_TRUE(WriteEnabled());
    {
        kq::RecordingMessageBoxes boxes;
        frame->SendMessage(WM_COMMAND, ID_FILE_WRITE);
        Pump();
        EXPECT_TRUE(boxes.Shown().empty());
    }
    EXPECT_EQ(Calib()->GetPending(), 0);

    std::vector<unitsim::LogEntry> log = m_sim.Log();
    // More requests may follow the write, because the unit is read again; the first three are the
    // ones of interest.
    ASSERT_GE(log.size(), 3u);
    auto word = [](const unitsim::LogEntry& e, size_t at) {
        return unitsim::BeReader(e.bytes.data(), e.bytes.size()).Word(at);
    };
    EXPECT_EQ(log[0].command, 23u);
    EXPECT_EQ(word(log[0], 32), 0u);
    EXPECT_EQ(word(log[0], 36), 1u);
    // Range 8 of this module goes out as number 9, and 0x10000 marks the second step: 0x1000009,
    // then 0x1010009.
    EXPECT_EQ(word(log[0], 40), 0x1000009u);
    EXPECT_EQ(log[1].command, 23u);
    EXPECT_EQ(word(log[1], 40), 0x1010009u);
    EXPECT_EQ(log[2].command, 24u);
    // Six mask words follow, one for each slot. Channel 1 of slot 0 is bit 1 of the first word,
    // and the other five stay 0.
    EXPECT_EQ(word(log[2], 36), 6u);
    EXPECT_EQ(word(log[2], 40), 1u << 1);
    for (size_t k = 1; k < 6; ++k)
        EXPECT_EQ(word(log[2], 40 + 4 * k), 0u);

    // The module page shows the time the unit now reports for channel 1.
    const int32_t stamp = m_sim.State(0).modules[0].calibrationTimes[1];
    // The unit started with -1 for this channel, so a positive time can only come from the write.
    ASSERT_GT(stamp, 0);
    Click(CentreOf(kFirstModuleButtonId));
    ASSERT_EQ(Root()->GetSelector()->m_currentPage, 1);
    // The labels' ids run with the channels, 1245 for channel 0 and 1246 for channel 1. Channel 0
    // was not written and keeps its old time.
    EXPECT_EQ(TextOf(kFirstTimeLabelId + 1), FormatCalibrationTime(stamp));
    EXPECT_EQ(TextOf(kFirstTimeLabelId), FormatCalibrationTime(1700000000));
}

} // namespace
