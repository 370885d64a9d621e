/*
 * Sends requests to units over UDP: a search, a segment pattern, and the setting or release of a
 * network configuration. Each request fills a zeroed datagram in host order, converts it to
 * network order, sends it through a socket of its own and waits until a deadline for a reply that
 * fits its rule. The constructor starts Winsock and the destructor ends it, so requests must fall
 * between the two. The wait comes from the shared settings, except where the caller of
 * SetNetworkConfig passes a time-out of its own.
 */
#include "addrel/CGZrUdp.h"

#include "UnitNetSettings.h"
#include "UnitReplyCheck.h"
#include "UnitRequestSocket.h"

#include <cstring>

GADGET_IMPLEMENT_CLASS(CGZrUdp, CGCore);

namespace {
// The search socket asks for room for many answers arriving at once: the
// system's default receive queue holds fewer than 256 unit records.
constexpr int kSearchReceiveBuffer = 1 << 20;

// The time-out the address-setting document passes; it takes the wait of
// the settings like every other request.
constexpr int kStandardTimeoutSeconds = 3;

// The values go in as host-order numbers; the conversion to network order must follow before the
// datagram is sent. The length counts the whole datagram, header included.
void FillHeader(UnitDatagramHeader* header, DWORD length, DWORD command) {
    header->length = length;
    header->headerWord = kUnitHeaderWord;
    header->version = kUnitProtocolVersion;
    header->command = command;
    header->status = 0;
}

// Without a MAC address the field keeps the zeros of the value-initialised request.
void CopyMac(BYTE* target, const BYTE* mac) {
    if (mac) std::memcpy(target, mac, 6);
}

UnitRequestSocket::Clock::time_point StandardDeadline() {
    return UnitRequestSocket::DeadlineAfter(GetUnitNetSettings().waitMs);
}
} // namespace

CGZrUdp::CGZrUdp(CGCore* parent, int id) : CGCore(parent, id), m_socket(INVALID_SOCKET) {
    // Emptied first, because StartNetwork returns without touching the name when WSAStartup fails.
    m_hostName[0] = '\0';
    StartNetwork();
}

CGZrUdp::~CGZrUdp() {
    StopNetwork();
}

int CGZrUdp::StartNetwork() {
    m_socket = INVALID_SOCKET;
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return kUdpStartFailed;
    // Another version is given back at once; the requests then find Winsock
    // not started and fail at their socket.
    if (data.wVersion != MAKEWORD(1, 1)) WSACleanup();
    if (gethostname(m_hostName, sizeof m_hostName) != 0) m_hostName[0] = '\0';
    // A name that is too long can fill the buffer without a terminating NUL, so the last byte is
    // forced to 0.
    m_hostName[sizeof m_hostName - 1] = '\0';
    return 0;
}

void CGZrUdp::StopNetwork() {
    // While a blocking Winsock 1.1 call is in progress WSACleanup fails, which would end the loop
    // below with start-ups still open.
    if (WSAIsBlocking()) WSACancelBlockingCall();
    // Every start-up of the process is undone; the first clean-up that fails
    // ends the loop, whatever its error, so it can never spin.
    while (WSACleanup() == 0) {
    }
}

// Fills the table from slot 0 in order of arrival and reports no count. Slots without an answer
// keep their old contents, so the caller must clear the table first to tell them apart, and it
// needs room for kUnitTableSize records.
void CGZrUdp::SearchUnits(UnitRecord* table) {
    if (!table) return;
    UnitRequestSocket socket;
    if (!socket.Open(kSearchReceiveBuffer)) return;
    UnitSearchRequest request{};
    FillHeader(&request.header, sizeof request, kUnitCommandSearch);
    SearchRequestToNetworkOrder(&request);
    if (!socket.Send(&request, sizeof request)) return;

    const UnitReplyRule rule{kUnitCommandSearch, sizeof(UnitRecord), false, 0};
    // The whole search has one deadline, the wait from the request: answers
    // that keep coming cannot stretch it. The answers beyond the table are
    // discarded with the socket.
    const UnitRequestSocket::Clock::time_point deadline = StandardDeadline();
    for (int slot = 0; slot < kUnitTableSize; ++slot) {
        // Received and converted in a local record, so a time-out or failure leaves the slot
        // untouched and the earlier answers stay.
        UnitRecord record;
        if (socket.Receive(&record, rule, deadline) != UnitRequestSocket::Wait::Answer) return;
        UnitRecordToHostOrder(&record);
        TerminateSettingsTexts(&record.settings);
        table[slot] = record;
    }
}

void CGZrUdp::SetWaitSlice(std::function<void()> slice) {
    UnitRequestSocket::SetWaitSlice(std::move(slice));
}

// word44 comes before word40 here; both are DWORDs, so the compiler does not notice a mix-up. On
// failure echo stays as it was.
void CGZrUdp::ShowSegmentPattern(DWORD serialLow, DWORD serialHigh, const BYTE* mac, DWORD word44,
                                 DWORD word40, const BYTE* patterns, BYTE* echo) {
    UnitRequestSocket socket;
    if (!socket.Open(0)) return;
    UnitDisplayRequest request{};
    FillHeader(&request.header, sizeof request, kUnitCommandDisplay);
    request.serialNumber = UnitSerialNumber(serialLow, serialHigh);
    CopyMac(request.macAddress, mac);
    request.word40 = word40;
    request.word44 = word44;
    if (patterns) std::memcpy(request.patterns, patterns, sizeof request.patterns);
    DisplayRequestToNetworkOrder(&request);
    if (!socket.Send(&request, sizeof request)) return;

    UnitDisplayReply reply;
    const UnitReplyRule rule{kUnitCommandDisplay, sizeof reply, false, 0};
    if (socket.Receive(&reply, rule, StandardDeadline()) != UnitRequestSocket::Wait::Answer) return;
    // Only bytes are taken from the reply, so it needs no conversion to host order.
    if (echo) std::memcpy(echo, reply.echo, sizeof reply.echo);
}

int CGZrUdp::SetNetworkConfig(DWORD recordWord, DWORD serialLow, DWORD serialHigh, const BYTE* mac,
                              NetworkSettingsBlock* block, int timeoutSeconds, DWORD* errorWord) {
    if (!block) return kUdpLocalFailure;
    // Must precede the copy into the request, because the check edits the block: with dhcp at 1 it
    // zeroes mask and gateway, in the caller's block too.
    if (int code = CheckNetworkConfig(block)) return code;

    UnitRequestSocket socket;
    if (!socket.Open(0)) return kUdpLocalFailure;
    UnitSetRequest request{};
    FillHeader(&request.header, sizeof request, kUnitCommandSet);
    request.recordWord = recordWord;
    request.serialNumber = UnitSerialNumber(serialLow, serialHigh);
    CopyMac(request.macAddress, mac);
    request.settings = *block;
    SetRequestToNetworkOrder(&request);
    if (!socket.Send(&request, sizeof request)) return kUdpLocalFailure;

    // A time-out of 3 selects the configured wait, not 3000 ms; 5 gives 5000 ms. The cast before
    // the multiplication keeps large values from overflowing int.
    long long waitMs = timeoutSeconds == kStandardTimeoutSeconds
                           ? GetUnitNetSettings().waitMs
                           : static_cast<long long>(timeoutSeconds) * 1000;
    UnitSetReply reply;
    const UnitReplyRule rule{kUnitCommandSet, sizeof reply, true,
                             UnitSerialNumber(serialLow, serialHigh)};
    switch (socket.Receive(&reply, rule, UnitRequestSocket::DeadlineAfter(waitMs))) {
    case UnitRequestSocket::Wait::Failed:
        return kUdpLocalFailure;
    case UnitRequestSocket::Wait::TimedOut:
        return kUdpNoAnswer;
    case UnitRequestSocket::Wait::Answer:
        break;
    }
    // Needed before the result is handed on as errorWord, which is written only when the unit
    // refuses.
    SetReplyToHostOrder(&reply);
    if (reply.result == 0) return kUdpDone;
    if (errorWord) *errorWord = reply.result;
    return kUdpRefused;
}

// A local failure and a refusal by the unit both return kUdpRefused here, while SetNetworkConfig
// tells them apart; a time-out has its own code.
int CGZrUdp::ReleaseNetworkConfig(DWORD recordWord, DWORD serialLow, DWORD serialHigh,
                                  const BYTE* mac) {
    UnitRequestSocket socket;
    if (!socket.Open(0)) return kUdpRefused;
    UnitReleaseRequest request{};
    FillHeader(&request.header, sizeof request, kUnitCommandRelease);
    request.recordWord = recordWord;
    request.serialNumber = UnitSerialNumber(serialLow, serialHigh);
    CopyMac(request.macAddress, mac);
    ReleaseRequestToNetworkOrder(&request);
    if (!socket.Send(&request, sizeof request)) return kUdpRefused;

    UnitReleaseReply reply;
    const UnitReplyRule rule{kUnitCommandRelease, sizeof reply, true,
                             UnitSerialNumber(serialLow, serialHigh)};
    switch (socket.Receive(&reply, rule, StandardDeadline())) {
    case UnitRequestSocket::Wait::Failed:
        return kUdpRefused;
    case UnitRequestSocket::Wait::TimedOut:
        return kUdpNoAnswer;
    case UnitRequestSocket::Wait::Answer:
        break;
    }
    ReleaseReplyToHostOrder(&reply);
    return reply.result == 0 ? kUdpDone : kUdpRefused;
}
