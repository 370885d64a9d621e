/*
 * Exercises a Winsock 1.1 layer through its public calls, checking results and WSAGetLastError
 * numbers on real sockets. Most tests run in a fixture that starts the library, keeps traffic on
 * the loopback network through an environment variable, and closes the collected sockets before
 * cleaning up. The start-up tests stand outside it because they depend on the start count being
 * zero when they begin, so each successful WSAStartup must be matched by a WSACleanup. The fault
 * hook and the hosts-file path are set through the kq namespace, and the tests that set them also
 * put them back.
 */
#include "platform/Winsock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// With the default port 0, a bind lets the system pick a free port, which getsockname then
// reports.
sockaddr_in Loopback(USHORT port = 0) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// inet_addr already answers in network byte order, so only the port is converted here.
sockaddr_in Address(const char* dotted, USHORT port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr(dotted);
    a.sin_port = htons(port);
    return a;
}

// Each test gets its own start-up and clean-up pair and its own socket list. Sockets made outside
// Make, such as accepted ones, must be added to m_sockets by hand to be closed.
class WinsockTest : public testing::Test {
protected:
    void SetUp() override {
        // Set again for every test, so a test that unsets the variable does not affect the next
        // one.
        setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override {
        // Sockets are closed while the library is still started; after the last WSACleanup, calls
        // are refused with WSANOTINITIALISED.
        for (SOCKET s : m_sockets)
            closesocket(s);
        kq::SetSocketFaultHook(nullptr);
        WSACleanup();
    }

    SOCKET Make(int type) {
        SOCKET s = socket(AF_INET, type, 0);
        // EXPECT rather than ASSERT, because ASSERT needs a void function and this one returns the
        // socket.
        EXPECT_NE(s, INVALID_SOCKET);
        m_sockets.push_back(s);
        return s;
    }

    // A listening socket on 127.0.0.1 and its port.
    SOCKET Listener(USHORT* port) {
        SOCKET s = Make(SOCK_STREAM);
        sockaddr_in a = Loopback();
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(listen(s, 4), 0);
        // bind was given port 0, so the real port is known only after getsockname has written it
        // back into the address.
        int length = sizeof a;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
        *port = ntohs(a.sin_port);
        return s;
    }

    // A connected pair: client and the accepted server side.
    void Pair(SOCKET* client, SOCKET* server) {
        // ASSERT needs a void return type, so the two sockets come back through the pointers. The
        // listener stays open until TearDown.
        USHORT port;
        SOCKET l = Listener(&port);
        *client = Make(SOCK_STREAM);
        sockaddr_in a = Loopback(port);
        // This can succeed before accept is called on the same thread, because the listener's
        // backlog completes the connection.
        ASSERT_EQ(connect(*client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        *server = accept(l, nullptr, nullptr);
        ASSERT_NE(*server, INVALID_SOCKET);
        m_sockets.push_back(*server);
    }

    // Open sockets that TearDown closes. A test that closes one itself must also take it out of
    // this list.
    std::vector<SOCKET> m_sockets;
};

TEST(WinsockStartup, GrantsVersion11AndCountsStartsAndCleanUps) {
    // Version 2.2 is accepted but answered with 1.1, the highest version on offer, while 1.0 is
    // refused. The refused start must not count, or the third clean-up below would succeed.
    struct Case {
        WORD asked;
        int result;
    } cases[] = {{MAKEWORD(1, 1), 0}, {MAKEWORD(2, 2), 0}, {MAKEWORD(1, 0), WSAVERNOTSUPPORTED}};
    for (const Case& c : cases) {
        WSADATA data{};
        EXPECT_EQ(WSAStartup(c.asked, &data), c.result) << std::hex << c.asked;
        if (c.result == 0) {
            EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
            EXPECT_EQ(data.wHighVersion, MAKEWORD(1, 1));
        }
    }
    // Two successful start-ups above: two clean-ups succeed, the third fails.
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

// Needs a start count of zero, so it fails if an earlier test leaves a start-up without its
// clean-up.
TEST(WinsockStartup, CallsBeforeStartUpAreRefused) {
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(WinsockTest, StreamRoundTripWithCountedSocketSets) {
    SOCKET client, server;
    Pair(&client, &server);

    // Nothing to read yet: the wait times out and empties the set.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(server, &readable);
    FD_SET(server, &readable); // a second FD_SET of one socket adds nothing
    EXPECT_EQ(readable.fd_count, 1u);
    timeval shortWait{0, 1000};
    // The first argument is 0 because Winsock ignores it: the sets carry their own count. A 1000
    // microsecond wait keeps the expected time-out short.
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &shortWait), 0);
    // An emptied set is what lets the same variable be refilled below without another FD_ZERO.
    EXPECT_EQ(readable.fd_count, 0u);
    EXPECT_EQ(shortWait.tv_usec, 1000); // the time-out is left as given

    ASSERT_EQ(send(client, "hello", 5, 0), 5);
    FD_SET(server, &readable);
    FD_SET(client, &readable);
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(client, &writable);
    // Five seconds is only an upper bound; select returns as soon as a socket is ready.
    timeval wait{5, 0};
    // Server readable, client writable; the client has nothing to read.
    EXPECT_EQ(select(0, &readable, &writable, nullptr, &wait), 2);
    EXPECT_TRUE(FD_ISSET(server, &readable));
    EXPECT_FALSE(FD_ISSET(client, &readable));
    EXPECT_TRUE(FD_ISSET(client, &writable));

    char buffer[16] = {};
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), 5);
    // The buffer is zeroed and larger than the text, so the 5 received bytes are followed by a
    // NUL.
    EXPECT_STREQ(buffer, "hello");

    // An orderly close reads as 0 bytes.
    ASSERT_EQ(shutdown(client, SD_SEND), 0);
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), 0);
}

// A set that is present but empty counts the same as no set. The zero time-out would otherwise
// give a result of 0, so SOCKET_ERROR shows a refusal rather than an expired wait.
TEST_F(WinsockTest, SelectOnNoSocketIsRefused) {
    fd_set empty;
    FD_ZERO(&empty);
    timeval wait{0, 0};
    EXPECT_EQ(select(0, &empty, nullptr, nullptr, &wait), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(WinsockTest, FdClearRemovesOnlyThatSocket) {
    fd_set set;
    FD_ZERO(&set);
    // Plain numbers serve here, since the set macros only store and compare handles. They are not
    // opened, so they stay out of m_sockets.
    for (SOCKET s : {3u, 7u, 9u})
        FD_SET(s, &set);
    FD_CLR(7u, &set);
    // Removing the middle entry checks that the later one, 9, survives when the count drops from 3
    // to 2.
    EXPECT_EQ(set.fd_count, 2u);
    EXPECT_TRUE(FD_ISSET(3u, &set));
    EXPECT_FALSE(FD_ISSET(7u, &set));
    EXPECT_TRUE(FD_ISSET(9u, &set));
}

TEST_F(WinsockTest, ErrorsCarryWinsockNumbers) {
    // A port nobody listens on: take one and close it again.
    USHORT port;
    SOCKET l = Listener(&port);
    closesocket(l);
    // Without this, TearDown would close the same handle value again, and by then the value may
    // belong to another socket.
    m_sockets.erase(std::find(m_sockets.begin(), m_sockets.end(), l));

    SOCKET s = Make(SOCK_STREAM);
    sockaddr_in a = Loopback(port);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);

    // A non-blocking socket with nothing to read.
    SOCKET client, server;
    Pair(&client, &server);
    ULONG on = 1;
    // The client sends nothing and stays open, so the recv below has neither data nor an end of
    // stream to return and would wait on a blocking socket.
    ASSERT_EQ(ioctlsocket(server, FIONBIO, &on), 0);
    char c;
    EXPECT_EQ(recv(server, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, LoopbackGuardKeepsTrafficOnTheMachine) {
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {{"10.1.2.3", false},      {"255.255.255.255", false}, {"1.0.0.0", false},
                 {"128.0.0.1", false},     {"126.255.255.255", false}, {"127.0.0.1", true},
                 {"127.255.255.255", true}};
    SOCKET udp = Make(SOCK_DGRAM);
    BOOL on = TRUE;
    ASSERT_EQ(
        setsockopt(udp, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on),
        0);
    for (const Case& c : cases) {
        sockaddr_in to = Address(c.address, 9);
        int rc = sendto(udp, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (c.allowed) {
            // A datagram send succeeds without a receiver, so rc is the 1 byte sent. A TCP connect
            // would need a listener, so allowed addresses are not tried that way.
            EXPECT_EQ(rc, 1) << c.address;
            continue;
        }
        EXPECT_EQ(rc, SOCKET_ERROR) << c.address;
        EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH) << c.address;

        // Refused addresses are tried through connect as well, each on a fresh socket, so both
        // ways of naming a destination are covered.
        SOCKET tcp = Make(SOCK_STREAM);
        EXPECT_EQ(connect(tcp, reinterpret_cast<sockaddr*>(&to), sizeof to), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH) << c.address;
    }
}

TEST_F(WinsockTest, TheAnyAddressIsNoDestination) {
    unsetenv("KQ_TEST_LOOPBACK_ONLY"); // this refusal holds without the guard too
    sockaddr_in any = Address("0.0.0.0", 9);
    SOCKET tcp = Make(SOCK_STREAM);
    EXPECT_EQ(connect(tcp, reinterpret_cast<sockaddr*>(&any), sizeof any), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
    SOCKET udp = Make(SOCK_DGRAM);
    EXPECT_EQ(sendto(udp, "x", 1, 0, reinterpret_cast<sockaddr*>(&any), sizeof any), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
}

TEST_F(WinsockTest, DatagramsTravelAndAnOversizedOneIsReported) {
    SOCKET receiver = Make(SOCK_DGRAM);
    sockaddr_in a = Loopback();
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    int length = sizeof a;
    // Writes the chosen port into a, which then serves as the destination of both sends.
    ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&a), &length), 0);

    SOCKET sender = Make(SOCK_DGRAM);
    ASSERT_EQ(sendto(sender, "abcdef", 6, 0, reinterpret_cast<sockaddr*>(&a), sizeof a), 6);
    // Two datagrams are queued because each recvfrom takes exactly one: the first is read whole,
    // the second into a buffer that is too small.
    ASSERT_EQ(sendto(sender, "abcdef", 6, 0, reinterpret_cast<sockaddr*>(&a), sizeof a), 6);

    char buffer[8] = {};
    sockaddr_in from{};
    int fromLength = sizeof from;
    EXPECT_EQ(recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                       &fromLength),
              6);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    // The sender was never bound; its source address follows from sending to a loopback
    // destination.
    EXPECT_EQ(ntohl(from.sin_addr.s_addr), INADDR_LOOPBACK);

    // Four bytes cannot hold the 6-byte datagram. Winsock reports this as an error, where a POSIX
    // recvfrom would cut the data and return 4.
    EXPECT_EQ(recvfrom(receiver, buffer, 4, 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
}

TEST_F(WinsockTest, FaultHookFailsOrShortensTransfers) {
    SOCKET client, server;
    Pair(&client, &server);
    std::vector<int> asked;
    // The hook sees the length before the transfer. A non-zero return becomes the call's error,
    // and 0 lets it go ahead with the length the hook leaves. The lambda refers to asked, a local,
    // so it must not be called after this test ends.
    kq::SetSocketFaultHook([&](const char* call, SOCKET, int* length) {
        asked.push_back(*length);
        // The first send fails with WSAEINTR and transfers nothing. The second is cut from 4 bytes
        // to 2, so the server receives 2 bytes in all.
        if (asked.size() == 1) return WSAEINTR;
        *length = 2;
        return 0;
    });
    EXPECT_EQ(send(client, "abcd", 4, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    EXPECT_EQ(send(client, "abcd", 4, 0), 2);
    // Removed before recv, so asked records the two sends alone.
    kq::SetSocketFaultHook(nullptr);
    char buffer[4];
    EXPECT_EQ(recv(server, buffer, 4, 0), 2);
    EXPECT_EQ(asked, (std::vector<int>{4, 4}));
}

TEST_F(WinsockTest, AddressTexts) {
    struct Case {
        const char* text;
        ULONG address; // host order
    } cases[] = {{"127.0.0.1", 0x7f000001u},
                 {"192.168.1.20", 0xc0a80114u},
                 {"255.255.255.255", INADDR_NONE},
                 {"not an address", INADDR_NONE},
                 {"", INADDR_NONE}};
    for (const Case& c : cases) {
        ULONG a = inet_addr(c.text);
        EXPECT_EQ(a == INADDR_NONE ? a : ntohl(a), c.address) << c.text;
    }
    in_addr a;
    a.s_addr = htonl(0xc0a80114u);
    EXPECT_STREQ(inet_ntoa(a), "192.168.1.20");
    // s_b1 is the first byte in memory, which in network order is the leading number of the dotted
    // text.
    EXPECT_EQ(a.S_un.S_un_b.s_b1, 192);
}

TEST_F(WinsockTest, HostLookups) {
    hostent* local = gethostbyname("localhost");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->h_addrtype, AF_INET);
    EXPECT_EQ(local->h_length, 4);
    in_addr first;
    // h_addr is a char pointer to 4 bytes in network order; copying them avoids assuming any
    // alignment.
    std::memcpy(&first, local->h_addr, 4);
    EXPECT_EQ(ntohl(first.s_addr), INADDR_LOOPBACK);

    // The invalid top-level domain is reserved and never resolves. The spellings check that letter
    // case, a trailing dot and the bare domain make no difference.
    for (const char* name : {"nothing.invalid", "NOTHING.INVALID.", "invalid"}) {
        EXPECT_EQ(gethostbyname(name), nullptr) << name;
        EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND) << name;
    }

    ULONG loopback = htonl(INADDR_LOOPBACK);
    hostent* byAddress = gethostbyaddr(reinterpret_cast<const char*>(&loopback), 4, AF_INET);
    ASSERT_NE(byAddress, nullptr);
    EXPECT_STREQ(byAddress->h_name, "localhost");
}

// Under the guard a look-up reads the hosts file itself and never asks the
// resolver: this file's localhost differs from any system's, so finding its
// address shows where the answer came from.
TEST_F(WinsockTest, GuardedLookupsAnswerFromTheHostsFileOnly) {
    // mkstemp replaces the X characters in place, so path must be a writable array.
    char path[] = "/tmp/kq-hosts.XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The lines cover a full-line comment, tabs and runs of spaces, an alias, a trailing comment,
    // an IPv6 entry, an unreadable address, a repeated address and a last line without a newline.
    const std::string hosts = "# lab units\n"
                              "10.1.2.3\tunit-a.lab  unitA   # first unit\n"
                              "::1 ip6-only\n"
                              "not-an-address unit-c\n"
                              "192.168.5.6 Unit-B\n"
                              "10.1.2.3 second-line\n"
                              "127.0.0.5 localhost";
    ASSERT_EQ(write(fd, hosts.data(), hosts.size()), static_cast<ssize_t>(hosts.size()));
    close(fd);
    kq::SetLookupHostsFile(path);

    struct Case {
        const char* name;
        ULONG address; // host order; 0: not found
        const char* official;
    } cases[] = {
        {"unit-a.lab", 0x0a010203u, "unit-a.lab"},
        {"UNITA", 0x0a010203u, "unit-a.lab"},
        {"unit-b.", 0xc0a80506u, "Unit-B"},
        {"10.9.8.7", 0x0a090807u, "10.9.8.7"},
        {"localhost", 0x7f000005u, "localhost"},
        {"ip6-only", 0, nullptr},
        {"unit-c", 0, nullptr},
        {"unlisted.example.com", 0, nullptr},
    };
    for (const Case& c : cases) {
        hostent* entry = gethostbyname(c.name);
        if (!c.address) {
            EXPECT_EQ(entry, nullptr) << c.name;
            EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND) << c.name;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_STREQ(entry->h_name, c.official);
        ASSERT_NE(entry->h_addr_list[0], nullptr);
        // The address list ends with a null pointer, so this checks that exactly one address is
        // returned.
        EXPECT_EQ(entry->h_addr_list[1], nullptr) << c.name;
        ULONG first;
        std::memcpy(&first, entry->h_addr_list[0], 4);
        EXPECT_EQ(ntohl(first), c.address) << c.name;
    }
    hostent* aliased = gethostbyname("unit-a.lab");
    ASSERT_NE(aliased, nullptr);
    ASSERT_NE(aliased->h_aliases[0], nullptr);
    EXPECT_STREQ(aliased->h_aliases[0], "unitA");

    ULONG address = htonl(0x0a010203u);
    hostent* byAddress = gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    ASSERT_NE(byAddress, nullptr);
    EXPECT_STREQ(byAddress->h_name, "unit-a.lab");
    address = htonl(0x08080808u);
    EXPECT_EQ(gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);

    // Without a hosts file localhost is still this machine.
    unlink(path);
    hostent* local = gethostbyname("localhost");
    ASSERT_NE(local, nullptr);
    ULONG first;
    std::memcpy(&first, local->h_addr_list[0], 4);
    EXPECT_EQ(ntohl(first), INADDR_LOOPBACK);
    address = htonl(INADDR_LOOPBACK);
    byAddress = gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    ASSERT_NE(byAddress, nullptr);
    EXPECT_STREQ(byAddress->h_name, "localhost");
    EXPECT_EQ(gethostbyname("unit-a.lab"), nullptr);
    // Ends the use of the removed path, which would otherwise stay in force for later tests.
    kq::SetLookupHostsFile(nullptr);
}

TEST_F(WinsockTest, HostEntriesBelongToTheirThread) {
    hostent* mine = gethostbyname("localhost");
    ASSERT_NE(mine, nullptr);
    // A copy is needed: h_name points into storage the library owns, and comparing it with itself
    // would not reveal an overwrite.
    std::string before = mine->h_name;
    // The other thread looks up a different host, so shared storage would change mine. Its
    // start-up and clean-up are paired, leaving this test's own start in force.
    std::thread other([] {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        gethostbyname("127.0.0.2");
        WSACleanup();
    });
    other.join();
    EXPECT_EQ(mine->h_name, before);
}

TEST_F(WinsockTest, ServiceLookups) {
    servent* byName = getservbyname("http", "tcp");
    ASSERT_NE(byName, nullptr);
    // s_port holds the port in network order in a wider field, so it is narrowed to 16 bits before
    // the bytes are swapped.
    EXPECT_EQ(ntohs(static_cast<USHORT>(byName->s_port)), 80);
    EXPECT_STREQ(byName->s_proto, "tcp");

    servent* byPort = getservbyport(htons(80), "tcp");
    ASSERT_NE(byPort, nullptr);
    EXPECT_STREQ(byPort->s_name, "http");

    EXPECT_EQ(getservbyname("no-such-service", "tcp"), nullptr);
    // An unknown service gives WSANO_DATA, unlike an unknown host, which gives WSAHOST_NOT_FOUND.
    EXPECT_EQ(WSAGetLastError(), WSANO_DATA);
}

} // namespace
