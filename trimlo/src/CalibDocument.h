// CGCalibDocument: the calibrator's gadget document. It owns the one
// connection to the unit, keeps what the unit last reported about itself
// and its six module slots, records the calibration points calibrated but
// not yet written to the unit's flash memory, and offers the operations the
// screens call. It is the parent of the gadget root, which holds the
// progress box (gadget 2025), the page selector (1025) and the unit
// information screen (1124); the document finds them there by id.
//
// Every operation answers 1 for success and 0 for failure and shows nothing,
// except WriteAndReport, Disconnect (the write prompt) and ShowMessage, and
// KeepAlive, CheckSevenSegment and ReportLostConnection, which tell the user
// once when a failed exchange has closed the connection. The unit page shows
// the connection's state as soon as it changes.
// Every exchange blocks the calling (GUI) thread until its reply came or the
// connection's wait gave up; the window repaints meanwhile.
#pragma once

#include "UnitConnection.h"

#include "gadget/GDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCmdUI;
class CGPrimitive;

constexpr int kModuleSlots = 6;
constexpr int kModuleChannels = 8;
constexpr int kModuleRanges = 15;
// Module kinds: -1 (not in the table) to kModuleKinds - 1; kinds 0-7 calibrate.
constexpr int kModuleKinds = 19;
constexpr int kCalibratableKinds = 8;
// The 10 V output module, calibrated at two counter points per channel.
constexpr int kOutputModuleKind = 6;

// Gadgets of the root the document reaches.
constexpr int kPageSelectorId = 1025;
constexpr int kUnitInfoScreenId = 1124;
constexpr int kProgressBoxId = 2025;

// The calibrator's messages, shown with ShowMessage.
constexpr int kMessageConnectFailed = 4700;
constexpr int kMessageWriteFailed = 4701;
constexpr int kMessageCalibrateFailed = 4702;
constexpr int kMessagePasswordWrong = 4703;
constexpr int kMessagePasswordMismatch = 4704;
constexpr int kMessageConnectionLost = 4705;

struct ModuleEntry {
    int32_t usable; // 1 when bits 0-15 of the state word are all 0
    int32_t stateBit16Clear;
    int32_t kind; // position in the module code table; -1 when absent
    int32_t variant;
    uint32_t stateWord;
    // Kinds 0-5 and 7: channels 0-3; the output module: channels 0-7. A
    // time is seconds since 1970 UTC, negative when never calibrated.
    int32_t calibrationTimes[kModuleChannels];
    // The output module: per channel the counter of the 0 V and the 10 V point.
    int32_t counters[kModuleChannels][2];
    int64_t serial;
    // 1 = calibrated and not yet written.
    BYTE pending[kModuleChannels][kModuleRanges];
    int32_t width; // (module code >> 4) & 0xF
};

struct UnitInfo {
    int64_t serial;
    int32_t firmware;
    BYTE mac[6];
    int32_t supplyFrequency;
    int32_t model;
    int32_t options;
    ModuleEntry modules[kModuleSlots];
};

// Every byte 0, then each module's kind -1.
void ResetUnitInfo(UnitInfo& unit);
// The position of the module code in the module code table, -1 when absent.
int ModuleKindOfCode(uint32_t code);
// The code command 23 carries for a range of a kind; 0 outside the kind's
// row. secondStep adds bit 16.
uint32_t RangeCode(int kind, int range, bool secondStep);

// The unit information screen as the document sees it: it rewrites its
// texts and module buttons from the unit's information.
class CUnitInfoDisplay {
public:
    virtual ~CUnitInfoDisplay() = default;
    virtual void ShowUnitInfo(const UnitInfo& unit) = 0;
    // The connection's state as the page shows it (Connect or Disconnect
    // and Check offered), redrawn at once.
    virtual void ShowConnectionState(bool connected) = 0;
};

// The start-up password as the profile holds it (opaque here).
const std::string& GetStartupPassword();
void SetStartupPassword(const std::string& stored);

class CGCalibDocument : public CGDocument {
    GADGET_DECLARE_CLASS()

public:
    CGCalibDocument(CGCore* parent, int id, CGDocumentLink* document);
    ~CGCalibDocument() override;

    // The connection: opened and asked for its state, its PC time, its
    // addresses, its information and its calibration records. A failure
    // closes it again; what was read of UnitInfo stays.
    int Connect(const char* host);
    int OpenConnection(const char* host);
    void CloseConnection();
    int IsConnected() const;
    int SendPcTime();
    int ExchangePcAddress();
    int ReadUnitInfo(UnitInfo& unit);
    int ReadCalibrationData(UnitInfo& unit);

    // One calibration step of one point; adjust requests only move the
    // output and record nothing.
    int Calibrate(int module, int channel, int range, int counter, int adjust, int step);
    int CalibrateStep(int module, int channel, int range, int step) {
        return Calibrate(module, channel, range, 0, 0, step);
    }

    int IsChannelPending(int module, int channel) const;
    std::vector<std::pair<int, int>> ListPendingChannels() const;
    int WriteChannels(const std::vector<std::pair<int, int>>& list);
    int WriteCalibratedValues();
    // WriteCalibratedValues, and message 4701 when it failed. A connection
    // that has closed is opened again first (to the same unit: one with
    // another serial number is not written to); when that fails nothing is
    // written and 4701 tells so.
    int WriteAndReport();
    // The unit information screen's Disconnect: with points pending, asks
    // (dialog 101) whether to write them first; NO drops them. Always ends
    // disconnected. Points that a write the user asked for could not write
    // stay pending with the unit's information, to be written after the
    // next Connect; otherwise the unit's information is reset. 0 when such
    // points were kept, else 1.
    int Disconnect();
    // Opens the connection to the stored host again and checks that the
    // same unit answers; the page shows the state it ends in.
    int Reconnect();

    void UpdateWriteCommand(CCmdUI* command);
    int CheckSevenSegment();
    int KeepAlive();
    void UpdateMainScreen();

    int LoadSettings();
    int SaveSettings();

    // Message 4700-4704 as a warning owned by the main frame window.
    static int ShowMessage(int number);
    // When a failed exchange closed the connection since the last report:
    // message 4705 naming the unit, once. Called by the operations the
    // user starts, when they end.
    void ReportLostConnection();

    const std::string& GetHost() const { return m_host; }
    void SetHost(const std::string& host) { m_host = host; }
    const UnitInfo& GetUnitInfo() const { return m_unit; }
    UnitInfo& GetUnitInfo() { return m_unit; }
    int GetPending() const { return m_pending; }
    CUnitConnection* GetConnection() const { return m_connection.get(); }

    // Seams: the pause between display steps (Sleep by default) and the
    // PC's host name (gethostname by default).
    void SetPause(std::function<void(DWORD)> pause) { m_pause = std::move(pause); }
    void SetHostNameSource(std::function<std::string()> source) {
        m_hostNameSource = std::move(source);
    }

private:
    // Sends the request and receives its reply; 1 when a reply the
    // connection accepted carries result 0.
    int Exchange(BYTE* request);
    // A failed exchange closed the connection: the page shows it at once.
    void ConnectionLost();
    void ShowConnectionState();
    int SendDisplayStep(BYTE left, BYTE right);
    // The nine display steps, each reconnecting once when it fails.
    int RunDisplaySteps();
    CGPrimitive* FindRootGadget(int id);

    std::string m_host;
    UnitInfo m_unit;
    std::unique_ptr<CUnitConnection> m_connection;
    int m_pending = 0;
    // The connection closed under an operation and the user was not told.
    bool m_lost = false;
    // Connect and the seven-segment check report their failures themselves.
    int m_quiet = 0;
    // The serial number of the unit the pending points were calibrated on.
    int64_t m_pendingSerial = 0;
    // The host of the last connection opened with a host given.
    std::string m_connectedHost;
    std::function<void(DWORD)> m_pause;
    std::function<std::string()> m_hostNameSource;
};
