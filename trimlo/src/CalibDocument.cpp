#include "CalibDocument.h"

#include "TrimloIds.h"
#include "UnitMessages.h"

#include "Errdeck.h"
#include "Sockwell.h"
#include "calgadget/GDialog.h"

#include "platform/App.h"
#include "platform/CmdUI.h"
#include "platform/Dialog.h"
#include "platform/Frame.h"
#include "platform/Loop.h"
#include "platform/View.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

GADGET_IMPLEMENT_CLASS(CGCalibDocument, CGDocument);

namespace {

// Commands and their request lengths.
constexpr LONG kKeepAliveCommand = 1;
constexpr int kKeepAliveLength = 32;
constexpr LONG kPcAddressCommand = 3;
constexpr int kPcAddressLength = 112;
constexpr LONG kUnitInfoCommand = 4;
constexpr LONG kCalibrationDataCommand = 11;
constexpr int kPlainRequestLength = 32;
constexpr LONG kPcTimeCommand = 16;
constexpr int kPcTimeLength = 40;
constexpr LONG kDisplayCommand = 21;
constexpr int kDisplayLength = 48;
constexpr LONG kCalibrateCommand = 23;
constexpr int kCalibrateLength = 56;
constexpr LONG kWriteCommand = 24;
constexpr int kWriteLength = 64;

// The host name field of command 3: the name and its NUL.
constexpr int kHostNameOffset = 40;
constexpr int kHostNameRoom = 72;

// Unit information reply: the unit words, then six ModuleInfoEntry records.
constexpr DWORD kUnitInfoReplyLength = 328;
constexpr int kModuleInfoAt = 88;
constexpr int kModuleInfoSize = 40;
// Calibration reply: six CalibrationRecord records from +40.
constexpr DWORD kCalibrationReplyLength = 4936;
constexpr int kCalibrationRecordAt = 40;
constexpr int kCalibrationRecordSize = 816;
constexpr int kCalibrationEntriesAt = 16;
constexpr int kRangeEntrySize = 200;
constexpr int kRangeEntryTimeAt = 192;
constexpr int kPointEntrySize = 24;
constexpr int kRangeEntryChannels = 4;

constexpr DWORD kDisplayStepPause = 200;
// "Connecting to KQ/ZR. Please wait ...", the unit page's text for a connect.
constexpr UINT kConnectingText = 223;
// The display steps: C, A, L, L between two dashes on each side pass from
// right to left through the two digits (bit 0 segment a to bit 6 segment g).
constexpr BYTE kDisplaySteps[][2] = {{0x00, 0x40}, {0x40, 0x40}, {0x40, 0x39},
                                     {0x39, 0x77}, {0x77, 0x38}, {0x38, 0x38},
                                     {0x38, 0x40}, {0x40, 0x40}, {0x40, 0x00}};

constexpr uint32_t kModuleCodes[kModuleKinds] = {
    0xF0000010, 0xF0001C10, 0xB0101F10, 0x01004010, 0x01004110, 0x01004210, 0x0080C010,
    0xD0001130, 0x10003010, 0x10003210, 0x0020C810, 0x00402010, 0x00085110, 0x00085220,
    0x00085330, 0x00085440, 0x00085550, 0x00085660, 0x0400B010};

// The range codes of the calibratable kinds: the first code of the row and
// the number of ranges. Row A skips 0x1000008 from range 8 on.
struct RangeRow {
    uint32_t first;
    int ranges;
};
constexpr RangeRow kRangeRows[kCalibratableKinds] = {
    {0x1000000, 15}, {0x2000000, 11}, {0x3000000, 14}, {0x4000000, 3},
    {0x4000000, 3},  {0x4000000, 3},  {0x80000000, 1}, {0x2000000, 8}};
constexpr uint32_t kSecondStepBit = 0x10000;

// The ranges a kind's screen offers, on how many channels.
struct PointGrid {
    int channels;
    int ranges;
};
constexpr PointGrid kPointGrids[kCalibratableKinds] = {{4, 15}, {1, 11}, {1, 14}, {1, 3},
                                                       {1, 3},  {1, 3},  {8, 1},  {1, 8}};

constexpr struct {
    int number;
    UINT text;
} kMessages[] = {{kMessageConnectFailed, IDS_CONNECTION_FAILURE},
                 {kMessageWriteFailed, IDS_WRITE_FAILURE},
                 {kMessageCalibrateFailed, IDS_CALIBRATE_FAILURE},
                 {kMessagePasswordWrong, IDS_PASSWORD_WRONG},
                 {kMessagePasswordMismatch, IDS_PASSWORD_MISMATCH}};

// Every reply is received here and read before the next request goes out.
alignas(8) BYTE g_reply[kUnitReceiveBufferSize];

std::string& StartupPassword() {
    static std::string password;
    return password;
}

// A zero-filled request with its length and command.
std::vector<BYTE> Request(LONG command, int length) {
    std::vector<BYTE> request(static_cast<size_t>(length));
    SetMessageWord(request.data(), kUnitMessageLengthOffset, length);
    SetMessageWord(request.data(), kUnitMessageCommandOffset, command);
    return request;
}

int64_t GetMessageLong(const BYTE* message, int offset) {
    int64_t value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

DWORD ReplyLength() {
    return static_cast<DWORD>(GetMessageWord(g_reply, kUnitMessageLengthOffset));
}

bool ValidPoint(int module, int channel) {
    return module >= 0 && module < kModuleSlots && channel >= 0 && channel < kModuleChannels;
}

std::string SystemHostName() {
    // Room beyond the field's 72 bytes, so that a longer name is cut here
    // rather than left unterminated by the call.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

std::string FormatModuleText(int slot) {
    std::string format = kq::LoadStringText(IDS_WRITING_MODULE);
    // The text carries one %d, the module slot; any other directive is
    // printed as it stands.
    std::string text;
    size_t at = format.find("%d");
    if (at == std::string::npos) return format;
    text = format.substr(0, at) + std::to_string(slot) + format.substr(at + 2);
    return text;
}

} // namespace

void ResetUnitInfo(UnitInfo& unit) {
    std::memset(&unit, 0, sizeof unit);
    for (ModuleEntry& module : unit.modules)
        module.kind = -1;
}

int ModuleKindOfCode(uint32_t code) {
    const uint32_t* found = std::find(std::begin(kModuleCodes), std::end(kModuleCodes), code);
    return found == std::end(kModuleCodes) ? -1 : static_cast<int>(found - kModuleCodes);
}

uint32_t RangeCode(int kind, int range, bool secondStep) {
    if (kind < 0 || kind >= kCalibratableKinds || range < 0 || range >= kModuleRanges) return 0;
    const RangeRow& row = kRangeRows[kind];
    if (range >= row.ranges) return 0;
    uint32_t code = row.first + static_cast<uint32_t>(range);
    if (kind == 0 && range >= 8) ++code;
    return secondStep ? code + kSecondStepBit : code;
}

const std::string& GetStartupPassword() {
    return StartupPassword();
}

void SetStartupPassword(const std::string& stored) {
    StartupPassword() = stored;
}

CGCalibDocument::CGCalibDocument(CGCore* parent, int id, CGDocumentLink* document)
    : CGDocument(parent, id, document), m_pause(Sleep) {
    ResetUnitInfo(m_unit);
    // Between the short polls of every wait the windows repaint (the busy box
    // shows what is awaited); no input or timer is handled, so no second
    // exchange can start inside a wait.
    CUnitConnection::SetWaitSlice(kq::PumpPaintMessages);
}

CGCalibDocument::~CGCalibDocument() = default;

// ---- Connection -------------------------------------------------------------------------------

int CGCalibDocument::OpenConnection(const char* host) {
    if (!m_connection) m_connection = std::make_unique<CUnitConnection>(nullptr);
    if (host) m_connectedHost = host;
    return m_connection->Connect(host) ? 1 : 0;
}

void CGCalibDocument::CloseConnection() {
    if (m_connection) m_connection->Close();
}

int CGCalibDocument::IsConnected() const {
    return m_connection && m_connection->IsConnected() ? 1 : 0;
}

int CGCalibDocument::Connect(const char* host) {
    // A connection that failed half-way is closed, so that it is neither
    // shown as disconnected while still talking to the unit nor kept alive.
    // Its failure is the caller's message (4700), not a lost connection.
    ++m_quiet;
    const int connected = OpenConnection(host) && SendPcTime() && ExchangePcAddress() &&
                          ReadUnitInfo(m_unit) && ReadCalibrationData(m_unit);
    --m_quiet;
    if (!connected) CloseConnection();
    m_lost = false;
    return connected ? 1 : 0;
}

int CGCalibDocument::Reconnect() {
    // The unit of the points still pending: the one the connection was
    // opened to, known by its serial number.
    const int64_t serial = m_pending ? m_pendingSerial : m_unit.serial;
    UnitInfo answered = m_unit;
    // The window shows what it waits for while the unit is reached.
    auto* box = dynamic_cast<CGProgressBox*>(FindRootGadget(kProgressBoxId));
    if (box) {
        box->SetTextFromResource(kConnectingText);
        box->Show(TRUE);
        box->SetIntValue(0);
        box->Refresh();
    }
    ++m_quiet;
    CloseConnection();
    const int connected = OpenConnection(nullptr) && SendPcTime() && ExchangePcAddress() &&
                          ReadUnitInfo(answered) && answered.serial == serial;
    --m_quiet;
    if (box) box->Show(FALSE);
    if (!connected) CloseConnection();
    ShowConnectionState();
    return connected ? 1 : 0;
}

int CGCalibDocument::Exchange(BYTE* request) {
    const bool wasOpen = IsConnected();
    int result = 0;
    // The result word is read only from a reply the connection accepted:
    // whole, converted and answering this request.
    if (m_connection && m_connection->Send(request) && m_connection->Receive(g_reply))
        result = GetMessageWord(g_reply, kUnitMessageResultOffset) == 0 ? 1 : 0;
    // A failed send or receive closes the connection; the page must not go
    // on offering Disconnect and Check for a connection that is gone.
    if (wasOpen && !IsConnected()) ConnectionLost();
    return result;
}

void CGCalibDocument::ConnectionLost() {
    if (m_quiet) return;
    m_lost = true;
    ShowConnectionState();
}

void CGCalibDocument::ShowConnectionState() {
    if (auto* screen = dynamic_cast<CUnitInfoDisplay*>(FindDescendantById(kUnitInfoScreenId)))
        screen->ShowConnectionState(IsConnected() != 0);
}

void CGCalibDocument::ReportLostConnection() {
    if (!m_lost) return;
    m_lost = false;
    if (IsConnected()) return;
    // The unit is named as it was typed; "%s" is replaced, never given to a
    // formatter, so a host name holding a '%' stays text.
    std::string text = kq::LoadStringText(IDS_CONNECTION_LOST);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, m_connectedHost);
    CWnd* frame = AfxGetMainWnd();
    ShowMessageBox(frame ? frame->GetSafeHwnd() : 0, kMessageConnectionLost, MESSAGE_KIND_WARNING,
                   text.c_str(), 0);
}

int CGCalibDocument::SendPcTime() {
    std::vector<BYTE> request = Request(kPcTimeCommand, kPcTimeLength);
    SetMessageWord(request.data(), 32, static_cast<LONG>(std::time(nullptr)));
    return Exchange(request.data());
}

int CGCalibDocument::ExchangePcAddress() {
    std::vector<BYTE> request = Request(kPcAddressCommand, kPcAddressLength);
    SetMessageWord(request.data(), 32, 3);
    // The name is cut to leave its NUL inside the field; the address is
    // looked up for the name as sent.
    std::string name = m_hostNameSource ? m_hostNameSource() : SystemHostName();
    char* field = reinterpret_cast<char*>(request.data() + kHostNameOffset);
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), kHostNameRoom - 1));
    in_addr address{};
    GetHostAddress(field, &address);
    SetMessageWord(request.data(), 36, static_cast<LONG>(ntohl(address.s_addr)));
    return Exchange(request.data());
}

int CGCalibDocument::ReadUnitInfo(UnitInfo& unit) {
    std::vector<BYTE> request = Request(kUnitInfoCommand, kPlainRequestLength);
    if (!Exchange(request.data())) return 0;
    // A shorter reply would leave the fields below to whatever an earlier
    // reply left in the buffer.
    if (ReplyLength() < kUnitInfoReplyLength) return 0;

    unit.model = GetMessageWord(g_reply, 36);
    unit.firmware = GetMessageWord(g_reply, 40);
    unit.options = GetMessageWord(g_reply, 44);
    unit.serial = GetMessageLong(g_reply, 48);
    std::memcpy(unit.mac, g_reply + 56, sizeof unit.mac);
    unit.supplyFrequency = GetMessageWord(g_reply, 68);
    for (int i = 0; i < kModuleSlots; ++i) {
        const BYTE* entry = g_reply + kModuleInfoAt + kModuleInfoSize * i;
        ModuleEntry& module = unit.modules[i];
        uint32_t code = static_cast<uint32_t>(GetMessageWord(entry, 12));
        uint32_t state = static_cast<uint32_t>(GetMessageWord(entry, 16));
        int16_t variant;
        std::memcpy(&variant, entry + 22, sizeof variant);
        module.usable = (state & 0xFFFF) == 0 ? 1 : 0;
        module.stateBit16Clear = (state & 0x10000) == 0 ? 1 : 0;
        module.stateWord = state;
        module.kind = ModuleKindOfCode(code);
        module.variant = variant;
        module.serial = GetMessageLong(entry, 24);
        module.width = static_cast<int32_t>((code >> 4) & 0xF);
    }
    return 1;
}

int CGCalibDocument::ReadCalibrationData(UnitInfo& unit) {
    std::vector<BYTE> request = Request(kCalibrationDataCommand, kPlainRequestLength);
    if (!Exchange(request.data())) return 0;
    if (ReplyLength() < kCalibrationReplyLength) return 0;

    for (int i = 0; i < kModuleSlots; ++i) {
        const BYTE* entries =
            g_reply + kCalibrationRecordAt + kCalibrationRecordSize * i + kCalibrationEntriesAt;
        ModuleEntry& module = unit.modules[i];
        if (module.kind == kOutputModuleKind) {
            for (int c = 0; c < kModuleChannels; ++c) {
                const BYTE* entry = entries + kPointEntrySize * c;
                module.counters[c][0] = GetMessageWord(entry, 8);
                module.counters[c][1] = GetMessageWord(entry, 12);
                module.calibrationTimes[c] = GetMessageWord(entry, 16);
            }
        } else if (module.kind >= 0 && module.kind < kCalibratableKinds) {
            for (int c = 0; c < kRangeEntryChannels; ++c)
                module.calibrationTimes[c] =
                    GetMessageWord(entries + kRangeEntrySize * c, kRangeEntryTimeAt);
        }
    }
    return 1;
}

int CGCalibDocument::KeepAlive() {
    // A connection lost under an operation that did not report it yet is
    // reported here, within one period of the timer.
    if (!IsConnected()) {
        ReportLostConnection();
        return 1;
    }
    std::vector<BYTE> request = Request(kKeepAliveCommand, kKeepAliveLength);
    const int result = Exchange(request.data());
    ReportLostConnection();
    return result;
}

// ---- Calibration ------------------------------------------------------------------------------

int CGCalibDocument::Calibrate(int module, int channel, int range, int counter, int adjust,
                               int step) {
    if (!ValidPoint(module, channel) || range < 0 || range >= kModuleRanges) return 0;
    ModuleEntry& entry = m_unit.modules[module];
    const int kind = entry.kind;
    if (kind < -1 || kind >= kModuleKinds) return 0;

    std::vector<BYTE> request = Request(kCalibrateCommand, kCalibrateLength);
    SetMessageWord(request.data(), 32, module);
    SetMessageWord(request.data(), 36, channel);
    SetMessageWord(request.data(), 40, static_cast<LONG>(RangeCode(kind, range, step != 0)));
    SetMessageWord(request.data(), 44, counter);
    SetMessageWord(request.data(), 48, adjust);
    if (!Exchange(request.data())) return 0;

    if (adjust != 0) return 1;
    // A one-step range is recorded on its only step, a two-step range on
    // its second.
    if (kind == 1 || kind == 2 || kind == 7 || step != 0) {
        entry.pending[channel][range] = 1;
        if (!m_pending) m_pendingSerial = m_unit.serial;
        m_pending = 1;
    }
    if (kind == kOutputModuleKind) entry.counters[channel][step != 0 ? 1 : 0] = counter;
    return 1;
}

int CGCalibDocument::IsChannelPending(int module, int channel) const {
    if (!ValidPoint(module, channel)) return 0;
    const ModuleEntry& entry = m_unit.modules[module];
    if (!entry.usable || entry.kind < 0 || entry.kind >= kCalibratableKinds) return 0;
    const PointGrid& grid = kPointGrids[entry.kind];
    if (channel >= grid.channels) return 0;
    const BYTE* ranges = entry.pending[channel];
    return std::any_of(ranges, ranges + grid.ranges, [](BYTE b) { return b != 0; }) ? 1 : 0;
}

std::vector<std::pair<int, int>> CGCalibDocument::ListPendingChannels() const {
    std::vector<std::pair<int, int>> list;
    for (int module = 0; module < kModuleSlots; ++module)
        for (int channel = 0; channel < kModuleChannels; ++channel)
            if (IsChannelPending(module, channel)) list.emplace_back(module, channel);
    return list;
}

CGPrimitive* CGCalibDocument::FindRootGadget(int id) {
    return dynamic_cast<CGPrimitive*>(FindDescendantById(id));
}

int CGCalibDocument::WriteChannels(const std::vector<std::pair<int, int>>& list) {
    auto* box = dynamic_cast<CGProgressBox*>(FindRootGadget(kProgressBoxId));
    if (box) {
        box->SetTextFromResource(IDS_WRITING_VALUE);
        box->Show(TRUE);
        box->SetIntValue(0);
    }
    int result = 1;
    const size_t n = list.size();
    for (size_t i = 1; i <= n; ++i) {
        const auto [module, channel] = list[i - 1];
        if (box) {
            box->SetText(FormatModuleText(module).c_str());
            box->SetIntValue(static_cast<int>(i * 100 / n));
            box->Refresh();
        }
        if (!ValidPoint(module, channel)) {
            result = 0;
            continue;
        }
        std::vector<BYTE> request = Request(kWriteCommand, kWriteLength);
        SetMessageWord(request.data(), 36, kModuleSlots);
        SetMessageWord(request.data(), 40 + 4 * module, 1 << channel);
        if (Exchange(request.data()))
            std::memset(m_unit.modules[module].pending[channel], 0, kModuleRanges);
        else
            result = 0;
    }
    if (box) box->Show(FALSE);
    return result;
}

int CGCalibDocument::WriteCalibratedValues() {
    int result = WriteChannels(ListPendingChannels());
    if (result) m_pending = 0;
    ReadUnitInfo(m_unit);
    ReadCalibrationData(m_unit);
    UpdateMainScreen();
    if (CGPrimitive* screen = FindRootGadget(kUnitInfoScreenId)) screen->Refresh();
    return result;
}

int CGCalibDocument::WriteAndReport() {
    // A connection that closed since (a unit restarted, a reply that failed)
    // is opened again first, as the display check does; the points go only
    // to the unit they were calibrated on.
    // A connection that looked open may have lost its unit unnoticed (no
    // keep-alive since): when the write closed it, it is opened once more
    // and the points still pending are written again.
    int result = 0;
    for (int attempt = 0; attempt < 2 && !result; ++attempt) {
        if (!IsConnected() && !Reconnect()) break;
        if (m_pending && m_unit.serial != m_pendingSerial) break;
        result = WriteCalibratedValues();
        if (IsConnected()) break;
    }
    if (!result) ShowMessage(kMessageWriteFailed);
    ReportLostConnection();
    return result;
}

int CGCalibDocument::Disconnect() {
    bool keep = false;
    if (m_pending == 1) {
        CDialog dialog(IDD_WRITE_CONFIRM, AfxGetMainWnd());
        INT_PTR answer = dialog.DoModal();
        // Only NO drops the pending points. A write that failed, or a prompt
        // that could not be shown, keeps them and the unit's information, so
        // that they can be written after the next Connect.
        if (answer == IDOK)
            keep = !WriteAndReport();
        else if (answer != IDCANCEL)
            keep = true;
    }
    CloseConnection();
    m_lost = false;
    if (!keep) {
        ResetUnitInfo(m_unit);
        m_pending = 0;
    }
    UpdateMainScreen();
    ShowConnectionState();
    return keep ? 0 : 1;
}

void CGCalibDocument::UpdateWriteCommand(CCmdUI* command) {
    int page = -1;
    if (CGPrimitive* selector = FindRootGadget(kPageSelectorId)) selector->GetIntValue(page);
    command->Enable(m_pending == 1 && page == 0);
}

// ---- Display check ----------------------------------------------------------------------------

int CGCalibDocument::SendDisplayStep(BYTE left, BYTE right) {
    std::vector<BYTE> request = Request(kDisplayCommand, kDisplayLength);
    SetMessageWord(request.data(), 32, 1);
    SetMessageWord(request.data(), 36, 300);
    request[40] = left;
    request[41] = right;
    return Exchange(request.data());
}

int CGCalibDocument::CheckSevenSegment() {
    // A failed step reconnects by itself; only a connection that is still
    // closed at the end is reported.
    ++m_quiet;
    const int result = RunDisplaySteps();
    --m_quiet;
    if (!IsConnected()) {
        m_lost = true;
        ShowConnectionState();
    }
    ReportLostConnection();
    return result;
}

int CGCalibDocument::RunDisplaySteps() {
    int result = 0;
    for (const auto& step : kDisplaySteps) {
        result = SendDisplayStep(step[0], step[1]);
        if (!result) {
            // One reconnect per failed step; the sequence goes on either way.
            CloseConnection();
            if (OpenConnection(nullptr) && ExchangePcAddress())
                result = SendDisplayStep(step[0], step[1]);
        }
        if (m_pause) m_pause(kDisplayStepPause);
    }
    return result;
}

// ---- Screen and settings ----------------------------------------------------------------------

void CGCalibDocument::UpdateMainScreen() {
    if (auto* screen = dynamic_cast<CUnitInfoDisplay*>(FindDescendantById(kUnitInfoScreenId)))
        screen->ShowUnitInfo(m_unit);
}

int CGCalibDocument::LoadSettings() {
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    m_host = static_cast<const char*>(app->GetProfileString("Network", "HostName", ""));
    SetStartupPassword(
        static_cast<const char*>(app->GetProfileString("Calibrator", "Password", "")));
    return 1;
}

int CGCalibDocument::SaveSettings() {
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    app->WriteProfileString("Network", "HostName", m_host.c_str());
    app->WriteProfileString("Calibrator", "Password", GetStartupPassword().c_str());
    return 1;
}

int CGCalibDocument::ShowMessage(int number) {
    for (const auto& message : kMessages) {
        if (message.number != number) continue;
        CWnd* frame = AfxGetMainWnd();
        return ShowMessageBox(frame ? frame->GetSafeHwnd() : 0, number, MESSAGE_KIND_WARNING,
                              kq::LoadStringText(message.text).c_str(), 0);
    }
    return 0;
}
