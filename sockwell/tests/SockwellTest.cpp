/*
 * Drives the socket library over real TCP connections on the loopback interface, through name
 * look-ups and by its exported symbols. The fixture starts the library before a test, and
 * afterwards closes the sockets handed to Keep before terminating the library, so a test that
 * destroys a socket itself must also take it out of m_open. A fault hook shows a test the length a
 * library call is about to ask for, and lets it shorten that length or make the call fail. The
 * start-up tests do without the fixture, whose own start-up would disturb what they check.
 */
#include "Sockwell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Byte i is i * 7 + 3 cut to eight bits: 3, 10, 17 and so on. As 7 is odd, the run repeats only
// after 256 bytes, so data shifted by fewer bytes compares unequal.
std::vector<char> Pattern(int size) {
    std::vector<char> bytes(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(i * 7 + 3);
    return bytes;
}

class SockwellTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
        ASSERT_EQ(SocketInitialize(), 0);
    }
    // The hook goes first: a test may leave one installed whose captured locals no longer exist,
    // and the closing calls below must not reach it.
    void TearDown() override {
        kq::SetSocketFaultHook(nullptr);
        for (SOCKET s : m_open)
            SocketDestroy(s);
        SocketTerminate();
    }

    // Keeps the order of opening, which tests rely on when they remove an entry by its position.
    SOCKET Keep(SOCKET s) {
        m_open.push_back(s);
        return s;
    }

    // A listener on 127.0.0.1 port 0; its address is written to bound.
    SOCKET Listener(sockaddr_in* bound) {
        SOCKET l = Keep(SocketCreate(AF_INET, SOCK_STREAM, 0));
        EXPECT_EQ(GetSocketAddress("127.0.0.1", 0, bound), 0);
        EXPECT_EQ(SocketBind(l, reinterpret_cast<sockaddr*>(bound)), 0);
        EXPECT_EQ(SocketListen(l, 1), 0);
        // Port 0 made the system choose a port; reading the name back puts the chosen one into
        // bound, for a client to connect to.
        int length = sizeof *bound;
        EXPECT_EQ(getsockname(l, reinterpret_cast<sockaddr*>(bound), &length), 0);
        return l;
    }

    // Leaves listener, client and server in m_open in that order. The sockets go out through
    // pointers because ASSERT_EQ needs a function returning void.
    void Pair(SOCKET* client, SOCKET* server) {
        sockaddr_in address{};
        SOCKET l = Listener(&address);
        *client = Keep(SocketCreate(AF_INET, SOCK_STREAM, 0));
        // The system completes the connection in the listener's queue, so one thread can connect
        // first and accept afterwards without a deadlock.
        ASSERT_EQ(SocketConnect(*client, reinterpret_cast<sockaddr*>(&address)), 0);
        sockaddr_in peer{};
        int length = sizeof peer;
        *server = Keep(SocketAccept(l, reinterpret_cast<sockaddr*>(&peer), &length));
        EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
    }

    std::vector<SOCKET> m_open;
};

TEST(SockwellStartup, TerminateUndoesEveryStartUp) {
    // Without a start-up: one clean-up, which fails.
    EXPECT_EQ(SocketTerminate(), WSANOTINITIALISED);

    // Two start-ups and a single terminate: the result is the code of the clean-up that finds
    // nothing left, so WSANOTINITIALISED is the expected outcome here too. The failing socket call
    // then proves that both were undone.
    ASSERT_EQ(SocketInitialize(), 0);
    ASSERT_EQ(SocketInitialize(), 0);
    EXPECT_EQ(SocketTerminate(), WSANOTINITIALISED);
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST(SockwellStartup, WsaDataComesFromAStartUpThatIsUndone) {
    WSADATA data{};
    EXPECT_EQ(SocketGetWSAData(&data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(SocketTerminate(), WSANOTINITIALISED); // nothing was left started
}

// 10000 bytes go out as 4096 + 4096 + 1808. With a cap of 3000 the rest shrinks from 10000 to
// 7000, 4000 and 1000, so the calls ask for 4096, 4096, 4000 and 1000.
TEST_F(SockwellTest, SendGoesOutInPiecesAndRetriesInterruptions) {
    struct Case {
        const char* what;
        int failCall; // 1-based call that fails with EINTR, 0 for none
        int cap;      // most bytes one call moves, 0 for no limit
        std::vector<int> asked;
    } cases[] = {
        {"whole pieces", 0, 0, {4096, 4096, 1808}},
        {"interrupted piece is sent again", 2, 0, {4096, 4096, 4096, 1808}},
        {"short writes", 0, 3000, {4096, 4096, 4000, 1000}},
    };
    for (const Case& c : cases) {
        SOCKET client, server;
        Pair(&client, &server);
        std::vector<int> asked;
        kq::SetSocketFaultHook([&](const char* call, SOCKET, int* length) {
            if (std::strcmp(call, "send") != 0) return 0;
            // Noted before the cap is applied, so the list holds what the library asked for and
            // not what was moved.
            asked.push_back(*length);
            if (static_cast<int>(asked.size()) == c.failCall) return WSAEINTR;
            if (c.cap && *length > c.cap) *length = c.cap;
            return 0;
        });
        const std::vector<char> data = Pattern(10000);
        EXPECT_EQ(SocketSend(client, data.data(), 10000, 0), 10000) << c.what;
        // The hook refers to this round's list and case, so it must be gone before they are.
        kq::SetSocketFaultHook(nullptr);
        EXPECT_EQ(asked, c.asked) << c.what;

        std::vector<char> received(10000);
        EXPECT_EQ(SocketReceive(server, received.data(), 10000, 0), 10000) << c.what;
        EXPECT_EQ(received, data) << c.what;
    }
}

TEST_F(SockwellTest, ReceiveWaitsForEveryByteOfATricklingPeer) {
    SOCKET client, server;
    Pair(&client, &server);
    BOOL on = TRUE;
    // Without this option the system may join the single bytes into larger segments, and the
    // receiver would see fewer partial reads.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    const std::vector<char> data = Pattern(100);
    std::thread peer([&] {
        for (char byte : data) {
            send(client, &byte, 1, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<char> received(100);
    // An EXPECT, since leaving the test here would destroy a thread not yet joined, which ends the
    // process.
    EXPECT_EQ(SocketReceive(server, received.data(), 100, 0), 100);
    peer.join();
    EXPECT_EQ(received, data);
}

TEST_F(SockwellTest, ReceiveAsksForAtMostOnePiece) {
    SOCKET client, server;
    Pair(&client, &server);
    const std::vector<char> data = Pattern(5000);
    ASSERT_EQ(SocketSend(client, data.data(), 5000, 0), 5000);
    std::vector<int> asked;
    // Installed after the send, so that just the receiving calls are noted. The first one is
    // interrupted.
    kq::SetSocketFaultHook([&](const char*, SOCKET, int* length) {
        asked.push_back(*length);
        return asked.size() == 1 ? WSAEINTR : 0;
    });
    std::vector<char> received(5000);
    EXPECT_EQ(SocketReceive(server, received.data(), 5000, 0), 5000);
    EXPECT_EQ(received, data);
    // The interrupted call, its repeat and at least one more for the remaining 904 bytes. A stream
    // may hand over less than asked, so the exact count is open.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0], 4096);
    EXPECT_EQ(asked[1], 4096); // the interrupted piece asked for again

    // Nothing to move: no call at all.
    asked.clear();
    EXPECT_EQ(SocketReceive(server, received.data(), 0, 0), 0);
    EXPECT_EQ(SocketSend(client, data.data(), 0, 0), 0);
    EXPECT_TRUE(asked.empty());
}

TEST_F(SockwellTest, PeerClosingHalfWayGivesZero) {
    SOCKET client, server;
    Pair(&client, &server);
    const std::vector<char> data = Pattern(100);
    ASSERT_EQ(SocketSend(client, data.data(), 100, 0), 100);
    SocketDestroy(client);
    // Entry 1 is the client, after the listener. Left in the list, it would be destroyed a second
    // time in TearDown.
    m_open.erase(m_open.begin() + 1);
    std::vector<char> received(200);
    // 100 of the 200 bytes did arrive, but the end of the stream makes the result 0 and not the
    // partial count.
    EXPECT_EQ(SocketReceive(server, received.data(), 200, 0), 0);
}

// On POSIX systems writing to a reset connection raises SIGPIPE, which by default ends the
// process, so reaching the checks after the loop is part of the test.
TEST_F(SockwellTest, SendingToAClosedPeerFailsWithoutEndingTheProcess) {
    SOCKET client, server;
    Pair(&client, &server);
    SocketDestroy(server);
    m_open.pop_back();
    const std::vector<char> data = Pattern(10000);
    // The first sends may still be taken by the system; the peer's reset
    // makes a later one fail.
    int result = 0;
    for (int i = 0; i < 100 && result != -1; ++i) {
        result = SocketSend(client, data.data(), 10000, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, -1);
    int error = WSAGetLastError();
    EXPECT_TRUE(error == WSAECONNRESET || error == WSAECONNABORTED) << error;
}

TEST_F(SockwellTest, CallsGiveWinsockErrorCodes) {
    // A loopback port with no listener.
    sockaddr_in address{};
    // Opening and closing a listener yields a port number that was free a moment ago, so the
    // connection is refused.
    SOCKET l = Listener(&address);
    SocketDestroy(l);
    m_open.clear();
    SOCKET s = Keep(SocketCreate(AF_INET, SOCK_STREAM, 0));
    EXPECT_EQ(SocketConnect(s, reinterpret_cast<sockaddr*>(&address)), WSAECONNREFUSED);

    // A failed SocketCreate returns the error code itself as the socket value, so comparing with
    // INVALID_SOCKET does not detect it.
    EXPECT_EQ(SocketCreate(7, SOCK_STREAM, 0), static_cast<SOCKET>(WSAEAFNOSUPPORT));
    EXPECT_EQ(SocketDestroy(INVALID_SOCKET), WSAENOTSOCK);

    SOCKET idle = Keep(SocketCreate(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(SocketBind(idle, reinterpret_cast<sockaddr*>(&any)), 0);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(idle, &readable);
    // Nothing is sent to this socket, so the wait of 1000 microseconds runs out and gives 0.
    timeval wait{0, 1000};
    EXPECT_EQ(SocketSelect(0, &readable, nullptr, nullptr, &wait), 0);
    // With no socket in the sets there is nothing to wait for, which is an error and not a
    // time-out.
    FD_ZERO(&readable);
    EXPECT_EQ(SocketSelect(0, &readable, nullptr, nullptr, &wait), WSAEINVAL);
}

TEST_F(SockwellTest, HostAddressLookUps) {
    struct Case {
        const char* name;
        int result;
        ULONG address; // host order
    } cases[] = {
        {"192.168.10.20", 0, 0xc0a80a14u},
        {"localhost", 0, INADDR_LOOPBACK},
        {"255.255.255.255", 0, INADDR_NONE}, // looked up as a name, found as itself
        {"unit.invalid", WSAHOST_NOT_FOUND, INADDR_NONE},
    };
    for (const Case& c : cases) {
        in_addr address;
        address.s_addr = htonl(0x01020304u);
        EXPECT_EQ(GetHostAddress(c.name, &address), c.result) << c.name;
        EXPECT_EQ(ntohl(address.s_addr), c.address) << c.name;
    }
}

TEST_F(SockwellTest, SocketAddressKeepsTheCallersRest) {
    sockaddr_in address;
    // The fill shows which bytes the call writes: family, port and address change, sin_zero must
    // keep 0xab.
    std::memset(&address, 0xab, sizeof address);
    EXPECT_EQ(GetSocketAddress("127.0.0.1", 34316, &address), 0);
    EXPECT_EQ(address.sin_family, AF_INET);
    // 34316 is 0x860C, above the range of a signed short, and its two bytes differ, so a sign or
    // byte order mistake would show.
    EXPECT_EQ(address.sin_port, htons(34316));
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
    for (char byte : address.sin_zero)
        EXPECT_EQ(static_cast<unsigned char>(byte), 0xab);

    // An unresolved host never leaves an address a connection could reach.
    EXPECT_EQ(GetSocketAddress("unit.invalid", 34316, &address), WSAHOST_NOT_FOUND);
    EXPECT_EQ(address.sin_addr.s_addr, INADDR_NONE);
    SOCKET s = Keep(SocketCreate(AF_INET, SOCK_STREAM, 0));
    EXPECT_NE(SocketConnect(s, reinterpret_cast<sockaddr*>(&address)), 0);
}

TEST_F(SockwellTest, HostAndServiceEntries) {
    hostent entry{};
    char dotted[] = "127.0.0.1";
    ASSERT_EQ(GetHostEntry(dotted, &entry), 0);
    EXPECT_STREQ(entry.h_name, "localhost");

    char name[] = "localhost";
    ASSERT_EQ(GetHostEntry(name, &entry), 0);
    ULONG first;
    std::memcpy(&first, entry.h_addr_list[0], 4);
    EXPECT_EQ(ntohl(first), INADDR_LOOPBACK);

    char missing[] = "unit.invalid";
    EXPECT_EQ(GetHostEntry(missing, &entry), WSAHOST_NOT_FOUND);

    servent service{};
    // A null name means a look-up by port, given in host order; with a name the port argument is
    // 0. The entry's s_port is in network order, hence the ntohs below.
    ASSERT_EQ(GetServiceEntry(nullptr, 80, "tcp", &service), 0);
    EXPECT_STREQ(service.s_name, "http");
    ASSERT_EQ(GetServiceEntry("http", 0, "tcp", &service), 0);
    EXPECT_EQ(ntohs(static_cast<USHORT>(service.s_port)), 80);
}

// dlsym matches the exact symbol, so a function compiled with C++ name mangling would not be
// found.
TEST(SockwellExports, PlainNames) {
    for (const char* name :
         {"SocketInitialize", "SocketTerminate", "SocketGetWSAData", "GetHostAddress",
          "GetHostEntry", "GetServiceEntry", "GetSocketAddress", "SocketCreate", "SocketDestroy",
          "SocketBind", "SocketListen", "SocketAccept", "SocketConnect", "SocketSelect",
          "SocketSend", "SocketReceive"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

} // namespace
