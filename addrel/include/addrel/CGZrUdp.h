// CGZrUdp: the address-setting tool's four exchanges with the units over UDP
// broadcast, and the local check of a settings block before it is sent.
//
// Calling order: the constructor starts Winsock, the destructor stops it;
// one object per process (the tool's root master owns it). Every request
// opens a socket of its own, bound to 0.0.0.0 on any port, broadcasts one
// datagram to the units' port, waits for the answer, converts it, closes the
// socket and reports a result code. Requests block the calling thread (the
// GUI thread) for up to one wait, a search too: its answers are gathered
// until one deadline, the wait after the request. Between the short polls
// of a wait the wait slice runs (SetWaitSlice), so that the window repaints.
//
// An answer counts only when its length is the reply's full size and equals
// its length word, its header words are 16 and the request's command, it
// comes from the units' port and, for set and release, its long at +32 is
// the serial number the request named. Any other datagram is dropped; the
// wait still ends at the deadline fixed when it began.
//
// Settings, read once from the environment (a malformed value keeps the
// default): KQ_UNIT_BROADCAST, the target address (255.255.255.255);
// KQ_UNIT_UDP_PORT, the units' port (34323); KQ_UNIT_UDP_WAIT_MS, the wait
// for an answer (3000), also used by a set request asking for 3 seconds.
//
// Result codes:
//   0      done
//   1..6   the settings block failed the local check; nothing was sent
//   16     the set request failed on this PC (socket, bind, send, select or
//          receive)
//   17     no answer within the wait
//   32769  the unit refused (set, release), the release failed on this PC,
//          or the local check gave a code outside 0..4
#pragma once

#include "addrel/UnitDatagrams.h"
#include "gadget/GCore.h"
#include "platform/Winsock.h"

#include <functional>

constexpr int kUdpDone = 0;
constexpr int kUdpStartFailed = 6;
constexpr int kUdpLocalFailure = 16;
constexpr int kUdpNoAnswer = 17;
constexpr int kUdpRefused = 32769;

// Codes of the local check.
constexpr int kCheckAcceptable = 0;
constexpr int kCheckNotClassABC = 1;
constexpr int kCheckBadAddress = 2;
constexpr int kCheckBadMask = 3;
constexpr int kCheckBadGateway = 4;
constexpr int kCheckBadDns1 = 5;
constexpr int kCheckBadDns2 = 6;

class CGZrUdp : public CGCore {
    GADGET_DECLARE_CLASS()
public:
    CGZrUdp(CGCore* parent, int id);
    ~CGZrUdp() override;

    // Winsock 1.1 start-up (6 when it fails, else 0) and its clean-up.
    int StartNetwork();
    void StopNetwork();

    // Fills the next records of the table (256 slots, cleared by the caller)
    // with the answers, in host order; slots without an answer keep length 0.
    void SearchUnits(UnitRecord* table);
    // What every wait of every request calls between its polls; it must not
    // start a request. Empty: nothing.
    static void SetWaitSlice(std::function<void()> slice);
    // Shows the two patterns on the unit's display and copies the two bytes
    // the unit echoes into echo; echo is left alone when no answer comes.
    void ShowSegmentPattern(DWORD serialLow, DWORD serialHigh, const BYTE* mac, DWORD word44,
                            DWORD word40, const BYTE* patterns, BYTE* echo);
    // Checks the block (mask and gateway cleared under DHCP), then sends it.
    // A refusal stores the unit's error word through errorWord when given.
    int SetNetworkConfig(DWORD recordWord, DWORD serialLow, DWORD serialHigh, const BYTE* mac,
                         NetworkSettingsBlock* block, int timeoutSeconds, DWORD* errorWord);
    int ReleaseNetworkConfig(DWORD recordWord, DWORD serialLow, DWORD serialHigh, const BYTE* mac);

    // The local check of a settings block and its helpers; addresses and
    // masks are host-order words with the first dotted number in bits 24-31.
    static int CheckNetworkConfig(NetworkSettingsBlock* block);
    static int CheckAddresses(DWORD address, DWORD mask, DWORD gateway);
    static int CheckMaskBits(DWORD mask);
    static int CheckAddressInNetwork(DWORD address, DWORD mask, DWORD gateway);
    static int MapCheckCode(int code);
    // The test of one DNS server: every address is accepted.
    static BOOL CheckDnsServer(DWORD server);

    const char* GetHostName() const { return m_hostName; }

private:
    SOCKET m_socket;
    char m_hostName[128];
};
