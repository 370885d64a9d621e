// calstepdemo: the calibrator's screens over a simulated unit that answers
// on loopback only, opened on the calibration step of one module kind. Each
// calibration request the unit receives is printed to stderr.
//   calstepdemo --kind K       opens the first step of the module of kind K
//                              (0-7; kind 0 on channel 3, range 9)
//   calstepdemo --channel C    on channel C (kinds 0 and 6)
//   calstepdemo --png FILE     writes what the window shows to FILE and ends
#include "CalibScreens.h"
#include "platform/Window.h"

#include "DemoRootWindow.h"
#include "ModuleScreens.h"
#include "unitsim/UnitSim.h"

#include "calgadget/GSelector.h"
#include "gadget/GRootMaster.h"

#include "Sockwell.h"
#include "platform/App.h"
#include "platform/Loop.h"
#include "platform/Messages.h"
#include "platform/SafeFile.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// One module of each calibratable kind but kind 5, slot by slot.
unitsim::UnitDescription DemoUnit() {
    unitsim::UnitDescription unit;
    unit.model = 0x00100000;
    unit.firmware = 0x03120000;
    unit.serial = "KQS000042";
    unit.mac = {0x00, 0x80, 0x4C, 0x10, 0x00, 0x01};
    // The place in this array is the slot number SlotOfKind returns, so the two must change
    // together. Kind 6, for example, gives slot 2 and is served by modules[2].
    unit.modules[0] = {0xF0000010, 0, 0, "MOD000001", {1700000000, -1, 1700000300, 5}, {}};
    unit.modules[1] = {0xF0001C10, 0, 1, "MOD000002", {1600000000}, {}};
    unit.modules[2] = {0x0080C010, 0, 0, "MOD000003", {}, {}};
    unit.modules[3] = {0x01004010, 0, 0, "MOD000004", {}, {}};
    unit.modules[4] = {0xB0101F10, 0, 0, "MOD000005", {}, {}};
    unit.modules[5] = {0xD0001130, 0, 1, "MOD000006", {}, {}};
    return unit;
}

// Turns a calibration kind into an index of DemoUnit's modules. A number outside 0 to 7 gives -1,
// which main answers with exit code 2 before anything has been started.
int SlotOfKind(int kind) {
    switch (kind) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 6:
        return 2;
    // Three kinds share the module in slot 3, so the slot alone does not settle the kind; for 4
    // and 5 main names it again through SetPoint.
    case 3:
    case 4:
    case 5:
        return 3;
    case 2:
        return 4;
    case 7:
        return 5;
    default:
        return -1;
    }
}

// Writes the window's picture beside the target and renames it in one step.
bool SavePicture(QWidget* widget, const std::string& target) {
    // An empty name means no temporary file could be made, so there is nothing to discard yet.
    const std::string temp = kq::CreateTemporaryBeside(target);
    if (temp.empty()) return false;
    // The format is named because Qt would otherwise take it from the file's suffix, and the
    // temporary name need not end in .png. The commit runs only after a successful save; a failure
    // of either step discards the temporary file.
    if (!widget->grab().toImage().save(QString::fromStdString(temp), "PNG") ||
        !kq::CommitTemporary(temp, target, true)) {
        kq::DiscardTemporary(temp);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int kind = 0;
    int channel = -1;
    const char* png = nullptr;
    // An option that comes last without its value is ignored. atoi gives 0 for text that is not a
    // number, so "--kind x" opens kind 0.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc)
            kind = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--channel") == 0 && i + 1 < argc)
            channel = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
    }
    const int slot = SlotOfKind(kind);
    if (slot < 0) {
        std::fprintf(stderr, "calstepdemo: --kind takes 0 to 7\n");
        return 2;
    }

    // The unit answers on loopback only, and requests may go nowhere else.
    setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
    unitsim::UnitSim sim;
    std::string error;
    if (!sim.Start({DemoUnit()}, {}, &error)) {
        std::fprintf(stderr, "calstepdemo: the simulated unit did not start: %s\n", error.c_str());
        return 1;
    }
    // The port is known only once the simulator runs, so this follows Start. It comes before
    // Connect, which is handed just the address.
    setenv("KQ_UNIT_TCP_PORT", std::to_string(sim.TcpEndpoint(0).port).c_str(), 1);
    std::atomic<bool> done{false};
    // Looks at the log ten times a second. shown counts the entries already examined, so each is
    // printed at most once as the log grows. The thread uses sim and done by reference and must be
    // joined before either goes away; the returns above come before it exists.
    std::thread reporter([&] {
        size_t shown = 0;
        while (!done) {
            // The loop walks its own copy, so entries added meanwhile wait for the next round.
            const std::vector<unitsim::LogEntry> log = sim.Log();
            for (; shown < log.size(); ++shown)
                if (log[shown].command == 23)
                    std::fprintf(stderr, "unit received: %s\n", log[shown].text.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    kq::StartGui();
    SocketInitialize();
    CWinApp app("Calibrator");
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    auto* document = new CGCalibDocument(&master, 0, nullptr);
    CDemoRootWindow window;
    // Stays 1 unless a picture is saved or the message loop returns, so the two failure branches
    // below need not set it.
    int code = 1;
    if (window.CreateEx(0, nullptr, "Calibrator steps", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                        kRootWidth, kRootHeight, 0, 0)) {
        app.m_pMainWnd = &window;
        CGCalibRoot* root = BuildScreens(document, &window);
        window.m_root = root;
        window.Invalidate(FALSE);
        window.UpdateWindow();
        kq::PumpMessages();
        if (root && document->Connect(sim.TcpEndpoint(0).address.c_str())) {
            document->UpdateMainScreen();
            auto* main = dynamic_cast<CGMainScreen*>(root->FindDescendantById(kUnitInfoScreenId));
            main->OpenModuleScreen(slot);
            // The selector's value is the index of the page on show, which is how the screen
            // opened by the line above is found. If that page is no module screen, no step is
            // opened.
            int page = 0;
            root->GetSelector()->GetIntValue(page);
            if (auto* module = dynamic_cast<CGModuleScreen*>(root->GetSelector()->GetChild(page))) {
                // Without --channel kind 0 takes index 2, which the usage text calls channel 3. A
                // channel given on the command line is passed on unchanged. Kinds that get no
                // SetPoint call here start from the screen's own choice.
                if (kind == 0) module->SetPoint(slot, 0, channel >= 0 ? channel : 2, 9);
                if (kind == 6 && channel >= 0) module->SetPoint(slot, 6, channel, 0);
                if (kind == 4 || kind == 5) module->SetPoint(slot, kind, 0, 1);
                module->OnNext();
            }
            window.Invalidate(FALSE);
            kq::PumpMessages();
            // With --png no message loop runs, so pending messages are pumped by hand before the
            // window is grabbed.
            if (png) {
                kq::PumpMessages();
                code = SavePicture(window.GetWidget(), png) ? 0 : 1;
            } else {
                code = kq::RunMessageLoop();
            }
        } else {
            std::fprintf(stderr, "calstepdemo: the simulated unit did not answer\n");
        }
        app.m_pMainWnd = nullptr;
        // The window outlives the root and its handlers test this pointer, so it is cleared before
        // the root is deleted.
        window.m_root = nullptr;
        delete root;
    } else {
        std::fprintf(stderr, "calstepdemo: the window could not be made\n");
    }
    // The order matters: the reporter reads the simulator's log until it sees done, so it has to
    // end before the simulator stops. The join may wait out one 100 ms sleep.
    done = true;
    reporter.join();
    sim.Stop();
    SocketTerminate();
    return code;
}
